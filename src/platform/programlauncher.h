#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Starting a program the way the shell's "open" verb does: detached, so it outlives its
// starter, with its arguments as a list (no shell, no command text). The result keeps
// the shell's convention: above 32 means started; 2 the file does not exist, 5 it may
// not be run, 31 it could not be started for another reason.
class ProgramLauncher
{
public:
    static constexpr int kStarted = 33;
    static constexpr int kFileNotFound = 2;
    static constexpr int kAccessDenied = 5;
    static constexpr int kFailed = 31;

    using Launcher = std::function<int(const QString &program, const QStringList &arguments,
                                       bool visible, qint64 *pid)>;

    // visible: the program shares this process's console; otherwise its output is dropped.
    // pid, when given, receives the started process's id (0 when none was started).
    static int open(const QString &program, const QStringList &arguments, bool visible,
                    qint64 *pid = nullptr);

    // One of the client's own tools (the engine executable, the NSQ client, the driver
    // tool), which must not outlive it: started as a child of this process, in a session of
    // its own, with a parent-death signal (SIGKILL), so that the system ends it when the
    // client ends in any way, a crash included. The signal follows the thread that started
    // the child, so every tool is started by one thread kept for the whole run, whatever
    // thread asks (the driver tool's comes from its channel's thread, which ends with the
    // channel). An ended tool's exit status is taken at once: none stays a zombie. Same
    // arguments and results as open(), through the same Launcher seam.
    static int startTool(const QString &program, const QStringList &arguments, bool visible,
                         qint64 *pid = nullptr);

    // Tests replace the real start; an empty function restores it.
    static void setLauncher(Launcher launcher);
};
