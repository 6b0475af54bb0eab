#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// Readers of the account replies that are not sign-ins. Each says whether the reply is a
// success by its endpoint's rule and gives the values a success carries; a reply whose
// payload lacks a value the success needs, or holds it with the wrong type, is a failure.
namespace AccountReplies {

// "/api/check_ip": code 0 allows this client. The address and the text go out either way.
struct CheckIp
{
    bool allowed = false;
    QString ip;  // "ret_data"."ip", empty when absent
    QString msg; // the envelope's "msg"
};
CheckIp checkIp(const QJsonObject &reply);

// "/api/get_ip_balance": code 0 with a number "ret_data"."ip_num".
std::optional<int> ipBalance(const QJsonObject &reply);

// "/api/get_flow_balance": code 0 with an object "ret_data"; each of "all_buy", "balance"
// and "user_flow" is optional, but one that is present must be a number.
struct FlowBalance
{
    std::optional<double> allBuy;
    std::optional<double> balance;
    std::optional<double> userFlow;
};
std::optional<FlowBalance> flowBalance(const QJsonObject &reply);

// "/api/feedback": code 0.
bool feedbackAccepted(const QJsonObject &reply);

// "/user/exchange_ent_cdk_to_ip": code 1 with a number "ret_data", the IP credit added.
std::optional<int> exchangedIpNums(const QJsonObject &reply);

} // namespace AccountReplies
