/*
 * Maps the key of a finished or timed-out request to what should happen with it, using two fixed
 * tables built once on first use. The key is the request URL, then "|" and a request tag. A row
 * matches when the key contains one of its one or two paths, and the finders return the first
 * matching row by vector position, so an earlier row takes the keys of a later row whose path
 * contains its own. The reply table names a handler and the time-out table names a TimeoutAction,
 * while the two helpers split the tag out of a key and the port out of a port-session tag.
 */
#include "service/replyroutes.h"

#include "service/endpoints.h"

namespace {

// True when the key contains either path as a case-sensitive substring; a null slot is skipped,
// which is how a single-path row leaves its second entry empty.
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
    // Only the paths decide a match; the order field plays no part in it.
    return keyContainsAny(replyKey, paths);
}

bool TimeoutRoute::matches(const QString &replyKey) const
{
    // Same test as ReplyRoute::matches, applied to the time-out row's paths.
    return keyContainsAny(replyKey, paths);
}

// A function-local static is built once on the first call and never changed afterwards, so the row
// pointers handed out by findReplyRoute stay valid for the rest of the program.
const std::vector<ReplyRoute> &replyRoutes()
{
    // Both line-list paths are matched whichever host variant is current, so a reply to
    // a request sent before a variant switch still reaches its handler.
    static const std::vector<ReplyRoute> routes = {
        {1, {Api::checkUpdate, nullptr}, "dealUpdateInfo"},
        {2, {Api::config, nullptr}, "dealConfigInfo"},
        {3, {Api::login, nullptr}, "dealLoginInfo"},
        {4, {Api::autoLogin, nullptr}, "dealLoginInfo"},
        {5, {Api::googleLoginStatus, nullptr}, "dealCheckGoogleLogin"},
        {6, {Api::verRegister, nullptr}, "dealRegisterInfo"},
        {7, {Api::registerAccount, nullptr}, "dealRegisterInfo"},
        {8, {Api::logout, nullptr}, "dealLogoutInfo"},
        {9, {Api::getCaptcha, nullptr}, "dealGetCaptcha"},
        {10, {Api::getIpBalance, nullptr}, "dealUserIpNums"},
        {11, {Api::getFlowBalance, nullptr}, "dealUserFlow"},
        {12, {Api::setPortSession, nullptr}, "dealSetPortSesssion"},
        {13, {Api::batchSetPortSession, nullptr}, "dealBatchSetPortSession"},
        {14, {Api::setStaticPortSession, nullptr}, "dealSetStaticPortSession"},
        {15, {Api::freedProxyPort, nullptr}, "dealFreePort"},
        {16, {Api::freePort, nullptr}, "dealSomeProxyPortFreed"},
        {17, {Api::delPortSession, nullptr}, "dealFreeOnePort"},
        {18, {Api::getServerStatus, nullptr}, "dealGetServerStatus"},
        {19, {Api::resetPort, nullptr}, "dealResetPort"},
        {20, {Api::lineListSocks, Api::lineListHttp}, "dealProxyServerInfoV2"},
        {21, {Api::getAsnList, nullptr}, "dealGetAsnList"},
        {22, {Api::getZipList, nullptr}, "dealGetZipList"},
        {23, {Api::getStaticLine, nullptr}, "dealGetStaticLine"},
        {24, {Api::getAreaList, nullptr}, "dealAreaList"},
        {25, {Api::checkIp, nullptr}, "dealCheckIp"},
        {26, {Api::addCollectIp, nullptr}, "dealAddFavoriteList"},
        {27, {Api::delCollectIp, nullptr}, "dealDelFavoriteList"},
        {28, {Api::updateCollectIp, nullptr}, "dealUpdateFavoriteList"},
        {29, {Api::getTodayInfoV2, Api::getTodayInfo}, "dealGetTodayListV2"},
        {30, {Api::snIsExist, nullptr}, "dealCheckSnIsExist"},
        {31, {Api::checkPortStatus, nullptr}, "dealCheckPortStatus"},
        {32, {Api::fetchCollectIps, nullptr}, "dealGetFavoriteList"},
        {33, {Api::feedback, nullptr}, "dealFeedback"},
        {34, {Api::createUseragent, nullptr}, "dealUseragentList"},
        {35, {Api::advert, nullptr}, "dealCheckActivities"},
        {36, {Api::getPartnerInfo, nullptr}, "dealGetPartnerInfo"},
        {37, {Api::anchorLog, nullptr}, "dealPushAnchorLog"},
        {38, {Api::returnIp, nullptr}, "dealReturnIp"},
        {39, {Api::exchangeCdk, nullptr}, "dealExchangeCdk"},
        {40, {Api::bulletin, nullptr}, "dealNoticeApi"},
        {41, {Api::addTodayList, nullptr}, "dealAddTodayList"},
        {42, {Api::addTodayListBatch, nullptr}, "dealAddTodayList"},
        {43, {Api::refreshUserIpBalance, nullptr}, "dealRefreshUserIpBalance"},
    };
    return routes;
}

const ReplyRoute *findReplyRoute(const QString &replyKey)
{
    // Linear scan in vector order that stops at the first hit, so with 43 rows a lookup costs at
    // most 43 substring searches.
    for (const ReplyRoute &route : replyRoutes()) {
        if (route.matches(replyKey))
            return &route;
    }
    return nullptr;
}

// Built once like the reply table. A request with no row here, such as the captcha or feedback
// calls, makes findTimeoutRoute return null.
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
    // First match by position wins. Three rows share order 24, but the field is not consulted, so
    // their vector order is what counts.
    for (const TimeoutRoute &route : timeoutRoutes()) {
        if (route.matches(replyKey))
            return &route;
    }
    return nullptr;
}

QString replyKeyTag(const QString &replyKey)
{
    // Fields are counted from 0, so this takes the text between the first and second "|":
    // "url|abc" gives "abc", "url|a|b" gives "a", and a key with no "|" gives an empty string.
    return replyKey.section(QLatin1Char('|'), 1, 1);
}

QString portOfTag(const QString &tag)
{
    // Text before the first ":": "8080:1:x" gives "8080", and a tag with no ":" comes back whole.
    return tag.section(QLatin1Char(':'), 0, 0);
}
