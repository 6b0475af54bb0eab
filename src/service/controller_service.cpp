/*
 * This is the controller's network plumbing. A lazily built HttpTransport sends each request with
 * headers read from UserInfo and the state, and it hands replies back by key. routeReply parses
 * each body, decrypting through the state's cipher, then finds the handler registered for the key
 * and calls it, adding the key's tag for tagged handlers. dealReplyTimeOut counts network-error
 * runs per key in m_networkErrorRuns and gives up on resent actions after three re-sends.
 * Otherwise applyTimeoutAction maps the action to a signal or a re-send. Update files go through a
 * separate UpdateDownload that uses the transport's TLS settings.
 */
#include "core/controller.h"

#include <QDir>
#include <QHttpMultiPart>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "core/logging.h"
#include "model/userinfo.h"
#include "service/httptransport.h"
#include "service/replybody.h"
#include "service/updatedownload.h"

namespace {

// Re-sends after network errors in a row before a request gives up.
constexpr int kMaxNetworkErrorResends = 3;

// Only these actions count toward the network-error cap. For any other action, a time-out clears
// the key's count instead.
bool isResentOnTimeout(TimeoutAction action)
{
    switch (action) {
    case TimeoutAction::UpdateTimeout:
    case TimeoutAction::ConfigTimeout:
    case TimeoutAction::LoginTimeout:
    case TimeoutAction::AutoLoginAgain:
    case TimeoutAction::SetPortSessionTimeout:
    case TimeoutAction::LineListTimeout:
    case TimeoutAction::AreaListTimeout:
    case TimeoutAction::ActivitiesTimeout:
    case TimeoutAction::PartnerInfoTimeout:
    case TimeoutAction::AsnListTimeout:
    case TimeoutAction::CheckIpAgain:
    case TimeoutAction::NoticeTimeout:
        return true;
    default:
        return false;
    }
}

} // namespace

HttpTransport *Controller::transport()
{
    // The transport is built on first use and kept. The header lambda reads UserInfo and the state
    // each time it runs, so it picks up a session id set after creation.
    if (!m_transport) {
        m_transport = new HttpTransport(this);
        m_transport->setHeaderSource([this] {
            CommonHeaders h;
            UserInfo *user = UserInfo::getInstance();
            h.sessionId = user->getSessionId();
            h.language = m_state.language;
            h.unionId = m_state.uuid;
            h.version = m_state.showVersion;
            h.username = user->getUserName();
            return h;
        });
        // Extra CA certificates come from the deployment's file and are loaded once, when the
        // transport is built.
        m_transport->setExtraCaCertificates(
            HttpTransport::loadCaFile(m_state.env.deployment.extraCaFile));
        // Replies and time-outs from the transport feed routeReply and dealReplyTimeOut;
        // autoProxyPortNoIP is passed on as the controller's own signal.
        connect(m_transport, &HttpTransport::replyArrived, this,
                [this](const QString &replyKey, const QByteArray &body) {
                    routeReply(replyKey, body);
                });
        connect(m_transport, &HttpTransport::requestTimedOut, this, &Controller::dealReplyTimeOut);
        connect(m_transport, &HttpTransport::autoProxyPortNoIP, this,
                &Controller::autoProxyPortNoIP);
    }
    return m_transport;
}

QHttpMultiPart *Controller::newForm() const
{
    return HttpTransport::newForm();
}

void Controller::addFormData(QHttpMultiPart *multipart, const QString &key, const QString &value)
{
    HttpTransport::addFormData(multipart, key, value.toUtf8());
}

void Controller::createHttpHeader(QNetworkRequest &request)
{
    transport()->createHttpHeader(request);
}

void Controller::httpRequestPost(const QString &url, QHttpMultiPart *multipart,
                                 const QString &requestTag)
{
    transport()->httpRequestPost(url, multipart, requestTag);
}

void Controller::httpRequestByGet(const QString &url, const QString &query)
{
    transport()->httpRequestByGet(url, query);
}

void Controller::httpRequestFile(const QString &url)
{
    // The downloader is built and connected once and then reused. It writes to
    // configDir/updateFileName with the transport's TLS configuration, so the same extra CAs
    // apply.
    if (!m_updateDownload) {
        m_updateDownload = new UpdateDownload(this);
        connect(m_updateDownload, &UpdateDownload::progress, this,
                &Controller::sendDownloadUpdatePraProgress);
        connect(m_updateDownload, &UpdateDownload::succeeded, this,
                &Controller::sendDownloadFileSuccess);
    }
    m_updateDownload->start(QUrl(url), m_state.configDir + QLatin1Char('/') + m_state.updateFileName,
                            transport()->tlsConfiguration());
}

int Controller::getDownloadFileSize() const
{
    // The size is zero before any download has been started.
    return m_updateDownload ? m_updateDownload->downloadFileSize() : 0;
}

bool Controller::isDownloadRunning() const
{
    return m_updateDownload && m_updateDownload->isRunning();
}

void Controller::dealJsonData(QNetworkReply *reply, const QByteArray &body)
{
    // The reply's object name is its routing key; a null reply routes with an empty key.
    routeReply(reply ? reply->objectName() : QString(), body);
}

const ReplyRoute *Controller::routeReply(const QString &replyKey, const QByteArray &body)
{
    // Any reply for a key, even one that fails to parse, ends that key's run of network errors, so
    // the next time-out counts from zero.
    m_networkErrorRuns.remove(replyKey);
    const ReplyBody parsed = ReplyBody::parse(
        replyKey, body, [this](const QByteArray &token) { return m_state.textCipher.decrypt(token); });
    // Only a body that is not JSON raises jsonError; an Ignored body is dropped quietly and no
    // handler runs.
    if (parsed.kind == ReplyBody::NotJson) {
        qCWarning(lcService) << "dealJsonData error:" << parsed.error;
        emit jsonError();
        return nullptr;
    }
    if (parsed.kind == ReplyBody::Ignored)
        return nullptr;

    const ReplyRoute *route = findReplyRoute(replyKey);
    if (!route) {
        qCWarning(lcService) << "api is invailed";
        return nullptr;
    }
    // The returned route tells the caller which handler ran, and nullptr means none did. Tagged
    // handlers also receive the key's tag.
    if (route->taggedHandler) {
        if (route->taggedHandler == &Controller::dealGetTodayListV2)
            qCInfo(lcService).noquote() << "replyObject:" << replyKey;
        (this->*route->taggedHandler)(parsed.object, replyKeyTag(replyKey));
    } else {
        (this->*route->handler)(parsed.object);
    }
    return route;
}

void Controller::dealReplyTimeOut(const QString &replyKey, bool afterNetworkError)
{
    qCInfo(lcService).noquote().nospace() << replyKey << " timeout";
    const TimeoutRoute *route = findTimeoutRoute(replyKey);
    if (!route) {
        qCInfo(lcService) << "dealReplyTimeOut api invailed";
        return;
    }
    // With kMaxNetworkErrorResends at 3, the first three network-error time-outs of a key set the
    // run to 1, 2 and 3, and each one goes on to its action. The fourth makes it 4, clears the
    // count and calls dealRequestGaveUp instead.
    if (afterNetworkError && isResentOnTimeout(route->action)) {
        // Without an answer a request would be sent again for ever; after a few network
        // errors in a row it stops until a user action or a timer asks again.
        int &run = m_networkErrorRuns[replyKey];
        if (++run > kMaxNetworkErrorResends) {
            m_networkErrorRuns.remove(replyKey);
            qCWarning(lcService).noquote()
                << "giving up after" << kMaxNetworkErrorResends << "network errors:" << replyKey;
            dealRequestGaveUp(route->action);
            return;
        }
    } else {
        // A plain time-out, or one whose action is not resent, resets the run.
        m_networkErrorRuns.remove(replyKey);
    }
    // For the IP check, the network error is reported first and the re-send through resendCheckIp
    // still follows.
    if (afterNetworkError && route->action == TimeoutAction::CheckIpAgain)
        dealCheckIpNetworkError();
    applyTimeoutAction(*route, replyKey);
}

void Controller::applyTimeoutAction(const TimeoutRoute &route, const QString &replyKey)
{
    using A = TimeoutAction;
    // The tag is taken once. Set-session time-outs turn it into a port, and line-list and
    // activities time-outs pass it on as it is.
    const QString tag = replyKeyTag(replyKey);
    switch (route.action) {
    case A::UpdateTimeout:
        emit updateTimeout();
        break;
    case A::ConfigTimeout:
        emit getConfigTimeout();
        break;
    case A::LoginTimeout:
        emit loginTimeout();
        break;
    case A::AutoLoginAgain:
        resendAutoLogin();
        break;
    case A::LoginOutTimeout:
        emit loginOutTimeout();
        break;
    case A::UserIpNumsTimeout:
        emit getUserIpNumsTimeout();
        break;
    case A::SetPortSessionTimeout:
        emit setPortSessionTimeout(portOfTag(tag));
        break;
    case A::FreePortTimeout:
        emit freePortTimeout();
        break;
    case A::FreeOnePortTimeout:
        emit freeOnePortTimeout();
        break;
    case A::LineListTimeout:
        dealLineListTimeout(tag);
        break;
    case A::AreaListTimeout:
        emit getAreaListTimeout();
        break;
    case A::CheckPortStatusTimeout:
        emit getCheckPortStatusApiTimeout();
        break;
    case A::FavoriteListTimeout:
        emit getFavoriteListApiTimeout();
        break;
    case A::AddFavoriteTimeout:
        emit addFavoriteListTimeout();
        break;
    case A::DelFavoriteTimeout:
        emit delFavoriteListTimeout();
        break;
    case A::TodayListTimeout:
        emit getTodayListTimeout();
        break;
    case A::StaticProxyListTimeout:
        emit getStaticProxyListTimeout();
        break;
    case A::ActivitiesTimeout:
        emit activitiesTimeout(tag);
        break;
    case A::PartnerInfoTimeout:
        emit getPartnerInfoTimeout();
        break;
    case A::AsnListTimeout:
        emit getAsnListTimeout();
        break;
    case A::ReturnIpTimeout:
        emit returnIpTimeout();
        break;
    case A::CheckIpAgain:
        resendCheckIp();
        break;
    case A::NoticeTimeout:
        emit getNoticeInfoTimeOut();
        break;
    // LogPath and RegisterFailed log the route's first path, so their routes need at least one
    // path.
    case A::LogPath:
        qCInfo(lcService).noquote().nospace() << route.paths[0] << " time out";
        break;
    case A::RegisterFailed:
        qCInfo(lcService).noquote().nospace() << route.paths[0] << " time out";
        dealDialogRequestFailed(route.action);
        break;
    // These dialog requests get their failure signal from dealDialogRequestFailed rather than a
    // time-out signal of their own.
    case A::ExchangeCdkFailed:
    case A::UserFlowFailed:
        qCInfo(lcService) << "dealReplyTimeOut api invailed";
        dealDialogRequestFailed(route.action);
        break;
    }
}

void Controller::dealAreaList(const QJsonObject &obj)
{
    // This one-argument form is what a route can call; it forwards with false as the second
    // argument.
    dealAreaList(obj, false);
}

void Controller::dealPushAnchorLog(const QJsonObject &obj)
{
    qCInfo(lcService) << "dealPushAnchorLog:" << obj;
}
