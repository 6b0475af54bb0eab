#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

#include "runtime/programlist.h"

struct Environment;
class ListFiles;
class ProcessInfo;
class SessionFlags;
class UserInfo;

// What the program list needs of owners made after it: the driver tool's commands, the
// DNS flush before a whole list goes to the tool, and the browser starts. The Controller's
// owners relay these.
class ProgramListHost
{
public:
    virtual ~ProgramListHost() = default;

    // One command to the driver tool; false while it does not run.
    virtual bool sendMessageToDriver(const QString &command) = 0;
    virtual bool refreshDNS() = 0;
    virtual bool startChromeProgram() = 0;
    virtual bool startFixefoxProgram(const QString &name, const QString &runParamStr) = 0;
};

// The owner of the program list (SessionFlags::processInfoList with its trailing add tile,
// and programNameList): adding, removing and launch options, saved after every change and
// told to the driver tool; starting the listed programs and ending them.
//
// Listed programs are ended gently: SIGTERM to every process of the name (this user's,
// with descendants), SIGKILL after 3 seconds to those same processes that still run. A
// start of the listed programs asked for while such an end is under way waits for it,
// so that a program is never started only to be ended by the old kill.
// GUI thread only, but for autoCloseFilterProgramThread's task, which has its own copy of
// the names.
class ProgramListControl : public QObject, public ProgramList
{
    Q_OBJECT
    Q_DISABLE_COPY(ProgramListControl)

public:
    static constexpr int kKillDelayMs = 3000;
    // How long the end waits for the killed processes to go before it carries on.
    static constexpr int kGoneWaitMs = 2000;

    ProgramListControl(const Environment &environment, SessionFlags &session, const UserInfo &user,
                       ListFiles &listFiles, ProgramListHost &host, QObject *parent = nullptr);
    ~ProgramListControl() override;

    // The file URL of an executable or of a link to one (a file dialog's choice or a drop).
    void addPrograme(const QString &name);
    // The entry of this image name; nothing when none is listed.
    void delPrograme(const QString &name);
    // Every entry of this name gets the options; the list is saved either way. True.
    bool setLaunchOptions(const QString &name, const QString &runParamStr);
    // The list with the add tile (qId -1) last.
    QList<QObject *> getProcessInfoList();
    // The Stop Proxy button: ends the listed programs on a pool task, without waiting.
    void autoCloseFilterProgramThread();
    // Ends every process of an image name at once (SIGKILL, with descendants).
    void killProcess(const QString &name);
    // BrowserKind of an image name as a number (0 none, 1 Chrome, 2 Firefox, 3 IE, 4 Edge),
    // for the program menu's Run.
    static int browserKind(const QString &name);

    // ProgramList
    void addAllProxyProgramToDriver() override;
    void delAllProxyProgramToDriver() override;
    void autoCloseFilterProgram() override;
    void autoRunAppWhenProxyChangeFunc() override;
    void cancelDeferredRun() override;
    bool startProgramByName(const QString &name, const QString &runParamStr) override;
    bool judgeProcessExist(const QString &name) override;
    void endProgramsThen(const QStringList &names, std::function<void()> then) override;

    // Whether a listed name may be ended by name: a plain file name that is none of the
    // client's own tools nor this process.
    static bool mayEndByName(const QString &name);
    // The icon file's name for a program: the base name (up to the first dot) + ".png",
    // or, when `taken` holds that name already, base + "-" + eight hex digits of the
    // SHA-256 of `name` + ".png".
    static QString iconFileName(const QString &name, const QStringList &taken);

signals:
    // Every end by endProgramsThen has finished (tests wait on it).
    void programsEnded();

private:
    struct Ending;
    void finishEnding(Ending *ending);
    void runListedPrograms();
    void ensureAddTile();
    QList<ProcessInfo *> listedPrograms() const;
    bool saveList();
    QString iconFolder() const;
    bool writeIcon(const QString &programFile, const QString &iconPath) const;

    const Environment &m_environment;
    SessionFlags &m_session;
    const UserInfo &m_user;
    ListFiles &m_listFiles;
    ProgramListHost &m_host;
    QList<Ending *> m_endings;
    bool m_runAfterEndings = false;
};
