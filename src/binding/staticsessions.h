#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include "binding/linelists.h"
#include "binding/pacedposter.h"

class Clock;
struct Environment;
struct Hosts;
class ListFiles;
class PortBindings;
class PortTable;
class ProxyServerInfo;
class SessionFlags;
struct Settings;
class TextCipher;
class Transport;
class UserInfo;

// What the static lines need of the owners created after them: the static list of the
// port sessions, the catalogue's batch list, the free of one engine port and the hold on
// the static file after an engine stop. Controller::Owners implements it.
class StaticLineHost
{
public:
    virtual ~StaticLineHost() = default;

    virtual QList<QObject *> staticList() const = 0; // staticProxyServerInfoList
    virtual void setStaticList(const QList<QObject *> &lines) = 0;
    // proxyAllServerInfoListForBatch: the lines the last batch line-list reply put aside.
    virtual QList<QObject *> batchLines() const = 0;
    virtual void clearBatchLines() = 0;
    // "/api/del_port_session" for one port.
    virtual void freeOneProxyPort(int port) = 0;
    // False once a reply filled the static list again after an engine stop.
    virtual void setStaticListHeldByStop(bool value) = 0;
    // Asks the backend for the balance of the billing mode and the user's lists again.
    virtual void askBalanceAndListsAgain() = 0;
};

// The static residential lines (their reply, countdown and static port sessions), the
// batch bind of catalogue lines and the restore of every valid binding after an engine
// start. Local changes are made at once; the engine requests leave through a paced queue
// (at most 30 items per batch request, 10 ms after each full one). GUI thread.
class StaticSessions : public QObject, public StaticLines
{
    Q_OBJECT
    Q_DISABLE_COPY(StaticSessions)

public:
    // The shared state the static lines read and write, and the files' cipher.
    struct Shared
    {
        const Environment &environment;
        const Settings &settings;
        const Hosts &hosts;
        SessionFlags &session;
        const TextCipher &cipher;
    };

    StaticSessions(const Shared &shared, UserInfo &user, Transport &transport, Clock &clock,
                   ListFiles &listFiles, PortBindings &bindings, StaticLineHost &host,
                   QObject *parent = nullptr);
    ~StaticSessions() override;

    // StaticLines
    // "/api/get_static_line", no parts, empty tag.
    void getUserStaticIpInfo() override;
    // The today restore, then the static restore.
    void resendBindings() override;
    void batchSetPortSessionV2(bool listOk, const QString &msg) override;
    void updateStaticListExpiry() override;
    void dealBatchSetPortSession(const QJsonObject &obj, const QString &requestTag) override;
    void dealSetStaticPortSession(const QJsonObject &obj, const QString &requestTag) override;
    void dealGetStaticLine(const QJsonObject &obj) override;

    QList<QObject *> getStaticProxyServerInfo() const;
    // Emits sureBatchGetIp: the main window asks for the batch's lines.
    void qmlSureBatchGetIp();
    // Every still-valid today binding again, in chunks; the port table links them all.
    void setAllTodayPortSessionV2();
    // One static bind per unexpired static line bound outside the program port.
    void setAllStaticPortSession();
    // "/api/set_static_port_session" with "ip" and "port", tag "ip:port"; nothing is
    // changed before the answer.
    void setStaticPortSession(const QString &ip, int port);
    // A batch request went out and its link was cut: which of its lines the engine bound
    // is not known. batchSetPortSessionOver says so (false, the text), and the balance
    // and the lists are asked for again, once for the requests of one batch.
    void dealBatchResultUnknown();

    // The requests still waiting for their pause to pass.
    const PacedPoster &poster() const { return m_poster; }

signals:
    void getStaticLineListStatus(bool status, QString message);
    void expiringSoonNumChanged();
    void setPortSessionStatus(bool status, QString message);
    void bindPortForProgramProxyStatus(bool status, QString message, QString country, QString city);
    void sureBatchGetIp();
    void batchSetPortSessionOver(bool flag, QString message);
    void todayListChanged();
    void getUserIpNumsStatus(bool status, QString message);

private:
    // Collects items and hands each full chunk of 30 to the queue with a pause after it.
    class Chunker;

    QString userSession() const;
    QString batchUrl() const;

    const Shared m_shared;
    UserInfo &m_user;
    Transport &m_transport;
    Clock &m_clock;
    ListFiles &m_listFiles;
    PortBindings &m_bindings;
    StaticLineHost &m_host;
    PacedPoster m_poster;
    qint64 m_resultUnknownAt = 0; // when the last batch's result became unknown (Unix s)
};
