/*
 * Stateless helpers for the phone messages: parse turns a received text into an Incoming record,
 * falling back to an empty object so every lookup reads as absent, and derives the phone topic
 * from the uuid. readProgramParams runs each kind-4 field through the anonymous-namespace checks
 * and raises its has-flag only when the check passes. common and compact build and serialise the
 * answers, and lowestFreePort and isDeviceCode check ports and device codes.
 */
#include "phone/phonemessage.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

#include <cmath>

namespace PhoneMessage {

namespace {

// Accepts only finite JSON numbers with no fraction inside the int range: 3.0 gives 3, while 3.5,
// 3e9 and "3" fail. On failure *out is left unchanged.
bool isWholeNumber(const QJsonValue &v, int *out)
{
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    if (!std::isfinite(d) || d != std::floor(d) || d < -2147483648.0 || d > 2147483647.0)
        return false;
    *out = int(d);
    return true;
}

// A string of at most kMaxFilterLength characters: 64 passes, 65 fails, and a number fails. On
// failure *has and *out stay as they were.
bool readFilter(const QJsonObject &params, const char *key, bool *has, QString *out)
{
    const QJsonValue v = params.value(QLatin1String(key));
    if (!v.isString() || v.toString().size() > kMaxFilterLength)
        return false;
    *has = true;
    *out = v.toString();
    return true;
}

// Only true JSON booleans count; 1 or "true" leave *has false.
void readBool(const QJsonObject &params, const char *key, bool *has, bool *out)
{
    const QJsonValue v = params.value(QLatin1String(key));
    if (v.isBool()) {
        *has = true;
        *out = v.toBool();
    }
}

} // namespace

QString phoneTopic(const QString &uuid)
{
    return QStringLiteral("kiv_phone_") + uuid;
}

QString pcTopic(const QString &deviceCode)
{
    return QStringLiteral("kiv_pc_") + deviceCode;
}

// A parse error or a top-level array leaves in.object empty, so kind stays 0 and the names stay
// empty.
Incoming parse(const QString &text)
{
    Incoming in;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error == QJsonParseError::NoError && doc.isObject())
        in.object = doc.object();
    int kind = 0;
    // An info_type of 5.5 or "5" leaves kind at 0, which matches no Kind.
    if (isWholeNumber(in.object.value(QLatin1String("info_type")), &kind))
        in.kind = kind;
    // A missing or non-object device_info reads as an empty object. The topic is built even
    // without a uuid, and is then only the prefix.
    const QJsonObject device = in.object.value(QLatin1String("device_info")).toObject();
    in.phoneName = device.value(QLatin1String("phone_name")).toString();
    in.phoneUuid = device.value(QLatin1String("phone_uuid")).toString();
    in.phoneTopic = phoneTopic(in.phoneUuid);
    return in;
}

QByteArray compact(const QJsonObject &message)
{
    // QJsonObject keeps its keys sorted, nested objects too.
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}

// All six keys are always present, whatever the message kind.
QJsonObject common(int kind, int result, const QString &phoneTopicText, const QString &pcTopicText,
                   bool isOnline, bool isStartProgramAutoProxy)
{
    return QJsonObject{
        {QStringLiteral("info_type"), kind},
        {QStringLiteral("result"), result},
        {QStringLiteral("phone_topic"), phoneTopicText},
        {QStringLiteral("pc_topic"), pcTopicText},
        {QStringLiteral("is_online"), isOnline},
        {QStringLiteral("is_start_program_auto_proxy"), isStartProgramAutoProxy},
    };
}

ProgramParams readProgramParams(const QJsonObject &params)
{
    ProgramParams p;
    readFilter(params, "country", &p.hasCountry, &p.country);
    readFilter(params, "state", &p.hasState, &p.state);
    readFilter(params, "city", &p.hasCity, &p.city);

    // Minutes from the phone; the rotation counts hours. Outside 0.1 to 6 hours a phone
    // could make the rotation charge a line every few seconds, or overflow the timer.
    const QJsonValue minutes = params.value(QLatin1String("auto_switch_time"));
    // Fractional minutes are allowed: 30 gives 0.5 hours and passes, 6 gives exactly 0.1 and
    // passes, 5 gives about 0.083 and fails, 360 passes and 361 fails.
    if (minutes.isDouble() && std::isfinite(minutes.toDouble())) {
        const double hours = minutes.toDouble() / 60.0;
        if (hours >= kMinHours && hours <= kMaxHours) {
            p.hasHours = true;
            p.hours = hours;
        }
    }
    int whole = 0;
    // Must be a whole number from 1 to 60; 30.5 or 61 leave hasDelay false.
    if (isWholeNumber(params.value(QLatin1String("delay_time")), &whole) && whole >= kMinDelay &&
        whole <= kMaxDelay) {
        p.hasDelay = true;
        p.delay = whole;
    }
    readBool(params, "auto_run", &p.hasAutoRun, &p.autoRun);
    readBool(params, "auto_close", &p.hasAutoClose, &p.autoClose);
    readBool(params, "auto_change_time_zone", &p.hasAutoTimeZone, &p.autoTimeZone);
    // Only 0, 1 and 2 are accepted as a proxy rule.
    if (isWholeNumber(params.value(QLatin1String("proxy_rule")), &whole) && whole >= 0 &&
        whole <= 2) {
        p.hasProxyRule = true;
        p.proxyRule = whole;
    }
    return p;
}

// Scans upward with no upper bound: first 3000 with taken {3000, 3001, 3003} returns 3002. Ports
// below first are never returned.
int lowestFreePort(int first, const QList<int> &taken)
{
    int port = first;
    while (taken.contains(port))
        ++port;
    return port;
}

bool isDeviceCode(const QString &code)
{
    if (code.size() != 9)
        return false;
    // Only the ASCII range '0' to '9' counts, so "123456789" passes, while "12345678" or digits of
    // other scripts fail.
    for (const QChar c : code) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace PhoneMessage
