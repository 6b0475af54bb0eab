#include "service/replyroutes.h"

#include "core/controller.h"
#include "service/endpoints.h"

namespace {

bool keyContainsAny(const QString &replyKey, const char *const (&paths)[2])
{
    for (const char *path : paths) {
        if (path && replyKey.contains(QLatin1String(path)))
            return true;
    }
    return false;
}

} // namespace

bool ReplyRoute::matches(const QString &replyKey) const
{
    return keyContainsAny(replyKey, paths);
}

bool TimeoutRoute::matches(const QString &replyKey) const
{
    return keyContainsAny(replyKey, paths);
}

const std::vector<ReplyRoute> &replyRoutes()
{
    // Both line-list paths are matched whichever host variant is current, so a reply to
    // a request sent before a variant switch still reaches its handler.
    static const std::vector<ReplyRoute> routes = {
        {1, {Api::checkUpdate, nullptr}, "dealUpdateInfo", &Controller::dealUpdateInfo, nullptr},
        {2, {Api::config, nullptr}, "dealConfigInfo", &Controller::dealConfigInfo, nullptr},
        {3, {Api::login, nullptr}, "dealLoginInfo", &Controller::dealLoginInfo, nullptr},
        {4, {Api::autoLogin, nullptr}, "dealLoginInfo", &Controller::dealLoginInfo, nullptr},
        {5,
         {Api::googleLoginStatus, nullptr},
         "dealCheckGoogleLogin",
         &Controller::dealCheckGoogleLogin,
         nullptr},
        {6,
         {Api::verRegister, nullptr},
         "dealRegisterInfo",
         &Controller::dealRegisterInfo,
         nullptr},
        {7,
         {Api::registerAccount, nullptr},
         "dealRegisterInfo",
         &Controller::dealRegisterInfo,
         nullptr},
        {8, {Api::logout, nullptr}, "dealLogoutInfo", &Controller::dealLogoutInfo, nullptr},
        {9, {Api::getCaptcha, nullptr}, "dealGetCaptcha", &Controller::dealGetCaptcha, nullptr},
        {10, {Api::getIpBalance, nullptr}, "dealUserIpNums", &Controller::dealUserIpNums, nullptr},
        {11, {Api::getFlowBalance, nullptr}, "dealUserFlow", &Controller::dealUserFlow, nullptr},
        {12,
         {Api::setPortSession, nullptr},
         "dealSetPortSesssion",
         nullptr,
         &Controller::dealSetPortSesssion},
        {13,
         {Api::batchSetPortSession, nullptr},
         "dealBatchSetPortSession",
         nullptr,
         &Controller::dealBatchSetPortSession},
        {14,
         {Api::setStaticPortSession, nullptr},
         "dealSetStaticPortSession",
         nullptr,
         &Controller::dealSetStaticPortSession},
        {15, {Api::freedProxyPort, nullptr}, "dealFreePort", &Controller::dealFreePort, nullptr},
        {16,
         {Api::freePort, nullptr},
         "dealSomeProxyPortFreed",
         &Controller::dealSomeProxyPortFreed,
         nullptr},
        {17,
         {Api::delPortSession, nullptr},
         "dealFreeOnePort",
         nullptr,
         &Controller::dealFreeOnePort},
        {18,
         {Api::getServerStatus, nullptr},
         "dealGetServerStatus",
         &Controller::dealGetServerStatus,
         nullptr},
        {19, {Api::resetPort, nullptr}, "dealResetPort", &Controller::dealResetPort, nullptr},
        {20,
         {Api::lineListSocks, Api::lineListHttp},
         "dealProxyServerInfoV2",
         nullptr,
         &Controller::dealProxyServerInfoV2},
        {21, {Api::getAsnList, nullptr}, "dealGetAsnList", &Controller::dealGetAsnList, nullptr},
        {22, {Api::getZipList, nullptr}, "dealGetZipList", &Controller::dealGetZipList, nullptr},
        {23,
         {Api::getStaticLine, nullptr},
         "dealGetStaticLine",
         &Controller::dealGetStaticLine,
         nullptr},
        {24, {Api::getAreaList, nullptr}, "dealAreaList", &Controller::dealAreaList, nullptr},
        {25, {Api::checkIp, nullptr}, "dealCheckIp", &Controller::dealCheckIp, nullptr},
        {26,
         {Api::addCollectIp, nullptr},
         "dealAddFavoriteList",
         nullptr,
         &Controller::dealAddFavoriteList},
        {27,
         {Api::delCollectIp, nullptr},
         "dealDelFavoriteList",
         nullptr,
         &Controller::dealDelFavoriteList},
        {28,
         {Api::updateCollectIp, nullptr},
         "dealUpdateFavoriteList",
         nullptr,
         &Controller::dealUpdateFavoriteList},
        {29,
         {Api::getTodayInfoV2, Api::getTodayInfo},
         "dealGetTodayListV2",
         nullptr,
         &Controller::dealGetTodayListV2},
        {30,
         {Api::snIsExist, nullptr},
         "dealCheckSnIsExist",
         nullptr,
         &Controller::dealCheckSnIsExist},
        {31,
         {Api::checkPortStatus, nullptr},
         "dealCheckPortStatus",
         nullptr,
         &Controller::dealCheckPortStatus},
        {32,
         {Api::fetchCollectIps, nullptr},
         "dealGetFavoriteList",
         &Controller::dealGetFavoriteList,
         nullptr},
        {33, {Api::feedback, nullptr}, "dealFeedback", &Controller::dealFeedback, nullptr},
        {34,
         {Api::createUseragent, nullptr},
         "dealUseragentList",
         &Controller::dealUseragentList,
         nullptr},
        {35,
         {Api::advert, nullptr},
         "dealCheckActivities",
         &Controller::dealCheckActivities,
         nullptr},
        {36,
         {Api::getPartnerInfo, nullptr},
         "dealGetPartnerInfo",
         &Controller::dealGetPartnerInfo,
         nullptr},
        {37,
         {Api::anchorLog, nullptr},
         "dealPushAnchorLog",
         &Controller::dealPushAnchorLog,
         nullptr},
        {38, {Api::returnIp, nullptr}, "dealReturnIp", nullptr, &Controller::dealReturnIp},
        {39, {Api::exchangeCdk, nullptr}, "dealExchangeCdk", &Controller::dealExchangeCdk, nullptr},
        {40, {Api::bulletin, nullptr}, "dealNoticeApi", &Controller::dealNoticeApi, nullptr},
        {41,
         {Api::addTodayList, nullptr},
         "dealAddTodayList",
         &Controller::dealAddTodayList,
         nullptr},
        {42,
         {Api::addTodayListBatch, nullptr},
         "dealAddTodayList",
         &Controller::dealAddTodayList,
         nullptr},
        {43,
         {Api::refreshUserIpBalance, nullptr},
         "dealRefreshUserIpBalance",
         &Controller::dealRefreshUserIpBalance,
         nullptr},
    };
    return routes;
}

const ReplyRoute *findReplyRoute(const QString &replyKey)
{
    for (const ReplyRoute &route : replyRoutes()) {
        if (route.matches(replyKey))
            return &route;
    }
    return nullptr;
}

const std::vector<TimeoutRoute> &timeoutRoutes()
{
    using A = TimeoutAction;
    // The time-out router's own order, not the reply router's.
    static const std::vector<TimeoutRoute> routes = {
        {1, {Api::checkUpdate, nullptr}, A::UpdateTimeout},
        {2, {Api::config, nullptr}, A::ConfigTimeout},
        {3, {Api::login, nullptr}, A::LoginTimeout},
        {4, {Api::autoLogin, nullptr}, A::AutoLoginAgain},
        {5, {Api::logout, nullptr}, A::LoginOutTimeout},
        {6, {Api::getIpBalance, nullptr}, A::UserIpNumsTimeout},
        {7, {Api::setPortSession, nullptr}, A::SetPortSessionTimeout},
        {8, {Api::freedProxyPort, nullptr}, A::FreePortTimeout},
        {9, {Api::delPortSession, nullptr}, A::FreeOnePortTimeout},
        {10, {Api::lineListSocks, Api::lineListHttp}, A::LineListTimeout},
        {11, {Api::getAreaList, nullptr}, A::AreaListTimeout},
        {12, {Api::checkPortStatus, nullptr}, A::CheckPortStatusTimeout},
        {13, {Api::fetchCollectIps, nullptr}, A::FavoriteListTimeout},
        {14, {Api::addCollectIp, nullptr}, A::AddFavoriteTimeout},
        {15, {Api::delCollectIp, nullptr}, A::DelFavoriteTimeout},
        {16, {Api::getTodayInfoV2, nullptr}, A::TodayListTimeout},
        {17, {Api::getStaticLine, nullptr}, A::StaticProxyListTimeout},
        {18, {Api::advert, nullptr}, A::ActivitiesTimeout},
        {19, {Api::getPartnerInfo, nullptr}, A::PartnerInfoTimeout},
        {20, {Api::getAsnList, nullptr}, A::AsnListTimeout},
        {21, {Api::returnIp, nullptr}, A::ReturnIpTimeout},
        {22, {Api::checkIp, nullptr}, A::CheckIpAgain},
        {23, {Api::bulletin, nullptr}, A::NoticeTimeout},
        {24, {Api::registerAccount, nullptr}, A::RegisterFailed},
        {24, {Api::verRegister, nullptr}, A::RegisterFailed},
        {24, {Api::batchSetPortSession, nullptr}, A::LogPath},
        // A dialog waits for these answers; without one it would wait for ever.
        {25, {Api::exchangeCdk, nullptr}, A::ExchangeCdkFailed},
        {26, {Api::getFlowBalance, nullptr}, A::UserFlowFailed},
    };
    return routes;
}

const TimeoutRoute *findTimeoutRoute(const QString &replyKey)
{
    for (const TimeoutRoute &route : timeoutRoutes()) {
        if (route.matches(replyKey))
            return &route;
    }
    return nullptr;
}

QString replyKeyTag(const QString &replyKey)
{
    return replyKey.section(QLatin1Char('|'), 1, 1);
}

QString portOfTag(const QString &tag)
{
    return tag.section(QLatin1Char(':'), 0, 0);
}
