#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

class ProxyServerInfo;

// The plain rules of the static lines and of the batch requests: day counts, the
// remaining-time text, the static bind's tag, the rows of a static-line reply and the
// port-session items of "/api/batch_set_port_session". No network, no lists.
namespace StaticLineRules {

constexpr qint64 kOneDay = 86400;
// Items per batch request.
constexpr int kChunk = 30;

// Whole days left, truncated toward zero.
qint64 wholeDaysLeft(qint64 expireTime, qint64 now);
// The creation rule: whole days left plus one, or 0 when those are 0 or fewer.
int daysRemaining(qint64 expireTime, qint64 now);
// "3:5:9" for 3 h 5 min 9 s: no leading zeros.
QString secondsToTimeString(qint64 seconds);

// "ip:port".
QString staticTag(const QString &ip, int port);
// A tag of exactly one ":" with a port 1..65535 after it; false otherwise.
bool parseStaticTag(const QString &tag, QString *ip, int *port);

// One usable row of "/api/get_static_line".
struct StaticRow
{
    int index = 0; // position in "ret_data"
    QString region;
    QString isp;
    QString ip;
    qint64 expireTime = 0;
};
// The rows with an "ip" text and a whole-number "expire_time" of 0..2^31-1; the others
// are logged and left out.
QList<StaticRow> staticRows(const QJsonObject &reply);
// The identity state after a reply: "msg" true verifies, a missing, false or empty "msg"
// does not, any other text keeps `current`.
bool realNameAuth(const QJsonObject &reply, bool current);

// A port-session item of the batch request; numbers where the engine reads numbers.
struct Item
{
    QString userSession;
    QString area;
    QString sessionId;
    int port = 0;
    QString sn;
    QString server;
    QString clientIp;
    QString region; // with selectRegion applied
    QString poolTag;
    QString operatorType;
    int checkType = 0; // 0 billed by IP count, 1 by traffic
};
QJsonObject itemJson(const Item &item);
// The item of a line bound on `port` (its stored sn and server, its area and region).
Item itemOf(const ProxyServerInfo &line, int port, int checkType, const QString &userSession,
            int selectRegion);
// The "data" part: the items as indented JSON text.
QString batchData(const QJsonArray &items);

} // namespace StaticLineRules
