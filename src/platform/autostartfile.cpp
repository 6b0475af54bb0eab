#include "platform/autostartfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// A control character other than a line break, a tab or a carriage return has no way
// into a string value of an entry.
bool hasUnwritableCharacter(const QString &text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if ((u < 0x20 || u == 0x7F) && u != '\n' && u != '\t' && u != '\r')
            return true;
    }
    return false;
}

// An Exec argument: quoted, with ", `, $ and \ escaped inside the quotes; then, because
// Exec is a string value, written with the escapes of a string: every backslash doubled
// once more and a line break, a tab and a carriage return as \n, \t and \r, so that none
// of them ends the line or the value.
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
    quoted.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    quoted.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    quoted.replace(QLatin1Char('\r'), QLatin1String("\\r"));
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
    if (executable.isEmpty() || hasUnwritableCharacter(executable))
        return QByteArray();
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
    const QByteArray bytes = content(executable);
    if (bytes.isEmpty()) {
        if (error)
            *error = QStringLiteral("the program path cannot be written in an entry");
        return false;
    }
    QSaveFile file(path(startupDir));
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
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
