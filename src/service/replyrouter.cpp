#include "service/replyrouter.h"

#include "core/logging.h"
#include "service/replybody.h"
#include "storage/textcipher.h"

namespace {

// Re-sends after network errors in a row before a request gives up.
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

} // namespace

ReplyRouter::ReplyRouter(const TextCipher &cipher, TimeoutTargets &targets, QObject *parent)
    : QObject(parent), m_cipher(cipher), m_targets(targets)
{
}

void ReplyRouter::handle(const char *handlerName, Handler handler)
{
    m_handlers.insert(QLatin1String(handlerName), std::move(handler));
}

bool ReplyRouter::hasHandler(const QString &handlerName) const
{
    return m_handlers.contains(handlerName);
}

const ReplyRoute *ReplyRouter::routeReply(const QString &replyKey, const QByteArray &body)
{
    m_networkErrorRuns.remove(replyKey);
    const ReplyBody parsed = ReplyBody::parse(
        replyKey, body, [this](const QByteArray &token) { return m_cipher.decrypt(token); });
    if (parsed.kind == ReplyBody::NotJson) {
        qCWarning(lcService) << "dealJsonData error:" << parsed.error;
        emit jsonError();
        return nullptr;
    }
    if (parsed.kind == ReplyBody::Ignored)
        return nullptr;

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
    const TimeoutRoute *route = findTimeoutRoute(replyKey);
    if (!route) {
        qCInfo(lcService) << "dealReplyTimeOut api invailed";
        return;
    }
    if (afterNetworkError && isResentOnTimeout(route->action)) {
        // Without an answer a request would be sent again for ever; after a few network
        // errors in a row it stops until a user action or a timer asks again.
        int &run = m_networkErrorRuns[replyKey];
        if (++run > kMaxNetworkErrorResends) {
            m_networkErrorRuns.remove(replyKey);
            qCWarning(lcService).noquote()
                << "giving up after" << kMaxNetworkErrorResends << "network errors:" << replyKey;
            m_targets.dealRequestGaveUp(route->action);
            return;
        }
    } else {
        m_networkErrorRuns.remove(replyKey);
    }
    if (afterNetworkError && route->action == TimeoutAction::CheckIpAgain)
        m_targets.dealCheckIpNetworkError();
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
