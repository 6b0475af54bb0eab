#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

#include "core/base/ratelimitedlog.h"
#include "phone/phonemessage.h"
#include "phone/phonerelay.h"
#include "platform/startedprocess.h"

class AccountRequests;
class BoundedHandover;
class EngineFlags;
struct Environment;
struct Hosts;
struct Identity;
class ListFiles;
class PhoneInfo;
class ProgramProxy;
class RelayChannel;
class SessionFlags;
struct Settings;
class UserInfo;

// The phone remote control: the NSQ client process, the relay task that owns this
// computer's end of its UDP channel, the phone messages and the phone list
// (SessionFlags::phoneInfoList). Everything but the relay's receive runs on the GUI thread:
// the task hands each datagram over, bounded, and the dispatch, the list changes, the
// saves and every send happen here.
class PhoneControl : public QObject, public PhoneRelay
{
    Q_OBJECT
    Q_DISABLE_COPY(PhoneControl)

public:
    struct PortRange
    {
        quint16 start = 3000;
        quint16 end = 4000; // exclusive
    };

    // The shared state the phone control reads and writes.
    struct Shared
    {
        const Environment &environment;
        Settings &settings;
        const Identity &identity;
        const Hosts &hosts;
        SessionFlags &session;
        EngineFlags &engineFlags;
    };

    PhoneControl(const Shared &shared, UserInfo &user, ListFiles &listFiles,
                 ProgramProxy &programProxy, AccountRequests &account, QObject *parent = nullptr);
    // Stops the relay task and waits for it; the NSQ client it started ends.
    ~PhoneControl() override;

    // PhoneRelay
    // The NSQ client process, then the relay. A relay that still runs is stopped and
    // waited for first, and the NSQ client started before it is ended.
    void startPhoneRelayAfterLogin() override;
    // Every listed phone hears that the client is offline (sendUserInfoToPhone(false)).
    void notifyPhonesOffline() override;
    // Sets the stop flag and wakes the relay task, which closes its socket and ends; the
    // NSQ client that the sign-in started ends with its descendants.
    void closePhoneRelay() override;
    void checkPhoneStatus() override;
    void sendProgramAutoProxyStatus() override;

    // Ends the NSQ client started before, then starts nsqExeName from the program folder
    // with "-uuid=" deviceCode and "-port=" nsqPort. False, with nothing started, without a free
    // UDP port of the range or a 9-digit device code; false as well when the start failed.
    bool startNSQClient();
    // Clears the stop flag and starts the relay task on a thread of its own (one at a
    // time: a running one is stopped and waited for first). Nothing while nsqPort is 0.
    void createUDPClientThread();
    // The relay task towards the NSQ client at `nsqPort` (createUDPClientThread's work).
    void startRelay(int nsqPort);
    // One datagram to the last sender of the channel; nothing while no relay socket exists.
    void sendUdpToNsq(const QString &msg);

    // A text the relay received from 127.0.0.1:senderPort (GUI thread).
    void relayTextReceived(const QString &text, quint16 senderPort);
    // The phone-message dispatch.
    void dispatch(const QString &text);

    void isAuthByPhone(const QString &phoneName, const QString &phoneTopic, const QString &pcTopic,
                       int flag);
    void delAndCancleAuth(const QString &name, const QString &phoneTopic);
    void sendUserInfoToPhone(bool isOnline);
    void letPhoneConnect(const QString &phoneTopic);
    void letPhoneDisconnect(const QString &phoneTopic);

    // Test seams and state.
    void setNsqPortRange(const PortRange &range) { m_portRange = range; }
    PortRange nsqPortRange() const { return m_portRange; }
    int nsqPort() const { return m_nsqPort; }
    // Where datagrams go: 127.0.0.1 and this port.
    int nsqPeerPort() const { return m_peerPort; }
    // The relay socket's own port; 0 while there is none.
    int relayLocalPort() const;
    bool isRelayRunning() const;
    // The first wait of the relay task (1000 ms).
    void setRelayStartDelay(int ms) { m_startDelayMs = ms; }

signals:
    void nsqdServerStatus(bool status);
    void requestControllerByPhone(QString phoneName, QString phoneTopicT, QString pcTopicT);
    void allowAuthByPhone();
    void cancleAuthByPhone();
    void autoProxyParamChangeByPhone();
    void startAutoProxyByPhone();
    void stopAutoProxyByPhone();
    void phoneStatusChanged();

private:
    QString pcTopic() const;
    QJsonObject common(int kind, int result, const QString &phoneTopic, bool isOnline) const;
    QJsonObject programParams() const;
    QJsonObject pcInfo() const;
    void send(const QJsonObject &message);
    PhoneInfo *firstPhone(const QString &phoneTopic) const;
    bool isListed(const QString &phoneTopic) const;
    // Takes the phones of that name out of the list; true when there were any.
    bool removePhonesNamed(const QString &name);
    void applyProgramParams(const QJsonObject &params);
    void stopRelayAndWait();
    void endOwnNsqClient();

    const Shared m_shared;
    UserInfo &m_user;
    ListFiles &m_listFiles;
    ProgramProxy &m_programProxy;
    AccountRequests &m_account;

    PortRange m_portRange;
    int m_nsqPort = 0;
    int m_peerPort = 0;
    // The NSQ client process of the last sign-in, ended by this record (a detached start
    // is no descendant of the client, so no kill scope reaches it).
    StartedProcess m_nsqProcess{QStringLiteral("NSQ client")};
    int m_startDelayMs = 1000;
    RateLimitedLog m_log;
    std::unique_ptr<BoundedHandover> m_handover;
    std::unique_ptr<RelayChannel> m_relay;
};
