// A today-list reply ("/v2/get_today_info", "/api/get_today_info") as it arrives, handled by
// the client's own today lists over the lines they already hold. The first line of the
// input is the request tag (the list type), the rest the reply's body. No crash; afterwards
// no today line is a day old or listed twice, no IP is listed twice and the port table
// keeps its order.
#include <QSet>

#include <cstddef>
#include <cstdint>

#include "controllerworld.h"
#include "service/endpoints.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static ControllerWorld w;
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    const auto [tag, body] = splitFirstLine(input);
    w.begin();
    const bool v2 = tag == QLatin1String("0") || tag == QLatin1String("1");
    w.reply(QStringLiteral("https://account.test") +
                QLatin1String(v2 ? Api::getTodayInfoV2 : Api::getTodayInfo),
            tag, body);

    w.checkLists();
    QSet<QString> ips;
    for (const ProxyServerInfo *line : w.lines(w.c->getProxyTodayServerInfoList())) {
        check(line->getBindTime() == 0 || ControllerWorld::kNow - line->getBindTime() < 24 * 3600);
        check(!ips.contains(line->getIp()));
        ips.insert(line->getIp());
    }
    w.end();
    return 0;
}
