#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

#include "core/base/boundedhandover.h"
#include "core/base/ratelimitedlog.h"
#include "platform/startedprocess.h"
#include "runtime/enginelistener.h"
#include "runtime/enginemessage.h"
#include "runtime/engineports.h"
#include "runtime/enginestartvalues.h"
#include "service/linekeeper.h"

class AccountRequests;
struct AppTimers;
class CatalogueLines;
class Clock;
class EngineFlags;
class EngineLibrary;
struct Environment;
struct Hosts;
struct Identity;
class LineLists;
class ListFiles;
class PhoneRelay;
class PortBindings;
class ProgramProxy;
class ReplyRouter;
class ServiceData;
class SessionFlags;
struct Settings;
class StaticLines;
class TextCipher;
class Transport;
class UserInfo;

// The local proxy engine and its messages: its library "kivs5" in the program folder
// when that loads with both entry points, else the executable "KivLocalProxy.exe" there;
// its start, readiness poll and stop, its API port, the port range and balance it is
// told, and the listener of the datagrams it sends for the whole run. GUI thread.
class EngineControl : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(EngineControl)

public:
    // The shared state the engine control reads and writes, and the files' cipher.
    struct Shared
    {
        const Environment &environment;
        Settings &settings;
        const Identity &identity;
        Hosts &hosts;
        const SessionFlags &session;
        EngineFlags &engineFlags;
        const AppTimers &timers;
        const TextCipher &cipher;
    };

    // The other subsystems the engine's answers reach: the line lists it bound lines
    // to and restores, the service data, the phones and per-program proxying.
    struct Peers
    {
        LineLists &lineLists;
        StaticLines &staticLines;
        ServiceData &serviceData;
        PhoneRelay &phoneRelay;
        ProgramProxy &programProxy;
    };

    EngineControl(const Shared &shared, UserInfo &user, Transport &transport, Clock &clock,
                  ListFiles &listFiles, PortBindings &bindings, CatalogueLines &catalogue,
                  AccountRequests &account, const Peers &peers);
    ~EngineControl() override;

    // The handlers of the engine's replies.
    void registerReplies(ReplyRouter &router);

    // Start-up, once: loads the library; true when it is usable.
    bool loadS5Dll();
    // Shut-down, after the event loop: unloads the library.
    void freeDLL();
    bool getDllStatus() const { return dllStatus; }
    // Starts the engine (again, with a new API port, when it runs); false when the
    // executable could not be started or no API port was free.
    bool startProxyV2();
    bool startProxyByDll();
    // Stops the engine (the executable this client started, with its descendants), its
    // timers, the phone relay and the NSQ client, and empties the line lists.
    void stopProxyV2();
    // One readiness poll ("/api/get_server_status").
    void getServerStatus();
    void dealGetServerStatus(const QJsonObject &obj);
    // Takes a new local proxy port range (texts of numbers) and returns the report of
    // which of its ports can be used; the engine is told through resetPort.
    QString setPortRange(const QString &startPortT, const QString &value);
    QStringList checkPortsUsable(quint16 start, quint16 end);
    void resetPort(const QString &startPort, const QString &portNum);
    void dealResetPort(const QJsonObject &obj);
    // Tells the engine the IP balance (a decimal text).
    void refreshUserIpBalance(const QString &number);
    void dealRefreshUserIpBalance(const QJsonObject &obj);

    // After a stop the today and static lists are empty in memory; their files must not
    // be overwritten with that until the list is filled again.
    bool isTodayListHeldByStop() const { return m_todayListHeldByStop; }
    void setTodayListHeldByStop(bool value) { m_todayListHeldByStop = value; }
    bool isStaticListHeldByStop() const { return m_staticListHeldByStop; }
    void setStaticListHeldByStop(bool value) { m_staticListHeldByStop = value; }

    // Test seams: the poll interval (1000 ms) and the API port ranges of both forms.
    void setServerStatusInterval(int ms) { m_serverStatusIntervalMs = ms; }
    void setEngineApiRanges(const EnginePorts::Range &library, const EnginePorts::Range &exe);
    EnginePorts::Range libraryApiRange() const { return m_libraryApiRange; }
    EnginePorts::Range executableApiRange() const { return m_executableApiRange; }

    // Start-up, once: binds the listener's socket, takes its port as the engine message
    // port (localUDPPort; it stays as it was when the bind fails) and starts the loop on a
    // thread of its own. Only stopUdpServer ends it, within 200 ms. It takes a datagram
    // only from the engine's own socket: one this process holds while the library is
    // loaded, else one that the engine executable this client started (or a descendant of
    // it) holds; with neither, nothing.
    void createUDPServerThread();
    bool isEngineListenerRunning() const;
    // The text of one engine datagram: code 50 frees the listed ports, 100 every port,
    // 0 adds the lines the engine bound itself; any other code, or none, is a failure
    // reported through getLineListFromLocalStatus. Text that is not a JSON object with
    // keys is only logged.
    void dealMsgFromLocalUDP(const QString &msg);
    // Codes other than 50 and 100: the engine-bound lines join the extraction and today
    // lists and the port table; the IP balance goes down by the lines billed by IP count,
    // never below 0 (more lines than it held: it is asked for again, one request at a
    // time however many messages come).
    void dealProxyServerInfoFromLocal(const EngineMessage &message);
    // The last start's failure: 2 when the engine program was not found, else 0 (kept
    // once set), and its message; nothing clears them.
    int errorType() const { return m_errorType; }
    void setErrorType(int value) { m_errorType = value; }
    QString proxyStartErrorMessage() const { return m_proxyStartErrorMessage; }
    void setProxyStartErrorMessage(const QString &value) { m_proxyStartErrorMessage = value; }

    // Test seam: the listener's buffer, time-out and own-address source.
    void setEngineListenerOptions(const EngineListener::Options &options)
    {
        m_engineListenerOptions = options;
    }

signals:
    void proxyClientMessage(QString msg);
    void sendLocalPort(QString port);
    void sendServerStatus(bool status, QString message);
    void getProxyServerInfoFromLocal(QString json);
    void getLineListFromLocalStatus(bool status, QString message);
    void todayListChanged();
    void getUserIpNumsStatus(bool status, QString message);

private:
    EngineStartValues engineStartValues() const;
    bool startEngineExecutable();
    void killEngineProcesses();
    void setIsStart(bool value);
    // Ends a generation of the engine-bound lines (after each message that bound lines).
    void releaseUnheldLines();

    const Shared m_shared;
    UserInfo &m_user;
    Transport &m_transport;
    Clock &m_clock;
    PortBindings &m_bindings;
    CatalogueLines &m_catalogue;
    AccountRequests &m_account;
    LineLists &m_lineLists;
    StaticLines &m_staticLines;
    ListFiles &m_listFiles;
    ServiceData &m_serviceData;
    PhoneRelay &m_phoneRelay;
    ProgramProxy &m_programProxy;

    EngineLibrary *m_engineLibrary = nullptr; // child
    // The engine executable this client started; it ends at the stop, at a new start and
    // with this object, whatever the kill scope.
    StartedProcess m_engineProcess{QStringLiteral("engine executable")};
    // The library and both entry points are there. Read by the listener's thread too: with
    // the library, the engine's messages come from this very process.
    std::atomic<bool> dllStatus{false};
    // A start waits for its first ready answer; later ones, and any after a stop, change
    // nothing.
    bool m_awaitingReady = false;
    // Who was signed in when the engine was last stopped (empty: nobody, or no stop yet).
    QString m_stoppedWhileSignedIn;
    bool m_todayListHeldByStop = false;
    bool m_staticListHeldByStop = false;
    int m_serverStatusIntervalMs = 1000;
    EnginePorts::Range m_libraryApiRange = EnginePorts::libraryApiRange();
    EnginePorts::Range m_executableApiRange =
        EnginePorts::executableApiRange(EnginePorts::unprivilegedPortStart());
    // Engine messages. The listener's destructor sets stopUdpServer and waits for its
    // loop: the engine flags must outlive this object, and the log and the hand-over the loop
    // uses are declared before the listener, so they outlive it.
    EngineListener::Options m_engineListenerOptions;
    int m_errorType = 0;
    QString m_proxyStartErrorMessage;
    // The lines that datagrams cause, on the listener's thread and while they are handled.
    RateLimitedLog m_engineLog;
    // At most 256 datagrams wait for the GUI thread; more are dropped and counted.
    BoundedHandover m_engineHandover;
    // Owns the lines the engine bound; each message that binds lines ends one of its
    // generations, so a line is deleted one message after it left every holder.
    LineKeeper m_engineLines;
    std::unique_ptr<EngineListener> m_engineListener;
};
