// "windowsFlag.json" of arbitrary bytes, as a second launch or the running instance finds
// it: read without a crash, the flags taken only from a JSON object (a missing or
// mistyped key as false); the next write leaves a file that reads back as written and
// keeps what did not parse aside, byte for byte, as "windowsFlag.json.damaged".
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

#include "fuzzcheck.h"
#include "storage/windowsflags.h"

namespace {

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir(scratchTemplate());
    static const QString path = dir.path() + QLatin1Char('/') + WindowsFlagFile::fileName();
    static const QString damaged = path + QStringLiteral(".damaged");

    const QByteArray content(reinterpret_cast<const char *>(data), int(size));
    QFile::remove(damaged);
    {
        QFile file(path);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        check(file.write(content) == content.size());
    }

    bool opened = false;
    bool isObject = false;
    const WindowsFlags flags = WindowsFlagFile::read(path, &opened, &isObject);
    const QJsonDocument doc = QJsonDocument::fromJson(content);
    check(opened);
    check(isObject == doc.isObject());
    const QJsonObject obj = doc.object();
    check(flags.flag == obj.value(QLatin1String("flag")).toBool(false));
    check(flags.startFlag == obj.value(QLatin1String("startFlag")).toBool(false));

    const WindowsFlags next{!flags.flag, flags.startFlag};
    QString error;
    check(WindowsFlagFile::write(path, next, &error));
    const WindowsFlags back = WindowsFlagFile::read(path, &opened, &isObject);
    check(opened && isObject && back.flag == next.flag && back.startFlag == next.startFlag);
    const bool setAside = !content.isEmpty() && !doc.isObject();
    check(QFile::exists(damaged) == setAside);
    if (setAside)
        check(contentOf(damaged) == content);
    return 0;
}
