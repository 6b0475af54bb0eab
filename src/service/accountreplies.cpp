/*
 * Reads the account endpoints' JSON replies into plain values or empty optionals. codeOf maps a
 * missing or non-number code to -1, which matches no success code. wholeNumber turns a JSON number
 * into an int through UserInfo::toWhole and gives nothing for other types. Each reader checks its
 * endpoint's success code before reading "ret_data".
 */
#include "service/accountreplies.h"

#include <QJsonValue>

#include "model/userinfo.h"

namespace AccountReplies {

namespace {

int codeOf(const QJsonObject &reply)
{
    const QJsonValue code = reply.value(QLatin1String("code"));
    // A missing or mistyped code is no success code of any endpoint.
    return code.isDouble() ? code.toInt(-1) : -1;
}

std::optional<int> wholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    return UserInfo::toWhole(value.toDouble());
}

} // namespace

CheckIp checkIp(const QJsonObject &reply)
{
    CheckIp r;
    r.allowed = codeOf(reply) == 0;
    // A "ret_data" that is not an object reads as an empty object, which leaves ip empty.
    r.ip = reply.value(QLatin1String("ret_data")).toObject().value(QLatin1String("ip")).toString();
    r.msg = reply.value(QLatin1String("msg")).toString();
    return r;
}

std::optional<int> ipBalance(const QJsonObject &reply)
{
    if (codeOf(reply) != 0)
        return std::nullopt;
    const QJsonValue data = reply.value(QLatin1String("ret_data"));
    if (!data.isObject())
        return std::nullopt;
    return wholeNumber(data.toObject().value(QLatin1String("ip_num")));
}

std::optional<FlowBalance> flowBalance(const QJsonObject &reply)
{
    if (codeOf(reply) != 0)
        return std::nullopt;
    const QJsonValue data = reply.value(QLatin1String("ret_data"));
    if (!data.isObject())
        return std::nullopt;
    const QJsonObject object = data.toObject();
    FlowBalance r;
    // The table maps each key to its member. A missing key leaves that field unset, while a
    // present non-number rejects the whole reply; e.g. {"balance":"5"} yields nothing.
    const struct
    {
        const char *key;
        std::optional<double> FlowBalance::*field;
    } keys[] = {{"all_buy", &FlowBalance::allBuy},
                {"balance", &FlowBalance::balance},
                {"user_flow", &FlowBalance::userFlow}};
    for (const auto &k : keys) {
        const QJsonValue value = object.value(QLatin1String(k.key));
        if (value.isUndefined())
            continue;
        if (!value.isDouble())
            return std::nullopt;
        r.*(k.field) = value.toDouble();
    }
    return r;
}

bool feedbackAccepted(const QJsonObject &reply)
{
    return codeOf(reply) == 0;
}

std::optional<int> exchangedIpNums(const QJsonObject &reply)
{
    // Success here is code 1, not 0, and "ret_data" is itself the number.
    if (codeOf(reply) != 1)
        return std::nullopt;
    return wholeNumber(reply.value(QLatin1String("ret_data")));
}

} // namespace AccountReplies
