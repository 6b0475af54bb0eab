#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Starting a program with administrator rights, the way the shell's "runas" verb does.
// On Linux this is a plain detached start with an argument list (no shell, no command
// text); the result keeps ProgramLauncher's convention (above 32 started).
//
// Tests install their own starter before the first use, so that no test ever asks for
// rights: the fake records the start and runs the stand-in unprivileged.
class ElevatedLauncher
{
public:
    using Starter = std::function<int(const QString &program, const QStringList &arguments,
                                      bool visible, qint64 *pid)>;

    // pid, when given, receives the started process's id (0 when none was started).
    static int start(const QString &program, const QStringList &arguments, bool visible,
                     qint64 *pid = nullptr);
    // The same for one of the client's own tools, which ends with the client (see
    // ProgramLauncher::startTool).
    static int startTool(const QString &program, const QStringList &arguments, bool visible,
                         qint64 *pid = nullptr);

    // An empty function restores the real start.
    static void setStarter(Starter starter);
};
