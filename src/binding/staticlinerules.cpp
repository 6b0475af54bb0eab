/*
 * Stateless helpers for static lines and batch requests. They turn an expiry into whole days or
 * time text, build and parse "ip:port" tags, filter the usable rows of a static-line reply, and
 * read the real-name state from a reply. itemOf fills an Item from a line, itemJson turns it into
 * the object the engine expects, and batchData serialises an array of such objects. No function
 * depends on another's prior call.
 */
#include "binding/staticlinerules.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QStringList>

#include <cmath>
#include <limits>

#include "binding/portsessionform.h"
#include "core/base/logging.h"
#include "model/proxyserverinfo.h"

namespace StaticLineRules {

qint64 wholeDaysLeft(qint64 expireTime, qint64 now)
{
    // Example: 129600 s left gives 1; -43200 s gives 0, not -1.
    return (expireTime - now) / kOneDay; // C++ division truncates toward zero
}

int daysRemaining(qint64 expireTime, qint64 now)
{
    const qint64 days = wholeDaysLeft(expireTime, now);
    // Example: 1.5 days left gives 1 + 1 = 2, while anything under one whole day gives 0.
    return days > 0 ? int(days + 1) : 0;
}

QString secondsToTimeString(qint64 seconds)
{
    // Example: 11109 s gives 3, 309 / 60 = 5 and 9, so "3:5:9".
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds % 3600 / 60)
        .arg(seconds % 60);
}

QString staticTag(const QString &ip, int port)
{
    return ip + QLatin1Char(':') + QString::number(port);
}

bool parseStaticTag(const QString &tag, QString *ip, int *port)
{
    // A tag with more than one ':' splits into more than two parts and is rejected.
    const QStringList parts = tag.split(QLatin1Char(':'));
    if (parts.size() != 2)
        return false;
    bool ok = false;
    // Empty or non-numeric text sets ok to false.
    const int number = parts.at(1).toInt(&ok);
    if (!ok || number <= 0 || number > 65535)
        return false;
    *ip = parts.at(0);
    *port = number;
    return true;
}

QList<StaticRow> staticRows(const QJsonObject &reply)
{
    QList<StaticRow> rows;
    const QJsonArray data = reply.value(QLatin1String("ret_data")).toArray();
    for (int i = 0; i < data.size(); ++i) {
        const QJsonObject row = data.at(i).toObject();
        const QJsonValue ip = row.value(QLatin1String("ip"));
        const QJsonValue expire = row.value(QLatin1String("expire_time"));
        const double expireValue = expire.toDouble();
        if (!ip.isString() || ip.toString().isEmpty()) {
            qCWarning(lcBinding) << "static line row" << i << "without an ip: skipped";
            continue;
        }
        // The line keeps its expiry as a 32-bit Unix time, as its file does.
        if (!expire.isDouble() || !std::isfinite(expireValue) ||
            std::floor(expireValue) != expireValue || expireValue < 0 ||
            expireValue > double(std::numeric_limits<int>::max())) {
            qCWarning(lcBinding) << "static line row" << i
                                 << "without a whole-number expire_time: skipped";
            continue;
        }
        StaticRow r;
        r.index = i;
        r.region = row.value(QLatin1String("region")).toString();
        r.isp = row.value(QLatin1String("isp")).toString();
        r.ip = ip.toString();
        // The checks above ensure this cast drops no fraction and cannot overflow.
        r.expireTime = qint64(expireValue);
        rows.append(r);
    }
    return rows;
}

bool realNameAuth(const QJsonObject &reply, bool current)
{
    const QJsonValue msg = reply.value(QLatin1String("msg"));
    // Only a JSON true counts; the text "true" is a string and falls through to the checks below.
    if (msg.isBool() && msg.toBool())
        return true;
    // false, "", a missing value (and null) read as an empty text.
    if (msg.toString().isEmpty())
        return false;
    // Any other non-empty text leaves the state as it was.
    return current;
}

QJsonObject itemJson(const Item &item)
{
    // user_type, flow_limit and expired_time are fixed values the engine expects.
    return QJsonObject{
        {QStringLiteral("user_session"), item.userSession},
        {QStringLiteral("area"), item.area},
        {QStringLiteral("session_id"), item.sessionId},
        {QStringLiteral("port"), item.port},
        {QStringLiteral("sn"), item.sn},
        {QStringLiteral("server"), item.server},
        {QStringLiteral("client_ip"), item.clientIp},
        {QStringLiteral("region"), item.region},
        {QStringLiteral("user_type"), 1},
        {QStringLiteral("flow_limit"), 1024000},
        {QStringLiteral("expired_time"), 1667690228},
        {QStringLiteral("pool_tag"), item.poolTag},
        {QStringLiteral("operator"), item.operatorType},
        {QStringLiteral("check_type"), item.checkType},
    };
}

Item itemOf(const ProxyServerInfo &line, int port, int checkType, const QString &userSession,
            int selectRegion)
{
    Item item;
    item.userSession = userSession;
    item.area = PortSessionForm::area(line.getCountry(), line.getCity(), line.getState());
    item.sessionId = line.getSessionId();
    item.port = port;
    item.sn = line.getSn();
    item.server = line.getProxyIp();
    item.clientIp = line.getIp();
    item.region = PortSessionForm::region(selectRegion, line.getRegion());
    item.poolTag = line.getPoolType();
    item.operatorType = line.getOperatorType();
    item.checkType = checkType;
    return item;
}

QString batchData(const QJsonArray &items)
{
    // toJson yields UTF-8 bytes, which are decoded back into a QString.
    return QString::fromUtf8(QJsonDocument(items).toJson(QJsonDocument::Indented));
}

} // namespace StaticLineRules
