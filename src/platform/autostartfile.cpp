#include "platform/autostartfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// An Exec argument: quoted, with ", `, $ and \ escaped inside the quotes; then, because
// Exec is a string value, every backslash doubled once more.
QString execArgument(const QString &argument)
{
    QString quoted;
    quoted.reserve(argument.size() + 2);
    quoted += QLatin1Char('"');
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    quoted.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    // A field code character would be expanded by the launcher.
    quoted.replace(QLatin1String("%"), QLatin1String("%%"));
    return quoted;
}

} // namespace

namespace AutostartFile {

QString path(const QString &startupDir)
{
    return startupDir + QLatin1Char('/') + QLatin1String(kFileName);
}

QByteArray content(const QString &executable)
{
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=KIV S5 Proxy\n");
    text += QStringLiteral("Exec=") + execArgument(executable) + QLatin1Char('\n');
    text += QStringLiteral("X-GNOME-Autostart-enabled=true\n");
    return text.toUtf8();
}

bool create(const QString &startupDir, const QString &executable, QString *error)
{
    if (!QDir().mkpath(startupDir)) {
        if (error)
            *error = QStringLiteral("cannot make ") + startupDir;
        return false;
    }
    QSaveFile file(path(startupDir));
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray bytes = content(executable);
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

bool remove(const QString &startupDir)
{
    const QString file = path(startupDir);
    QFileInfo info(file);
    if (!info.exists() && !info.isSymLink())
        return true;
    return QFile::remove(file);
}

} // namespace AutostartFile
