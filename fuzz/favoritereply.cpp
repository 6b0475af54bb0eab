// The favourite replies as they arrive ("/api/fetch_collect_ips", "/api/add_collect_ip",
// "/api/del_collect_ip", "/api/update_collect_ip"), handled by the client's own favourites
// over the today lines they merge with. The first line of the input is a digit that picks
// the reply (0 to 3) followed by the request tag; the rest is the reply's body. No crash;
// afterwards every favourite is marked as one, none is listed twice, and a today line a
// favourite became is the same object in both lists.
#include <QSet>

#include <cstddef>
#include <cstdint>

#include "controllerworld.h"
#include "service/endpoints.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static ControllerWorld w;
    static const char *const paths[] = {Api::fetchCollectIps, Api::addCollectIp, Api::delCollectIp,
                                        Api::updateCollectIp};
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    const auto [head, body] = splitFirstLine(input);
    const int which = head.isEmpty() ? 0 : qBound(0, head.at(0).unicode() - '0', 4) % 4;
    w.begin();
    w.reply(QStringLiteral("https://account.test") + QLatin1String(paths[which]), head.mid(1),
            body);

    w.checkLists();
    const QList<ProxyServerInfo *> today = w.lines(w.c->getProxyTodayServerInfoList());
    QSet<QString> todayIps;
    for (const ProxyServerInfo *line : today)
        todayIps.insert(line->getIp());
    for (ProxyServerInfo *favorite : w.lines(w.c->getFavoriteProxyServerInfoList())) {
        check(favorite->getIsFavorite());
        // A favourite of a listed today IP is that today line itself.
        if (todayIps.contains(favorite->getIp()))
            check(today.contains(favorite));
    }
    w.end();
    return 0;
}
