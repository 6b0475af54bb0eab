/*
 * Turns one engine datagram into an EngineMessage. parse reads a JSON object and picks a kind from
 * its whole-number code. For code 0 it reads each element of "data" into a Line. textOf and intOf
 * read missing or mistyped values as the empty text or 0, and intOf applies wholeNumber's rules.
 * Lines whose port lies outside 1 to 65535 are counted in skippedLines and logged under the rate
 * limit instead of being kept.
 */
#include "runtime/enginemessage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <climits>
#include <cmath>

#include "core/base/logging.h"
#include "core/base/ratelimitedlog.h"

namespace {

constexpr int kFirstPort = 1;
constexpr int kLastPort = 65535;

QString textOf(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString();
}

int intOf(const QJsonObject &o, const char *key)
{
    bool ok = false;
    const int n = EngineMessage::wholeNumber(o.value(QLatin1String(key)), &ok);
    // Anything that is not a whole number in int range gives 0: a port of 8080.5, or "8080" as a
    // string, reads as 0.
    return ok ? n : 0;
}

// A value of a datagram as a log line shows it: its JSON text, cut as the datagram is.
QString logText(const QJsonValue &value)
{
    // Wrapping the value in a one-element array lets any value type be written out; the outer
    // brackets are then cut off. The string abc shows as "abc", with its quotes.
    const QByteArray json = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return RateLimitedLog::excerpt(QString::fromUtf8(json.mid(1, json.size() - 2)));
}

} // namespace

int EngineMessage::wholeNumber(const QJsonValue &value, bool *ok)
{
    *ok = false;
    if (!value.isDouble())
        return 0;
    const double d = value.toDouble();
    // NaN, infinities, fractions and values outside int are refused: 3.0 gives 3, while 3.5 and
    // 3e10 leave ok false.
    if (!std::isfinite(d) || d != std::floor(d) || d < double(INT_MIN) || d > double(INT_MAX))
        return 0;
    *ok = true;
    return int(d);
}

QString EngineMessage::datagramText(const QByteArray &datagram)
{
    // Bytes after the first zero byte are ignored: "{}", a zero byte, then xyz reads as "{}".
    const int zero = datagram.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? datagram : datagram.left(zero));
}

EngineMessage EngineMessage::parse(const QString &text)
{
    EngineMessage m;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Malformed JSON, or a top-level array, returns kind Ignored with code 0 and codeValid false.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return m;
    const QJsonObject o = doc.object();
    if (o.isEmpty())
        return m;

    // wholeNumber sets codeValid. A code sent as the string "0" is not a number and ends as
    // Failure.
    m.code = wholeNumber(o.value(QLatin1String("code")), &m.codeValid);
    if (!m.codeValid) {
        // Without a code nothing says what the engine did; it is no success.
        m.code = 0;
        m.kind = Failure;
        m.message = textOf(o, "msg");
        return m;
    }
    switch (m.code) {
    case 50:
        m.kind = PortsFreed;
        m.ports = textOf(o, "data");
        return m;
    case 100:
        m.kind = AllFreed;
        return m;
    case 0:
        break;
    default:
        m.kind = Failure;
        m.message = textOf(o, "msg");
        return m;
    }

    m.kind = BoundLines;
    const QJsonArray data = o.value(QLatin1String("data")).toArray();
    // index keeps the element's place in "data" even after skipped elements, so indexes can have
    // gaps. A non-object element reads as an empty object, so its port is 0 and it is skipped.
    for (int i = 0; i < data.size(); ++i) {
        const QJsonObject e = data.at(i).toObject();
        Line line;
        line.index = i;
        line.port = intOf(e, "port");
        if (line.port < kFirstPort || line.port > kLastPort) {
            // One line per element: limited while a datagram is handled.
            if (RateLimitedLog::allowHere())
                qCWarning(lcRuntime).noquote()
                    << "engine-bound line without a usable port skipped, element" << i << "port"
                    << logText(e.value(QLatin1String("port")));
            ++m.skippedLines;
            continue;
        }
        line.country = textOf(e, "country");
        line.city = textOf(e, "city");
        line.postal = textOf(e, "postal");
        line.isp = textOf(e, "isp");
        line.iso = textOf(e, "iso");
        line.server = textOf(e, "server");
        line.sn = textOf(e, "sn");
        line.ip = textOf(e, "ip");
        // hasRegion tells a region that is present but empty apart from one that is absent.
        line.hasRegion = e.contains(QLatin1String("server_region"));
        line.region = textOf(e, "server_region");
        line.state = textOf(e, "state");
        line.checkType = intOf(e, "check_type");
        m.lines.append(line);
    }
    return m;
}
