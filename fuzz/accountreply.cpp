// A sign-in or account reply body as it arrives from the backend: read by the sign-in
// reader and by every account reader, without a crash. Each reader keeps its endpoint's
// success rule, a value it gives comes from the reply with the type it needs, and the
// lifetime is only ever a whole number above 0.
#include <QJsonObject>

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "fuzzcheck.h"
#include "service/accountreplies.h"
#include "service/endpoints.h"
#include "service/replybody.h"
#include "service/signinreply.h"

namespace {

void checkNumber(const std::optional<double> &value, const QJsonObject &object, const char *key)
{
    const QJsonValue v = object.value(QLatin1String(key));
    check(value.has_value() == v.isDouble());
    // NaN never comes out of JSON, so a value that is there compares equal.
    check(!value || *value == v.toDouble());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), int(size));
    const ReplyBody parsed =
        ReplyBody::parse(QStringLiteral("https://account.test") + QLatin1String(Api::login), body,
                         [](const QByteArray &) { return QByteArray(); });
    if (parsed.kind != ReplyBody::Object)
        return 0;
    const QJsonObject &reply = parsed.object;
    const QJsonObject retData = reply.value(QLatin1String("ret_data")).toObject();

    const SignInReply signIn = SignInReply::parse(reply);
    check(signIn.code != 0 || codeIs(reply, 0));
    check(signIn.msg == reply.value(QLatin1String("msg")).toString());
    check(!signIn.effectiveTime || *signIn.effectiveTime > 0);
    checkNumber(signIn.allBuy, retData, "all_buy");
    checkNumber(signIn.balance, retData, "balance");
    checkNumber(signIn.userFlow, retData, "user_flow");
    SignInReply::isTokenRefused(signIn.code);
    // The lifetime reader alone, on whatever the reply holds at the top level.
    for (auto it = reply.begin(); it != reply.end(); ++it) {
        const std::optional<int> t = SignInReply::readEffectiveTime(it.value());
        check(!t || (*t > 0 && (it.value().isString() || it.value().toDouble() == *t)));
    }

    const AccountReplies::CheckIp checkIp = AccountReplies::checkIp(reply);
    check(checkIp.allowed == codeIs(reply, 0));
    check(checkIp.ip == retData.value(QLatin1String("ip")).toString());

    const std::optional<int> ipNums = AccountReplies::ipBalance(reply);
    check(!ipNums || (codeIs(reply, 0) && retData.value(QLatin1String("ip_num")).isDouble()));

    const std::optional<AccountReplies::FlowBalance> flow = AccountReplies::flowBalance(reply);
    if (flow) {
        check(codeIs(reply, 0));
        checkNumber(flow->allBuy, retData, "all_buy");
        checkNumber(flow->balance, retData, "balance");
        checkNumber(flow->userFlow, retData, "user_flow");
    }
    check(AccountReplies::feedbackAccepted(reply) == codeIs(reply, 0));

    const std::optional<int> added = AccountReplies::exchangedIpNums(reply);
    check(!added || (codeIs(reply, 1) && reply.value(QLatin1String("ret_data")).isDouble()));
    return 0;
}
