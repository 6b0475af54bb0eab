/*
 * Binds proxy lines to local ports for the Controller and keeps the port table, the today list and
 * the badge counts in step. Each operation builds a LocalBinding over the Controller's own lists,
 * applies one rule, then recounts the bound and invalid ports through checkInvalidBindPort. A bind
 * request goes out under a tag from requestTag. A manual bind is applied locally before the answer
 * and is recorded as a PendingBind under that tag; dealSetPortSesssion takes the oldest record for
 * the tag and undoes the bind if the engine refuses. Records also leave on the transport's
 * time-out for their port, or after kPendingBindLifetime seconds.
 */
#include "core/controller.h"

#include "core/controllerowners.h"

#include <QDateTime>
#include <QHttpMultiPart>
#include <QTimer>

#include "core/logging.h"
#include "binding/portsessionform.h"
#include "model/portinfo.h"
#include "model/proxyserverinfo.h"
#include "model/userinfo.h"

namespace {

// Every bind time, send time and expiry here is compared in these epoch seconds.
qint64 nowSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}

// A request whose answer has not come in this long has been given up by the transport.
constexpr qint64 kPendingBindLifetime = 60;

} // namespace

// ---- port table ----------------------------------------------------------------------------

LocalBinding Controller::localBinding()
{
    // The lists are passed by address, so the returned view reads and edits the Controller's lists
    // themselves; it is rebuilt on each call and reflects their current content.
    LocalBinding::Lists lists;
    lists.ports = &portInfoList;
    lists.today = &proxyTodayServerInfoList;
    lists.catalogue = &proxyServerInfoList;
    lists.favorites = &favoriteProxyServerInfoList;
    lists.phones = &m_state.phoneInfoList;
    lists.extraction = &proxyServerInfoListForApi;
    lists.programPort = m_state.portForProgrameProxy;
    return LocalBinding(lists);
}

void Controller::initBindingSeams()
{
    // Both lambdas read the Controller at call time, so a later change of isAuthByIp is seen.
    m_catalogueSeams.busyLineIps = [this] { return busyLineIps(); };
    m_catalogueSeams.isAuthByIp = [this] { return isAuthByIp; };
    // The transport gives up on a request at its time-out; its answer will not come.
    connect(this, &Controller::setPortSessionTimeout, this, [this](const QString &port) {
        // The time-out names only a port, so a tag is matched by the port and a colon at its
        // start. One time-out drops one oldest record, under the first matching tag found in hash
        // order, and then stops; erasing before the return is why the loop does not continue.
        const QString prefix = port + QLatin1Char(':');
        for (auto it = m_pendingBinds.begin(); it != m_pendingBinds.end(); ++it) {
            if (it.key().startsWith(prefix) && !it.value().isEmpty()) {
                it.value().removeFirst();
                if (it.value().isEmpty())
                    m_pendingBinds.erase(it);
                return;
            }
        }
    });
}

// Today IPs and cooling IPs together, with duplicates collapsed by the set; today entries that are
// not ProxyServerInfo are skipped.
QSet<QString> Controller::busyLineIps() const
{
    QSet<QString> ips;
    for (QObject *object : proxyTodayServerInfoList) {
        if (auto *line = qobject_cast<ProxyServerInfo *>(object))
            ips.insert(line->getIp());
    }
    for (const ProxyIpCoolingItem &item : proxyIpCoolingList)
        ips.insert(item.ip);
    return ips;
}

void Controller::createPortInfoList()
{
    portInfoList.rebuild(m_state.settings.startPort, m_state.settings.portNum, m_state.portForProgrameProxy);
    qCDebug(lcBinding) << "portInfoList size:" << portInfoList.size();
}

QList<QObject *> Controller::getPortInfoList() const
{
    return portInfoList.entries();
}

QList<QObject *> Controller::getPortForwordListV2() const
{
    return portInfoList.entries();
}

QString Controller::getCopyAllInfo() const
{
    // localBinding() is not const, hence the cast in this const getter.
    return const_cast<Controller *>(this)->localBinding().copyAllText(m_state.localIp);
}

QString Controller::getPortRange() const
{
    return LocalBinding::portRangeLabel(m_state.currentLanguage, m_state.settings.startPort, m_state.settings.portNum);
}

void Controller::checkInvalidBindPort()
{
    // Both badge signals are emitted on every call, even when the counts did not change.
    const LocalBinding::Counts counts = localBinding().countBound(nowSeconds());
    m_state.qTotalBindPort = counts.bound;
    emit totalBindPortChanged();
    m_state.qTotalInvalidBindPort = counts.invalid;
    emit invalidTotalBindPortChanged();
}

QList<QObject *> Controller::getInvaildTodayList()
{
    // Kept in the member as well as returned.
    invalidTodayList = localBinding().invalidTodayLines();
    return invalidTodayList;
}

LocalBinding::BindEffects Controller::applyLocalBind(const QString &ip, int port, bool isNeedCharge,
                                                     bool isAuthByIp)
{
    // The balance goes to applyBind by pointer. It is written back and signalled only when the
    // effects report that it was lowered. The program-port status needs the bound line for its
    // country and city, and the recount comes last so the badges include this bind.
    UserInfo *user = UserInfo::getInstance();
    int ipNums = user->getIpNums();
    const LocalBinding::BindEffects effects =
        localBinding().applyBind(ip, port, isNeedCharge, isAuthByIp, nowSeconds(), &ipNums);
    if (effects.ipNumsLowered) {
        user->setIpNums(ipNums);
        emit getUserIpNumsStatus(true, QString());
    }
    if (effects.todayListChanged)
        emit todayListChanged();
    if (effects.programPort && effects.line)
        emit bindPortForProgramProxyStatus(true, ip, effects.line->getCountry(),
                                           effects.line->getCity());
    checkInvalidBindPort();
    return effects;
}

void Controller::dealAllAndTodayProxyList(const QString &ip, int port, bool isNeedCharge,
                                          bool isAuthByIp)
{
    // The effects are discarded here.
    applyLocalBind(ip, port, isNeedCharge, isAuthByIp);
}

void Controller::freeProxyPortLocal(const QString &ports)
{
    qCDebug(lcBinding) << "freeProxyPortLocal:" << ports;
    // The port string is handed over unparsed. The status is emitted before the saves, and each
    // save runs only if its seam is set.
    localBinding().freeListedPorts(ports);
    checkInvalidBindPort();
    emit freeOnePortStatus(true, QString());
    if (m_bindingSeams.saveTodayList)
        m_bindingSeams.saveTodayList();
    if (m_bindingSeams.saveStaticList)
        m_bindingSeams.saveStaticList();
}

void Controller::freeAllProxyPortLocal()
{
    localBinding().freeAll();
    if (m_bindingSeams.saveTodayList)
        m_bindingSeams.saveTodayList();
    if (m_bindingSeams.saveStaticList)
        m_bindingSeams.saveStaticList();
    checkInvalidBindPort();
    emit freePortStatus(true, QString());
}

void Controller::releaseExpiredBindings()
{
    // Recounts only when the sweep unbound or delisted something, which spares the badge signals
    // on an idle sweep.
    const LocalBinding::SweepEffects effects =
        localBinding().releaseExpired(nowSeconds(), m_state.effectiveTime);
    if (effects.released > 0 || effects.removedFromToday > 0) {
        qCDebug(lcBinding) << "expired bindings released:" << effects.released
                           << "left the today list:" << effects.removedFromToday;
        // The badges count bound today lines; the sweep just unbound some.
        checkInvalidBindPort();
    }
}

// ---- port sessions -------------------------------------------------------------------------

void Controller::setPortSessionV2(const QString &poolType, const QString &operatorType,
                                  const QString &sessionId, const QString &ip, int port,
                                  const QString &server, const QString &sn, int openPort,
                                  const QString &area, const QString &region, bool isNeedCharge)
{
    // This overload and the next fill in the defaults: not automatic, and authentication by IP.
    setPortSessionV2(poolType, operatorType, sessionId, ip, port, server, sn, openPort, area,
                     region, isNeedCharge, false, true);
}

void Controller::setPortSessionV2(const QString &poolType, const QString &operatorType,
                                  const QString &sessionId, const QString &ip, int port,
                                  const QString &server, const QString &sn, int openPort,
                                  const QString &area, const QString &region, bool isNeedCharge,
                                  bool isAuto)
{
    setPortSessionV2(poolType, operatorType, sessionId, ip, port, server, sn, openPort, area,
                     region, isNeedCharge, isAuto, true);
}

void Controller::setPortSessionV2(const QString &poolType, const QString &operatorType,
                                  const QString &sessionId, const QString &ip, int port,
                                  const QString &server, const QString &sn, int openPort,
                                  const QString &area, const QString &region, bool isNeedCharge,
                                  bool isAuto, bool isAuthByIp)
{
    Q_UNUSED(openPort) // the line's current port; the engine replaces its session anyway
    UserInfo *user = UserInfo::getInstance();
    // A bind that cannot be paid is refused before any request is sent or any local state changes.
    if (!PortSessionForm::canPay(isNeedCharge, isAuthByIp, user->getIpNums(),
                                 user->getFlowBalance())) {
        qCInfo(lcBinding) << "no balance for a charged bind of" << ip;
        emit userNoIpNums();
        return;
    }
    // Port 0 asks for the first free local port; firstFreePort answers 0 when there is none.
    if (port == 0) {
        port = portInfoList.firstFreePort();
        if (port == 0) {
            // Port "0" would open nothing on the engine while the bind is charged here.
            qCWarning(lcBinding) << "no free local port for" << ip;
            emit setPortSessionStatus(false, m_state.currentLanguage == 0
                                                 ? QStringLiteral("No free local port")
                                                 : QString::fromUtf8("沒有空閒的本地端口"));
            return;
        }
    }

    PortSessionForm::Session session;
    session.poolType = poolType;
    session.operatorType = operatorType;
    session.sessionId = sessionId;
    session.ip = ip;
    session.port = port;
    session.server = server;
    session.sn = sn;
    session.area = area;
    session.region = region;
    session.isAuthByIp = isAuthByIp;
    // A fresh token (new salt) of the user name for every request.
    const QString userSession =
        QString::fromLatin1(m_state.textCipher.encrypt(user->getUserName().toUtf8()));
    // The tag keys m_pendingBinds and goes with the request. The answer's handler reads the IP
    // back out of it and uses it to find the record.
    const QString tag = PortSessionForm::requestTag(port, isNeedCharge, ip);
    QHttpMultiPart *form = newForm();
    for (const auto &field : PortSessionForm::fields(session, userSession, m_state.settings.selectRegion))
        addFormData(form, field.first, field.second);
    qCDebug(lcBinding) << "setPortSessionV2:" << tag;
    httpRequestPost(m_state.engineApiBase + setPortSessionApi, form, tag);

    // Stale records are dropped before appending, so a tag's list stays in send order with the
    // oldest at the front.
    const qint64 now = nowSeconds();
    dropStalePendingBinds(now);
    PendingBind pending;
    pending.port = port;
    pending.sentAt = now;
    // A manual bind takes effect at once. Its line and whether the balance was lowered are kept so
    // a refusal can undo exactly that. An automatic bind only stamps, records and saves the
    // rotation line; its record carries no line, so a refusal undoes nothing locally.
    if (!isAuto) {
        const LocalBinding::BindEffects effects =
            applyLocalBind(ip, port, isNeedCharge, isAuthByIp);
        pending.line = effects.line;
        pending.ipNumsLowered = effects.ipNumsLowered;
    } else if (m_state.autoProxyLine) {
        m_state.autoProxyLine->setBindTime(static_cast<int>(now));
        proxyServerInfoListAutoHistory.prepend(m_state.autoProxyLine);
        if (m_bindingSeams.saveAutoProxyList)
            m_bindingSeams.saveAutoProxyList();
        emit bindPortForProgramProxyStatus(true, ip, m_state.autoProxyLine->getCountry(),
                                           m_state.autoProxyLine->getCity());
    }
    // Several sends with the same tag queue up, and the answers take them first in, first out.
    m_pendingBinds[tag].append(pending);
    noteIpCooling(ip, now);
}

void Controller::noteIpCooling(const QString &ip, qint64 now)
{
    // An IP is cooled once: its first bind time stays and a repeat bind does not refresh it.
    for (const ProxyIpCoolingItem &item : qAsConst(proxyIpCoolingList)) {
        if (item.ip == ip)
            return;
    }
    ProxyIpCoolingItem item;
    item.ip = ip;
    item.bindTime = now;
    proxyIpCoolingList.append(item);
}

void Controller::dropStalePendingBinds(qint64 now)
{
    // The front of each list is the oldest, so stopping at the first fresh record suffices. For
    // example, at now 1000 a record sent at 930 (70 s ago) goes, while one sent at 940 (exactly 60
    // s) stays because the test is strict.
    for (auto it = m_pendingBinds.begin(); it != m_pendingBinds.end();) {
        QList<PendingBind> &list = it.value();
        while (!list.isEmpty() && now - list.first().sentAt > kPendingBindLifetime)
            list.removeFirst();
        // erase returns the next iterator, which keeps the walk valid.
        it = list.isEmpty() ? m_pendingBinds.erase(it) : std::next(it);
    }
}

Controller::PendingBind Controller::takePendingBind(const QString &requestTag)
{
    // An unknown or emptied tag yields a default-constructed PendingBind, whose null line makes
    // the undo below do nothing.
    auto it = m_pendingBinds.find(requestTag);
    if (it == m_pendingBinds.end() || it.value().isEmpty())
        return PendingBind();
    PendingBind pending = it.value().takeFirst();
    if (it.value().isEmpty())
        m_pendingBinds.erase(it);
    return pending;
}

void Controller::dealSetPortSesssion(const QJsonObject &obj, const QString &requestTag)
{
    const QString ip = PortSessionForm::tagIp(requestTag);
    // The record is consumed whatever the answer is, so even an unreadable answer leaves its local
    // bind in place.
    const PendingBind pending = takePendingBind(requestTag);
    QString msg;
    const PortSessionForm::Answer answer = PortSessionForm::interpret(obj, &msg);
    qCDebug(lcBinding) << "dealSetPortSesssion:" << requestTag << int(answer);

    if (answer == PortSessionForm::Answer::Success) {
        // This is the Controller's own flag, not the one sent with the request. Under by-IP
        // authentication the balance is refreshed 3 s later; otherwise the first today line with
        // the tag's IP is handed to the addTodayList seam.
        if (isAuthByIp) {
            startRefreshIpBalanceTask();
        } else if (!ip.isEmpty() && m_bindingSeams.addTodayList) {
            if (ProxyServerInfo *line = LocalBinding::firstWithIp(proxyTodayServerInfoList, ip))
                m_bindingSeams.addTodayList(line);
        }
        // Without a save seam, the bind counts as saved.
        const bool saved = !m_bindingSeams.saveTodayList || m_bindingSeams.saveTodayList();
        emit setPortSessionStatus(true, saved ? QStringLiteral("Bind Success!")
                                              : QStringLiteral("Bind success but save failed"));
        if (m_bindingSeams.saveProxyIpCoolingList)
            m_bindingSeams.saveProxyIpCoolingList();
        return;
    }

    if (answer == PortSessionForm::Answer::Malformed) {
        // Nothing can be concluded about the session: report, change nothing.
        qCWarning(lcBinding) << "unreadable port-session answer for" << requestTag;
        emit setPortSessionStatus(false, msg);
        return;
    }

    // The engine refused the session: take back what the send applied. Only an IP that
    // the send took is given back.
    if (pending.ipNumsLowered) {
        UserInfo *user = UserInfo::getInstance();
        user->setIpNums(user->getIpNums() + 1);
        emit getUserIpNumsStatus(true, QString());
    }
    // The signals and the recount follow only when undoBind reports that it changed something.
    if (pending.line && localBinding().undoBind(pending.line, pending.port)) {
        emit todayListChanged();
        checkInvalidBindPort();
    }
    emit setPortSessionStatus(false, msg);
}

void Controller::setPortSessionToday(const QString &port)
{
    const int number = port.toInt();
    PortInfo *entry = portInfoList.entry(number);
    if (!entry)
        return;
    auto *line = qobject_cast<ProxyServerInfo *>(entry->getLineInfo());
    // Unbound lines and the program proxy port are never rebound from here.
    if (!line || line->getBindPort() == 0 || line->getBindPort() == m_state.portForProgrameProxy)
        return;
    // An online line with auth type 1 rebinds without IP authentication. An online line with auth
    // type 0 rebinds by IP only inside its effective time: with effectiveTime 3600, bindTime 1000
    // and now 4000, 3000 < 3600 qualifies. Any other line is left alone.
    bool byIp = false;
    if (line->getOnLine() && line->getAuthType() == 1) {
        byIp = false;
    } else if (nowSeconds() - line->getBindTime() < m_state.effectiveTime && line->getOnLine() &&
               line->getAuthType() == 0) {
        byIp = true;
    } else {
        return;
    }
    // Rebound as an uncharged manual bind, on the same port it already holds.
    setPortSessionV2(line->getPoolType(), line->getOperatorType(), line->getSessionId(),
                     line->getIp(), line->getBindPort(), line->getProxyIp(), line->getSn(),
                     line->getBindPort(),
                     PortSessionForm::area(line->getCountry(), line->getCity(), line->getState()),
                     line->getRegion(), false, false, byIp);
}

void Controller::setPortSessionForAutoProxy()
{
    ProxyServerInfo *line = m_state.autoProxyLine;
    if (!line) {
        qCWarning(lcBinding) << "rotation bind without a picked line";
        return;
    }
    // Each optional step runs only when its setting is on and its seam is set.
    if (m_state.settings.autoCloseApp && m_bindingSeams.autoCloseFilterProgram)
        m_bindingSeams.autoCloseFilterProgram();
    if (m_state.settings.autoChangeTimeZone && m_bindingSeams.changeTimeZone)
        m_bindingSeams.changeTimeZone(line->getCountry());
    if (m_state.settings.autoRunAppWhenProxyChange) {
        // The delay is in seconds. With this as the context object, the call is dropped if the
        // Controller is gone first.
        QTimer::singleShot(m_state.settings.delayTimeBeforeRuning * 1000, this, [this] {
            if (m_bindingSeams.delayedAutoRunApps)
                m_bindingSeams.delayedAutoRunApps();
        });
    }
    // Charged and automatic, on the program proxy port, with the Controller's current flag for
    // authentication by IP.
    setPortSessionV2(line->getPoolType(), line->getOperatorType(), line->getSessionId(),
                     line->getIp(), m_state.portForProgrameProxy, line->getProxyIp(), line->getSn(), 0,
                     PortSessionForm::area(line->getCountry(), line->getCity(), line->getState()),
                     line->getRegion(), true, true, isAuthByIp);
}

void Controller::startRefreshIpBalanceTask()
{
    // Created once and single-shot. Restarting a running timer pushes it back, so several
    // successes within 3 s give one refresh, 3 s after the last.
    if (!refreshIpBalanceTask) {
        refreshIpBalanceTask = new QTimer(this);
        refreshIpBalanceTask->setObjectName(QStringLiteral("refreshIpBalanceTask"));
        refreshIpBalanceTask->setSingleShot(true);
        connect(refreshIpBalanceTask, &QTimer::timeout, this, [this] {
            if (m_bindingSeams.getUesrIpNumber)
                m_bindingSeams.getUesrIpNumber();
        });
    }
    refreshIpBalanceTask->start(3000);
}

void Controller::registerBindingReplies()
{
    d->router.handle("dealSetPortSesssion", this, &Controller::dealSetPortSesssion);
}
