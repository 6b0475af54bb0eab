#pragma once

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

// The port-session form of the engine's "/api/set_port_session" and the reading of its
// answer. The engine reads the fields by name but the order is kept as it always was.
class PortSessionForm
{
public:
    // One session as the caller names it; texts are sent as given (sn and server in their
    // stored, enciphered form).
    struct Session
    {
        QString poolType;
        QString operatorType;
        QString sessionId;
        QString ip;
        int port = 0;
        QString server;
        QString sn;
        QString area;
        QString region;
        bool isAuthByIp = true; // billing: true by IP count ("0"), false by traffic ("1")
    };

    enum class Answer
    {
        Success,              // "code" 0
        AuthenticationFailed, // "msg" holds "authentication failed" (case-sensitive)
        Failed,               // any other code
        Malformed,            // "code" missing or not a whole number, or "msg" not a text
    };

    // country "-" city (or "random") "-" state (or "random"): the city comes first.
    static QString area(const QString &country, const QString &city, const QString &state);
    // selectRegion 1, 2, 3 force "SG", "DE", "US"; anything else keeps the line's region.
    static QString region(int selectRegion, const QString &lineRegion);
    // "port:charge:ip", charge "1" or "0". The answer takes the IP from it, the time-out
    // router the port.
    static QString requestTag(int port, bool isNeedCharge, const QString &ip);
    // The IP of a tag of exactly three parts, else empty.
    static QString tagIp(const QString &tag);
    // The port of such a tag, else 0.
    static int tagPort(const QString &tag);

    // The fields in order; userSession is a fresh token of the user name for this request.
    static QList<QPair<QString, QString>> fields(const Session &session, const QString &userSession,
                                                 int selectRegion);

    // Whether a bind may go out: a charged bind needs an IP balance above 0 when billing
    // by IP count, a traffic balance above 0 when billing by traffic.
    static bool canPay(bool isNeedCharge, bool isAuthByIp, int ipNums, double flowBalance);

    // The deciphered answer; msg receives "msg" when it is a text.
    static Answer interpret(const QJsonObject &answer, QString *msg);
};
