#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>

#include "service/replyroutes.h"

class TextCipher;

// What the time-out router hands to the owners besides its own signals: the re-sends,
// the line-list and port-session time-outs, and the requests that gave up.
class TimeoutTargets
{
public:
    virtual ~TimeoutTargets() = default;
    virtual void resendAutoLogin() = 0;
    virtual void resendCheckIp() = 0;
    // A check-IP request ended without an answer that can be read: a network error, a
    // time-out, or a reply that is empty or not JSON.
    virtual void dealCheckIpNetworkError() = 0;
    virtual void dealLineListTimeout(const QString &requestTag) = 0;
    // A bind got no answer (outcomeUnknown: its link was cut after it went out). True when
    // it is sent again; false when the bind ended here, which ends its run of failures.
    virtual bool dealSetPortSessionTimeout(const QString &requestTag, bool outcomeUnknown) = 0;
    // A request the user waits for gave up after repeated failures (requestTag: the tag
    // of its reply key, as with the time-outs; outcomeUnknown: the last of them was cut
    // after it went out).
    virtual void dealRequestGaveUp(TimeoutAction action, const QString &requestTag,
                                   bool outcomeUnknown) = 0;
    // A request a dialog waits for got no answer: the dialog hears a failure.
    virtual void dealDialogRequestFailed(TimeoutAction action) = 0;
    // A request sent in the background (its tag says so) got no answer: true when its
    // owner took it, and then no time-out signal is raised.
    virtual bool takeBackgroundTimeout(TimeoutAction, const QString &) { return false; }
    // A request that is not sent again, which charges, credits or refunds, went out and
    // lost its link: it may have been applied. True when its owner took it (it tells the
    // user so and asks for what it may have changed); otherwise it takes the time-out's way.
    virtual bool dealOutcomeUnknown(TimeoutAction, const QString &) { return false; }
};

// The reply router and the time-out router: a finished reply's body goes to the handler
// registered for its route row's name, a request without an answer to its time-out
// action. GUI thread.
class ReplyRouter : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(const QJsonObject &obj, const QString &requestTag)>;

    ReplyRouter(const TextCipher &cipher, TimeoutTargets &targets, QObject *parent = nullptr);

    // The handler of every route row with this name; one per name.
    void handle(const char *handlerName, Handler handler);
    template <typename Object, typename Owner>
    void handle(const char *handlerName, Object *owner, void (Owner::*fn)(const QJsonObject &))
    {
        handle(handlerName,
               [owner, fn](const QJsonObject &obj, const QString &) { (owner->*fn)(obj); });
    }
    template <typename Object, typename Owner>
    void handle(const char *handlerName, Object *owner,
                void (Owner::*fn)(const QJsonObject &, const QString &))
    {
        handle(handlerName,
               [owner, fn](const QJsonObject &obj, const QString &tag) { (owner->*fn)(obj, tag); });
    }
    bool hasHandler(const QString &handlerName) const;
    // A reader of a row's bodies that comes before its handler: it takes the body as it
    // arrived and returns true when it has handled it as an answer, false to leave it to
    // the general path (parsed, then handed to the handler). One per name.
    using BodyReader = std::function<bool(const QByteArray &body, const QString &requestTag)>;
    void readBodies(const char *handlerName, BodyReader reader);

    // Hands a finished reply's body to its row's handler; returns the row that took it
    // (null when none did: not JSON, ignored, or no row matches).
    const ReplyRoute *routeReply(const QString &replyKey, const QByteArray &body);
    // afterNetworkError when the request failed and its deadline passed; outcomeUnknown
    // when it failed after it went out, so that it may have been applied.
    void dealReplyTimeOut(const QString &replyKey, bool afterNetworkError = false,
                          bool outcomeUnknown = false);
    // A request went out under this key (the transport's requestPosted): of the requests
    // of one run on their way side by side, only the last to fail is sent again.
    void noteRequestSent(const QString &replyKey);
    // A request failed (the transport's requestFailed); its time-out's way follows once
    // its deadline has passed.
    void noteRequestFailed(const QString &replyKey);

signals:
    // A reply body that is not JSON (also a port-session reply that is no valid token).
    void jsonError();
    void updateTimeout();
    void getConfigTimeout();
    void loginTimeout();
    void loginOutTimeout();
    void getUserIpNumsTimeout();
    void freePortTimeout();
    void freeOnePortTimeout();
    void getAreaListTimeout();
    void getCheckPortStatusApiTimeout();
    void getFavoriteListApiTimeout();
    void addFavoriteListTimeout();
    void delFavoriteListTimeout();
    void getTodayListTimeout();
    void getStaticProxyListTimeout();
    void activitiesTimeout(QString pos);
    void getPartnerInfoTimeout();
    void getAsnListTimeout();
    void returnIpTimeout();
    void getNoticeInfoTimeOut();

private:
    // The run a request counts its failures in: its key, except for a bind, which counts
    // by its port.
    static QString runKey(const QString &replyKey, const TimeoutRoute *route);
    void applyTimeoutAction(const TimeoutRoute &route, const QString &replyKey,
                            bool outcomeUnknown);
    void noteRequestEnded(const QString &run);

    const TextCipher &m_cipher;
    TimeoutTargets &m_targets;
    QHash<QString, Handler> m_handlers;
    QHash<QString, BodyReader> m_bodyReaders;
    // Failures (time-outs and network errors) since the last answer, per run of a
    // request that is sent again when it fails.
    QHash<QString, int> m_failureRuns;
    // Requests on their way per run, for the requests that are sent again.
    QHash<QString, int> m_outstanding;
};
