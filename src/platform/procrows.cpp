#include "platform/procrows.h"

#include <QFile>

#include <limits>

namespace ProcRows {

namespace {

QString baseName(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

// A whole decimal number of ASCII digits, as the kernel writes it (no leading zero).
bool readDecimal(const QByteArray &text, quint64 *value)
{
    if (text.isEmpty() || text.size() > 20 || (text.size() > 1 && text.at(0) == '0'))
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    bool ok = false;
    *value = text.toULongLong(&ok);
    return ok;
}

} // namespace

Stat parseStat(const QByteArray &line)
{
    Stat stat;
    // The comm may hold blanks and parentheses: it ends at the last ")".
    const int close = line.lastIndexOf(')');
    if (close < 0 || close + 1 >= line.size() || line.at(close + 1) != ' ')
        return stat;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (fields.size() < 2)
        return stat;
    quint64 ppid = 0;
    if (!readDecimal(fields.at(1), &ppid) || ppid > quint64(std::numeric_limits<qint64>::max()))
        return stat;
    stat.ppid = qint64(ppid);
    quint64 session = 0;
    if (fields.size() >= 4 && readDecimal(fields.at(3), &session) &&
        session <= quint64(std::numeric_limits<qint64>::max()))
        stat.session = qint64(session);
    const QByteArray &state = fields.at(0);
    stat.running = state.size() == 1 && state != "Z" && state != "X" && state != "x";
    // After "pid (comm) ": state is field 3, the start time field 22.
    if (fields.size() >= 20)
        stat.hasStartTime = readDecimal(fields.at(19).trimmed(), &stat.startTime);
    if (!stat.hasStartTime)
        stat.startTime = 0;
    return stat;
}

QStringList imageNames(const QString &exeTarget, bool exeGone, const QByteArray &cmdline,
                       const QByteArray &comm)
{
    QStringList names;
    QString exe = baseName(exeTarget);
    if (exeGone && exe.endsWith(QLatin1String(" (deleted)")))
        exe.chop(10);
    if (!exe.isEmpty())
        names.append(exe);
    // argv[0] only when its NUL is there: without it the read was cut (or the process wrote
    // its own title over it), and the start of a longer name is not the process's name.
    const int nul = cmdline.indexOf('\0');
    const QString argv0 = nul < 0 ? QString() : baseName(QFile::decodeName(cmdline.left(nul)));
    if (!argv0.isEmpty())
        names.append(argv0);
    // Only the kernel's own line break goes: blanks are part of the name the process chose.
    QByteArray own = comm;
    if (own.endsWith('\n'))
        own.chop(1);
    const QString commName = QFile::decodeName(own);
    if (!commName.isEmpty())
        names.append(commName);
    return names;
}

quint64 socketInode(const QByteArray &link)
{
    if (!link.startsWith("socket:[") || !link.endsWith(']'))
        return 0;
    quint64 inode = 0;
    return readDecimal(link.mid(8, link.size() - 9), &inode) ? inode : 0;
}

} // namespace ProcRows
