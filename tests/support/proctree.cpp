#include "proctree.h"

#include <QByteArray>
#include <QFile>
#include <QTest>

#include <dirent.h>

namespace ProcTree {

QList<qint64> childrenOf(qint64 parent)
{
    // The parent of every process of the machine, from its /proc/N/stat: the folder is
    // read without a stat of each entry, and nothing but "stat" is opened (the cmdline
    // of a busy process would wait for its memory map).
    QList<qint64> kids;
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return kids;
    while (const dirent *entry = ::readdir(proc)) {
        bool ok = false;
        const qint64 pid = QByteArray(entry->d_name).toLongLong(&ok);
        if (!ok || pid <= 0)
            continue;
        QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = f.read(4096);
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1).toLongLong() == parent)
            kids.append(pid);
    }
    ::closedir(proc);
    return kids;
}

bool alive(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = f.read(4096);
    const int close = line.lastIndexOf(')');
    return close > 0 && line.size() > close + 2 && line.at(close + 2) != 'Z';
}

qint64 pidWrittenTo(const QString &path, int timeoutMs)
{
    qint64 pid = 0;
    // A failed wait leaves 0, which the callers check.
    (void)QTest::qWaitFor(
        [&] {
            QFile f(path);
            pid = f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
            return pid > 0;
        },
        timeoutMs);
    return pid;
}

} // namespace ProcTree
