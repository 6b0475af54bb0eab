#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include "binding/linelists.h"
#include "service/linekeeper.h"

class CatalogueLines;
class Clock;
class EngineFlags;
struct Hosts;
struct Identity;
class ListFiles;
class PortBindings;
class SessionFlags;
class TextCipher;
class Transport;

// What the favourites need of the port sessions, which are created after them and keep
// the lists.
class FavoriteListHost
{
public:
    virtual ~FavoriteListHost() = default;

    virtual QList<QObject *> todayList() const = 0;    // proxyTodayServerInfoList
    virtual QList<QObject *> favoriteList() const = 0; // favoriteProxyServerInfoList
    virtual void setFavoriteList(const QList<QObject *> &lines) = 0;
};

// The user's favourite lines, kept with the backend and in memory only (never in a
// file). A favourite whose IP is a today line is that today object itself, so a bind shows
// in both lists. The today lines' star (qIsFavorite) is saved with the today list. GUI
// thread.
class Favorites : public QObject, public FavoriteLines
{
    Q_OBJECT
    Q_DISABLE_COPY(Favorites)

public:
    // The shared state the favourites read and write, and the files' cipher.
    struct Shared
    {
        const Identity &identity;
        const Hosts &hosts;
        SessionFlags &session;
        const EngineFlags &engineFlags;
        const TextCipher &cipher;
    };

    Favorites(const Shared &shared, Transport &transport, Clock &clock, ListFiles &listFiles,
              CatalogueLines &catalogue, PortBindings &bindings, FavoriteListHost &host,
              QObject *parent = nullptr);
    ~Favorites() override;

    // FavoriteLines
    // "/api/fetch_collect_ips", no parts.
    void getFavoriteList() override;
    void dealAddFavoriteList(const QJsonObject &obj, const QString &requestTag) override;
    void dealDelFavoriteList(const QJsonObject &obj, const QString &requestTag) override;
    void dealUpdateFavoriteList(const QJsonObject &obj, const QString &requestTag) override;
    void dealGetFavoriteList(const QJsonObject &obj) override;

    QList<QObject *> getFavoriteProxyServerInfo() const;
    // False, and nothing sent, when a favourite with this sn is listed already; else
    // "/api/add_collect_ip" (tag: the sn).
    bool addFavoriteList(const QString &sn, const QString &ip);
    // "/api/del_collect_ip" (tag: the sn).
    void delFavoriteList(const QString &sn, const QString &ip);
    // One remove request per offline favourite, in list order.
    void delAllOfflineFavoriteList();
    // The favourite the remark editor changes (currentSn, currentIp).
    void saveTempData(const QString &sn, const QString &ip);
    // "/api/update_collect_ip" (tag: the sn); the remark changes with the next fetch.
    void updateFavoriteList(const QString &sn, const QString &ip, const QString &remark);

signals:
    void getFavoriteListStatus(bool status, QString message);
    // operType 1: add, 0: remove.
    void favoriteProxyListChanged(bool status, int operType);
    void updateFavoriteListStatus(bool status);

private:
    void releaseUnheldLines();

    const Shared m_shared;
    Transport &m_transport;
    Clock &m_clock;
    ListFiles &m_listFiles;
    CatalogueLines &m_catalogue;
    PortBindings &m_bindings;
    FavoriteListHost &m_host;
    LineKeeper m_lines; // the lines the replies made
};
