#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include "binding/linelists.h"
#include "model/proxyipcoolingitem.h"
#include "service/linekeeper.h"

class CatalogueLines;
class Clock;
class EngineFlags;
struct Hosts;
struct Identity;
class ListFiles;
class PortBindings;
class ServiceData;
class SessionFlags;
struct Settings;
class TextCipher;
class Transport;
class UserInfo;

// What the today lists need of the port sessions and the engine control, which are
// created after them: the lists they keep in step and the hold on the today file.
class TodayListHost
{
public:
    virtual ~TodayListHost() = default;

    virtual QList<QObject *> todayList() const = 0; // proxyTodayServerInfoList
    virtual void setTodayList(const QList<QObject *> &lines) = 0;
    virtual QList<QObject *> extractionLines() const = 0; // proxyServerInfoListForApi
    virtual void setExtractionLines(const QList<QObject *> &lines) = 0;
    virtual QList<QObject *> autoProxyHistory() const = 0; // proxyServerInfoListAutoHistory
    virtual void setAutoProxyHistory(const QList<QObject *> &lines) = 0;
    virtual QList<ProxyIpCoolingItem> coolingList() const = 0; // proxyIpCoolingList
    virtual void setCoolingList(const QList<ProxyIpCoolingItem> &items) = 0;
    // False when a today reply filled the list again after an engine stop: its file may be
    // written again.
    virtual void setTodayListHeldByStop(bool value) = 0;
};

// The today list (lines the user bound during the last day, from the backend), the
// extraction list (lines taken through the local extraction link), the rotation history,
// the five-minute refresh of the user's lists and the frees of engine ports. GUI thread.
class TodayLists : public QObject, public LineLists
{
    Q_OBJECT
    Q_DISABLE_COPY(TodayLists)

public:
    // The shared state the today lists read, and the files' cipher.
    struct Shared
    {
        const Settings &settings;
        const Identity &identity;
        const Hosts &hosts;
        const SessionFlags &session;
        const EngineFlags &engineFlags;
        const TextCipher &cipher;
    };

    // The others a refresh of the user's lists reaches: the service data, and the static
    // and favourite lines, which a refetch asks for again.
    struct Peers
    {
        ServiceData &serviceData;
        StaticLines &staticLines;
        FavoriteLines &favoriteLines;
    };

    TodayLists(const Shared &shared, UserInfo &user, Transport &transport, Clock &clock,
               ListFiles &listFiles, CatalogueLines &catalogue, PortBindings &bindings,
               TodayListHost &host, const Peers &peers, QObject *parent = nullptr);
    ~TodayLists() override;

    // LineLists
    // "0", "1": "/v2/get_today_info"; "3", "4": "/api/get_today_info"; tag = the type.
    void getTodayList(const QString &type) override;
    void addTodayList(ProxyServerInfo *line) override;
    void freeOneProxyPort(int port) override;
    void refetchLists() override;
    void periodicRefresh() override;
    void dealFreePort(const QJsonObject &obj) override;
    void dealSomeProxyPortFreed(const QJsonObject &obj) override;
    void dealFreeOnePort(const QJsonObject &obj, const QString &requestTag) override;
    void dealGetTodayListV2(const QJsonObject &obj, const QString &requestTag) override;
    void dealAddTodayList(const QJsonObject &obj) override;

    // A reply nothing sends; logged.
    void dealCheckSnIsExist(const QJsonObject &obj, const QString &requestTag) override;

    // The today lines billed by IP count (byIp true) or by traffic, in list order, at most
    // maxCount of them.
    QList<QObject *> getTodayProxyServerInfo(int maxCount, bool byIp) const;
    // Removes every today line with this sn and IP and saves the list; a bound line keeps
    // its port entry, only the counters are recounted.
    void delTodayList(const QString &sn, const QString &ip);
    bool clearAutoProxyHistory();

    // "/api/free_port" with the ports as given; an empty text sends nothing.
    void freeSomeProxyPort(const QString &ports);
    // "/api/freed_proxy_port".
    void freeProxyPort();
    // The bound, offline, unexpired today lines, in today order, through freeSomeProxyPort.
    void freeInvalidPort();

    // Removes the cooling entries coolingHour hours old or older (not saved).
    void pruneCoolingList();

signals:
    void getTodayListStatus(bool status, QString message);
    void getApiTodayListStatus(bool status, QString message);
    void freeOnePortStatus(bool status, QString message);
    void freePortStatus(bool status, QString message);

private:
    void dealTodayReply(const QJsonObject &obj, int type);
    void dealExtractionReply(const QJsonObject &obj, int type);
    void relinkPhones();
    // Lines made here that nothing holds any more go one reply later.
    void releaseUnheldLines();

    const Shared m_shared;
    UserInfo &m_user;
    Transport &m_transport;
    Clock &m_clock;
    ListFiles &m_listFiles;
    ServiceData &m_serviceData;
    CatalogueLines &m_catalogue;
    PortBindings &m_bindings;
    TodayListHost &m_host;
    StaticLines &m_static;
    FavoriteLines &m_favorites;
    LineKeeper m_lines; // the lines the replies made
};
