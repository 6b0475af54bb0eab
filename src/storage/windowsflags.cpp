#include "storage/windowsflags.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "core/logging.h"
#include "storage/savefile.h"

namespace WindowsFlagFile {

QString fileName()
{
    return QStringLiteral("windowsFlag.json");
}

WindowsFlags read(const QString &path, bool *opened, bool *isObject)
{
    bool ok = false;
    const QByteArray data = SaveFile::read(path, SaveFile::kFileReadLimit, &ok);
    if (opened)
        *opened = ok;
    if (ok)
        qCInfo(lcStorage).noquote() << "data:" << QString::fromUtf8(data);
    WindowsFlags flags;
    const QJsonDocument doc = QJsonDocument::fromJson(data);
    if (isObject)
        *isObject = doc.isObject();
    const QJsonObject obj = doc.object();
    flags.flag = obj.value(QStringLiteral("flag")).toBool();
    flags.startFlag = obj.value(QStringLiteral("startFlag")).toBool();
    return flags;
}

bool write(const QString &path, const WindowsFlags &flags, QString *error)
{
    QJsonObject obj;
    obj.insert(QStringLiteral("flag"), flags.flag);
    obj.insert(QStringLiteral("startFlag"), flags.startFlag);
    const QByteArray text = QJsonDocument(obj).toJson(QJsonDocument::Compact);
    qCInfo(lcStorage).noquote() << QString::fromUtf8(text);
    return SaveFile::write(path, text, error);
}

} // namespace WindowsFlagFile
