/*
 * Builds the form of a port-session request and reads its JSON answer. area and region turn a
 * line's place into the texts the form carries. requestTag packs port, charge and IP into the tag
 * a request travels with, and tagIp and tagPort split that tag back apart when the answer or a
 * time-out comes. canPay decides whether a charged bind may be sent at all, and interpret sorts
 * the answer into success, an authentication failure, another failure or an unreadable reply.
 * Every function is static and keeps no state.
 */
#include "binding/portsessionform.h"

#include <QJsonValue>
#include <QStringList>

#include <cmath>

QString PortSessionForm::area(const QString &country, const QString &city, const QString &state)
{
    // An empty city or state becomes "random", so "US", "", "TX" gives "US-random-TX".
    const QString random = QStringLiteral("random");
    return country + QLatin1Char('-') + (city.isEmpty() ? random : city) + QLatin1Char('-') +
           (state.isEmpty() ? random : state);
}

QString PortSessionForm::region(int selectRegion, const QString &lineRegion)
{
    switch (selectRegion) {
    case 1:
        return QStringLiteral("SG");
    case 2:
        return QStringLiteral("DE");
    case 3:
        return QStringLiteral("US");
    default:
        return lineRegion;
    }
}

QString PortSessionForm::requestTag(int port, bool isNeedCharge, const QString &ip)
{
    return QString::number(port) + QLatin1Char(':') +
           (isNeedCharge ? QLatin1Char('1') : QLatin1Char('0')) + QLatin1Char(':') + ip;
}

QString PortSessionForm::tagIp(const QString &tag)
{
    const QStringList parts = tag.split(QLatin1Char(':'));
    return parts.size() == 3 ? parts.at(2) : QString();
}

int PortSessionForm::tagPort(const QString &tag)
{
    const QStringList parts = tag.split(QLatin1Char(':'));
    // toInt also yields 0 for a first part that is not a number, so 0 stands both for a tag of the
    // wrong shape and for an unreadable port.
    return parts.size() == 3 ? parts.at(0).toInt() : 0;
}

QList<QPair<QString, QString>> PortSessionForm::fields(const Session &session,
                                                       const QString &userSession, int selectRegion)
{
    // user_type, flow_limit and expired_time are fixed values the engine expects with
    // every session.
    return {
        {QStringLiteral("user_session"), userSession},
        {QStringLiteral("area"), session.area},
        {QStringLiteral("session_id"), session.sessionId},
        {QStringLiteral("port"), QString::number(session.port)},
        {QStringLiteral("sn"), session.sn},
        {QStringLiteral("server"), session.server},
        {QStringLiteral("client_ip"), session.ip},
        {QStringLiteral("region"), region(selectRegion, session.region)},
        {QStringLiteral("user_type"), QStringLiteral("1")},
        {QStringLiteral("flow_limit"), QStringLiteral("1024000")},
        {QStringLiteral("expired_time"), QStringLiteral("1667690228")},
        {QStringLiteral("check_type"),
         session.isAuthByIp ? QStringLiteral("0") : QStringLiteral("1")},
        {QStringLiteral("pool_tag"), session.poolType},
        {QStringLiteral("operator"), session.operatorType},
    };
}

bool PortSessionForm::canPay(bool isNeedCharge, bool isAuthByIp, int ipNums, double flowBalance)
{
    // An uncharged bind needs no balance in either billing mode.
    if (!isNeedCharge)
        return true;
    return isAuthByIp ? ipNums > 0 : flowBalance > 0;
}

PortSessionForm::Answer PortSessionForm::interpret(const QJsonObject &answer, QString *msg)
{
    const QJsonValue code = answer.value(QLatin1String("code"));
    const QJsonValue text = answer.value(QLatin1String("msg"));
    // msg is filled before any check, so even an answer judged Malformed hands back its text.
    if (text.isString() && msg)
        *msg = text.toString();
    // "code" must be a JSON number. "msg" may be absent, but when present it must be a string.
    if (!code.isDouble() || (!text.isString() && !text.isUndefined()))
        return Answer::Malformed;
    const double value = code.toDouble();
    // A code such as 1.5, NaN or infinity counts as unreadable, not as a failure.
    if (!std::isfinite(value) || std::floor(value) != value)
        return Answer::Malformed;
    if (value == 0)
        return Answer::Success;
    // The test is a case-sensitive substring match on "msg". Any other non-zero code is a plain
    // failure.
    if (text.toString().contains(QLatin1String("authentication failed"), Qt::CaseSensitive))
        return Answer::AuthenticationFailed;
    return Answer::Failed;
}
