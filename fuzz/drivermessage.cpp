// A datagram of the driver tool's channel, its text up to the first zero byte, read as the
// channel reads it. No crash; only a JSON object is a message; a port comes only with
// "listenPort" and is one a socket can have; and the text the message was read from reads
// the same again once written back compactly.
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

#include "fuzzcheck.h"
#include "runtime/drivermessage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray datagram(reinterpret_cast<const char *>(data), int(size));
    const int zero = datagram.indexOf('\0');
    if (zero >= 0)
        datagram.truncate(zero);
    const QString text = QString::fromUtf8(datagram);
    const DriverMessage m = DriverMessage::parse(text);

    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    check((m.kind == DriverMessage::NotAnObject) == !doc.isObject());
    check(m.port == 0 || (m.kind == DriverMessage::ListenPort && m.port >= 1 && m.port <= 65535));
    if (doc.isObject()) {
        const DriverMessage again =
            DriverMessage::parse(QString::fromUtf8(doc.toJson(QJsonDocument::Compact)));
        check(again.kind == m.kind && again.port == m.port);
    }
    return 0;
}
