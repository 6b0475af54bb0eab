/*
 * Account requests of the controller are handled here. Each one posts a form through
 * postAccountForm to the web domain plus its API path. A matching deal* handler reads the JSON
 * reply through AccountReplies, writes the result into the UserInfo singleton and emits a status
 * signal. The IP check shares checkIpReplied with its network-error path, so the first answer of
 * either kind is swallowed and only later ones reach checkIpStatus. checkIpIsNeedBuy reads back
 * the IP count that dealUserIpNums and sign-in store.
 */
#include "core/controller.h"

#include <QTimer>
#include <QUrl>

#include "core/logging.h"
#include "model/userinfo.h"
#include "platform/urlopener.h"
#include "service/accountforms.h"
#include "service/accountreplies.h"
#include "service/sessiontexts.h"

void Controller::checkIp()
{
    qCInfo(lcService) << "checkIp----->";
    qCInfo(lcService) << "checkIp->interfaceStr:" << m_state.webDomain + checkIpApi;
    postAccountForm(checkIpApi, {});
}

void Controller::resendCheckIp()
{
    checkIp();
}

void Controller::dealCheckIp(const QJsonObject &obj)
{
    // The first reply of the run, whichever request it answers, only marks the check as
    // answered.
    if (!checkIpReplied) {
        checkIpReplied = true;
        return;
    }
    qCInfo(lcService) << "dealCheckIp:" << obj;
    const AccountReplies::CheckIp reply = AccountReplies::checkIp(obj);
    // isDisableIp is the inverse of the reply's allowed flag and is set before checkIpStatus is
    // emitted.
    m_state.isDisableIp = !reply.allowed;
    emit checkIpStatus(reply.allowed, reply.ip, reply.msg);
}

void Controller::dealCheckIpNetworkError()
{
    // An unreachable server says nothing about this client's address: isDisableIp stays.
    // Only the splash waits for an answer, so once it has handed over nothing is raised.
    if (m_state.isStartCreateOver)
        return;
    if (!checkIpReplied) {
        checkIpReplied = true;
        return;
    }
    emit checkIpStatus(
        false, QString(),
        SessionTexts::text(SessionTexts::Text::CheckIpNoConnection, m_state.currentLanguage));
}

void Controller::getUesrIpNumber()
{
    qCInfo(lcService) << "getUesrIpNumber!";
    qCInfo(lcService) << "getUesrIpNumber->interfaceStr:" << m_state.webDomain + getIpBalanceApi;
    postAccountForm(getIpBalanceApi, {});
}

void Controller::dealUserIpNums(const QJsonObject &obj)
{
    const std::optional<int> balance = AccountReplies::ipBalance(obj);
    // A reply with no usable balance leaves the stored IP count as it was and reports failure with
    // an empty message.
    if (!balance) {
        emit getUserIpNumsStatus(false, QString());
        return;
    }
    UserInfo::getInstance()->setIpNums(*balance);
    emit getUserIpNumsStatus(true, QString());
}

void Controller::getUesrFlow()
{
    postAccountForm(getFlowBalanceApi, {});
}

void Controller::dealUserFlow(const QJsonObject &obj)
{
    const std::optional<AccountReplies::FlowBalance> flow = AccountReplies::flowBalance(obj);
    if (!flow) {
        emit getUserFlowStatus(false, QString());
        return;
    }
    UserInfo *user = UserInfo::getInstance();
    // Each of the three flow figures is optional, and a missing one keeps its previous value in
    // UserInfo instead of being zeroed.
    if (flow->allBuy)
        user->setFlowAllBuy(*flow->allBuy);
    if (flow->balance)
        user->setFlowBalance(*flow->balance);
    if (flow->userFlow)
        user->setUserFlow(*flow->userFlow);
    emit getUserFlowStatus(true, QString());
}

bool Controller::checkIpIsNeedBuy() const
{
    // Zero and negative counts both mean no IP is left: a count of 0 returns true and a count of 1
    // returns false.
    return UserInfo::getInstance()->getIpNums() <= 0;
}

void Controller::realNameAuth()
{
    UrlOpener::open(QUrl(m_state.officalWebSit + QStringLiteral("/center/identity-verification.html")));
}

void Controller::feedback(const QString &name, const QString &email, const QString &detail)
{
    const UserInfo *user = UserInfo::getInstance();
    // The typed name, email and detail are sent along with the signed-in user's stored name and
    // email.
    postAccountForm(feedbackApi, AccountForms::feedback(name, email, detail, user->getUserName(),
                                                        user->getEmail()));
}

void Controller::dealFeedback(const QJsonObject &obj)
{
    emit feedbackStatus(AccountReplies::feedbackAccepted(obj), QString());
}

void Controller::exchangeCDK(const QString &cdk)
{
    // A voucher stays redeemable until the backend has taken it: never its text.
    qCInfo(lcService).noquote() << "cdk::" << QStringLiteral("<%1 characters>").arg(cdk.size());
    postAccountForm(exchangeCdkApi, AccountForms::exchangeCdk(cdk));
}

void Controller::dealExchangeCdk(const QJsonObject &obj)
{
    qCInfo(lcService) << "code!!" << obj.value(QLatin1String("code"));
    qCInfo(lcService) << "json:" << obj;
    // An empty optional means the voucher was refused, so the signal then carries false and 0
    // added IPs.
    const std::optional<int> added = AccountReplies::exchangedIpNums(obj);
    emit exchangeCdkStatus(added.has_value(), added.value_or(0));
}
