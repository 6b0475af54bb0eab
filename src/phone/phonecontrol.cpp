/*
 * Links this computer to the account's phones. It launches an NSQ client program on a free UDP
 * port under the device code, then starts a RelayChannel that exchanges UDP texts with that port.
 * Each text the relay receives gets its sender's port put in front and passes through a
 * BoundedHandover. The handover's delivered signal feeds relayTextReceived and then dispatch,
 * which parses the message and answers with JSON through send and sendUdpToNsq to the port that
 * sent last. The phone list in the shared session, the engine flags and the settings are shared
 * with the rest of the program, and only listed phones may read or change the program parameters
 * and the auto proxy. startPhoneRelayAfterLogin must run before any exchange: without a relay or a
 * known peer port, every send is dropped.
 */
#include "phone/phonecontrol.h"

#include <QDateTime>
#include <QJsonValue>

#include "core/base/appstate.h"
#include "core/base/boundedhandover.h"
#include "core/base/logging.h"
#include "core/base/workertracker.h"
#include "model/phoneinfo.h"
#include "model/proxyserverinfo.h"
#include "model/userinfo.h"
#include "phone/relaychannel.h"
#include "platform/freeports.h"
#include "platform/programlauncher.h"
#include "runtime/programproxy.h"
#include "service/accountrequests.h"
#include "storage/listfiles.h"

using namespace PhoneMessage;

namespace {

// The handover carries one text; the sender's port travels in front of it.
QString withPort(quint16 port, const QByteArray &text)
{
    // For port 5000 and text "abc" the item is "5000\nabc"; the delivered handler splits it at the
    // first newline, so newlines inside the text stay in the text.
    return QString::number(port) + QLatin1Char('\n') + QString::fromUtf8(text);
}

} // namespace

PhoneControl::PhoneControl(const Shared &shared, UserInfo &user, ListFiles &listFiles,
                           ProgramProxy &programProxy, AccountRequests &account, QObject *parent)
    : QObject(parent), m_shared(shared), m_user(user), m_listFiles(listFiles),
      m_programProxy(programProxy), m_account(account),
      m_log(QStringLiteral("phone relay"), &lcPhone),
      m_handover(std::make_unique<BoundedHandover>(m_log))
{
    // With this object as the context, the connection ends when this PhoneControl is destroyed.
    connect(m_handover.get(), &BoundedHandover::delivered, this, [this](const QString &item) {
        // The first newline is the one withPort inserted: "5000\nabc" yields port 5000 and text
        // "abc".
        const int newline = item.indexOf(QLatin1Char('\n'));
        relayTextReceived(item.mid(newline + 1), quint16(item.left(newline).toUInt()));
    });
}

PhoneControl::~PhoneControl()
{
    // The relay is stopped and joined before the handover member goes, because its callback holds
    // a raw pointer to that handover.
    stopRelayAndWait();
    endOwnNsqClient();
}

// ---- the NSQ client process and the relay --------------------------------------------------

void PhoneControl::startPhoneRelayAfterLogin()
{
    // One relay and one NSQ client at a time: a sign-in after a sign-out, with the engine
    // stopped already, finds the earlier ones still running.
    stopRelayAndWait();
    // The old client is ended before a new one takes a port, so two clients never run side by
    // side.
    endOwnNsqClient();
    startNSQClient();
    // Runs only after startNSQClient has set m_nsqPort; a start that failed for want of a device
    // code or a free port leaves it 0, and then no relay is made.
    createUDPClientThread();
}

// Returns false when there is no device code, no free port, or the launch fails.
bool PhoneControl::startNSQClient()
{
    // One NSQ client at a time: the one started before holds the relay's other end.
    endOwnNsqClient();
    // Cleared first, so a start refused for a missing device code or port leaves no stale port for
    // createUDPClientThread.
    m_nsqPort = 0;
    // Without a device code every such computer would share one topic.
    if (!isDeviceCode(m_shared.identity.deviceCode)) {
        qCWarning(lcPhone).noquote() << " startNSQClient 启动失败-:"
                                     << "no device code of a signed-in user";
        return false;
    }
    // Yields 0 when no free port is found in the range.
    m_nsqPort = FreePorts::getOneFreeUdpPort(m_portRange.start, m_portRange.end);
    if (m_nsqPort == 0) {
        qCWarning(lcPhone).noquote()
            << " startNSQClient 启动失败-:"
            << "no free UDP port from" << m_portRange.start << "to" << m_portRange.end;
        return false;
    }
    const QString program =
        m_shared.environment.programDir + QLatin1Char('/') + m_shared.environment.nsqExeName;
    const QStringList arguments{QStringLiteral("-uuid=") + m_shared.identity.deviceCode,
                                QStringLiteral("-port=") + QString::number(m_nsqPort)};
    qint64 pid = 0;
    const int r =
        ProgramLauncher::startTool(program, arguments, m_shared.environment.isDebug, &pid);
    // A start counts only when the launcher's result is above 32 and a positive pid came back.
    if (r <= 32 || pid <= 0) {
        qCWarning(lcPhone).noquote() << " startNSQClient 启动失败-:" << r;
        return false;
    }
    // The pid is kept so that endOwnNsqClient can end this process later.
    m_nsqProcess.record(pid);
    qCInfo(lcPhone).noquote() << "startNSQClient 执行成功-:" << pid;
    return true;
}

void PhoneControl::createUDPClientThread()
{
    if (m_nsqPort == 0) {
        qCWarning(lcPhone) << "createUDPClientThread: no NSQ client port, no relay";
        return;
    }
    startRelay(m_nsqPort);
    qCInfo(lcPhone) << "createUDPClientThread over";
}

void PhoneControl::startRelay(int nsqPort)
{
    // Any earlier relay is joined first. Its stop flag is then cleared, because the new relay is
    // given the same shared flag and would quit at once if it stayed set.
    stopRelayAndWait();
    m_shared.engineFlags.stopUdpClient.store(false);
    // Set before the task runs; afterwards only this thread moves it.
    m_peerPort = nsqPort;
    m_relay = std::make_unique<RelayChannel>();
    RelayChannel::Options options;
    options.startDelayMs = m_startDelayMs;
    options.log = &m_log;
    // The callback only offers to the handover. The raw pointer stays valid because the relay is
    // always joined before m_handover is freed.
    BoundedHandover *handover = m_handover.get();
    m_relay->start(
        quint16(nsqPort), &m_shared.engineFlags.stopUdpClient,
        [handover](const QByteArray &text, quint16 port) { handover->offer(withPort(port, text)); },
        options);
    WorkerTracker::instance().track(QStringLiteral("phone relay"), m_relay->finishedProbe());
}

// Asks the relay to stop without waiting and keeps the RelayChannel; the next startRelay or the
// destructor joins and frees it.
void PhoneControl::closePhoneRelay()
{
    m_shared.engineFlags.stopUdpClient.store(true);
    if (m_relay)
        m_relay->wake();
    endOwnNsqClient();
}

void PhoneControl::stopRelayAndWait()
{
    if (!m_relay)
        return;
    m_shared.engineFlags.stopUdpClient.store(true);
    m_relay->wake();
    // wait(-1) blocks until the relay ends. After the reset, relayLocalPort, isRelayRunning and
    // sendUdpToNsq all read a null m_relay as no relay.
    m_relay->wait(-1);
    m_relay.reset();
}

void PhoneControl::endOwnNsqClient()
{
    m_nsqProcess.end();
}

int PhoneControl::relayLocalPort() const
{
    // Returns 0 while there is no relay.
    return m_relay ? m_relay->localPort() : 0;
}

bool PhoneControl::isRelayRunning() const
{
    return m_relay && m_relay->isRunning();
}

void PhoneControl::sendUdpToNsq(const QString &msg)
{
    QByteArray bytes = msg.toUtf8();
    // The message is cut at its first NUL character: "ab\0cd" goes out as "ab".
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    // The logged size is the byte count after the cut, logged only as often as RateLimitedLog
    // allows.
    if (RateLimitedLog::allowHere())
        qCDebug(lcPhone).noquote() << "strlen(msg.toStdString().c_str()):" << bytes.size();
    // Dropped silently until a relay exists and a peer port is known. m_peerPort starts as the NSQ
    // client's port and then follows each sender.
    if (m_relay && m_peerPort > 0)
        m_relay->send(bytes, quint16(m_peerPort));
}

void PhoneControl::relayTextReceived(const QString &text, quint16 senderPort)
{
    // Answers go to whichever port sent last, so one message from another port redirects every
    // later send.
    m_peerPort = senderPort;
    // On status 1, checkPhoneStatus first marks every phone offline and queries it, and then
    // listeners are told; status 2 only tells listeners. Both texts still go on to dispatch.
    if (text.contains(QLatin1String("nsqd status:1"))) {
        checkPhoneStatus();
        emit nsqdServerStatus(true);
    } else if (text.contains(QLatin1String("nsqd status:2"))) {
        emit nsqdServerStatus(false);
    }
    dispatch(text);
}

// ---- messages ------------------------------------------------------------------------------

QString PhoneControl::pcTopic() const
{
    return PhoneMessage::pcTopic(m_shared.identity.deviceCode);
}

QJsonObject PhoneControl::common(int kind, int result, const QString &phoneTopic,
                                 bool isOnline) const
{
    // Every message also carries this computer's topic and whether the auto proxy runs.
    return PhoneMessage::common(kind, result, phoneTopic, pcTopic(), isOnline,
                                m_shared.engineFlags.isStartProgramAutoProxy);
}

void PhoneControl::send(const QJsonObject &message)
{
    // Passes through sendUdpToNsq, so its NUL cut and relay checks apply here too.
    sendUdpToNsq(QString::fromUtf8(compact(message)));
}

QJsonObject PhoneControl::programParams() const
{
    const Settings &s = m_shared.settings;
    // Empty when no auto proxy line is set.
    const QString proxyIp = m_shared.engineFlags.autoProxyLine
                                ? m_shared.engineFlags.autoProxyLine->getIp()
                                : QString();
    return QJsonObject{
        {QStringLiteral("country"), m_shared.engineFlags.autoProxyCountry},
        {QStringLiteral("state"), m_shared.engineFlags.autoProxyState},
        {QStringLiteral("city"), m_shared.engineFlags.autoProxyCity},
        {QStringLiteral("auto_switch_time"), s.autoSwitchTimerHourForAutoProxy * 60},
        {QStringLiteral("delay_time"), s.delayTimeBeforeRuning},
        {QStringLiteral("auto_run"), s.autoRunAppWhenProxyChange},
        {QStringLiteral("auto_close"), s.autoCloseApp},
        {QStringLiteral("auto_change_time_zone"), s.autoChangeTimeZone},
        {QStringLiteral("is_start"), m_shared.engineFlags.isStartProgramAutoProxy},
        {QStringLiteral("proxy_rule"), s.proxyModel},
        {QStringLiteral("proxy_ip"), proxyIp},
    };
}

QJsonObject PhoneControl::pcInfo() const
{
    return QJsonObject{
        {QStringLiteral("local_ip"), m_shared.identity.localIp},
        {QStringLiteral("check_route"),
         m_shared.hosts.engineApiBase + QStringLiteral("/api/check_local")},
    };
}

PhoneInfo *PhoneControl::firstPhone(const QString &phoneTopic) const
{
    // Returns the first listed phone whose uuid equals the topic, or null. Entries that are not
    // PhoneInfo are skipped.
    for (QObject *object : m_shared.session.phoneInfoList) {
        auto *phone = qobject_cast<PhoneInfo *>(object);
        if (phone && phone->getUuid() == phoneTopic)
            return phone;
    }
    return nullptr;
}

bool PhoneControl::isListed(const QString &phoneTopic) const
{
    return firstPhone(phoneTopic) != nullptr;
}

// Removes every phone with this name, not just the first, and returns whether any went; removed
// phones are not deleted.
bool PhoneControl::removePhonesNamed(const QString &name)
{
    QList<QObject *> kept;
    bool removed = false;
    for (QObject *object : m_shared.session.phoneInfoList) {
        auto *phone = qobject_cast<PhoneInfo *>(object);
        if (phone && phone->getName() == name) {
            // A view may still hold it; it lives as long as this owner.
            if (!phone->parent())
                phone->setParent(this);
            removed = true;
        } else {
            kept.append(object);
        }
    }
    m_shared.session.phoneInfoList = kept;
    return removed;
}

void PhoneControl::applyProgramParams(const QJsonObject &params)
{
    // Each field changes only when the message carries it, so a partial message leaves the rest
    // untouched.
    const ProgramParams p = readProgramParams(params);
    Settings &s = m_shared.settings;
    if (p.hasCountry)
        m_shared.engineFlags.autoProxyCountry = p.country;
    if (p.hasState)
        m_shared.engineFlags.autoProxyState = p.state;
    if (p.hasCity)
        m_shared.engineFlags.autoProxyCity = p.city;
    if (p.hasHours)
        s.autoSwitchTimerHourForAutoProxy = p.hours;
    if (p.hasDelay)
        s.delayTimeBeforeRuning = p.delay;
    if (p.hasAutoRun)
        s.autoRunAppWhenProxyChange = p.autoRun;
    if (p.hasAutoClose)
        s.autoCloseApp = p.autoClose;
    if (p.hasAutoTimeZone)
        s.autoChangeTimeZone = p.autoTimeZone;
    if (p.hasProxyRule) {
        // The proxy rule is the only field that also reaches the running program proxy at once.
        s.proxyModel = p.proxyRule;
        m_programProxy.changeProxyModel(p.proxyRule);
    }
}

void PhoneControl::dispatch(const QString &text)
{
    const Incoming in = parse(text);
    if (RateLimitedLog::allowHere())
        qCInfo(lcPhone) << "info type=" << in.kind;

    // While control by phones is off, every message of any kind is answered with result 1 and
    // online false, and nothing else happens.
    if (!m_shared.session.isAllowController) {
        send(common(in.kind, 1, in.phoneTopic, false));
        return;
    }

    switch (in.kind) {
    case PhoneMsgAuth:
        // isAuthByPhone later sends the answer to such a request.
        emit requestControllerByPhone(in.phoneName, in.phoneTopic, pcTopic());
        return;
    // Status is answered even for an unlisted phone. Only a listed one is marked online, with
    // is_lan defaulting to false when missing, and only then is the phone binding shown.
    case PhoneMsgStatus: {
        const bool isLan = in.object.value(QLatin1String("phone_info"))
                               .toObject()
                               .value(QLatin1String("is_lan"))
                               .toBool(false);
        if (PhoneInfo *phone = firstPhone(in.phoneTopic)) {
            phone->setIsLan(isLan);
            phone->setIsOnline(true);
            m_shared.session.setQShowPhoneBind(true);
        }
        send(common(in.kind, 1, in.phoneTopic, true));
        emit phoneStatusChanged();
        return;
    }
    // These kinds go on to the listed-phone check below; every other kind is ignored without an
    // answer.
    case PhoneMsgGetProgramParams:
    case PhoneMsgSetProgramParams:
    case PhoneMsgStartAutoProxy:
    case PhoneMsgStopAutoProxy:
    case PhoneMsgUserInfo:
    case PhoneMsgCancelAuth:
    case PhoneMsgPcInfo:
        break;
    default:
        return;
    }

    // The kinds that read or change this computer's state: listed phones only.
    if (!isListed(in.phoneTopic))
        return;
    switch (in.kind) {
    case PhoneMsgGetProgramParams: {
        QJsonObject answer = common(in.kind, 1, in.phoneTopic, true);
        answer.insert(QStringLiteral("program_params_info"), programParams());
        send(answer);
        break;
    }
    case PhoneMsgSetProgramParams:
        applyProgramParams(in.object.value(QLatin1String("program_params_info")).toObject());
        send(common(in.kind, 1, in.phoneTopic, true));
        emit autoProxyParamChangeByPhone();
        break;
    case PhoneMsgStartAutoProxy:
        // A start while the rotation runs starts nothing more (it would bind and charge
        // twice per switch), but still reports the current status to the phones and the
        // page, as every start does.
        m_programProxy.startAutoProxy(
            m_shared.engineFlags.autoProxyCountry, m_shared.engineFlags.autoProxyState,
            m_shared.engineFlags.autoProxyCity, QString(), QString(), QString(), QString());
        send(common(in.kind, 1, in.phoneTopic, true));
        emit startAutoProxyByPhone();
        break;
    case PhoneMsgStopAutoProxy:
        m_programProxy.stopAutoProxy();
        send(common(in.kind, 1, in.phoneTopic, true));
        emit stopAutoProxyByPhone();
        break;
    case PhoneMsgUserInfo: {
        QJsonObject answer = common(in.kind, 1, in.phoneTopic, true);
        answer.insert(QStringLiteral("user_info"),
                      QJsonObject{{QStringLiteral("ip_balance"), m_user.getIpNums()}});
        send(answer);
        break;
    }
    case PhoneMsgCancelAuth:
        // Removes phones by the name in the message, not by its topic, then saves the list.
        removePhonesNamed(in.phoneName);
        m_listFiles.savePhoneInfoList();
        send(common(in.kind, 1, in.phoneTopic, true));
        emit cancleAuthByPhone();
        break;
    case PhoneMsgPcInfo: {
        QJsonObject answer = common(in.kind, 1, in.phoneTopic, true);
        answer.insert(QStringLiteral("pc_info"), pcInfo());
        send(answer);
        break;
    }
    default:
        break;
    }
}

// ---- the PC's messages ---------------------------------------------------------------------

void PhoneControl::isAuthByPhone(const QString &phoneName, const QString &phoneTopic,
                                 const QString &pcTopicText, int flag)
{
    // The answer carries the given flag as its result, refusals included. The feedback joins name,
    // phone topic and computer topic with colons.
    send(PhoneMessage::common(PhoneMsgAuth, flag, phoneTopic, pcTopicText, true,
                              m_shared.engineFlags.isStartProgramAutoProxy));
    m_account.feedback(m_user.getUserName(), m_user.getEmail(),
                       phoneName + QLatin1Char(':') + phoneTopic + QLatin1Char(':') + pcTopicText);
    // Only a grant (flag 1) adds a phone.
    if (flag != 1)
        return;

    bool nameListed = false;
    QList<int> taken;
    for (QObject *object : m_shared.session.phoneInfoList) {
        if (auto *phone = qobject_cast<PhoneInfo *>(object)) {
            nameListed = nameListed || phone->getName() == phoneName;
            taken.append(phone->getPort());
        }
    }
    // A phone is added only when no listed phone has this name; a repeated grant keeps the old
    // entry, topic and port.
    if (!nameListed) {
        auto *phone = new PhoneInfo(this);
        phone->setName(phoneName);
        phone->setAuthTime(int(QDateTime::currentSecsSinceEpoch()));
        phone->setUuid(phoneTopic);
        // The lowest port of the phones' range that no listed phone holds: the list's
        // size would give a new phone the port of another once one was removed.
        phone->setPort(
            lowestFreePort(m_shared.settings.startPort + m_shared.settings.portNum + 1000, taken));
        phone->setLineInfo(nullptr);
        phone->setIsLan(false);
        phone->setIsOnline(true);
        m_shared.session.phoneInfoList.append(phone);
        m_listFiles.savePhoneInfoList();
    }
    emit allowAuthByPhone();
    // Afterwards every phone is marked offline and queried again.
    checkPhoneStatus();
}

void PhoneControl::delAndCancleAuth(const QString &name, const QString &phoneTopic)
{
    // Sent before the removal, and sent even when no phone with this name is listed.
    QJsonObject message = common(PhoneMsgRevoke, 1, phoneTopic, m_shared.session.isAllowController);
    message.insert(QStringLiteral("device_info"),
                   QJsonObject{{QStringLiteral("pc_device_code"), m_shared.identity.deviceCode}});
    send(message);
    removePhonesNamed(name);
    m_listFiles.savePhoneInfoList();
}

void PhoneControl::sendUserInfoToPhone(bool isOnline)
{
    // Loops over a copy of the list, so the session list is not iterated while messages go out.
    const QList<QObject *> phones = m_shared.session.phoneInfoList;
    for (QObject *object : phones) {
        auto *phone = qobject_cast<PhoneInfo *>(object);
        if (!phone)
            continue;
        QJsonObject message = common(PhoneMsgUserInfo, 1, phone->getUuid(), isOnline);
        message.insert(QStringLiteral("user_info"),
                       QJsonObject{{QStringLiteral("ip_balance"), m_user.getIpNums()}});
        send(message);
    }
}

void PhoneControl::checkPhoneStatus()
{
    // Hides the binding and marks each phone offline and off the LAN until its status reply
    // reaches dispatch's PhoneMsgStatus case. Each phone gets pc_info with result 0.
    m_shared.session.setQShowPhoneBind(false);
    const QList<QObject *> phones = m_shared.session.phoneInfoList;
    for (QObject *object : phones) {
        auto *phone = qobject_cast<PhoneInfo *>(object);
        if (!phone)
            continue;
        phone->setIsLan(false);
        phone->setIsOnline(false);
        QJsonObject message =
            common(PhoneMsgPcInfo, 0, phone->getUuid(), m_shared.session.isAllowController);
        message.insert(QStringLiteral("pc_info"), pcInfo());
        send(message);
    }
}

void PhoneControl::sendProgramAutoProxyStatus()
{
    const QList<QObject *> phones = m_shared.session.phoneInfoList;
    for (QObject *object : phones) {
        if (auto *phone = qobject_cast<PhoneInfo *>(object))
            send(common(PhoneMsgStatus, 1, phone->getUuid(), m_shared.session.isAllowController));
    }
}

void PhoneControl::notifyPhonesOffline()
{
    // User info sent with online false.
    sendUserInfoToPhone(false);
}

void PhoneControl::letPhoneConnect(const QString &phoneTopic)
{
    PhoneInfo *phone = firstPhone(phoneTopic);
    // Unlisted topics get nothing, and no phone is marked connected.
    if (!phone)
        return;
    QJsonObject message =
        common(PhoneMsgConnect, 1, phoneTopic, m_shared.session.isAllowController);
    auto *line = qobject_cast<ProxyServerInfo *>(phone->getLineInfo());
    // Connection details go only to a phone that is on the LAN, online and has a line. Otherwise
    // the message goes out without them, and the phone is still marked connected.
    if (phone->getIsLan() && phone->getIsOnline() && line) {
        message.insert(QStringLiteral("connect_info"),
                       QJsonObject{
                           {QStringLiteral("local_ip"), m_shared.identity.localIp},
                           {QStringLiteral("local_port"), QString::number(phone->getPort())},
                           {QStringLiteral("proxy_ip"), line->getIp()},
                       });
    }
    send(message);
    phone->setIsConnected(true);
}

void PhoneControl::letPhoneDisconnect(const QString &phoneTopic)
{
    // With an empty list nothing is sent. Otherwise the disconnect goes out even for an unlisted
    // topic, and every phone with that topic is marked disconnected.
    if (m_shared.session.phoneInfoList.isEmpty())
        return;
    send(common(PhoneMsgDisconnect, 1, phoneTopic, m_shared.session.isAllowController));
    for (QObject *object : m_shared.session.phoneInfoList) {
        auto *phone = qobject_cast<PhoneInfo *>(object);
        if (phone && phone->getUuid() == phoneTopic)
            phone->setIsConnected(false);
    }
}
