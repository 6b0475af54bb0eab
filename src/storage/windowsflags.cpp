/*
 * Reads and writes the two booleans of the windows-flag JSON file through SaveFile. read() never
 * fails outright: a missing, oversized or unparsable file, or a key of another type, gives false
 * for that flag, and the optional outputs tell the caller whether the file was read (or found too
 * large) and whether it was a JSON object. write() first moves aside an existing non-empty file
 * that is too large or not a JSON object, then replaces the file whole with compact JSON.
 */
#include "storage/windowsflags.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "core/base/logging.h"
#include "storage/savefile.h"

namespace WindowsFlagFile {

QString fileName()
{
    return QStringLiteral("windowsFlag.json");
}

WindowsFlags read(const QString &path, bool *opened, bool *isObject)
{
    QByteArray data;
    const SaveFile::ReadStatus status = SaveFile::readFile(path, SaveFile::kFileReadLimit, &data);
    // A file beyond the cap counts as opened even though data stays empty, so the caller can tell
    // it from one that is missing or cannot be opened.
    const bool ok =
        status == SaveFile::ReadStatus::Read || status == SaveFile::ReadStatus::TooLarge;
    if (opened)
        *opened = ok;
    // The size only: what a file holds is never written to the log.
    if (status == SaveFile::ReadStatus::Read)
        qCInfo(lcStorage) << "data:" << data.size() << "bytes";
    WindowsFlags flags;
    const QJsonDocument doc = QJsonDocument::fromJson(data);
    if (isObject)
        *isObject = doc.isObject();
    // Left where it is: a second launch reads this file and writes nothing; the running
    // instance's next write moves it aside.
    if (status == SaveFile::ReadStatus::TooLarge)
        qCWarning(lcStorage).noquote() << path << "is too large to be read";
    else if (!doc.isObject() && !data.isEmpty())
        qCWarning(lcStorage).noquote() << path << "does not parse";
    const QJsonObject obj = doc.object();
    // An absent key draws no warning; in both cases toBool() gives false.
    for (const QString &name : {QStringLiteral("flag"), QStringLiteral("startFlag")}) {
        if (obj.contains(name) && !obj.value(name).isBool())
            qCWarning(lcStorage).noquote()
                << fileName() << "value of the wrong type, read as false:" << name;
    }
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
    SaveFile::setAsideIfDamaged(path, SaveFile::kFileReadLimit, [](const QByteArray &data) {
        return QJsonDocument::fromJson(data).isObject();
    });
    return SaveFile::write(path, text, error);
}

} // namespace WindowsFlagFile
