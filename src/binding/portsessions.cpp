/*
 * Keeps the port table and the user's line lists, and carries each port-session request from its
 * send to its answer. setPortSessionV2 checks the balance and picks a port. It then posts the form
 * under a tag, applies a manual bind locally at once, and files a PendingBind under that tag and a
 * SentBind in send order. An answer, a time-out or a give-up takes the tag's oldest pending bind,
 * merged with any unanswered run on the same port. That bind is then kept, which frees the ports
 * its line left, or undone. The cooling list records each sent IP and what changed since its last
 * save.
 */
#include "binding/portsessions.h"

#include <QTimer>

#include "binding/linelists.h"
#include "binding/portsessionform.h"
#include "core/base/appstate.h"
#include "core/base/clock.h"
#include "core/base/logging.h"
#include "core/base/ratelimitedlog.h"
#include "model/portinfo.h"
#include "model/proxyserverinfo.h"
#include "model/userinfo.h"
#include "runtime/browsertools.h"
#include "runtime/programproxy.h"
#include "service/accountrequests.h"
#include "service/cataloguelines.h"
#include "service/endpoints.h"
#include "service/heldlines.h"
#include "service/replyrouter.h"
#include "service/replyroutes.h"
#include "service/sessiontexts.h"
#include "service/transport.h"
#include "storage/listfiles.h"
#include "storage/textcipher.h"

namespace {

// A request whose answer has not come in this long has been given up by the transport.
constexpr qint64 kPendingBindLifetime = 60;

} // namespace

// Only references are stored, so every object passed in must outlive this one.
PortSessions::PortSessions(const Shared &shared, UserInfo &user, Transport &transport, Clock &clock,
                           CatalogueLines &catalogue, AccountRequests &account,
                           ListFiles &listFiles, const Peers &peers, QObject *parent)
    : QObject(parent), m_shared(shared), m_user(user), m_transport(transport), m_clock(clock),
      m_catalogue(catalogue), m_account(account), m_listFiles(listFiles),
      m_lineLists(peers.lineLists), m_programProxy(peers.programProxy),
      m_browserTools(peers.browserTools)
{
}

PortSessions::~PortSessions() = default;

void PortSessions::registerReplies(ReplyRouter &router)
{
    // The router hands each port-session answer here, together with the tag of the request it
    // belongs to.
    router.handle("dealSetPortSesssion", this, &PortSessions::dealSetPortSesssion);
}

// ---- port table ----------------------------------------------------------------------------

LocalBinding PortSessions::localBinding()
{
    // A fresh LocalBinding is built on each call over pointers to this object's own members. It
    // therefore always sees the current lists, and must not be kept beyond this object's life.
    LocalBinding::Lists lists;
    lists.ports = &portInfoList;
    lists.today = &proxyTodayServerInfoList;
    lists.catalogue = &m_catalogue.lineList();
    lists.favorites = &favoriteProxyServerInfoList;
    lists.phones = &m_shared.session.phoneInfoList;
    lists.extraction = &proxyServerInfoListForApi;
    lists.programPort = m_shared.engineFlags.portForProgrameProxy;
    lists.index = &m_bindingIndex;
    return LocalBinding(lists);
}

LocalBinding::Lists PortSessions::bindingLists()
{
    return localBinding().lists();
}

void PortSessions::collectHeldLines(HeldLines &held) const
{
    // Every line that any list, port entry, pending bind or unanswered run refers to is reported
    // to the HeldLines collection.
    for (const QList<QObject *> *list :
         {&proxyTodayServerInfoList, &favoriteProxyServerInfoList, &proxyServerInfoListForApi,
          &invalidTodayList, &proxyServerInfoListAutoHistory, &staticProxyServerInfoList})
        held.add(*list);
    for (QObject *object : portInfoList.entries())
        held.add(static_cast<PortInfo *>(object)->getLineInfo());
    for (const QList<PendingBind> &binds : m_pendingBinds) {
        for (const PendingBind &bind : binds)
            held.add(bind.line.data());
    }
    for (const PendingBind &run : m_unansweredRuns)
        held.add(run.line.data());
}

QSet<QString> PortSessions::busyLineIps() const
{
    // The busy IPs are those of the today list plus every cooling IP. Entries of the today list
    // that are not ProxyServerInfo are skipped.
    QSet<QString> ips;
    for (QObject *object : proxyTodayServerInfoList) {
        if (auto *line = qobject_cast<ProxyServerInfo *>(object))
            ips.insert(line->getIp());
    }
    for (const ProxyIpCoolingItem &item : proxyIpCoolingList)
        ips.insert(item.ip);
    return ips;
}

void PortSessions::setProxyIpCoolingList(const QList<ProxyIpCoolingItem> &value)
{
    proxyIpCoolingList = value;
    // Replacing the list counts as a whole change for the next takeCoolingChanges. The IP set is
    // rebuilt so that noteIpCooling still skips duplicates.
    m_coolingWhole = true;
    m_coolingAppended.clear();
    m_coolingIps.clear();
    for (const ProxyIpCoolingItem &item : value)
        m_coolingIps.insert(item.ip);
}

void PortSessions::setProxyIpCoolingList(const QList<ProxyIpCoolingItem> &value, QSet<QString> ips)
{
    proxyIpCoolingList = value;
    m_coolingWhole = true;
    m_coolingAppended.clear();
    // The set handed in must hold exactly the IPs of value, because noteIpCooling decides on
    // duplicates from it alone.
    m_coolingIps = std::move(ips);
}

void PortSessions::setProxyTodayServerInfoList(const QList<QObject *> &value,
                                               std::shared_ptr<ListFileHost::TodayListAhead> ahead)
{
    proxyTodayServerInfoList = value;
    // The index made ahead on the reader thread is adopted together with the pointer to this
    // member's copy of the list.
    m_bindingIndex.adoptToday(&proxyTodayServerInfoList, std::move(ahead));
}

std::shared_ptr<ListFileHost::TodayListAhead>
PortSessions::todayListAhead(const QList<QObject *> &lines)
{
    return BindingIndex::indexAhead(lines);
}

void PortSessions::clearSignInLists()
{
    proxyIpCoolingList.clear();
    // Clearing also counts as a whole change, so the next save rewrites the cooling file.
    m_coolingWhole = true;
    m_coolingAppended.clear();
    m_coolingIps.clear();
    proxyServerInfoListAutoHistory.clear();
}

ListFileHost::CoolingChanges PortSessions::takeCoolingChanges()
{
    ListFileHost::CoolingChanges changes;
    changes.whole = m_coolingWhole;
    // When the whole list changed, the collected appends are dropped and a full rewrite is
    // reported. For example, two noteIpCooling calls after a take, with nothing else in between,
    // are reported as those two items and whole false.
    if (!m_coolingWhole)
        changes.appended.swap(m_coolingAppended);
    // Both flags reset, so the next call reports only what changes after this one.
    m_coolingWhole = false;
    m_coolingAppended.clear();
    return changes;
}

void PortSessions::createPortInfoList()
{
    portInfoList.rebuild(m_shared.settings.startPort, m_shared.settings.portNum,
                         m_shared.engineFlags.portForProgrameProxy);
    qCDebug(lcBinding) << "portInfoList size:" << portInfoList.size();
}

QString PortSessions::getCopyAllInfo() const
{
    // localBinding is not const, hence the cast.
    return const_cast<PortSessions *>(this)->localBinding().copyAllText(m_shared.identity.localIp);
}

QString PortSessions::getPortRange() const
{
    return LocalBinding::portRangeLabel(m_shared.environment.currentLanguage,
                                        m_shared.settings.startPort, m_shared.settings.portNum);
}

void PortSessions::checkInvalidBindPort()
{
    // Bound and invalid counts depend on the current time, so the badges are recounted after each
    // change that can move them.
    const LocalBinding::Counts counts = localBinding().countBound(m_clock.nowSeconds());
    m_shared.session.qTotalBindPort = counts.bound;
    emit totalBindPortChanged();
    m_shared.session.qTotalInvalidBindPort = counts.invalid;
    emit invalidTotalBindPortChanged();
}

QList<QObject *> PortSessions::getInvaildTodayList()
{
    invalidTodayList = localBinding().invalidTodayLines();
    return invalidTodayList;
}

LocalBinding::BindEffects PortSessions::applyLocalBind(const QString &ip, int port,
                                                       bool isNeedCharge, bool isAuthByIp,
                                                       bool reportProgramPort)
{
    // applyBind may lower the copy through the pointer. The user's balance is written back only
    // when it was lowered.
    int ipNums = m_user.getIpNums();
    const LocalBinding::BindEffects effects =
        localBinding().applyBind(ip, port, isNeedCharge, isAuthByIp, m_clock.nowSeconds(), &ipNums);
    if (effects.ipNumsLowered) {
        m_user.setIpNums(ipNums);
        emit getUserIpNumsStatus(true, QString());
    }
    if (effects.todayListChanged)
        emit todayListChanged();
    // When the caller is setPortSessionV2, reportProgramPort is false, so a Connect waits for the
    // engine's answer before it is reported.
    if (reportProgramPort && effects.programPort && effects.line)
        emit bindPortForProgramProxyStatus(true, ip, effects.line->getCountry(),
                                           effects.line->getCity());
    checkInvalidBindPort();
    return effects;
}

void PortSessions::dealAllAndTodayProxyList(const QString &ip, int port, bool isNeedCharge,
                                            bool isAuthByIp)
{
    // This path reports a program-port bind at once.
    applyLocalBind(ip, port, isNeedCharge, isAuthByIp, true);
}

void PortSessions::freeProxyPortLocal(const QString &ports)
{
    // The ports come from an engine datagram.
    if (RateLimitedLog::allowHere())
        qCDebug(lcBinding).noquote() << "freeProxyPortLocal:" << RateLimitedLog::excerpt(ports);
    // LocalBinding parses the datagram's port text. The saves are only scheduled, so a burst of
    // frees writes the files once.
    localBinding().freeListedPorts(ports);
    checkInvalidBindPort();
    emit freeOnePortStatus(true, QString());
    m_listFiles.saveTodayListSoon();
    m_listFiles.saveStaticListSoon();
}

void PortSessions::freeAllProxyPortLocal()
{
    localBinding().freeAll();
    m_listFiles.saveTodayListSoon();
    m_listFiles.saveStaticListSoon();
    checkInvalidBindPort();
    emit freePortStatus(true, QString());
}

void PortSessions::releaseForEngineStop()
{
    // None of these lines is deleted: views may still hold them. The static list goes
    // first; its file stays held until a reply fills it again.
    staticProxyServerInfoList.clear();
    // The lists are only emptied; freeAll then clears the port entries that still point at their
    // lines.
    proxyTodayServerInfoList.clear();
    favoriteProxyServerInfoList.clear();
    proxyServerInfoListForApi.clear();
    localBinding().freeAll();
    checkInvalidBindPort();
}

void PortSessions::releaseExpiredBindings()
{
    const LocalBinding::SweepEffects effects =
        localBinding().releaseExpired(m_clock.nowSeconds(), m_shared.session.effectiveTime);
    // The badges are recounted only when the sweep released or removed something.
    if (effects.released > 0 || effects.removedFromToday > 0) {
        qCDebug(lcBinding) << "expired bindings released:" << effects.released
                           << "left the today list:" << effects.removedFromToday;
        // The badges count bound today lines; the sweep just unbound some.
        checkInvalidBindPort();
    }
}

// ---- port sessions -------------------------------------------------------------------------

void PortSessions::setPortSessionV2(const QString &poolType, const QString &operatorType,
                                    const QString &sessionId, const QString &ip, int port,
                                    const QString &server, const QString &sn, int openPort,
                                    const QString &area, const QString &region, bool isNeedCharge,
                                    bool isAuto, bool isAuthByIp)
{
    Q_UNUSED(openPort) // the line's current port; the engine replaces its session anyway
    if (!PortSessionForm::canPay(isNeedCharge, isAuthByIp, m_user.getIpNums(),
                                 m_user.getFlowBalance())) {
        qCInfo(lcBinding) << "no balance for a charged bind of" << ip;
        emit userNoIpNums();
        return;
    }
    if (port == 0) {
        // firstFreePort gives 0 when every port is used.
        port = portInfoList.firstFreePort();
        if (port == 0) {
            // Port "0" would open nothing on the engine while the bind is charged here.
            qCWarning(lcBinding) << "no free local port for" << ip;
            // Language 0 gets the English text; any other value gets the Chinese one.
            emit setPortSessionStatus(false, m_shared.environment.currentLanguage == 0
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
        QString::fromLatin1(m_shared.cipher.encrypt(m_user.getUserName().toUtf8()));
    const QString tag = PortSessionForm::requestTag(port, isNeedCharge, ip);
    qCDebug(lcBinding) << "setPortSessionV2:" << tag;
    // The form goes out before any local change. The tag comes back with the answer or with a
    // time-out.
    m_transport.postForm(
        m_shared.hosts.engineApiBase + QLatin1String(Api::setPortSession),
        PortSessionForm::fields(session, userSession, m_shared.settings.selectRegion), tag);

    const qint64 now = m_clock.nowSeconds();
    // Stale pending binds are pruned only here, on each new send.
    dropStalePendingBinds(now);
    PendingBind pending;
    pending.port = port;
    pending.sentAt = now;
    // The pre-increment makes the first serial 1, so serial 0 marks the empty PendingBind that
    // takePendingBind returns when nothing matches.
    pending.serial = ++m_nextSerial;
    pending.isAuto = isAuto;
    // A manual bind is applied now, and its effects are kept so that a refusal can take them back.
    // The rotation's bind is not applied to the port table. Instead its line enters the history
    // and is reported at once.
    if (!isAuto) {
        // A Connect is reported when the engine has answered, not before.
        const LocalBinding::BindEffects effects =
            applyLocalBind(ip, port, isNeedCharge, isAuthByIp, false);
        pending.line = effects.line;
        pending.ipNumsLowered = effects.ipNumsLowered;
        pending.addedToToday = effects.todayListChanged;
        pending.movedFrom = effects.movedFrom;
        pending.connect = effects.programPort && effects.line;
    } else if (m_shared.engineFlags.autoProxyLine) {
        // The bind time is stored as whole seconds in an int.
        m_shared.engineFlags.autoProxyLine->setBindTime(static_cast<int>(now));
        proxyServerInfoListAutoHistory.prepend(m_shared.engineFlags.autoProxyLine);
        m_listFiles.saveAutoProxyList();
        emit bindPortForProgramProxyStatus(true, ip,
                                           m_shared.engineFlags.autoProxyLine->getCountry(),
                                           m_shared.engineFlags.autoProxyLine->getCity());
    }
    // Appending keeps each tag's list oldest first, which is the order takePendingBind and
    // dropStalePendingBinds read it in.
    m_pendingBinds[tag].append(pending);
    m_sentBinds.push_back(SentBind{pending.serial, now, tag});
    // Every send notes its IP, whether charged or not and whatever its answer turns out to be.
    noteIpCooling(ip, now);
}

void PortSessions::noteIpCooling(const QString &ip, qint64 now)
{
    if (m_coolingIps.contains(ip))
        return;
    m_coolingIps.insert(ip);
    ProxyIpCoolingItem item;
    item.ip = ip;
    item.bindTime = now;
    proxyIpCoolingList.append(item);
    // Appends that nobody takes are told as a change of the whole list.
    if (!m_coolingWhole && m_coolingAppended.size() < proxyIpCoolingList.size() / 2 + 64)
        m_coolingAppended.append(item);
    else
        m_coolingWhole = true;
}

void PortSessions::dropStalePendingBinds(qint64 now)
{
    // Sends are queued in order, so the stale ones are at the front. A send whose answer
    // came has left its tag's list already; the oldest left of a tag is its list's first.
    while (!m_sentBinds.empty() && now - m_sentBinds.front().sentAt > kPendingBindLifetime) {
        const SentBind sent = m_sentBinds.front();
        m_sentBinds.pop_front();
        auto it = m_pendingBinds.find(sent.tag);
        // A different front serial means this send was already answered and taken. Lists are
        // erased as soon as they empty, so first() always has an item.
        if (it == m_pendingBinds.end() || it.value().first().serial != sent.serial)
            continue;
        it.value().removeFirst();
        if (it.value().isEmpty())
            m_pendingBinds.erase(it);
    }
}

PortSessions::PendingBind PortSessions::takePendingBind(const QString &requestTag)
{
    auto it = m_pendingBinds.find(requestTag);
    // The empty result has serial 0, no line and port 0, so callers undo nothing for it.
    if (it == m_pendingBinds.end() || it.value().isEmpty())
        return PendingBind();
    // The first answer for a tag is matched to the first send still pending under it.
    PendingBind pending = it.value().takeFirst();
    if (it.value().isEmpty())
        m_pendingBinds.erase(it);
    return pending;
}

PortSessions::PendingBind PortSessions::takeBindRun(const QString &requestTag)
{
    PendingBind pending = takePendingBind(requestTag);
    const int port = portOfTag(requestTag).toInt();
    const auto run = m_unansweredRuns.find(port);
    if (run == m_unansweredRuns.end())
        return pending;
    // The run stays when the answer is for another line or for an unknown send, unless the run's
    // line is gone or no longer holds the port.
    if (!pending.serial || run->line != pending.line) {
        // Another line's run (or an answer to a send no longer known): it goes on while its
        // line holds the port.
        if (!run->line || run->line->getBindPort() != port)
            m_unansweredRuns.erase(run);
        return pending;
    }
    const PendingBind first = run.value();
    m_unansweredRuns.erase(run);
    // The flags are OR'd, and the first send's moved-from ports are put first. For example, a
    // charged first send lowered the balance and a re-send without charge did not, so the merged
    // bind still returns that IP on a refusal.
    pending.ipNumsLowered = pending.ipNumsLowered || first.ipNumsLowered;
    pending.addedToToday = pending.addedToToday || first.addedToToday;
    pending.movedFrom = first.movedFrom + pending.movedFrom;
    return pending;
}

void PortSessions::undoSentBind(const PendingBind &pending)
{
    // Only an IP that a send took is given back, and only a line that a send listed
    // leaves the today list (a re-send of a paid line keeps it, unbound).
    if (pending.ipNumsLowered) {
        // Exactly one IP is given back, matching the one applyBind took for the send.
        m_user.setIpNums(m_user.getIpNums() + 1);
        emit getUserIpNumsStatus(true, QString());
    }
    // undoBind reports whether it changed anything. Only then is the line put back and the views
    // told.
    if (pending.line && localBinding().undoBind(pending.line, pending.port, pending.addedToToday)) {
        // A refused move leaves the line on the port it had, which the engine still serves.
        for (int port : pending.movedFrom) {
            PortInfo *entry = portInfoList.entry(port);
            if (entry && entry->getUsed() && entry->getLineInfo() == pending.line) {
                pending.line->setBindPort(port);
                break;
            }
        }
        emit todayListChanged();
        checkInvalidBindPort();
    }
}

void PortSessions::dealSetPortSesssion(const QJsonObject &obj, const QString &requestTag)
{
    const QString ip = PortSessionForm::tagIp(requestTag);
    const PendingBind pending = takeBindRun(requestTag);
    QString msg;
    const PortSessionForm::Answer answer = PortSessionForm::interpret(obj, &msg);
    qCDebug(lcBinding) << "dealSetPortSesssion:" << requestTag << int(answer);

    if (answer == PortSessionForm::Answer::Success) {
        // The ports the line left are freed only now that the engine has accepted the new one.
        freeMovedAwayPorts(pending);
        // The billing mode tested here is this object's current one, not the one the send was made
        // with.
        if (isAuthByIp) {
            startRefreshIpBalanceTask();
        } else if (!ip.isEmpty()) {
            if (ProxyServerInfo *line = localBinding().todayLine(ip))
                m_lineLists.addTodayList(line);
        }
        // A burst of answers writes the lists once; the status can only tell whether the
        // last write of the today list failed.
        const bool saved = m_listFiles.saveTodayListSoon();
        emit setPortSessionStatus(true, saved ? QStringLiteral("Bind Success!")
                                              : QStringLiteral("Bind success but save failed"));
        m_listFiles.saveProxyIpCoolingListSoon();
        // A Connect is reported only here, on the engine's success.
        if (pending.connect && pending.line)
            emit bindPortForProgramProxyStatus(true, ip, pending.line->getCountry(),
                                               pending.line->getCity());
        return;
    }

    // The pending bind is already taken out, and what its send applied is left as it is.
    if (answer == PortSessionForm::Answer::Malformed) {
        // Nothing can be concluded about the session: report, change nothing.
        qCWarning(lcBinding) << "unreadable port-session answer for" << requestTag;
        emit setPortSessionStatus(false, msg);
        return;
    }

    // The engine refused the session: take back what the sends applied.
    undoSentBind(pending);
    if (pending.connect)
        emit bindPortForProgramProxyStatus(false, msg, QString(), QString());
    emit setPortSessionStatus(false, msg);
}

bool PortSessions::dealSetPortSessionTimeout(const QString &requestTag, bool outcomeUnknown)
{
    // Only this request gave up; another one in flight on the same port keeps its bind.
    const PendingBind pending = takeBindRun(requestTag);
    // A Connect whose line still holds its port ends now. One whose line has moved on falls
    // through and is kept as a run.
    if (pending.connect && pending.line && pending.line->getBindPort() == pending.port) {
        // Connect is never sent again: without an answer it has failed.
        qCInfo(lcBinding) << "Connect got no answer:" << requestTag;
        endUnansweredBind(pending, outcomeUnknown);
        emit setPortSessionTimeout(portOfTag(requestTag));
        return false;
    }
    // The main window sends the port's line again without a charge (when it is still
    // online and valid); what this send applied stays the run's until an answer.
    if (pending.line)
        m_unansweredRuns.insert(pending.port, pending);
    emit setPortSessionTimeout(portOfTag(requestTag));
    return true;
}

void PortSessions::dealSetPortSessionGaveUp(const QString &requestTag, bool outcomeUnknown)
{
    endUnansweredBind(takeBindRun(requestTag), outcomeUnknown);
}

void PortSessions::endUnansweredBind(const PendingBind &pending, bool outcomeUnknown)
{
    // Taken back as a refusal is, so that the port shows free and no IP stays taken for a
    // bind the client does not show. Whether the engine applied it is not known: the
    // balance the account holds is asked for again, and after a cut link the lists too.
    undoSentBind(pending);
    // The current billing mode chooses which balance is asked for.
    if (isAuthByIp)
        m_account.getUesrIpNumber();
    else
        m_account.getUesrFlow();
    // After a cut link the engine may have applied the bind, so the lists are fetched again as
    // well.
    if (outcomeUnknown)
        m_lineLists.refetchLists();
    const QString text = SessionTexts::text(outcomeUnknown ? SessionTexts::Text::ResultUnknown
                                                           : SessionTexts::Text::BindNoAnswer,
                                            m_shared.environment.currentLanguage);
    if (pending.connect)
        emit bindPortForProgramProxyStatus(false, text, QString(), QString());
    emit setPortSessionStatus(false, text);
}

void PortSessions::setPortSessionToday(const QString &port)
{
    const int number = port.toInt();
    PortInfo *entry = portInfoList.entry(number);
    if (!entry)
        return;
    auto *line = qobject_cast<ProxyServerInfo *>(entry->getLineInfo());
    // Unbound lines and the program port are never sent again from here.
    if (!line || line->getBindPort() == 0 ||
        line->getBindPort() == m_shared.engineFlags.portForProgrameProxy)
        return;
    bool byIp = false;
    // An online line billed by traffic (auth type 1) is re-sent whatever its age. An online line
    // billed by IP count (auth type 0) is re-sent only within effectiveTime of its bind: with
    // 3600, a line bound 3000 s ago is sent, while one bound 4000 s ago is not.
    if (line->getOnLine() && line->getAuthType() == 1) {
        byIp = false;
    } else if (m_clock.nowSeconds() - line->getBindTime() < m_shared.session.effectiveTime &&
               line->getOnLine() && line->getAuthType() == 0) {
        byIp = true;
    } else {
        return;
    }
    // The re-send uses the line's own port, no charge, and is not the rotation's bind.
    setPortSessionV2(line->getPoolType(), line->getOperatorType(), line->getSessionId(),
                     line->getIp(), line->getBindPort(), line->getProxyIp(), line->getSn(),
                     line->getBindPort(),
                     PortSessionForm::area(line->getCountry(), line->getCity(), line->getState()),
                     line->getRegion(), false, false, byIp);
}

bool PortSessions::admitAutomaticCharge(bool tellUser)
{
    // The automatic bind is judged as a charged one under the current billing mode.
    if (PortSessionForm::canPay(true, isAuthByIp, m_user.getIpNums(), m_user.getFlowBalance()))
        return true;
    qCInfo(lcBinding) << "no balance for an automatic charged bind; asking for the balance";
    if (tellUser)
        emit userNoIpNums();
    // The balance is asked for again so that a later tick sees a top-up made meanwhile.
    if (isAuthByIp)
        m_account.getUesrIpNumber();
    else
        m_account.getUesrFlow();
    return false;
}

void PortSessions::setPortSessionForAutoProxy()
{
    ProxyServerInfo *line = m_shared.engineFlags.autoProxyLine;
    if (!line) {
        qCWarning(lcBinding) << "rotation bind without a picked line";
        return;
    }
    // Refused before the programs are ended or the time zone changes: nothing of the
    // switch happens without the bind.
    if (!admitAutomaticCharge())
        return;
    if (m_shared.settings.autoCloseApp)
        m_programProxy.autoCloseFilterProgram();
    if (m_shared.settings.autoChangeTimeZone)
        m_browserTools.changeTimeZone(line->getCountry());
    // Schedules the start of the programs after the delay (a stop of the rotation
    // cancels it).
    if (m_shared.settings.autoRunAppWhenProxyChange)
        m_programProxy.delayedAutoRunApps();
    // The rotation always binds on the program port, charged and automatic. openPort is 0 because
    // it is unused.
    setPortSessionV2(line->getPoolType(), line->getOperatorType(), line->getSessionId(),
                     line->getIp(), m_shared.engineFlags.portForProgrameProxy, line->getProxyIp(),
                     line->getSn(), 0,
                     PortSessionForm::area(line->getCountry(), line->getCity(), line->getState()),
                     line->getRegion(), true, true, isAuthByIp);
}

void PortSessions::freeMovedAwayPorts(const PendingBind &pending)
{
    for (int port : pending.movedFrom) {
        // Only while the port still holds the line that left it: a bind since then owns it.
        const PortInfo *entry = portInfoList.entry(port);
        const auto *held = entry ? qobject_cast<ProxyServerInfo *>(entry->getLineInfo()) : nullptr;
        // A port is skipped when it is already free, holds no ProxyServerInfo, or holds a line
        // that is bound there again.
        if (!entry || !entry->getUsed() || !held || held->getBindPort() == port)
            continue;
        qCInfo(lcBinding) << "port" << port << "left for" << pending.port << "; freeing it";
        // The free goes to the engine through LineLists.
        m_lineLists.freeOneProxyPort(port);
    }
}

void PortSessions::startRefreshIpBalanceTask()
{
    // The timer is made once and owned by this object.
    if (!refreshIpBalanceTask) {
        refreshIpBalanceTask = new QTimer(this);
        refreshIpBalanceTask->setObjectName(QStringLiteral("refreshIpBalanceTask"));
        refreshIpBalanceTask->setSingleShot(true);
        connect(refreshIpBalanceTask, &QTimer::timeout, this,
                [this] { m_account.getUesrIpNumber(); });
    }
    // Restarting a single-shot timer means a burst of successes asks for the balance once, 3 s
    // after the last of them.
    refreshIpBalanceTask->start(3000);
}

// ---- sorts and searches ----------------------------------------------------------------

QList<QObject *> PortSessions::sortFavoriteProxyList(bool isDesc, const QString &type)
{
    // The member list is sorted in place and a copy of it is returned.
    LineSort::sortByHeader(favoriteProxyServerInfoList, isDesc, type, LineSort::KeySet::UserList);
    return favoriteProxyServerInfoList;
}

QList<QObject *> PortSessions::sortTodayProxyList(bool isDesc, const QString &type,
                                                  const QString &number)
{
    // The number text becomes the count of lines to return. A negative value is clamped to 0.
    return LineSort::sortAndSearch(proxyTodayServerInfoList, isDesc, type,
                                   LineSort::KeySet::UserList, todaySearchFilter,
                                   qMax(0, LineSort::showNumber(number)));
}

QList<QObject *> PortSessions::searchTotayList(const QString &country, const QString &state,
                                               const QString &city, const QString &postal,
                                               const QString &isp, const QString &startip,
                                               const QString &endip)
{
    // The filter is stored so that later sorts of the today list apply it again.
    todaySearchFilter = LineSort::searchFilter(country, state, city, postal, isp, startip, endip);
    return LineSort::search(proxyTodayServerInfoList, todaySearchFilter);
}

QList<QObject *> PortSessions::searchFavoriteList(const QString &country, const QString &state,
                                                  const QString &city, const QString &postal,
                                                  const QString &isp, const QString &startip,
                                                  const QString &endip) const
{
    // This search leaves todaySearchFilter untouched.
    return LineSort::search(
        favoriteProxyServerInfoList,
        LineSort::searchFilter(country, state, city, postal, isp, startip, endip));
}
