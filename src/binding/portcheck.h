#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include "binding/linelists.h"

class AccountRequests;
class Clock;
struct Environment;
struct Hosts;
class PortBindings;
class SessionFlags;
class Transport;
class UserInfo;

// What the port checks need of the port sessions and the today lists' owner, which are
// created after them: the lists a return changes and the free of a returned line's port.
class PortCheckHost
{
public:
    virtual ~PortCheckHost() = default;

    virtual QList<QObject *> todayList() const = 0; // proxyTodayServerInfoList
    virtual void setTodayList(const QList<QObject *> &lines) = 0;
    virtual QList<QObject *> favoriteList() const = 0; // favoriteProxyServerInfoList
    virtual void setFavoriteList(const QList<QObject *> &lines) = 0;
    // Frees the port on the engine; its answer unbinds it locally and saves the lists.
    virtual void freeOneProxyPort(int port) = 0;
    // Asks the backend for the user's lists again (today, favourites, static).
    virtual void askListsAgain() = 0;
};

// Checks of bound ports through the engine (it fetches checkIpUrl through the port) and
// returns of dead today lines inside the refund window, for one IP of the balance back.
// The user's own requests are tagged as the endpoints' callers expect (the check type,
// the bound port); the automatic sweep's carry a tag of their own, so that their answers
// and time-outs never reach what waits for the user's. GUI thread.
class PortCheck : public QObject, public PortChecks
{
    Q_OBJECT
    Q_DISABLE_COPY(PortCheck)

public:
    // A bound line is checked by the sweep once it was bound longer than this.
    static constexpr qint64 kSweepCheckAge = 900;

    PortCheck(const Environment &environment, const Hosts &hosts, const SessionFlags &session,
              UserInfo &user, Transport &transport, Clock &clock, PortBindings &bindings,
              AccountRequests &account, PortCheckHost &host, QObject *parent = nullptr);
    ~PortCheck() override;

    // "/api/check_port_status" with "port" and "check_url"; type 0: the user's test of a
    // port, 1: the check before a return.
    void checkPortStatus(int port, int type);
    // "/api/return_ip" with "ip" and "sn"; bindPort 0 for an unbound line.
    void returnIp(const QString &ip, const QString &sn, int bindPort);
    // The automatic sweep over the today lines not looked at yet (qIsCheck false).
    void checkPortStatusAndReturnIpV2();

    // PortChecks
    void dealCheckPortStatus(const QJsonObject &obj, const QString &requestTag) override;
    void dealReturnIp(const QJsonObject &obj, const QString &requestTag) override;

    // A request of the sweep got no answer (time-out or network error): logged; a check's
    // line is looked at again by the next sweep.
    void dealSweepRequestFailed(const QString &requestTag);
    // Whether a request tag is one of the sweep's.
    static bool isSweepTag(const QString &requestTag);
    // A return went out and its link was cut: whether the IP went back is not known. The
    // IP balance and the lists are asked for again; a return of the user's own says so by
    // returnIpResultUnknown (the sweep's stays in the background).
    void dealReturnResultUnknown(const QString &requestTag);

    // The nine-line report of a successful check's "data"; empty for anything else.
    static QString portReport(const QJsonValue &data);

signals:
    void sendCheckPortStatus(bool status, QString message);
    void sendCheckPortStatusForReturnIP(bool status, QString message);
    void returnIpStatus(bool status, int currentIp);
    void returnIpResultUnknown(QString message);
    void getUserIpNumsStatus(bool status, QString message);
    void todayListChanged();

private:
    void sendCheck(int port, const QString &tag);
    void sendReturn(const QString &ip, const QString &sn, const QString &tag);
    bool insideReturnWindow(qint64 bindTime) const;

    const Environment &m_environment;
    const Hosts &m_hosts;
    const SessionFlags &m_session;
    UserInfo &m_user;
    Transport &m_transport;
    Clock &m_clock;
    PortBindings &m_bindings;
    AccountRequests &m_account;
    PortCheckHost &m_host;
};
