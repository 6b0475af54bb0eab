#pragma once

// What the stand-ins of the client's own tools (engine executable, NSQ client, driver tool)
// share about their process.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QStringList>

#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace StandinTool {

// With $KIV_STANDIN_OUTLIVE_CLIENT set, the stand-in drops the parent-death signal it was
// started with, as a tool that the system cannot tie to the client: it keeps running when
// the client is killed, and only the client's next start can end it.
inline void applyOutliveSwitch()
{
    if (qEnvironmentVariableIsSet("KIV_STANDIN_OUTLIVE_CLIENT"))
        ::prctl(PR_SET_PDEATHSIG, 0);
}

// The ids of this user's processes that run (zombies left out) as the stand-in starts, for
// its start record: a test reads from it what was still running then.
inline QJsonArray runningPids()
{
    QJsonArray pids;
    const QStringList names =
        QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        bool ok = false;
        const qint64 pid = name.toLongLong(&ok);
        struct stat st = {};
        if (!ok ||
            ::stat(QFile::encodeName(QStringLiteral("/proc/") + name).constData(), &st) != 0 ||
            st.st_uid != ::getuid())
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.read(4096);
        const int close = line.lastIndexOf(')');
        if (close >= 0 && line.mid(close + 2, 1) != "Z")
            pids.append(double(pid));
    }
    return pids;
}

} // namespace StandinTool
