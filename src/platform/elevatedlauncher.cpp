/*
 * Routes elevated starts through an installable starter. start() and startTool() both go through
 * startWith(), which copies the installed function under a mutex and calls it outside the lock, or
 * calls the matching ProgramLauncher function when none is installed. setStarter() swaps the
 * function under the same mutex.
 */
#include "platform/elevatedlauncher.h"

#include <QMutex>
#include <QMutexLocker>

#include "platform/programlauncher.h"

namespace {

QMutex &starterMutex()
{
    static QMutex mutex;
    return mutex;
}

ElevatedLauncher::Starter &installedStarter()
{
    static ElevatedLauncher::Starter starter;
    return starter;
}

ElevatedLauncher::Starter currentStarter()
{
    QMutexLocker lock(&starterMutex());
    return installedStarter();
}

// The installed starter, else `fallback`.
int startWith(decltype(&ProgramLauncher::open) fallback, const QString &program,
              const QStringList &arguments, bool visible, qint64 *pid)
{
    const ElevatedLauncher::Starter starter = currentStarter();
    // The pid is zeroed before either path runs, so a starter that never writes it leaves 0.
    if (pid)
        *pid = 0;
    if (starter)
        return starter(program, arguments, visible, pid);
    return fallback(program, arguments, visible, pid);
}

} // namespace

int ElevatedLauncher::start(const QString &program, const QStringList &arguments, bool visible,
                            qint64 *pid)
{
    return startWith(&ProgramLauncher::open, program, arguments, visible, pid);
}

int ElevatedLauncher::startTool(const QString &program, const QStringList &arguments, bool visible,
                                qint64 *pid)
{
    return startWith(&ProgramLauncher::startTool, program, arguments, visible, pid);
}

void ElevatedLauncher::setStarter(Starter starter)
{
    QMutexLocker lock(&starterMutex());
    installedStarter() = std::move(starter);
}
