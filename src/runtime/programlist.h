#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The programs whose traffic the driver tool diverts: what the driver channel, the
// automatic rotation and the browser tools ask of the list.
class ProgramList
{
public:
    virtual ~ProgramList() = default;

    // Flushes the DNS cache, then "ADD " + name for every listed program.
    virtual void addAllProxyProgramToDriver() = 0;
    // "DELETE " + name for every listed program.
    virtual void delAllProxyProgramToDriver() = 0;
    // Ends every listed program (the rotation's bind, with autoCloseApp).
    virtual void autoCloseFilterProgram() = 0;
    // Starts every listed program with its launch options (after the rotation's delay);
    // while ended programs are still exiting, the start waits for them.
    virtual void autoRunAppWhenProxyChangeFunc() = 0;
    // Drops a start of the listed programs that waits for ended ones to exit (the
    // rotation's stop).
    virtual void cancelDeferredRun() = 0;

    // Starts the program at `name` (a path) detached, `runParamStr` split once by
    // QProcess::splitCommand, no shell; true when it started.
    virtual bool startProgramByName(const QString &name, const QString &runParamStr) = 0;
    // Whether a process of this user runs under the image name (case-insensitive).
    virtual bool judgeProcessExist(const QString &name) = 0;
    // Ends the processes of these image names (SIGTERM, then SIGKILL after 3 s for the same
    // ids) and calls `then` on the GUI thread once those ids have ended; never blocks.
    virtual void endProgramsThen(const QStringList &names, std::function<void()> then) = 0;
};
