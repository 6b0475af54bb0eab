// The engine's port-check answer ("/api/check_port_status") and the backend's IP-return
// answer ("/api/return_ip") as they arrive, handled by the client's own port checks over
// the today lines (one of them bound). The first line of the input is "c" or "r" (which
// answer) followed by the request tag; the rest is the body. No crash; a check's answer
// asks for returns of bound today lines of one port only, and a return that went through
// leaves no line of its IP in the today or the favourite list.
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

#include "controllerworld.h"
#include "service/endpoints.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static ControllerWorld w;
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    const auto [head, body] = splitFirstLine(input);
    const bool isReturn = head.startsWith(QLatin1Char('r'));
    w.begin();
    const QList<ProxyServerInfo *> before = w.lines(w.c->getProxyTodayServerInfoList());
    if (isReturn)
        w.reply(QStringLiteral("https://account.test") + QLatin1String(Api::returnIp), head.mid(1),
                body);
    else
        w.reply(QStringLiteral("http://127.0.0.1:9") + QLatin1String(Api::checkPortStatus),
                head.mid(1), body);

    w.checkLists();
    // Returns go out for bound today lines only, all of them on one port, and only for a
    // check's answer.
    const QJsonObject reply = QJsonDocument::fromJson(body).object();
    const QList<FakeTransport::Request> returns = w.transport.to(QLatin1String(Api::returnIp));
    check(returns.isEmpty() || !isReturn);
    int port = 0;
    for (const FakeTransport::Request &r : returns) {
        const ProxyServerInfo *asked = nullptr;
        for (const ProxyServerInfo *line : before) {
            if (line->getIp() == r.field(QStringLiteral("ip")) && line->getBindPort() > 0)
                asked = line;
        }
        check(asked != nullptr);
        check(port == 0 || asked->getBindPort() == port);
        port = asked->getBindPort();
    }
    const QJsonValue ip =
        reply.value(QLatin1String("ret_data")).toObject().value(QLatin1String("ip"));
    const QJsonValue ret = reply.value(QLatin1String("ret"));
    if (isReturn && ret.isDouble() && ret.toDouble() == 0 && ip.isString() &&
        !ip.toString().isEmpty()) {
        for (const QList<QObject *> &list :
             {w.c->getProxyTodayServerInfoList(), w.c->getFavoriteProxyServerInfoList()}) {
            for (const ProxyServerInfo *line : w.lines(list))
                check(line->getIp() != ip.toString());
        }
    }
    w.end();
    return 0;
}
