#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

struct Settings;

// The phone messages of the relay channel: one compact JSON object per datagram, keys in
// ascending order (the phone app parses them as they are). Plain functions, no socket.
namespace PhoneMessage {

enum Kind
{
    PhoneMsgAuth = 1,
    PhoneMsgRevoke = 2,
    PhoneMsgGetProgramParams = 3,
    PhoneMsgSetProgramParams = 4,
    PhoneMsgStartAutoProxy = 5,
    PhoneMsgStopAutoProxy = 6,
    PhoneMsgUserInfo = 11,
    PhoneMsgCancelAuth = 12,
    PhoneMsgPcInfo = 13,
    PhoneMsgStatus = 14,
    PhoneMsgConnect = 15,
    PhoneMsgDisconnect = 16,
};

// A received text as the dispatch reads it. Text that is not a JSON object reads as an
// empty object: kind 0, no name, no uuid. Wrongly typed fields read as absent.
struct Incoming
{
    QJsonObject object;
    int kind = 0;
    QString phoneName;
    QString phoneUuid;
    QString phoneTopic; // "kiv_phone_" + uuid
};
Incoming parse(const QString &text);

QString phoneTopic(const QString &uuid);    // "kiv_phone_" + uuid
QString pcTopic(const QString &deviceCode); // "kiv_pc_" + deviceCode

// The UTF-8 bytes of a message.
QByteArray compact(const QJsonObject &message);

// The keys every answer and PC message carries.
QJsonObject common(int kind, int result, const QString &phoneTopic, const QString &pcTopic,
                   bool isOnline, bool isStartProgramAutoProxy);

// The values a phone may set through kind 4, each checked by the rules the pages use:
// a field that is absent or does not pass its check is not set.
struct ProgramParams
{
    bool hasCountry = false, hasState = false, hasCity = false;
    QString country, state, city;
    bool hasHours = false;
    double hours = 1.0; // autoSwitchTimerHourForAutoProxy
    bool hasDelay = false;
    int delay = 30; // delayTimeBeforeRuning
    bool hasAutoRun = false, hasAutoClose = false, hasAutoTimeZone = false;
    bool autoRun = false, autoClose = false, autoTimeZone = false;
    bool hasProxyRule = false;
    int proxyRule = 1;
};
ProgramParams readProgramParams(const QJsonObject &params);

// Limits of the checks.
constexpr double kMinHours = 0.1;
constexpr double kMaxHours = 6.0;
constexpr int kMinDelay = 1;
constexpr int kMaxDelay = 60;
constexpr int kMaxFilterLength = 64;

// The forwarded port of a new phone: the lowest port from `first` up that none of
// `taken` holds.
int lowestFreePort(int first, const QList<int> &taken);

// True for exactly nine ASCII digits (a device code that belongs to a signed-in user).
bool isDeviceCode(const QString &code);

} // namespace PhoneMessage
