#include "platform/programlauncher.h"

#include <QFileInfo>
#include <QProcess>

#include "core/base/logging.h"

namespace {

ProgramLauncher::Launcher &installedLauncher()
{
    static ProgramLauncher::Launcher launcher;
    return launcher;
}

int startDetached(const QString &program, const QStringList &arguments, bool visible,
                  qint64 *pidOut)
{
    const QFileInfo info(program);
    if (!info.exists())
        return ProgramLauncher::kFileNotFound;
    if (!info.isFile() || !info.isExecutable())
        return ProgramLauncher::kAccessDenied;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    if (!visible) {
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
    }
    qint64 pid = 0;
    if (!process.startDetached(&pid)) {
        qCWarning(lcPlatform) << "could not start" << program;
        return ProgramLauncher::kFailed;
    }
    if (pidOut)
        *pidOut = pid;
    return ProgramLauncher::kStarted;
}

} // namespace

int ProgramLauncher::open(const QString &program, const QStringList &arguments, bool visible,
                          qint64 *pid)
{
    if (pid)
        *pid = 0;
    if (const Launcher &launcher = installedLauncher())
        return launcher(program, arguments, visible, pid);
    return startDetached(program, arguments, visible, pid);
}

void ProgramLauncher::setLauncher(Launcher launcher)
{
    installedLauncher() = std::move(launcher);
}
