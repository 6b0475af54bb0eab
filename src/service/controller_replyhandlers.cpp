/*
 * Every handler, re-send seam and failure seam here has an empty body. A reply routed to one of
 * them, or a time-out action that calls one, is accepted and changes nothing.
 */
#include "core/controller.h"

// Reply handlers and seams of the operations whose parts are not built yet. Each one
// moves to its subsystem's file when that part lands.

void Controller::resendAutoLogin() {}
// With these bodies, a time-out mapped to AutoLoginAgain or CheckIpAgain sends nothing again, and
// a network error on the IP check raises no checkIpStatus.
void Controller::resendCheckIp() {}
void Controller::dealCheckIpNetworkError() {}
// Each takes the action whose request ran out of re-sends or whose dialog request timed out; here
// no signal follows for either.
void Controller::dealRequestGaveUp(TimeoutAction) {}
void Controller::dealDialogRequestFailed(TimeoutAction) {}

void Controller::dealUpdateInfo(const QJsonObject &) {}
void Controller::dealConfigInfo(const QJsonObject &) {}
void Controller::dealLoginInfo(const QJsonObject &) {}
void Controller::dealCheckGoogleLogin(const QJsonObject &) {}
void Controller::dealRegisterInfo(const QJsonObject &) {}
void Controller::dealLogoutInfo(const QJsonObject &) {}
void Controller::dealGetCaptcha(const QJsonObject &) {}
void Controller::dealUserIpNums(const QJsonObject &) {}
void Controller::dealUserFlow(const QJsonObject &) {}
// Handlers with a second QString argument are the tagged ones; routeReply passes them the tag that
// replyKeyTag takes from the reply key.
void Controller::dealBatchSetPortSession(const QJsonObject &, const QString &) {}
void Controller::dealSetStaticPortSession(const QJsonObject &, const QString &) {}
void Controller::dealFreePort(const QJsonObject &) {}
void Controller::dealSomeProxyPortFreed(const QJsonObject &) {}
void Controller::dealFreeOnePort(const QJsonObject &, const QString &) {}
void Controller::dealGetAsnList(const QJsonObject &) {}
void Controller::dealGetZipList(const QJsonObject &) {}
void Controller::dealGetStaticLine(const QJsonObject &) {}
void Controller::dealCheckIp(const QJsonObject &) {}
void Controller::dealAddFavoriteList(const QJsonObject &, const QString &) {}
void Controller::dealDelFavoriteList(const QJsonObject &, const QString &) {}
void Controller::dealUpdateFavoriteList(const QJsonObject &, const QString &) {}
void Controller::dealGetTodayListV2(const QJsonObject &, const QString &) {}
void Controller::dealCheckSnIsExist(const QJsonObject &, const QString &) {}
void Controller::dealCheckPortStatus(const QJsonObject &, const QString &) {}
void Controller::dealGetFavoriteList(const QJsonObject &) {}
void Controller::dealFeedback(const QJsonObject &) {}
void Controller::dealUseragentList(const QJsonObject &) {}
void Controller::dealCheckActivities(const QJsonObject &) {}
void Controller::dealGetPartnerInfo(const QJsonObject &) {}
void Controller::dealReturnIp(const QJsonObject &, const QString &) {}
void Controller::dealExchangeCdk(const QJsonObject &) {}
void Controller::dealNoticeApi(const QJsonObject &) {}
void Controller::dealAddTodayList(const QJsonObject &) {}
