#include "service/replyrouter.h"

#include "core/logging.h"
#include "service/replybody.h"
#include "storage/textcipher.h"

namespace {

// Re-sends after failures in a row before a request gives up.
constexpr int kMaxNetworkErrorResends = 3;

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

// Requests this router sends again itself: for them a time-out is a failure like a
// network error, since nothing else would ever end the chain. The window's own re-sends
// keep their time-out signal, which also ends what waits for the answer.
bool isResentByRouter(TimeoutAction action)
{
    return action == TimeoutAction::AutoLoginAgain || action == TimeoutAction::CheckIpAgain;
}

// Requests whose time-out counts as a failure of the run like a network error: those the
// router sends again, and the line list, the ISP list, the configuration and the update
// check, which the window sends again on every time-out and whose give-up ends the wait
// with a status.
bool timeoutIsFailure(TimeoutAction action)
{
    return isResentByRouter(action) || action == TimeoutAction::LineListTimeout ||
           action == TimeoutAction::AsnListTimeout || action == TimeoutAction::ConfigTimeout ||
           action == TimeoutAction::UpdateTimeout;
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

void ReplyRouter::noteRequestSent(const QString &replyKey)
{
    if (const TimeoutRoute *route = findTimeoutRoute(replyKey);
        route && isResentByRouter(route->action))
        ++m_outstanding[replyKey];
}

void ReplyRouter::noteRequestEnded(const QString &replyKey)
{
    const auto it = m_outstanding.find(replyKey);
    if (it == m_outstanding.end())
        return;
    if (--it.value() <= 0)
        m_outstanding.erase(it);
}

const ReplyRoute *ReplyRouter::routeReply(const QString &replyKey, const QByteArray &body)
{
    noteRequestEnded(replyKey);
    if (!m_bodyReaders.isEmpty()) {
        const ReplyRoute *route = findReplyRoute(replyKey);
        const auto reader = route ? m_bodyReaders.constFind(QLatin1String(route->handlerName))
                                  : m_bodyReaders.cend();
        if (reader != m_bodyReaders.cend() && (*reader)(body, replyKeyTag(replyKey))) {
            // An answer, as the general path would have taken it.
            m_networkErrorRuns.remove(replyKey);
            return route;
        }
    }
    const ReplyBody parsed = ReplyBody::parse(
        replyKey, body, [this](const QByteArray &token) { return m_cipher.decrypt(token); });
    // Only an answer ends a run of failures; a body nobody can read is no answer.
    if (parsed.kind == ReplyBody::Object)
        m_networkErrorRuns.remove(replyKey);
    // The splash waits for the check's answer: one it cannot read is a failed check.
    const bool unreadableCheckIp =
        parsed.kind != ReplyBody::Object && isCheckIp(findTimeoutRoute(replyKey));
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

void ReplyRouter::dealReplyTimeOut(const QString &replyKey, bool afterNetworkError)
{
    qCInfo(lcService).noquote().nospace() << replyKey << " timeout";
    noteRequestEnded(replyKey);
    const TimeoutRoute *route = findTimeoutRoute(replyKey);
    if (!route) {
        qCInfo(lcService) << "dealReplyTimeOut api invailed";
        return;
    }
    const bool failure = afterNetworkError || timeoutIsFailure(route->action);
    if (failure && isResentOnTimeout(route->action)) {
        // Without an answer a request would be sent again for ever; after a few failures
        // in a row it stops until a user action or a timer asks again. Requests of one key
        // can be on their way side by side (the start-up sends three checks): they share
        // the run, which starts again only once none of them is left.
        int &run = m_networkErrorRuns[replyKey];
        if (++run > kMaxNetworkErrorResends) {
            qCWarning(lcService).noquote()
                << "giving up after" << kMaxNetworkErrorResends << "network errors:" << replyKey;
            m_targets.dealRequestGaveUp(route->action, replyKeyTag(replyKey));
            if (!m_outstanding.contains(replyKey))
                m_networkErrorRuns.remove(replyKey);
            return;
        }
    } else {
        m_networkErrorRuns.remove(replyKey);
    }
    if (isCheckIp(route))
        m_targets.dealCheckIpNetworkError();
    if (m_targets.takeBackgroundTimeout(route->action, replyKeyTag(replyKey)))
        return;
    applyTimeoutAction(*route, replyKey);
}

void ReplyRouter::applyTimeoutAction(const TimeoutRoute &route, const QString &replyKey)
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
        m_targets.dealSetPortSessionTimeout(tag);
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
