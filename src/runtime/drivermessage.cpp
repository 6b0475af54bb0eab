/*
 * Reads one driver channel text into a DriverMessage, telling text that is not a JSON object apart
 * from an object with an unknown state.
 */
#include "runtime/drivermessage.h"

#include <QJsonDocument>
#include <QJsonObject>

DriverMessage DriverMessage::parse(const QString &text)
{
    DriverMessage m;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject())
        return m;
    const QJsonObject obj = doc.object();
    const QString state = obj.value(QStringLiteral("state")).toString();
    // From here on, any object is at least Other, even one without a "state" field.
    m.kind = Other;
    if (state == QLatin1String("runOK")) {
        m.kind = RunOk;
    } else if (state == QLatin1String("listenPort")) {
        m.kind = ListenPort;
        bool ok = false;
        // The port must be a JSON string: a JSON number reads as empty text and gives 0. "80"
        // gives 80, and "70000" gives 0.
        const int port = obj.value(QStringLiteral("Port")).toString().toInt(&ok, 10);
        m.port = ok && port >= 1 && port <= 65535 ? port : 0;
    } else if (state == QLatin1String("addProcessOK")) {
        m.kind = AddProcessOk;
    } else if (state == QLatin1String("delProcess")) {
        m.kind = DelProcess;
    } else if (state == QLatin1String("exitOK")) {
        m.kind = ExitOk;
    }
    return m;
}
