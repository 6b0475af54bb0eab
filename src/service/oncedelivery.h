#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>

class QUrl;

// Requests that charge, credit, refund or sign in reach the server at most once per send.
//
// Qt's HTTP layer sends a request again on its own when the connection closes after the
// request went out (a server, proxy or load balancer that resets the link after reading
// it): up to four deliveries over TLS, each applied by the server, below anything the
// caller sees. It does so only when it can read the body again from its start. These
// requests go out with a body that can be read once, so Qt ends them with
// ContentReSendError instead, and the caller learns that the outcome is unknown.
namespace OnceDelivery {

// The endpoints whose requests are delivered at most once (by the path of the address).
bool appliesTo(const QUrl &url);

// How a request that failed ended, for its caller.
enum class Failure
{
    NotApplied,    // nothing reached the server, or the server answered with a failure
    OutcomeUnknown // the request went out and the link was cut: it may have been applied
};

// requestWentOut: the body was handed to the connection (at least partly).
Failure classify(QNetworkReply::NetworkError error, bool requestWentOut);

// The failure of a finished reply: OutcomeUnknown only for a request of appliesTo() whose
// body went out before its link was cut.
Failure failureOf(const QNetworkReply *reply);

} // namespace OnceDelivery

// A request body that can be read once: sequential, and it can go back to its start only
// while nothing of it has been read (so a connection that failed before the request went
// out is still tried again). GUI thread, as Qt reads upload data there.
class OnceUpload : public QIODevice
{
    Q_OBJECT
public:
    // rewindable false: never back to the start (a request without a body).
    explicit OnceUpload(QByteArray body, bool rewindable = true, QObject *parent = nullptr);

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    bool reset() override;
    // Some of the body was handed out.
    bool wentOut() const { return m_read > 0 || m_refused; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    const QByteArray m_body;
    const bool m_rewindable;
    qint64 m_read = 0;
    bool m_refused = false; // a re-send was asked for and refused
};

// The network access manager of one request of the transport: a request of
// OnceDelivery::appliesTo() goes out with a OnceUpload body (the form's bytes, headers
// and boundary as they were), every other one as it was given.
class OnceDeliveryManager : public QNetworkAccessManager
{
    Q_OBJECT
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request,
                                 QIODevice *outgoingData) override;
};
