#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "service/transport.h"

class QHttpMultiPart;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// The values of the common request headers that change at run time.
struct CommonHeaders
{
    QString sessionId; // empty before a sign-in
    QString language;  // language code, "en" by default
    QString unionId;   // the machine id
    QString version;   // the version shown to the user
    QString username;  // empty before a sign-in
};

// The nine common headers in the order the backend expects them.
QList<QPair<QByteArray, QByteArray>> commonHeaderList(const CommonHeaders &values,
                                                      qint64 unixSeconds);

// Every POST to the backend and to the engine API, and the extraction-link GET. Each
// request gets a manager of its own, so requests share no connection, cookie or cache;
// the session travels only in the headers and form fields. GUI thread only.
class HttpTransport : public QObject, public Transport
{
    Q_OBJECT
public:
    using HeaderSource = std::function<CommonHeaders()>;

    explicit HttpTransport(QObject *parent = nullptr);
    ~HttpTransport() override;

    void setHeaderSource(HeaderSource source) { m_headerSource = std::move(source); }

    // Deadline of a POST (10 s by default); a network error is reported as a time-out
    // no earlier than this after the request was sent.
    void setTimeoutPeriod(int ms) { m_timeoutMs = ms; }
    int timeoutPeriod() const { return m_timeoutMs; }
    // Deadline of the extraction-link GET (3 s by default); it only aborts.
    void setGetTimeoutPeriod(int ms) { m_getTimeoutMs = ms; }
    // Lets every pending request deadline pass now, in the event loop: a request still
    // running times out, a failed one takes the time-out's way at once. Tests that give
    // the transport a deadline it never reaches by itself end their requests with this.
    void expireDeadlines();
    // The same for the requests of one reply key only.
    void expireDeadlines(const QString &replyKey);
    // A reply body larger than this is cut off and handled as a network error.
    void setMaxReplyBytes(qint64 bytes) { m_maxReplyBytes = bytes; }

    // CA certificates trusted in addition to the system's for https requests.
    void setExtraCaCertificates(const QList<QSslCertificate> &certificates);
    // Reads a PEM file of CA certificates; a missing or empty file gives none.
    static QList<QSslCertificate> loadCaFile(const QString &path);
    // Secure protocol versions only, the peer's certificate always verified.
    QSslConfiguration tlsConfiguration() const;
    // The same rule for any client: the system's CAs plus extraCa (none: the default set).
    static QSslConfiguration tlsConfigurationWith(const QList<QSslCertificate> &extraCa);

    // A new empty form-data body; httpRequestPost takes it over.
    static QHttpMultiPart *newForm();
    static void addFormData(QHttpMultiPart *multipart, const QString &key, const QByteArray &value);
    void createHttpHeader(QNetworkRequest &request) const;

    // Posts the form; from here on the form belongs to the reply. The reply is named
    // by its key, URL + "|" + requestTag, under which it is reported.
    void httpRequestPost(const QString &url, QHttpMultiPart *multipart, const QString &requestTag);
    void postForm(const QString &url, const Fields &fields, const QString &requestTag) override;
    // The extraction link: no key, a short deadline that only aborts, never routed.
    void httpRequestByGet(const QString &url, const QString &query) override;

    // Requests made while held are kept, and sent in their order on release(); their
    // deadlines start when they are sent. The start-up holds them until the splash has
    // shown its first frame.
    void hold();
    void release();
    bool isHeld() const { return m_held; }

    // The manager of the newest POST while it is alive, else null.
    QNetworkAccessManager *networkManager() const { return m_networkManager; }

signals:
    // A POST was handed to the network, under its reply key. Replies come back in any
    // order (each request has its own connection); this is the order they left in.
    void requestPosted(const QString &replyKey);
    // A POST reply finished without a network error.
    void replyArrived(const QString &replyKey, const QByteArray &body);
    // A POST got no answer in time, or (afterNetworkError) failed and its deadline passed;
    // outcomeUnknown: it failed after it went out (OnceDelivery), so it may have been
    // applied.
    void requestTimedOut(const QString &replyKey, bool afterNetworkError,
                         bool outcomeUnknown = false);
    // A POST failed (a network error, also a body too large); requestTimedOut follows
    // once its deadline has passed.
    void requestFailed(const QString &replyKey);
    // The extraction link answered that the engine had no line to hand out.
    void autoProxyPortNoIP();

private:
    void replyReadyRead(QNetworkReply *reply);
    QNetworkAccessManager *newManager();
    void prepareRequest(QNetworkRequest &request, const QUrl &url, bool withHeaders) const;

    HeaderSource m_headerSource;
    int m_timeoutMs = 10000;
    int m_getTimeoutMs = 3000;
    qint64 m_maxReplyBytes = 64 * 1024 * 1024;
    QList<QSslCertificate> m_extraCa;
    // Made on first use: even an empty configuration loads the TLS library.
    mutable std::optional<QSslConfiguration> m_tls;
    QPointer<QNetworkAccessManager> m_networkManager;
    bool m_held = false;
    std::vector<std::function<void()>> m_heldSends;
};
