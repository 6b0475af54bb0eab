#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <memory>

#include "core/base/ratelimitedlog.h"
#include "platform/startedprocess.h"
#include "runtime/apilink.h"
#include "runtime/programproxy.h"

struct AppTimers;
class BoundedHandover;
class EngineFlags;
struct Environment;
struct Hosts;
struct Identity;
class ListFiles;
class PortBindings;
class ProgramList;
class QThread;
class SessionFlags;
struct Settings;

// What the driver channel and the automatic modes need of owners made after them: the
// catalogue's rotation line, the extraction GET of the transport and the user's own
// time zone. The Controller's owners relay these.
class ProgramProxySeams
{
public:
    virtual ~ProgramProxySeams() = default;

    // One line for the rotation (request tag "auto:" and the request's number), answered by
    // getLineListForAutoStatus.
    virtual void getLineListForAuto(const QString &countryName, const QString &stateName,
                                    const QString &cityName, const QString &zipNum,
                                    const QString &isp, const QString &startIp,
                                    const QString &endIp) = 0;
    // The extraction link's GET (3-second limit, answer not routed).
    virtual void httpRequestByGet(const QString &url, const QString &query) = 0;
    virtual bool resetLocalTimeZone() = 0;
    // The program port's free on the engine, and the listed phones told of the rotation.
    virtual void freeOneProxyPort(int port) = 0;
    virtual void sendProgramAutoProxyStatus() = 0;
    // The rotation stopped: the answers to its line requests still on their way change
    // nothing when they come.
    virtual void dropRotationAnswers() = 0;
    // Whether the balance pays for one more charged automatic bind; when it does not, the
    // bind is refused as every charged bind is (userNoIpNums, when tellUser) and the
    // balance is asked for again.
    virtual bool admitAutomaticCharge(bool tellUser) = 0;
};

// The owner of per-program proxying: the driver files, the driver tool with its channel
// (a UDP socket on 127.0.0.1 read by a thread of its own), the driver commands, and the
// two automatic modes (the API auto proxy and the automatic rotation).
//
// A child of the Controller (found by its objectName "delayedAutoRunApps"), owned by the
// Controller's owners, which delete it first.
// Only EngineFlags::isDriverRun is shared with the channel's thread; what a state message
// causes happens on the GUI thread, which this object lives on.
class ProgramProxyControl : public QObject, public ProgramProxy
{
    Q_OBJECT
    Q_DISABLE_COPY(ProgramProxyControl)

public:
    static constexpr const char *kToolName = "KIVdrivert.exe";

    // The shared state per-program proxying reads and writes.
    struct Shared
    {
        const Environment &environment;
        Settings &settings;
        const Identity &identity;
        const Hosts &hosts;
        const SessionFlags &session;
        EngineFlags &engineFlags;
        const AppTimers &timers;
    };

    ProgramProxyControl(const Shared &shared, ListFiles &listFiles, ProgramList &programList,
                        PortBindings &bindings, ProgramProxySeams &seams,
                        QObject *parent = nullptr);
    // Ends the channel's thread (through isDriverRun) and waits for it.
    ~ProgramProxyControl() override;

    // ProgramProxy
    void stopProgramProxy(bool operType) override;
    void startProgramProxyThread() override;
    void checkDirverIsChanged() override;
    void autoCloseFilterProgram() override;
    void delayedAutoRunApps() override;
    bool startAutoProxy(const QString &countryName, const QString &stateName,
                        const QString &cityName, const QString &zipNum, const QString &isp,
                        const QString &startIp, const QString &endIp) override;
    bool stopAutoProxy() override;
    void changeProxyModel(int model) override;
    QString createApiLink(const QString &country, const QString &state, const QString &city,
                          const QString &zip, const QString &isp, const QString &startIp,
                          const QString &endIp, const QString &num, const QString &startPort,
                          const QString &dataType) override;
    bool startApiAutoProxy() override;
    bool stopApiAutoProxy() override;

    // Sends one command to the tool's command port; false while the tool does not run or
    // has not said where it listens. Only after "Exit" went out does the tool's "exitOK"
    // end the channel.
    bool sendMessageToDriver(const QString &command);
    bool getIsDriverRun() const;
    bool refreshDNS();

    int driverChannelPort() const { return m_channelPort.load(); }
    int driverCommandPort() const { return m_commandPort; }
    bool isGlobal() const { return m_global; }
    // True once the channel's thread has ended (also before any start).
    bool channelFinished() const;

    // Test seam: milliseconds of an hour, a minute and a second in both modes' timers.
    struct TimerScale
    {
        double msPerHour = 3600000.0;
        double msPerMinute = 60000.0;
        double msPerSecond = 1000.0;
    };
    static void setTimerScale(const TimerScale &scale);
    static TimerScale timerScale();
    // Test seam: the IPv4 address (host order) the channel binds; 127.0.0.1 unless a test
    // names one this machine does not have, to see a failed bind.
    static void setChannelBindAddress(quint32 address);

signals:
    void programProxyStatus(QString message);
    void startAutoProxyStatus(bool status);
    void stopAutoProxyStatus(bool status);

private:
    struct LaunchValues
    {
        int programPort = 0;
        QString dirverPath;
        QString driverKey;
        bool isDebug = false;
    };
    void channelTask(const LaunchValues &values);
    bool runProgramProxy(const LaunchValues &values, int channelPort, qint64 *pid);
    void dealDriverMessage(const QString &text);
    // Whether the UDP port is one of the launched tool's (or its descendants') sockets.
    bool isToolPort(quint16 port) const;
    // The main window has asked for the tool: once its file is in place it is started.
    void startToolWhenInPlace();
    void startOrStopGlobl(const QString &type);
    void getLineListTask2(const QStringList &filters);
    void onApiAutoProxyTimer();
    void freeProgramPortLocally();
    // Ends a receive that is waiting at once instead of at its time-out.
    void wakeChannel();

    const Shared m_shared;
    ListFiles &m_listFiles;
    ProgramList &m_programList;
    PortBindings &m_bindings;
    ProgramProxySeams &m_seams;

    // The channel.
    RateLimitedLog m_log;
    std::unique_ptr<BoundedHandover> m_handover;
    std::unique_ptr<QThread> m_thread;
    std::shared_ptr<std::atomic<bool>> m_finished;
    std::atomic<int> m_channelPort{0};
    QMutex m_socketMutex; // guards m_socket against a wake racing the close
    int m_socket = -1;
    std::atomic<bool> m_stopRequested{false};
    // "Exit" went to this launch's tool: its "exitOK" is the answer.
    std::atomic<bool> m_exitSent{false};
    // The tool of the last launch, ended by this record at every stop, whatever the kill
    // scope (a detached start is no descendant of the client).
    StartedProcess m_toolProcess{QStringLiteral("driver tool")};
    // The main window asked for the tool; an engine start that finds it not running (its
    // files were not there yet, or a stop ended it) starts it again.
    bool m_toolWanted = false;
    int m_commandPort = 0;
    bool m_listenPortSeen = false;
    bool m_global = false;

    // The extraction link as createApiLink left it, and the API auto proxy's own copy.
    ApiLink m_keptLink;
    ApiLink m_apiAutoLink;
    bool m_apiAutoRunning = false;
    // This start of the API auto proxy has told the user that the balance is used up.
    bool m_apiAutoToldNoBalance = false;
    QTimer m_delayedRun{this}; // a child, so that the Controller's tree shows it
};
