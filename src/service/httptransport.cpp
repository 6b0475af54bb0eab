#include "service/httptransport.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QTimer>
#include <QUrl>

#include "core/base/logging.h"
#include "service/oncedelivery.h"
#include "service/qreplytimeout.h"
#include "service/replybody.h"
#include "storage/savefile.h"

namespace {

// Dynamic property of a POST reply: when its deadline passes (QDeadlineTimer nanoseconds).
constexpr char kDeadlineProperty[] = "kivDeadline";
// Dynamic properties of a reply: the names of the certificate errors of its handshake,
// and whether it was cut off for its size.
constexpr char kCertificateErrorsProperty[] = "kivCertificateErrors";
constexpr char kTooLargeProperty[] = "kivTooLarge";
// The deadline of a request that failed, which then takes the time-out's way.
constexpr char kFailedDeadlineName[] = "kivFailedRequestDeadline";
// Dynamic property of such a deadline: the key of its request.
constexpr char kFailedKeyProperty[] = "kivReplyKey";

// A certificate error as the log names it: a short name where one tells the usual
// causes apart (a missing CA file, a wrong host, an old certificate), and Qt's text.
QString certificateErrorText(const QSslError &error)
{
    const char *name = nullptr;
    switch (error.error()) {
    case QSslError::CertificateExpired:
        name = "expired";
        break;
    case QSslError::CertificateNotYetValid:
        name = "not yet valid";
        break;
    case QSslError::HostNameMismatch:
        name = "host name mismatch";
        break;
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
        name = "self-signed";
        break;
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
        name = "unknown issuer";
        break;
    case QSslError::CertificateRevoked:
        name = "revoked";
        break;
    case QSslError::CertificateUntrusted:
        name = "untrusted";
        break;
    default:
        break;
    }
    if (!name)
        return error.errorString();
    return QLatin1String(name) + QStringLiteral(" (") + error.errorString() + QLatin1Char(')');
}

// Keeps the certificate errors of a reply's handshake for its failure's log line. They
// are never ignored: the handshake fails.
void recordCertificateErrors(QNetworkReply *reply)
{
    QObject::connect(
        reply, &QNetworkReply::sslErrors, reply, [reply](const QList<QSslError> &errors) {
            QStringList texts = reply->property(kCertificateErrorsProperty).toStringList();
            for (const QSslError &error : errors)
                texts.append(certificateErrorText(error));
            reply->setProperty(kCertificateErrorsProperty, texts);
        });
}

// QNetworkRequest drops a header whose value is a null byte array; an empty value (before
// a sign-in) must still go out, in its place.
QByteArray headerValue(const QString &text)
{
    QByteArray value = text.toUtf8();
    return value.isNull() ? QByteArray("") : value;
}

} // namespace

QList<QPair<QByteArray, QByteArray>> commonHeaderList(const CommonHeaders &values,
                                                      qint64 unixSeconds)
{
    return {
        {"session-id", headerValue(values.sessionId)},
        {"platform", "pc"},
        {"oem", "kivproxy"},
        {"language", headerValue(values.language)},
        {"channel", "normal"},
        {"union-id", headerValue(values.unionId)},
        {"version", headerValue(values.version)},
        {"timestamp", QByteArray::number(unixSeconds)},
        {"username", headerValue(values.username)},
    };
}

HttpTransport::HttpTransport(QObject *parent) : QObject(parent) {}

HttpTransport::~HttpTransport() = default;

void HttpTransport::setExtraCaCertificates(const QList<QSslCertificate> &certificates)
{
    m_extraCa = certificates;
    m_tls.reset();
}

QList<QSslCertificate> HttpTransport::loadCaFile(const QString &path)
{
    if (path.isEmpty())
        return {};
    bool ok = false;
    const QByteArray pem = SaveFile::read(path, SaveFile::kFileReadLimit, &ok);
    if (!ok) {
        qCWarning(lcService) << "extra CA file not readable:" << path;
        return {};
    }
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(pem, QSsl::Pem);
    if (certificates.isEmpty())
        qCWarning(lcService) << "extra CA file holds no certificate:" << path;
    return certificates;
}

QSslConfiguration HttpTransport::tlsConfiguration() const
{
    // Built once: reading the system's CA store for every request costs a lot.
    if (!m_tls)
        m_tls = tlsConfigurationWith(m_extraCa);
    return *m_tls;
}

QSslConfiguration HttpTransport::tlsConfigurationWith(const QList<QSslCertificate> &extraCa)
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setProtocol(QSsl::SecureProtocols);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!extraCa.isEmpty())
        tls.setCaCertificates(QSslConfiguration::systemCaCertificates() + extraCa);
    return tls;
}

QHttpMultiPart *HttpTransport::newForm()
{
    return new QHttpMultiPart(QHttpMultiPart::FormDataType);
}

void HttpTransport::addFormData(QHttpMultiPart *multipart, const QString &key,
                                const QByteArray &value)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QString(QStringLiteral("form-data; name=\"") + key + QLatin1Char('"')));
    part.setBody(value);
    multipart->append(part);
}

void HttpTransport::createHttpHeader(QNetworkRequest &request) const
{
    const CommonHeaders values = m_headerSource ? m_headerSource() : CommonHeaders{};
    for (const auto &header : commonHeaderList(values, QDateTime::currentSecsSinceEpoch()))
        request.setRawHeader(header.first, header.second);
}

QNetworkAccessManager *HttpTransport::newManager()
{
    // Requests that charge or sign in go out so that Qt cannot deliver them twice.
    auto *manager = new OnceDeliveryManager(this);
    manager->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    manager->clearConnectionCache();
    // One request per manager: it goes when its reply has finished.
    connect(manager, &QNetworkAccessManager::finished, manager, &QObject::deleteLater);
    return manager;
}

void HttpTransport::prepareRequest(QNetworkRequest &request, const QUrl &url,
                                   bool withHeaders) const
{
    request.setUrl(url);
    if (url.scheme() == QLatin1String("https"))
        request.setSslConfiguration(tlsConfiguration());
    if (withHeaders)
        createHttpHeader(request);
}

void HttpTransport::hold()
{
    m_held = true;
}

void HttpTransport::release()
{
    m_held = false;
    std::vector<std::function<void()>> sends;
    sends.swap(m_heldSends);
    for (const auto &send : sends)
        send();
}

void HttpTransport::httpRequestPost(const QString &url, QHttpMultiPart *multipart,
                                    const QString &requestTag)
{
    if (m_held) {
        // The form stays with this object until it is sent.
        multipart->setParent(this);
        m_heldSends.push_back(
            [this, url, multipart, requestTag] { httpRequestPost(url, multipart, requestTag); });
        return;
    }
    const QString replyKey = url + QLatin1Char('|') + requestTag;
    QNetworkRequest request;
    prepareRequest(request, QUrl(url), true);

    QNetworkAccessManager *manager = newManager();
    m_networkManager = manager;
    QNetworkReply *reply = manager->post(request, multipart);
    multipart->setParent(reply);
    reply->setObjectName(replyKey);
    reply->setProperty(kDeadlineProperty,
                       QDeadlineTimer(m_timeoutMs, Qt::PreciseTimer).deadlineNSecs());
    const QMetaObject::Connection finished =
        connect(reply, &QNetworkReply::finished, this, [this, reply] { replyReadyRead(reply); });
    // Stop a runaway body early; replyReadyRead checks the size again in case the whole
    // body arrived before the progress was reported.
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received) {
        if (received > m_maxReplyBytes && reply->isRunning()) {
            reply->setProperty(kTooLargeProperty, true);
            reply->abort();
        }
    });
    recordCertificateErrors(reply);

    auto *deadline = new QReplyTimeout(reply, m_timeoutMs);
    QPointer<QNetworkReply> guard(reply);
    connect(deadline, &QReplyTimeout::timeout, this, [this, guard, replyKey, finished] {
        emit requestTimedOut(replyKey, false);
        if (!guard)
            return;
        // A reply that timed out is never routed, even if its answer is already queued.
        disconnect(finished);
        guard->deleteLater();
        guard->abort();
    });
    emit requestPosted(replyKey);
}

void HttpTransport::expireDeadlines()
{
    expireDeadlines(QString());
}

void HttpTransport::expireDeadlines(const QString &replyKey)
{
    // Replies (with their deadlines) are children of their managers, which are ours.
    for (QReplyTimeout *deadline : findChildren<QReplyTimeout *>()) {
        if (replyKey.isEmpty() ||
            (deadline->parent() && deadline->parent()->objectName() == replyKey))
            deadline->expire();
    }
    for (QTimer *timer :
         findChildren<QTimer *>(QLatin1String(kFailedDeadlineName), Qt::FindDirectChildrenOnly)) {
        if (timer->isActive() &&
            (replyKey.isEmpty() || timer->property(kFailedKeyProperty).toString() == replyKey))
            timer->start(0);
    }
}

void HttpTransport::postForm(const QString &url, const Fields &fields, const QString &requestTag)
{
    QHttpMultiPart *form = newForm();
    for (const auto &field : fields)
        addFormData(form, field.first, field.second.toUtf8());
    httpRequestPost(url, form, requestTag);
}

void HttpTransport::httpRequestByGet(const QString &url, const QString &query)
{
    if (m_held) {
        m_heldSends.push_back([this, url, query] { httpRequestByGet(url, query); });
        return;
    }
    qCInfo(lcService).noquote() << "httpRequestByGet:" << url;
    QUrl target(url);
    target.setQuery(query);
    QNetworkRequest request;
    prepareRequest(request, target, true);

    QNetworkAccessManager *manager = newManager();
    QNetworkReply *reply = manager->get(request);
    const QMetaObject::Connection finished =
        connect(reply, &QNetworkReply::finished, this, [this, reply] { replyReadyRead(reply); });
    recordCertificateErrors(reply);

    auto *deadline = new QReplyTimeout(reply, m_getTimeoutMs);
    QPointer<QNetworkReply> guard(reply);
    connect(deadline, &QReplyTimeout::timeout, this, [guard, finished] {
        if (!guard)
            return;
        disconnect(finished);
        guard->deleteLater();
        guard->abort();
    });
}

void HttpTransport::replyReadyRead(QNetworkReply *reply)
{
    const QString replyKey = reply->objectName();
    const bool tooLarge =
        reply->property(kTooLargeProperty).toBool() || reply->bytesAvailable() > m_maxReplyBytes;
    if (reply->error() != QNetworkReply::NoError || tooLarge) {
        // What went wrong, never what the body held.
        QString why;
        if (tooLarge) {
            why = QStringLiteral("reply too large (larger than %1 bytes)").arg(m_maxReplyBytes);
        } else {
            why = reply->errorString();
            const QStringList certificate =
                reply->property(kCertificateErrorsProperty).toStringList();
            if (!certificate.isEmpty())
                why += QStringLiteral(": certificate ") + certificate.join(QStringLiteral(", "));
        }
        qCWarning(lcService).noquote()
            << "NetError:" << reply->url().toString(QUrl::RemoveUserInfo) << ":reply err:" << why;
        // The requester would otherwise wait for ever: once the deadline has passed, the
        // failure takes the time-out's way. The extraction link has no key and no report.
        if (!replyKey.isEmpty()) {
            const bool outcomeUnknown =
                OnceDelivery::failureOf(reply) == OnceDelivery::Failure::OutcomeUnknown;
            if (outcomeUnknown)
                qCWarning(lcService).noquote()
                    << "the request went out before its link was cut; its outcome is unknown:"
                    << reply->url().path();
            QDeadlineTimer deadline(Qt::PreciseTimer);
            deadline.setPreciseDeadline(0, reply->property(kDeadlineProperty).toLongLong(),
                                        Qt::PreciseTimer);
            // Rounded up to the millisecond, and precise: never before the deadline.
            const qint64 wait = qMax<qint64>(0, deadline.remainingTime());
            auto *timer = new QTimer(this);
            timer->setObjectName(QLatin1String(kFailedDeadlineName));
            timer->setProperty(kFailedKeyProperty, replyKey);
            timer->setSingleShot(true);
            timer->setTimerType(Qt::PreciseTimer);
            connect(timer, &QTimer::timeout, this, [this, timer, replyKey, outcomeUnknown] {
                timer->deleteLater();
                emit requestTimedOut(replyKey, true, outcomeUnknown);
            });
            timer->start(int(wait));
            emit requestFailed(replyKey);
        }
    } else {
        const QByteArray body = reply->readAll();
        const QString url = reply->url().toString(QUrl::RemoveUserInfo);
        if (isNoUsableIpReply(url, body)) {
            qCInfo(lcService).noquote() << "api 提取不到IP";
            emit autoProxyPortNoIP();
        }
        // The extraction link may answer in plain text: only keyed replies are routed.
        if (!replyKey.isEmpty())
            emit replyArrived(replyKey, body);
    }
    reply->close();
    reply->deleteLater();
}
