// The engine's other answers as they arrive from its local API: the frees
// ("/api/freed_proxy_port", "/api/free_port", "/api/del_port_session"), the server status,
// the port range, the balance refresh and the batch bind, handled by the client's own
// owners over the today lines (one of them bound on 40001). The first line of the input is
// a digit that picks the answer followed by the request tag; the rest is the answer's
// body. No crash; the port table keeps its order and holds no line twice; an answer whose
// "code" is not 0 frees nothing; a free frees the ports it names and no other: all of them,
// the listed ones of "data" (whole numbers 1-65535, as text or a number), or the tag's one.
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cstddef>
#include <cstdint>

#include "controllerworld.h"
#include "service/endpoints.h"

namespace {

// The port a text names, read here on its own: ASCII digits, 1-65535.
int portOf(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 5)
        return 0;
    for (const QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    }
    const int port = t.toInt();
    return port <= 65535 ? port : 0;
}

QSet<int> listedPorts(const QJsonValue &data)
{
    QSet<int> ports;
    if (data.isDouble()) {
        const double d = data.toDouble();
        if (d >= 1 && d <= 65535 && d == int(d))
            ports.insert(int(d));
    } else if (data.isString()) {
        for (const QString &item : data.toString().split(QLatin1Char(','))) {
            if (const int port = portOf(item))
                ports.insert(port);
        }
    }
    return ports;
}

bool isBound(const ControllerWorld &w, int port)
{
    for (const ProxyServerInfo *line : w.lines(w.c->getProxyTodayServerInfoList())) {
        if (line->getBindPort() == port)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static ControllerWorld w;
    static const char *const paths[] = {Api::freedProxyPort,     Api::freePort,
                                        Api::delPortSession,     Api::getServerStatus,
                                        Api::resetPort,          Api::refreshUserIpBalance,
                                        Api::batchSetPortSession};
    constexpr int kPaths = int(sizeof paths / sizeof *paths);
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    const auto [head, body] = splitFirstLine(input);
    const int which = head.isEmpty() ? 0 : qBound(0, head.at(0).unicode() - '0', 9) % kPaths;
    const QString tag = head.mid(1);
    w.begin();
    const int boundPort = ControllerWorld::kStartPort + 1;
    check(isBound(w, boundPort));
    w.reply(QStringLiteral("http://127.0.0.1:9") + QLatin1String(paths[which]), tag, body);

    w.checkLists();
    // Whether the answer must free the bound port, and whether it may: a port is named by
    // its digits (a reader may take "+40001" or " 40001" too, never another number).
    const QJsonObject answer = QJsonDocument::fromJson(body).object();
    const QString bound = QString::number(boundPort);
    bool must = false;
    bool may = false;
    if (codeIs(answer, 0)) {
        const QJsonValue listed = answer.value(QLatin1String("data"));
        switch (which) {
        case 0:
            must = may = true;
            break;
        case 1:
            must = listedPorts(listed).contains(boundPort);
            may = must || (listed.isString() && listed.toString().contains(bound));
            break;
        case 2:
            must = tag == bound;
            may = tag.contains(bound);
            break;
        default:
            break;
        }
    }
    if (must)
        check(!isBound(w, boundPort));
    if (!may)
        check(isBound(w, boundPort));
    w.end();
    return 0;
}
