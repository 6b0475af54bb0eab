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

} // namespace

int ElevatedLauncher::start(const QString &program, const QStringList &arguments, bool visible,
                            qint64 *pid)
{
    Starter starter;
    {
        QMutexLocker lock(&starterMutex());
        starter = installedStarter();
    }
    if (pid)
        *pid = 0;
    if (starter)
        return starter(program, arguments, visible, pid);
    return ProgramLauncher::open(program, arguments, visible, pid);
}

void ElevatedLauncher::setStarter(Starter starter)
{
    QMutexLocker lock(&starterMutex());
    installedStarter() = std::move(starter);
}
