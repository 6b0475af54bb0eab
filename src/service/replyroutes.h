#pragma once

#include <QString>
#include <vector>

// The reply router's table: a finished reply goes to the first row, in this order, one
// of whose paths its key (URL + "|" + tag) contains as a case-sensitive substring.
// Order matters: "/api/add_today_list" comes before "/api/add_today_list_batch" and so
// takes its keys too.
struct ReplyRoute
{
    int order;
    const char *paths[2];    // the second is null unless the row answers two paths
    const char *handlerName; // the owner's handler, registered with the ReplyRouter

    bool matches(const QString &replyKey) const;
};

const std::vector<ReplyRoute> &replyRoutes();
// The first matching row, or null when no row matches ("api is invailed").
const ReplyRoute *findReplyRoute(const QString &replyKey);

// What the time-out router does for a request that got no answer in time.
enum class TimeoutAction
{
    UpdateTimeout,
    ConfigTimeout,
    LoginTimeout,
    AutoLoginAgain,
    LoginOutTimeout,
    UserIpNumsTimeout,
    SetPortSessionTimeout, // with the port: the tag's first field split at ":"
    FreePortTimeout,
    FreeOnePortTimeout,
    LineListTimeout, // with the Controller's isAppend
    AreaListTimeout,
    CheckPortStatusTimeout,
    FavoriteListTimeout,
    AddFavoriteTimeout,
    DelFavoriteTimeout,
    TodayListTimeout,
    StaticProxyListTimeout,
    ActivitiesTimeout, // with the tag as the position
    PartnerInfoTimeout,
    AsnListTimeout,
    ReturnIpTimeout,
    CheckIpAgain,
    NoticeTimeout,
    LogPath,           // log the path and " time out"
    RegisterFailed,    // logged with the path, and the waiting dialog hears a failure
    ExchangeCdkFailed, // the waiting dialog hears a failure
    UserFlowFailed,    // the waiting dialog hears a failure
};

struct TimeoutRoute
{
    int order;
    const char *paths[2];
    TimeoutAction action;

    bool matches(const QString &replyKey) const;
};

const std::vector<TimeoutRoute> &timeoutRoutes();
// The first matching entry, or null ("dealReplyTimeOut api invailed").
const TimeoutRoute *findTimeoutRoute(const QString &replyKey);

// The request tag: the second field of the key split at "|" (empty when there is none).
QString replyKeyTag(const QString &replyKey);
// The port of a port-session tag "port:charge:ip".
QString portOfTag(const QString &tag);
