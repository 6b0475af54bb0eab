/*
 * Reads a sign-in reply's code, message, session, account and traffic fields into a SignInReply in
 * one pass that never fails. Absent parts become empty strings, zeros or empty optionals. parse
 * relies on readEffectiveTime for the lifetime and on numberOf for the three traffic figures.
 */
#include "service/signinreply.h"

#include <cmath>
#include <limits>

namespace {

std::optional<double> numberOf(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    // Only a JSON number counts; a numeric string such as "12" gives no value.
    if (!value.isDouble())
        return std::nullopt;
    return value.toDouble();
}

} // namespace

SignInReply SignInReply::parse(const QJsonObject &reply)
{
    SignInReply r;
    // A missing or mistyped code is no success.
    const QJsonValue code = reply.value(QLatin1String("code"));
    r.code = code.isDouble() ? code.toInt(-1) : -1;
    r.msg = reply.value(QLatin1String("msg")).toString();

    // A missing ret_data or info, or one that is not an object, gives an empty object, so every
    // field read from it takes its default.
    const QJsonObject data = reply.value(QLatin1String("ret_data")).toObject();
    r.sessionId = data.value(QLatin1String("session_id")).toString();
    const QJsonObject info = data.value(QLatin1String("info")).toObject();
    r.userName = info.value(QLatin1String("username")).toString();
    r.email = info.value(QLatin1String("email")).toString();
    r.pwd = info.value(QLatin1String("pwd")).toString();
    r.ipNums = info.value(QLatin1String("ip_nums")).toInt();
    r.payDeskUrl = data.value(QLatin1String("pay_desk_url")).toString();
    r.referralUrl = data.value(QLatin1String("referral_url")).toString();
    r.effectiveTime = readEffectiveTime(data.value(QLatin1String("effective_time")));
    r.allBuy = numberOf(data, "all_buy");
    r.balance = numberOf(data, "balance");
    r.userFlow = numberOf(data, "user_flow");
    return r;
}

std::optional<int> SignInReply::readEffectiveTime(const QJsonValue &value)
{
    constexpr double kMax = std::numeric_limits<int>::max();
    if (value.isString()) {
        const QString text = value.toString();
        if (text.isEmpty() || text.size() > 10)
            return std::nullopt;
        for (const QChar c : text) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        }
        const qlonglong n = text.toLongLong();
        // The text "0" is refused, and so is "2147483648", a ten-digit value above the int
        // maximum.
        if (n <= 0 || n > static_cast<qlonglong>(kMax))
            return std::nullopt;
        return static_cast<int>(n);
    }
    if (value.isDouble()) {
        const double d = value.toDouble();
        // Writing !(d > 0) also refuses NaN, which fails every comparison.
        if (!(d > 0) || d > kMax || std::floor(d) != d)
            return std::nullopt;
        return static_cast<int>(d);
    }
    return std::nullopt;
}
