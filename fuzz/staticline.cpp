// The static lines' outside input: the backend's "/api/get_static_line" reply and the tag
// a static bind's answer comes back with. The first line of the input is the tag; the rest
// is the reply's JSON text. No crash; a tag is read only when it is "ip:port" with a port
// of 1..65535 and gives back what went in; every row taken has an IP and a whole-number
// expiry, and the day count and remaining-time text of its expiry hold their rules.
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>
#include <limits>

#include "binding/staticlinerules.h"
#include "fuzzcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    namespace Rules = StaticLineRules;
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    const auto [tag, body] = splitFirstLine(input);

    QString ip;
    int port = 0;
    if (Rules::parseStaticTag(tag, &ip, &port)) {
        check(port >= 1 && port <= 65535);
        check(tag.count(QLatin1Char(':')) == 1);
        QString again;
        int againPort = 0;
        check(Rules::parseStaticTag(Rules::staticTag(ip, port), &again, &againPort));
        check(again == ip && againPort == port);
    }

    const QJsonObject reply = QJsonDocument::fromJson(body).object();
    // A reply that verifies does so from either state.
    if (Rules::realNameAuth(reply, false))
        check(Rules::realNameAuth(reply, true));
    const int rowCount = reply.value(QLatin1String("ret_data")).toArray().size();
    const qint64 now = 1700000000;
    int last = -1;
    for (const Rules::StaticRow &row : Rules::staticRows(reply)) {
        check(!row.ip.isEmpty());
        check(row.expireTime >= 0 && row.expireTime <= std::numeric_limits<int>::max());
        check(row.index > last && row.index < rowCount);
        last = row.index;
        const int days = Rules::daysRemaining(row.expireTime, now);
        check(days >= 0);
        check(days == 0 || row.expireTime - now >= Rules::kOneDay);
        const qint64 left = row.expireTime - now;
        if (left >= 0 && left < Rules::kOneDay)
            check(Rules::secondsToTimeString(left).count(QLatin1Char(':')) == 2);
    }
    return 0;
}
