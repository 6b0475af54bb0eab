#include "service/oncedelivery.h"

#include <QNetworkRequest>
#include <QUrl>

#include <cstring>

#include "service/endpoints.h"

namespace {

// Sign-ins and registrations (each delivery starts a session), and everything that
// charges, credits or refunds: the voucher, the IP return, the engine's binds and the
// extraction link, whose every call can take lines.
const char *const kOncePaths[] = {
    Api::login,           Api::autoLogin,           Api::verRegister,
    Api::registerAccount, Api::exchangeCdk,         Api::returnIp,
    Api::setPortSession,  Api::batchSetPortSession, Api::batchGetIp,
};

} // namespace

namespace OnceDelivery {

bool appliesTo(const QUrl &url)
{
    const QString path = url.path();
    for (const char *once : kOncePaths) {
        if (path.endsWith(QLatin1String(once)))
            return true;
    }
    return false;
}

Failure classify(QNetworkReply::NetworkError error, bool requestWentOut)
{
    if (!requestWentOut)
        return Failure::NotApplied;
    switch (error) {
    // The link ended (a reset, a close without an answer, or Qt's refused re-send after
    // one), or what came back was no answer: the server may have applied the request.
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ContentReSendError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProtocolFailure:
        return Failure::OutcomeUnknown;
    default:
        // An HTTP error status is the server's answer; a refused connection, an unknown
        // host or a failed handshake never carried the request.
        return Failure::NotApplied;
    }
}

Failure failureOf(const QNetworkReply *reply)
{
    const auto *upload = reply->findChild<OnceUpload *>(QString(), Qt::FindDirectChildrenOnly);
    if (!upload)
        return Failure::NotApplied;
    return classify(reply->error(), upload->wentOut());
}

} // namespace OnceDelivery

OnceUpload::OnceUpload(QByteArray body, bool rewindable, QObject *parent)
    : QIODevice(parent), m_body(std::move(body)), m_rewindable(rewindable)
{
    // Unbuffered: what counts as read is what Qt took, not what a buffer read ahead.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 OnceUpload::bytesAvailable() const
{
    return (m_body.size() - m_read) + QIODevice::bytesAvailable();
}

bool OnceUpload::reset()
{
    // Qt asks for the start again only to send the request once more.
    if (m_rewindable && m_read == 0)
        return true;
    m_refused = true;
    return false;
}

qint64 OnceUpload::readData(char *data, qint64 maxSize)
{
    const qint64 left = m_body.size() - m_read;
    if (left <= 0)
        return -1;
    const qint64 n = qMin(left, maxSize);
    std::memcpy(data, m_body.constData() + m_read, size_t(n));
    m_read += n;
    return n;
}

QNetworkReply *OnceDeliveryManager::createRequest(Operation op, const QNetworkRequest &request,
                                                  QIODevice *outgoingData)
{
    if ((op != PostOperation && op != GetOperation) || !OnceDelivery::appliesTo(request.url()))
        return QNetworkAccessManager::createRequest(op, request, outgoingData);
    // The body as it was made (a form keeps its boundary, its Content-Type and
    // MIME-Version headers are in the request already), handed to Qt once, unbuffered:
    // buffered, Qt would keep a copy it can send again.
    QByteArray body = outgoingData ? outgoingData->readAll() : QByteArray();
    QNetworkRequest once(request);
    once.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    once.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    Operation sent = op;
    if (op == GetOperation) {
        // Only a request with a body can refuse a re-send: a GET goes out as a request of
        // the same verb with an empty one.
        once.setAttribute(QNetworkRequest::CustomVerbAttribute, QByteArrayLiteral("GET"));
        sent = CustomOperation;
    }
    auto *upload = new OnceUpload(std::move(body), op == PostOperation);
    QNetworkReply *reply = QNetworkAccessManager::createRequest(sent, once, upload);
    upload->setParent(reply);
    return reply;
}
