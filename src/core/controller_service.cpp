/*
 * Wires the HTTP transport and the reply router to the Controller, forwards form building and
 * requests to the transport, runs the update-file download and routes server replies and time-outs
 * by key. The Owners members at the end are the router's time-out callbacks. They send each
 * give-up, unknown outcome or background failure to the owner of that request kind: the catalogue,
 * the port sessions, the ISP/ZIP catalogue, the service-data owner, the port check, the static
 * sessions or the account session. The downloader is made on first use and then kept in d.
 */
#include "core/controller.h"

#include <QHttpMultiPart>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "binding/portcheck.h"
#include "binding/portsessions.h"
#include "core/base/logging.h"
#include "core/controllerowners.h"
#include "service/accountsession.h"
#include "service/catalogue.h"
#include "service/httptransport.h"
#include "service/updatedownload.h"

void Controller::connectTransport()
{
    ReplyRouter &r = d->router;
    // d->http may be null. Then only the router's own signals are wired, and posted or failed
    // requests are not reported to the router.
    if (HttpTransport *http = d->http) {
        connect(http, &HttpTransport::autoProxyPortNoIP, this, &Controller::autoProxyPortNoIP);
        connect(http, &HttpTransport::requestPosted, &r, &ReplyRouter::noteRequestSent);
        connect(http, &HttpTransport::requestFailed, &r, &ReplyRouter::noteRequestFailed);
    }
    // Each router time-out signal is re-emitted by the Controller under the same name.
    connect(&r, &ReplyRouter::jsonError, this, &Controller::jsonError);
    connect(&r, &ReplyRouter::updateTimeout, this, &Controller::updateTimeout);
    connect(&r, &ReplyRouter::getConfigTimeout, this, &Controller::getConfigTimeout);
    connect(&r, &ReplyRouter::loginTimeout, this, &Controller::loginTimeout);
    connect(&r, &ReplyRouter::loginOutTimeout, this, &Controller::loginOutTimeout);
    connect(&r, &ReplyRouter::getUserIpNumsTimeout, this, &Controller::getUserIpNumsTimeout);
    connect(&r, &ReplyRouter::freePortTimeout, this, &Controller::freePortTimeout);
    connect(&r, &ReplyRouter::freeOnePortTimeout, this, &Controller::freeOnePortTimeout);
    connect(&r, &ReplyRouter::getAreaListTimeout, this, &Controller::getAreaListTimeout);
    connect(&r, &ReplyRouter::getCheckPortStatusApiTimeout, this,
            &Controller::getCheckPortStatusApiTimeout);
    connect(&r, &ReplyRouter::getFavoriteListApiTimeout, this,
            &Controller::getFavoriteListApiTimeout);
    connect(&r, &ReplyRouter::addFavoriteListTimeout, this, &Controller::addFavoriteListTimeout);
    connect(&r, &ReplyRouter::delFavoriteListTimeout, this, &Controller::delFavoriteListTimeout);
    connect(&r, &ReplyRouter::getTodayListTimeout, this, &Controller::getTodayListTimeout);
    connect(&r, &ReplyRouter::getStaticProxyListTimeout, this,
            &Controller::getStaticProxyListTimeout);
    connect(&r, &ReplyRouter::activitiesTimeout, this, &Controller::activitiesTimeout);
    connect(&r, &ReplyRouter::getPartnerInfoTimeout, this, &Controller::getPartnerInfoTimeout);
    connect(&r, &ReplyRouter::getAsnListTimeout, this, &Controller::getAsnListTimeout);
    connect(&r, &ReplyRouter::returnIpTimeout, this, &Controller::returnIpTimeout);
    connect(&r, &ReplyRouter::getNoticeInfoTimeOut, this, &Controller::getNoticeInfoTimeOut);
    // Replies keyed dealPushAnchorLog get a handler that only logs the object, and its string
    // argument is ignored.
    r.handle("dealPushAnchorLog", [](const QJsonObject &obj, const QString &) {
        qCInfo(lcService) << "dealPushAnchorLog:" << obj;
    });
}

HttpTransport *Controller::transport()
{
    return d->http;
}

QHttpMultiPart *Controller::newForm() const
{
    // newForm is static on HttpTransport, so a form can be built even when d->http is null.
    return HttpTransport::newForm();
}

void Controller::addFormData(QHttpMultiPart *multipart, const QString &key, const QString &value)
{
    // The value is encoded as UTF-8 bytes before it is added to the multipart form.
    HttpTransport::addFormData(multipart, key, value.toUtf8());
}

void Controller::createHttpHeader(QNetworkRequest &request)
{
    // Unlike connectTransport and httpRequestFile, this and httpRequestPost dereference d->http
    // unchecked. They need the transport to exist.
    d->http->createHttpHeader(request);
}

void Controller::httpRequestPost(const QString &url, QHttpMultiPart *multipart,
                                 const QString &requestTag)
{
    d->http->httpRequestPost(url, multipart, requestTag);
}

void Controller::httpRequestByGet(const QString &url, const QString &query)
{
    d->transport.httpRequestByGet(url, query);
}

UpdateDownload *Controller::updateDownload()
{
    // The downloader is created on the first call with the Controller as its Qt parent, so it is
    // deleted with the Controller. Its connections are made only in this branch, so later calls do
    // not connect them again.
    if (!d->updateDownload) {
        d->updateDownload = new UpdateDownload(this);
        connect(d->updateDownload, &UpdateDownload::progress, this,
                &Controller::sendDownloadUpdatePraProgress);
        connect(d->updateDownload, &UpdateDownload::succeeded, this,
                &Controller::sendDownloadFileSuccess);
        connect(
            d->updateDownload, &UpdateDownload::failed, this, [this](UpdateDownload::Failure why) {
                // The failure text is built in the language current when the failure arrives, not
                // when the downloader was made.
                emit downloadUpdateFileStatus(false, d->updateDownload->failureText(
                                                         why, m_state.environment.currentLanguage));
            });
    }
    return d->updateDownload;
}

void Controller::httpRequestFile(const QString &url)
{
    UpdateDownload *download = updateDownload();
    // The target is the config directory, a slash and the update file name; for example "/cfg" and
    // "u.zip" give "/cfg/u.zip". With no transport, a default QSslConfiguration is used.
    const UpdateDownload::Start started = download->start(
        QUrl(url),
        m_state.environment.configDir + QLatin1Char('/') + m_state.environment.updateFileName,
        d->http ? d->http->tlsConfiguration() : QSslConfiguration());
    // A download asked for while one runs is no failure: the running one goes on.
    if (started != UpdateDownload::Start::Started && started != UpdateDownload::Start::Busy)
        emit downloadUpdateFileStatus(
            false, UpdateDownload::startFailureText(started, m_state.environment.currentLanguage));
}

int Controller::getDownloadFileSize() const
{
    // Gives 0 while no downloader has been created yet.
    return d->updateDownload ? d->updateDownload->downloadFileSize() : 0;
}

bool Controller::isDownloadRunning() const
{
    // False while no downloader exists, and otherwise the downloader's own running state.
    return d->updateDownload && d->updateDownload->isRunning();
}

void Controller::dealJsonData(QNetworkReply *reply, const QByteArray &body)
{
    // The routing key is the reply's objectName. A null reply routes under an empty key.
    d->router.routeReply(reply ? reply->objectName() : QString(), body);
}

const ReplyRoute *Controller::routeReply(const QString &replyKey, const QByteArray &body)
{
    // The chosen route is returned to the caller, while dealJsonData discards it.
    return d->router.routeReply(replyKey, body);
}

void Controller::dealReplyTimeOut(const QString &replyKey, bool afterNetworkError,
                                  bool outcomeUnknown)
{
    d->router.dealReplyTimeOut(replyKey, afterNetworkError, outcomeUnknown);
}

// ---- time-out router ---------------------------------------------------------------------

void Controller::Owners::resendAutoLogin()
{
    account->resendAutoLogin();
}

void Controller::Owners::resendCheckIp()
{
    account->resendCheckIp();
}

void Controller::Owners::dealCheckIpNetworkError()
{
    account->dealCheckIpNetworkError();
}

void Controller::Owners::dealLineListTimeout(const QString &requestTag)
{
    catalogue->dealLineListTimeout(requestTag);
}

// The port sessions' boolean is returned to the router as it is.
bool Controller::Owners::dealSetPortSessionTimeout(const QString &requestTag, bool outcomeUnknown)
{
    return portSessions->dealSetPortSessionTimeout(requestTag, outcomeUnknown);
}

void Controller::Owners::dealRequestGaveUp(TimeoutAction action, const QString &requestTag,
                                           bool outcomeUnknown)
{
    // Each give-up goes to the owner of that request kind. Every case returns, so nothing falls
    // through except the five grouped service-data actions, which share one call.
    switch (action) {
    case TimeoutAction::LineListTimeout:
        catalogue->dealLineListGaveUp(requestTag);
        return;
    case TimeoutAction::AreaListTimeout:
        catalogue->dealAreaListGaveUp();
        return;
    case TimeoutAction::AsnListTimeout:
        ispZip.dealAsnListGaveUp();
        return;
    case TimeoutAction::SetPortSessionTimeout:
        portSessions->dealSetPortSessionGaveUp(requestTag, outcomeUnknown);
        return;
    case TimeoutAction::ConfigTimeout:
    case TimeoutAction::UpdateTimeout:
    case TimeoutAction::ActivitiesTimeout:
    case TimeoutAction::PartnerInfoTimeout:
    case TimeoutAction::NoticeTimeout:
        serviceDataOwner.dealRequestGaveUp(action);
        return;
    // Every action not listed above goes to the account session.
    default:
        account->dealRequestGaveUp(action);
        return;
    }
}

void Controller::Owners::dealDialogRequestFailed(TimeoutAction action)
{
    account->dealDialogRequestFailed(action);
}

bool Controller::Owners::dealOutcomeUnknown(TimeoutAction action, const QString &requestTag)
{
    // Returns true when one of the three owners took the unknown outcome, and false for any other
    // action, telling the caller that no owner here took it.
    switch (action) {
    case TimeoutAction::ExchangeCdkFailed:
        account->dealExchangeCdkResultUnknown();
        return true;
    case TimeoutAction::ReturnIpTimeout:
        portCheck->dealReturnResultUnknown(requestTag);
        return true;
    case TimeoutAction::LogPath: // the batch binds and the restore
        staticSessions->dealBatchResultUnknown();
        return true;
    default:
        return false;
    }
}

bool Controller::Owners::takeBackgroundTimeout(TimeoutAction action, const QString &requestTag)
{
    // The one-off IP balance request is recognised by its tag and handed to the account session.
    // Other UserIpNumsTimeout tags fall through to the checks below.
    if (action == TimeoutAction::UserIpNumsTimeout &&
        requestTag == AccountSession::ipBalanceOnceTag()) {
        account->dealIpBalanceOnceFailed();
        return true;
    }
    // Only check-port and return-IP time-outs whose tag is a sweep tag are taken. A
    // CheckPortStatusTimeout with a non-sweep tag, or any other action, returns false.
    if ((action != TimeoutAction::CheckPortStatusTimeout &&
         action != TimeoutAction::ReturnIpTimeout) ||
        !PortCheck::isSweepTag(requestTag))
        return false;
    portCheck->dealSweepRequestFailed(requestTag);
    return true;
}
