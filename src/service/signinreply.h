#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// The reply of a sign-in (password, token, Google status, registration), read once into
// plain values. The handlers decide which of the values they apply.
struct SignInReply
{
    int code = 0;
    QString msg;

    QString sessionId;
    QString userName;
    QString email;
    QString pwd; // the account password as a cipher token; never logged
    int ipNums = 0;
    QString payDeskUrl;
    QString referralUrl;
    // Only a whole number above 0 counts; otherwise the lifetime in force stays.
    std::optional<int> effectiveTime;
    // Traffic bought, left and used; each only when the reply carries it as a number.
    std::optional<double> allBuy;
    std::optional<double> balance;
    std::optional<double> userFlow;

    static SignInReply parse(const QJsonObject &reply);

    // The codes by which the backend refuses a token: a password sign-in follows.
    static bool isTokenRefused(int code) { return code == -101 || code == -102; }

    // "effective_time": a JSON string of decimal digits or a JSON number, whole and above
    // 0 and within int range; anything else is no value.
    static std::optional<int> readEffectiveTime(const QJsonValue &value);
};
