#include "service/replyrouter.h"

#include "core/base/logging.h"
#include "service/replybody.h"
#include "storage/textcipher.h"

namespace {

// Re-sends after failures in a row before a request gives up.
constexpr int kMaxResends = 3;

// Requests that are sent again when they fail: by this router itself (the automatic
// sign-in, check-IP) or by the main window on their time-out signal.
bool isResentOnTimeout(TimeoutAction action)
{
    switch (action) {
    case TimeoutAction::UpdateTimeout:
    case TimeoutAction::ConfigTimeout:
    case TimeoutAction::LoginTimeout:
    case TimeoutAction::AutoLoginAgain:
    case TimeoutAction::SetPortSessionTimeout:
    case TimeoutAction::LineListTimeout:
    case TimeoutAction::AreaListTimeout:
    case TimeoutAction::ActivitiesTimeout:
    case TimeoutAction::PartnerInfoTimeout:
    case TimeoutAction::AsnListTimeout:
    case TimeoutAction::CheckIpAgain:
    case TimeoutAction::NoticeTimeout:
        return true;
    default:
        return false;
    }
}

bool isCheckIp(const TimeoutRoute *route)
{
    return route && route->action == TimeoutAction::CheckIpAgain;
}

} // namespace

ReplyRouter::ReplyRouter(const TextCipher &cipher, TimeoutTargets &targets, QObject *parent)
    : QObject(parent), m_cipher(cipher), m_targets(targets)
{
}

void ReplyRouter::handle(const char *handlerName, Handler handler)
{
    m_handlers.insert(QLatin1String(handlerName), std::move(handler));
}

void ReplyRouter::readBodies(const char *handlerName, BodyReader reader)
{
    m_bodyReaders.insert(QLatin1String(handlerName), std::move(reader));
}

bool ReplyRouter::hasHandler(const QString &handlerName) const
{
    return m_handlers.contains(handlerName);
}

QString ReplyRouter::runKey(const QString &replyKey, const TimeoutRoute *route)
{
    // A bind is sent again for its port, with a tag of its own (no charge): the port's
    // requests are one run.
    if (route && route->action == TimeoutAction::SetPortSessionTimeout)
        return replyKey.section(QLatin1Char('|'), 0, 0) + QLatin1Char('|') +
               portOfTag(replyKeyTag(replyKey));
    // Each rotation request carries its own number ("auto:N"): the rotation's requests
    // are one run, as the Proxy List's ("all") are.
    if (route && route->action == TimeoutAction::LineListTimeout)
        return replyKey.section(QLatin1Char('|'), 0, 0) + QLatin1Char('|') +
               replyKeyTag(replyKey).section(QLatin1Char(':'), 0, 0);
    return replyKey;
}

void ReplyRouter::noteRequestSent(const QString &replyKey)
{
    if (const TimeoutRoute *route = findTimeoutRoute(replyKey);
        route && isResentOnTimeout(route->action))
        ++m_outstanding[runKey(replyKey, route)];
}

void ReplyRouter::noteRequestFailed(const QString &replyKey)
{
    // A failed request has its final outcome now, though it takes the time-out's way (and
    // its re-send) only once its deadline has passed: the splash, which waits for the
    // check's outcome, need not wait for the deadline of a refused connection.
    if (isCheckIp(findTimeoutRoute(replyKey)))
        m_targets.dealCheckIpNetworkError();
}

void ReplyRouter::noteRequestEnded(const QString &run)
{
    const auto it = m_outstanding.find(run);
    if (it == m_outstanding.end())
        return;
    if (--it.value() <= 0)
        m_outstanding.erase(it);
}

const ReplyRoute *ReplyRouter::routeReply(const QString &replyKey, const QByteArray &body)
{
    const TimeoutRoute *timeoutRoute = findTimeoutRoute(replyKey);
    const QString run = runKey(replyKey, timeoutRoute);
    noteRequestEnded(run);
    if (!m_bodyReaders.isEmpty()) {
        const ReplyRoute *route = findReplyRoute(replyKey);
        const auto reader = route ? m_bodyReaders.constFind(QLatin1String(route->handlerName))
                                  : m_bodyReaders.cend();
        if (reader != m_bodyReaders.cend() && (*reader)(body, replyKeyTag(replyKey))) {
            // An answer, as the general path would have taken it.
            m_failureRuns.remove(run);
            return route;
        }
    }
    const ReplyBody parsed = ReplyBody::parse(
        replyKey, body, [this](const QByteArray &token) { return m_cipher.decrypt(token); });
    // Only an answer ends a run of failures; a body nobody can read is no answer.
    if (parsed.kind == ReplyBody::Object)
        m_failureRuns.remove(run);
    // The splash waits for the check's answer: one it cannot read is a failed check.
    const bool unreadableCheckIp = parsed.kind != ReplyBody::Object && isCheckIp(timeoutRoute);
    if (parsed.kind == ReplyBody::NotJson) {
        qCWarning(lcService) << "dealJsonData error:" << parsed.error;
        emit jsonError();
        if (unreadableCheckIp)
            m_targets.dealCheckIpNetworkError();
        return nullptr;
    }
    if (parsed.kind == ReplyBody::Ignored) {
        if (unreadableCheckIp)
            m_targets.dealCheckIpNetworkError();
        return nullptr;
    }

    const ReplyRoute *route = findReplyRoute(replyKey);
    if (!route) {
        qCWarning(lcService) << "api is invailed";
        return nullptr;
    }
    const auto handler = m_handlers.constFind(QLatin1String(route->handlerName));
    if (handler == m_handlers.constEnd()) {
        qCWarning(lcService) << "no handler registered:" << route->handlerName;
        return nullptr;
    }
    if (qstrcmp(route->handlerName, "dealGetTodayListV2") == 0)
        qCInfo(lcService).noquote() << "replyObject:" << replyKey;
    (*handler)(parsed.object, replyKeyTag(replyKey));
    return route;
}

void ReplyRouter::dealReplyTimeOut(const QString &replyKey, bool afterNetworkError,
                                   bool outcomeUnknown)
{
    qCInfo(lcService).noquote().nospace() << replyKey << " timeout";
    const TimeoutRoute *route = findTimeoutRoute(replyKey);
    if (!route) {
        qCInfo(lcService) << "dealReplyTimeOut api invailed";
        return;
    }
    const QString run = runKey(replyKey, route);
    noteRequestEnded(run);
    if (!isResentOnTimeout(route->action)) {
        if (outcomeUnknown && m_targets.dealOutcomeUnknown(route->action, replyKeyTag(replyKey)))
            return;
        if (m_targets.takeBackgroundTimeout(route->action, replyKeyTag(replyKey)))
            return;
        applyTimeoutAction(*route, replyKey, false);
        return;
    }
    // A request that is sent again when it fails would go on for ever against a server
    // that never answers. Time-outs and network errors alike count as failures of its
    // run, which only an answer ends: after three re-sends in a row it stops, and so does
    // every later request of the run that fails, until one is answered. Requests of one
    // run can be on their way side by side (the start-up asks for some twice): only the
    // last of them to fail goes on, so that one chain of re-sends is left.
    const int failures = ++m_failureRuns[run];
    const bool another = m_outstanding.contains(run);
    // A check-IP request that failed was heard by the splash as it failed
    // (noteRequestFailed); one that timed out is heard now.
    const bool splashHearsIt = isCheckIp(route) && !afterNetworkError;
    if (another) {
        if (splashHearsIt)
            m_targets.dealCheckIpNetworkError();
        qCInfo(lcService).noquote() << "another request is on its way:" << run;
        return;
    }
    if (failures > kMaxResends) {
        qCWarning(lcService).noquote()
            << "giving up after" << failures << "failures in a row, the last"
            << (afterNetworkError ? "a network error:" : "a time-out:") << replyKey;
        // The page's status first: a splash that hands over on the second would otherwise
        // show the main window the same failure twice.
        m_targets.dealRequestGaveUp(route->action, replyKeyTag(replyKey), outcomeUnknown);
        if (splashHearsIt)
            m_targets.dealCheckIpNetworkError();
        return;
    }
    if (splashHearsIt)
        m_targets.dealCheckIpNetworkError();
    applyTimeoutAction(*route, replyKey, outcomeUnknown);
}

void ReplyRouter::applyTimeoutAction(const TimeoutRoute &route, const QString &replyKey,
                                     bool outcomeUnknown)
{
    using A = TimeoutAction;
    const QString tag = replyKeyTag(replyKey);
    switch (route.action) {
    case A::UpdateTimeout:
        emit updateTimeout();
        break;
    case A::ConfigTimeout:
        emit getConfigTimeout();
        break;
    case A::LoginTimeout:
        emit loginTimeout();
        break;
    case A::AutoLoginAgain:
        m_targets.resendAutoLogin();
        break;
    case A::LoginOutTimeout:
        emit loginOutTimeout();
        break;
    case A::UserIpNumsTimeout:
        emit getUserIpNumsTimeout();
        break;
    case A::SetPortSessionTimeout:
        // A bind that is not sent again has ended: its port starts a new run.
        if (!m_targets.dealSetPortSessionTimeout(tag, outcomeUnknown))
            m_failureRuns.remove(runKey(replyKey, &route));
        break;
    case A::FreePortTimeout:
        emit freePortTimeout();
        break;
    case A::FreeOnePortTimeout:
        emit freeOnePortTimeout();
        break;
    case A::LineListTimeout:
        m_targets.dealLineListTimeout(tag);
        break;
    case A::AreaListTimeout:
        emit getAreaListTimeout();
        break;
    case A::CheckPortStatusTimeout:
        emit getCheckPortStatusApiTimeout();
        break;
    case A::FavoriteListTimeout:
        emit getFavoriteListApiTimeout();
        break;
    case A::AddFavoriteTimeout:
        emit addFavoriteListTimeout();
        break;
    case A::DelFavoriteTimeout:
        emit delFavoriteListTimeout();
        break;
    case A::TodayListTimeout:
        emit getTodayListTimeout();
        break;
    case A::StaticProxyListTimeout:
        emit getStaticProxyListTimeout();
        break;
    case A::ActivitiesTimeout:
        emit activitiesTimeout(tag);
        break;
    case A::PartnerInfoTimeout:
        emit getPartnerInfoTimeout();
        break;
    case A::AsnListTimeout:
        emit getAsnListTimeout();
        break;
    case A::ReturnIpTimeout:
        emit returnIpTimeout();
        break;
    case A::CheckIpAgain:
        m_targets.resendCheckIp();
        break;
    case A::NoticeTimeout:
        emit getNoticeInfoTimeOut();
        break;
    case A::LogPath:
        qCInfo(lcService).noquote().nospace() << route.paths[0] << " time out";
        break;
    case A::RegisterFailed:
        qCInfo(lcService).noquote().nospace() << route.paths[0] << " time out";
        m_targets.dealDialogRequestFailed(route.action);
        break;
    case A::ExchangeCdkFailed:
    case A::UserFlowFailed:
        qCInfo(lcService) << "dealReplyTimeOut api invailed";
        m_targets.dealDialogRequestFailed(route.action);
        break;
    }
}
