#include "storage/windowsflags.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "storage/savefile.h"

namespace WindowsFlagFile {

QString fileName()
{
    return QStringLiteral("windowsFlag.json");
}

WindowsFlags read(const QString &path, bool *opened)
{
    bool ok = false;
    const QByteArray data = SaveFile::read(path, SaveFile::kFileReadLimit, &ok);
    if (opened)
        *opened = ok;
    WindowsFlags flags;
    const QJsonObject obj = QJsonDocument::fromJson(data).object();
    flags.flag = obj.value(QStringLiteral("flag")).toBool();
    flags.startFlag = obj.value(QStringLiteral("startFlag")).toBool();
    return flags;
}

bool write(const QString &path, const WindowsFlags &flags, QString *error)
{
    QJsonObject obj;
    obj.insert(QStringLiteral("flag"), flags.flag);
    obj.insert(QStringLiteral("startFlag"), flags.startFlag);
    return SaveFile::write(path, QJsonDocument(obj).toJson(QJsonDocument::Compact), error);
}

} // namespace WindowsFlagFile
