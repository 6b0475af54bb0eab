#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <deque>

#include "binding/bindingindex.h"
#include "binding/linesort.h"
#include "binding/localbinding.h"
#include "binding/portbindings.h"
#include "binding/porttable.h"
#include "model/proxyipcoolingitem.h"
#include "storage/listfilehost.h"

class AccountRequests;
class BrowserTools;
class CatalogueLines;
class Clock;
class EngineFlags;
struct Environment;
struct Hosts;
struct Identity;
class LineLists;
class ListFiles;
class ProgramProxy;
class ProxyServerInfo;
class QTimer;
class ReplyRouter;
class SessionFlags;
struct Settings;
class TextCipher;
class Transport;
class UserInfo;

// The port sessions: the port table, the user's today, favourite and extraction lists,
// the IP cooling list and the rotation history, and the session requests sent to the
// engine with what their sending applied locally until the answer comes. A bind is
// applied when its request goes out; a refusal takes it back. GUI thread.
class PortSessions : public QObject, public PortBindings
{
    Q_OBJECT
    Q_DISABLE_COPY(PortSessions)

public:
    // The shared state the port sessions read and write, and the files' cipher.
    struct Shared
    {
        const Environment &environment;
        const Settings &settings;
        const Identity &identity;
        const Hosts &hosts;
        SessionFlags &session;
        const EngineFlags &engineFlags;
        const TextCipher &cipher;
    };

    // The other subsystems a bind reaches: the today list it reports to, the program
    // proxying that follows a line and the browser tools that follow a change.
    struct Peers
    {
        LineLists &lineLists;
        ProgramProxy &programProxy;
        BrowserTools &browserTools;
    };

    PortSessions(const Shared &shared, UserInfo &user, Transport &transport, Clock &clock,
                 CatalogueLines &catalogue, AccountRequests &account, ListFiles &listFiles,
                 const Peers &peers, QObject *parent = nullptr);
    ~PortSessions() override;

    // The port-session answers.
    void registerReplies(ReplyRouter &router);

    // PortBindings
    QSet<QString> busyLineIps() const override;
    bool getIsAuthByIp() const override { return isAuthByIp; }
    void clearSignInLists() override;
    void freeProxyPortLocal(const QString &ports) override;
    void freeAllProxyPortLocal() override;
    LocalBinding::Lists bindingLists() override;
    void checkInvalidBindPort() override;
    void releaseForEngineStop() override;
    // The port sessions' share: their lists, the port entries' lines and the pending binds'.
    void collectHeldLines(HeldLines &held) const override;

    // The port table: the range startPort..startPort+portNum-1, the program port and every
    // used port outside the range, ascending. Used entries keep their lines on a rebuild.
    void createPortInfoList();
    const PortTable &getPortTable() const { return portInfoList; }
    PortTable &portTable() { return portInfoList; }
    // "localIp:port\n" per used port but the program port, for "Copy All".
    QString getCopyAllInfo() const;
    // "Forword 40000-40100" (English) or the Chinese label; the end is exclusive.
    QString getPortRange() const;
    // The bound, offline, unexpired today lines (rebuilt on each call).
    QList<QObject *> getInvaildTodayList();
    // Applies a bind to the port table and the today list right after its request went
    // out; a charged bind billed by IP count lowers the IP balance by one.
    void dealAllAndTodayProxyList(const QString &ip, int port, bool isNeedCharge, bool isAuthByIp);
    // The 120 s sweep: rotating bindings older than effectiveTime end.
    void releaseExpiredBindings();

    void setIsAuthByIp(bool value) { isAuthByIp = value; }

    // Opens a port session on the engine for one line and applies it locally at once.
    // Port 0 takes the first free port. isNeedCharge: the bind costs the user; isAuto:
    // the automatic rotation's bind on the program port; isAuthByIp: the bind's billing.
    void setPortSessionV2(const QString &poolType, const QString &operatorType,
                          const QString &sessionId, const QString &ip, int port,
                          const QString &server, const QString &sn, int openPort,
                          const QString &area, const QString &region, bool isNeedCharge,
                          bool isAuto, bool isAuthByIp);
    // Sends the session of the line on `port` again, without a charge, while the line is
    // online and its binding still valid.
    void setPortSessionToday(const QString &port);
    // The rotation's bind of autoProxyLine on the program port, after its preparations;
    // one the balance cannot pay for is refused before any of them.
    void setPortSessionForAutoProxy();
    // Whether the balance of the billing mode pays for one more charged bind of the
    // automatic modes; if not: userNoIpNums (when tellUser), and the balance is asked for
    // again, so that a later tick sees a balance topped up meanwhile.
    bool admitAutomaticCharge(bool tellUser = true);
    // The engine's answer to the request tagged requestTag. A bind on the program port
    // (Connect) is reported by bindPortForProgramProxyStatus here, on its answer.
    void dealSetPortSesssion(const QJsonObject &obj, const QString &requestTag);
    // The transport gave up on the request tagged requestTag: its answer will not come
    // (outcomeUnknown: its link was cut after it went out). setPortSessionTimeout tells
    // the port, whose line the main window sends again without a charge; true then. A
    // Connect (the program port, never sent again) ends here as after giving up: false.
    bool dealSetPortSessionTimeout(const QString &requestTag, bool outcomeUnknown = false);
    // The bind tagged requestTag failed too often in a row and is not sent again. It is
    // taken back as a refusal is (what its first send applied, its charge included), the
    // balance is asked for again, and setPortSessionStatus reports false: with the
    // no-answer text, or, when the last send was cut after it went out, with the text
    // that the result is not known, and then the lists are asked for again as well.
    void dealSetPortSessionGaveUp(const QString &requestTag, bool outcomeUnknown = false);

    // Asks for the IP balance again in 3 s (after a bind billed by IP count).
    void startRefreshIpBalanceTask();

    // The user's line lists that binding reads and changes.
    QList<QObject *> getProxyTodayServerInfoList() const { return proxyTodayServerInfoList; }
    void setProxyTodayServerInfoList(const QList<QObject *> &value)
    {
        proxyTodayServerInfoList = value;
    }
    // A today list read ahead, with what todayListAhead made of it on the reader thread.
    void setProxyTodayServerInfoList(const QList<QObject *> &value,
                                     std::shared_ptr<ListFileHost::TodayListAhead> ahead);
    // The index of a today list read ahead, made on the reader thread (any thread).
    static std::shared_ptr<ListFileHost::TodayListAhead>
    todayListAhead(const QList<QObject *> &lines);
    QList<QObject *> getFavoriteProxyServerInfoList() const { return favoriteProxyServerInfoList; }
    void setFavoriteProxyServerInfoList(const QList<QObject *> &value)
    {
        favoriteProxyServerInfoList = value;
    }
    QList<QObject *> getProxyServerInfoListForApi() const { return proxyServerInfoListForApi; }
    void setProxyServerInfoListForApi(const QList<QObject *> &value)
    {
        proxyServerInfoListForApi = value;
    }
    QList<ProxyIpCoolingItem> getProxyIpCoolingList() const { return proxyIpCoolingList; }
    void setProxyIpCoolingList(const QList<ProxyIpCoolingItem> &value);
    // The same, with the set of its IPs made ahead.
    void setProxyIpCoolingList(const QList<ProxyIpCoolingItem> &value, QSet<QString> ips);
    // The changes of proxyIpCoolingList since the last call (ListFileHost).
    ListFileHost::CoolingChanges takeCoolingChanges();
    QList<QObject *> getProxyServerInfoListAutoHistory() const
    {
        return proxyServerInfoListAutoHistory;
    }
    void setProxyServerInfoListAutoHistory(const QList<QObject *> &value)
    {
        proxyServerInfoListAutoHistory = value;
    }
    // The static residential lines, in the order of their file or reply.
    QList<QObject *> getStaticProxyServerInfoList() const { return staticProxyServerInfoList; }
    void setStaticProxyServerInfoList(const QList<QObject *> &value)
    {
        staticProxyServerInfoList = value;
    }

    // Header sorts and searches of the today and favourite lists (LineSort's rules).
    // The favourite list sorted in place, whole.
    QList<QObject *> sortFavoriteProxyList(bool isDesc, const QString &type);
    // The today list sorted in place; returns at most `number` (a decimal text) of its
    // lines that pass todaySearchFilter.
    QList<QObject *> sortTodayProxyList(bool isDesc, const QString &type, const QString &number);
    // The matching today lines; the adjusted texts become todaySearchFilter.
    QList<QObject *> searchTotayList(const QString &country, const QString &state,
                                     const QString &city, const QString &postal, const QString &isp,
                                     const QString &startip, const QString &endip);
    // The matching favourites; keeps no filter.
    QList<QObject *> searchFavoriteList(const QString &country, const QString &state,
                                        const QString &city, const QString &postal,
                                        const QString &isp, const QString &startip,
                                        const QString &endip) const;
    const TodaySearchFilter &getTodaySearchFilter() const { return todaySearchFilter; }

signals:
    void totalBindPortChanged();
    void invalidTotalBindPortChanged();
    void todayListChanged();
    void bindPortForProgramProxyStatus(bool status, QString message, QString country, QString city);
    void freeOnePortStatus(bool status, QString message);
    void freePortStatus(bool status, QString message);
    void userNoIpNums();
    void setPortSessionStatus(bool status, QString message);
    void getUserIpNumsStatus(bool status, QString message);
    void setPortSessionTimeout(QString port);

private:
    // A session request on its way, so that its answer can be judged against what its
    // sending did locally.
    struct PendingBind
    {
        QPointer<ProxyServerInfo> line; // the line the send bound (null for the rotation)
        int port = 0;
        bool ipNumsLowered = false;
        bool addedToToday = false; // the send put the line in the today list
        // The ports in use that the line left for this one: freed on the engine once the
        // bind succeeded, kept when it was refused.
        QList<int> movedFrom;
        qint64 sentAt = 0;
        quint64 serial = 0;   // order of sending
        bool isAuto = false;  // the rotation's bind
        bool connect = false; // a bind of `line` on the program port (Connect)
    };
    // A send in the order of sending, to forget stale binds without a walk over all tags.
    struct SentBind
    {
        quint64 serial = 0;
        qint64 sentAt = 0;
        QString tag;
    };

    LocalBinding localBinding();
    // reportProgramPort: a bind on the program port is reported at once
    // (bindPortForProgramProxyStatus), not on an answer.
    LocalBinding::BindEffects applyLocalBind(const QString &ip, int port, bool isNeedCharge,
                                             bool isAuthByIp, bool reportProgramPort);
    void noteIpCooling(const QString &ip, qint64 now);
    // The oldest pending bind of exactly this tag, taken out (an empty one when none).
    PendingBind takePendingBind(const QString &requestTag);
    // The same, with what the earlier sends of its run applied: a bind sent again after a
    // time-out carries no charge, so its first send's charge and listing are the run's.
    PendingBind takeBindRun(const QString &requestTag);
    // Takes back what the sends of a refused or given-up bind applied.
    void undoSentBind(const PendingBind &pending);
    // A bind that ends without an answer.
    void endUnansweredBind(const PendingBind &pending, bool outcomeUnknown);
    void dropStalePendingBinds(qint64 now);
    // After a bind succeeded: the ports its line moved away from carry no traffic any
    // more (each shown free once the engine answered its free).
    void freeMovedAwayPorts(const PendingBind &pending);

    const Shared m_shared;
    UserInfo &m_user;
    Transport &m_transport;
    Clock &m_clock;
    CatalogueLines &m_catalogue;
    AccountRequests &m_account;
    ListFiles &m_listFiles;
    LineLists &m_lineLists;
    ProgramProxy &m_programProxy;
    BrowserTools &m_browserTools;

    PortTable portInfoList;
    BindingIndex m_bindingIndex;
    QList<QObject *> proxyTodayServerInfoList;
    QList<QObject *> favoriteProxyServerInfoList;
    QList<QObject *> proxyServerInfoListForApi;
    QList<QObject *> invalidTodayList;
    bool isAuthByIp = true;
    // Keyed by the full request tag the reply router hands back; oldest first.
    QHash<QString, QList<PendingBind>> m_pendingBinds;
    std::deque<SentBind> m_sentBinds; // oldest first
    // Binds sent again after a time-out, by port: what the run's first send applied, until
    // an answer or the end of the run.
    QHash<int, PendingBind> m_unansweredRuns;
    quint64 m_nextSerial = 0;
    QList<ProxyIpCoolingItem> proxyIpCoolingList;
    QSet<QString> m_coolingIps; // the IPs of proxyIpCoolingList
    // What changed in proxyIpCoolingList since its save took the changes.
    bool m_coolingWhole = true;
    QList<ProxyIpCoolingItem> m_coolingAppended;
    QList<QObject *> proxyServerInfoListAutoHistory;
    QList<QObject *> staticProxyServerInfoList;
    QTimer *refreshIpBalanceTask = nullptr;
    // The last today search, applied again by the today sort.
    TodaySearchFilter todaySearchFilter;
};
