#pragma once

#include <QJsonObject>
#include <QString>

class ProxyServerInfo;

// Static lines: the user's static residential lines, their port sessions and expiry, the
// batch binds and the restore after an engine start.
class StaticLines
{
public:
    virtual ~StaticLines() = default;

    virtual void getUserStaticIpInfo() = 0;
    // The engine's first ready answer: every still-valid today and static binding again.
    virtual void resendBindings() = 0;
    // The batch bind that follows an "all" line-list reply while isBatchSet is set; listOk
    // false (with the reply's "msg") ends the batch with nothing bound.
    virtual void batchSetPortSessionV2(bool listOk, const QString &msg) = 0;
    // Tick of staticIpInfoTimer.
    virtual void updateStaticListExpiry() = 0;

    virtual void dealBatchSetPortSession(const QJsonObject &obj, const QString &requestTag) = 0;
    virtual void dealSetStaticPortSession(const QJsonObject &obj, const QString &requestTag) = 0;
    virtual void dealGetStaticLine(const QJsonObject &obj) = 0;
};

// The user's favourite lines, kept with the backend.
class FavoriteLines
{
public:
    virtual ~FavoriteLines() = default;

    virtual void getFavoriteList() = 0;

    virtual void dealAddFavoriteList(const QJsonObject &obj, const QString &requestTag) = 0;
    virtual void dealDelFavoriteList(const QJsonObject &obj, const QString &requestTag) = 0;
    virtual void dealUpdateFavoriteList(const QJsonObject &obj, const QString &requestTag) = 0;
    virtual void dealGetFavoriteList(const QJsonObject &obj) = 0;
};

// Checks of bound ports through the engine and returns of dead lines for a refund.
class PortChecks
{
public:
    virtual ~PortChecks() = default;

    virtual void dealCheckPortStatus(const QJsonObject &obj, const QString &requestTag) = 0;
    virtual void dealReturnIp(const QJsonObject &obj, const QString &requestTag) = 0;
};

// The user's today lists kept with the backend and the engine beyond the port sessions:
// the today and extraction lines, their refresh and the frees of engine ports, with
// their reply handlers. The static lines, the favourites and the port checks above have
// owners of their own, which their callers hold.
class LineLists
{
public:
    virtual ~LineLists() = default;

    // Sign-in: today lists by type ("0", "1", "3", "4"), favourites, static lines.
    virtual void getTodayList(const QString &type) = 0;
    // Reports one bound line to the backend's today list (traffic billing).
    virtual void addTodayList(ProxyServerInfo *line) = 0;
    // Frees one port on the engine ("/api/del_port_session").
    virtual void freeOneProxyPort(int port) = 0;
    // A start after a stop while the same user stays signed in.
    virtual void refetchLists() = 0;
    // Tick of refreshListTimer.
    virtual void periodicRefresh() = 0;

    virtual void dealFreePort(const QJsonObject &obj) = 0;
    virtual void dealSomeProxyPortFreed(const QJsonObject &obj) = 0;
    virtual void dealFreeOnePort(const QJsonObject &obj, const QString &requestTag) = 0;
    virtual void dealGetTodayListV2(const QJsonObject &obj, const QString &requestTag) = 0;
    virtual void dealAddTodayList(const QJsonObject &obj) = 0;
    // A reply nothing sends; logged.
    virtual void dealCheckSnIsExist(const QJsonObject &obj, const QString &requestTag) = 0;
};
