#pragma once

#include <QAtomicInt>
#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QRecursiveMutex>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QStringList>
#include <functional>

class QTcpServer;
class QThread;

// One request as the stand-in received it.
struct RecordedRequest
{
    QByteArray method;
    QString path;                                 // without the query
    QString query;                                // without "?"
    QList<QPair<QByteArray, QByteArray>> headers; // in order, names as sent
    QList<QPair<QString, QByteArray>> fields;     // multipart form fields in order
    QByteArray body;
    bool multipart = false;

    QByteArray header(const QByteArray &name) const; // first, case-insensitive
    QList<QByteArray> headerNames() const;           // lower case, in order
    QByteArray field(const QString &name) const;     // first
    QStringList fieldNames() const;
};

// How the stand-in answers one request.
struct StandinAnswer
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    int delayMs = 0;
    bool chunked = false;   // no Content-Length; the body goes out in chunks
    int cutAfterBytes = -1; // >= 0: announce the whole body, send this much, drop the link
    int trickleMs = 0;      // > 0: announce the whole body, send one byte every trickleMs

    static StandinAnswer json(const QJsonObject &object);
    // {"code": code, "msg": msg, payloadKey: payload}; payloadKey is "ret_data" on the
    // account host and "data" on the catalogue host and the engine.
    static StandinAnswer envelope(int code, const QString &msg = QString(),
                                  const QString &payloadKey = QStringLiteral("ret_data"),
                                  const QJsonValue &payload = QJsonValue());
    static StandinAnswer raw(const QByteArray &body, int status = 200,
                             const QByteArray &contentType = "text/plain");
    static StandinAnswer cut(int afterBytes, const QByteArray &body);
    static StandinAnswer trickle(int everyMs, const QByteArray &body);
    StandinAnswer delayed(int ms) const;
};

// A scriptable stand-in of the service's hosts (account, both catalogue variants) and of
// the engine's HTTP API, on 127.0.0.1 only: HTTPS with a test certificate, or plain HTTP.
// It records every request and answers from per-path scripts; a path without a script
// gets 404. Used in-process by tests and by the stand-alone stand-in program.
class StandinBackend : public QObject
{
    Q_OBJECT
public:
    using Responder = std::function<StandinAnswer(const RecordedRequest &)>;

    // The demo account the stand-in program accepts.
    static constexpr char kDemoUser[] = "demo@kiv.test";
    static constexpr char kDemoPassword[] = "demo-pass-2024";

    explicit StandinBackend(QObject *parent = nullptr);
    ~StandinBackend() override;

    // TLS with these PEM files; without it the stand-in speaks plain HTTP.
    bool setCertificate(const QString &certPath, const QString &keyPath);
    bool listen(quint16 port = 0);
    // Listens and serves from `thread` (started here), so that a busy GUI thread of the
    // program under test cannot keep it from answering; call from the object's thread.
    bool listenOnThread(QThread &thread, quint16 port = 0);
    // Ends serving from that thread: the sockets end there, then this object comes back
    // to the application's thread and the thread ends.
    void leaveThread(QThread &thread);
    quint16 port() const;
    // "https://127.0.0.1:PORT" (or http).
    QString baseUrl() const;

    // A fixed answer for a path, used for every request to it.
    void setAnswer(const QString &path, const StandinAnswer &answer);
    // Answers used once each, in order, before the fixed one.
    void queueAnswer(const QString &path, const StandinAnswer &answer);
    // Drops the queued answers and the cuts that were not used.
    void clearQueued();

    // How a link is cut after a request was read and applied (as a proxy or a load
    // balancer that drops the connection does): a reset (RST, no TLS close), or a close
    // without an answer.
    enum class Cut
    {
        Reset,
        Close
    };
    // The next `count` requests to path are read, recorded and answered by their script as
    // usual (so the script applies them), but the answer is dropped and the link cut.
    void cutDeliveries(const QString &path, int count, Cut how);
    // An answer computed from the request.
    void setResponder(const QString &path, Responder responder);
    // An answer for every path under a prefix that has no script of its own (the longest
    // prefix wins).
    void setPrefixResponder(const QString &prefix, Responder responder);

    // Both today paths ("/v2/get_today_info", "/api/get_today_info") answer by the
    // request's "type" from these scripts (a type without one gets code 1); the today
    // report "/api/add_today_list" answers code 0 (and is recorded like every request).
    void setTodayAnswer(const QString &type, const QJsonObject &answer);
    // "/api/get_static_line" answers with this code, identity state "msg" (true, false, "",
    // any other text; an undefined value leaves "msg" out) and rows ("region", "isp", "ip",
    // "expire_time").
    void setStaticLineAnswer(const QJsonValue &msg, const QJsonArray &rows, int code = 0);
    // The key of the tokens the stand-in makes and reads (the deployment's test key).
    void setCipherKey(const QByteArray &key) { m_cipherKey = key; }
    QByteArray encipher(const QByteArray &text) const;
    QByteArray decipher(const QByteArray &token) const;
    // A JSON reply sent as one cipher token of its text (the port-session reply).
    StandinAnswer ciphered(const QJsonObject &object) const;

    // Answers of the demo account for sign-in, so the program can be tried by hand.
    void installDemoAccount();

    QList<RecordedRequest> requests() const;
    QList<RecordedRequest> requestsTo(const QString &path) const;
    void clearRequests();
    // Waits (running the event loop) until this many requests have arrived.
    bool waitForRequests(int count, int timeoutMs = 15000);
    // Connections whose TLS handshake failed.
    int handshakeFailures() const { return m_handshakeFailures.loadRelaxed(); }
    // Requests whose delayed answer has not gone out yet, on links the client still holds
    // open: a client that gave up has closed its end, even before this side saw it.
    int heldAnswers() const;

signals:
    void requestReceived(const RecordedRequest &request);

private:
    friend class StandinConnection;
    friend class StandinServer;
    StandinAnswer answerFor(const RecordedRequest &request);
    void record(const RecordedRequest &request);
    void noteHandshakeFailure() { m_handshakeFailures.fetchAndAddRelaxed(1); }
    void noteHeld(const void *connection, qintptr descriptor);
    void releaseHeld(const void *connection);

    QTcpServer *m_server = nullptr;
    QSslCertificate m_certificate;
    QSslKey m_key;
    bool m_tls = false;
    QByteArray m_cipherKey;
    QHash<QString, StandinAnswer> m_answers;
    QHash<QString, QList<StandinAnswer>> m_queued;
    QHash<QString, Responder> m_responders;
    QHash<QString, Responder> m_prefixResponders;
    QHash<QString, QJsonObject> m_todayAnswers; // by type, under m_scriptLock
    struct Cuts
    {
        int left = 0;
        Cut how = Cut::Reset;
    };
    QHash<QString, Cuts> m_cuts; // by path, under m_scriptLock
    // The cut for a request just answered by its script, if one is due.
    bool takeCut(const QString &path, Cut *how);
    // The stand-in may serve from a thread of its own (so a busy GUI thread in the
    // program under test cannot stall it): scripts and the recording are locked.
    mutable QRecursiveMutex m_scriptLock;
    mutable QMutex m_recordLock;
    QList<RecordedRequest> m_requests;
    QHash<const void *, qintptr> m_held; // connections with a delayed answer, and their links
    QAtomicInt m_handshakeFailures = 0;
};
