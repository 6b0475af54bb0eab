#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

#include "platform/browsertable.h"
#include "runtime/browsertools.h"
#include "runtime/cachedeletion.h"

struct Environment;
class ProcessInfo;
class ProgramList;
class SessionFlags;
struct Settings;

// The owner of the browser and system tools: the browsers' caches (deleted on a pool
// task over copied paths, so the window stays responsive), Chrome and Firefox started
// with a random user agent of the engine's list, the time zone of the line's country and
// back (through SystemTimeZone), system tools with a time limit, the autostart entry and
// the updater's start. Programs are started, found and ended through ProgramList.
// GUI thread.
class BrowserToolsControl : public QObject, public BrowserTools
{
    Q_OBJECT
    Q_DISABLE_COPY(BrowserToolsControl)

public:
    // The updater in the program folder.
    static constexpr const char *kUpdaterName = "kivUpdate.exe";

    BrowserToolsControl(const Environment &environment, Settings &settings,
                        const SessionFlags &session, ProgramList &programList,
                        QObject *parent = nullptr);
    ~BrowserToolsControl() override;

    // BrowserTools
    QString changeTimeZone(const QString &countryCode) override;
    bool readTimeZoneInfo() override;
    bool resetLocalTimeZone() override;
    bool startChromeProgram() override;
    bool startFixefoxProgram(const QString &name, const QString &runParamStr) override;
    bool onlyClearBrowserCache() override;
    void afterCacheDeletion(std::function<void()> then) override { afterDeletion(std::move(then)); }

    // True when at least one browser setting is on; then the deletion task runs (with
    // autoRunApp, after the running listed browsers ended, and they start again after
    // it). It ends with browserCacheCleared. False: nothing runs, nothing is said.
    bool clearBrowserCache();
    // The folder's files and sub-folders, then the folder (see CacheDeletion::delDir).
    bool delDir(const QString &path);
    // The zone of the code's country in the table ("us" and "US-NY" both read "US");
    // empty when the table has no text for it.
    QString chooseTimeZoneByCountryCode(const QString &countryCode);
    // Runs the command (split by QProcess::splitCommand, no shell, at most the time
    // limit) and returns its output cleaned: the command's last word removed wherever it
    // stands (ignoring case), carriage returns removed, blanks collapsed. A tool that did
    // not start, crashed or was killed at the limit gives a text saying so (never an
    // empty "success") and `ok` false.
    QString doCmd(const QString &command, bool *ok = nullptr);
    // The autostart entry in startupDir; isAutoStart follows what is on disk.
    bool getIsAutoStart();
    bool createAutoStartLink();
    bool deleteAutoStartLink();
    // The program folder's updater, started shown through the elevated launcher.
    bool runProgrameByUpdateExe();

    // Applies the user agent to the first Chrome entry's launch options: the old block
    // out, the new one appended; emits changeUseragentStatus("chrome", ...). False (and
    // nothing changed) without a Chrome entry or for a user agent that could leave its
    // argument (a double quote, a backslash or a control character).
    bool applyChromeUserAgent(const QString &useragent);
    // A random user agent of the tag among the usable ones; empty when there is none.
    QString randomUserAgent(const QString &tag) const;
    static bool isUsableUserAgent(const QString &useragent);

    // Whether the deletion task runs, and what to do after it (at once when it does not).
    bool isDeletionRunning() const { return m_deletionRunning; }
    void afterDeletion(std::function<void()> then);

    // Test seams: the home whose browser folders are used (default QDir::homePath()),
    // the executable the autostart entry runs (default the running one) and the tools'
    // time limit.
    void setHome(const QString &home) { m_home = home; }
    QString home() const;
    void setAutostartExecutable(const QString &path) { m_autostartExecutable = path; }
    void setToolTimeLimit(int ms) { m_toolTimeLimitMs = ms; }
    QJsonObject timeZoneTable() const { return m_timeZones; }

    static QString chromeSwitches();
    static QString userAgentBlock(const QString &useragent);

signals:
    void changeUseragentStatus(QString tag, QString useragent);
    void timeZoneChanged();
    void proxyClientMessage(QString msg);
    // The end of every deletion task: true when every folder it had to delete is gone.
    void browserCacheCleared(bool ok);

private:
    struct Restart
    {
        BrowserKind kind;
        QString path;
    };

    bool settingOn(BrowserKind kind) const;
    // The first listed image name of the browser in programNameList; empty when unlisted.
    QString listedName(BrowserKind kind) const;
    ProcessInfo *firstEntry(BrowserKind kind) const;
    // The folder to delete for a browser (none for IE and Edge here: logged).
    bool addTarget(BrowserKind kind, QList<CacheDeletion::Target> &targets) const;
    void runDeletion(const QList<CacheDeletion::Target> &targets, std::function<void()> then);
    void deletionEnded(const QList<CacheDeletion::Outcome> &outcomes);
    void restartBrowsers(const QList<BrowserKind> &kinds);
    bool startChromeNow();
    bool startFirefoxNow(const QString &name, const QString &runParamStr);

    const Environment &m_environment;
    Settings &m_settings;
    const SessionFlags &m_session;
    ProgramList &m_programList;
    QJsonObject m_timeZones;
    QString m_home;
    QString m_autostartExecutable;
    int m_toolTimeLimitMs;
    bool m_deletionRunning = false;
    QList<std::function<void()>> m_afterDeletion;
};
