#include "standinbackend.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include "cutlink.h"
#include "storage/textcipher.h"

#include <cerrno>
#include <sys/socket.h>

namespace {

// A head that reaches this size with no blank line yet gets the connection aborted; a declared
// Content-Length above kMaxBodyBytes is refused by parseHead.
constexpr int kMaxHeaderBytes = 64 * 1024;
constexpr qint64 kMaxBodyBytes = 64 * 1024 * 1024;

// Unlisted codes still get a reason phrase, the generic "Status", so the status line keeps its
// three fields.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Finds `name=` among the ';'-separated parameters of a header value and strips one pair of
// surrounding quotes; only the parameter name is compared case-insensitively, so `name` must be
// given in lower case. A "filename=" part does not match "name" because the part must start with
// it.
QByteArray headerParameter(const QByteArray &value, const QByteArray &name)
{
    for (QByteArray part : value.split(';')) {
        part = part.trimmed();
        if (part.toLower().startsWith(name + '=')) {
            QByteArray v = part.mid(name.size() + 1).trimmed();
            if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"'))
                v = v.mid(1, v.size() - 2);
            return v;
        }
    }
    return {};
}

// Splits a multipart/form-data body; parts without a name are kept with an empty one.
QList<QPair<QString, QByteArray>> parseMultipart(const QByteArray &body, const QByteArray &boundary)
{
    QList<QPair<QString, QByteArray>> fields;
    const QByteArray delimiter = "--" + boundary;
    // Each part runs from just after a delimiter line to the "\r\n" before the next delimiter; a
    // body with no delimiter yields no fields.
    int pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--")
            break; // closing delimiter
        // The CRLF ending the delimiter line is skipped, so the part begins with its own headers.
        if (body.mid(pos, 2) == "\r\n")
            pos += 2;
        const int next = body.indexOf("\r\n" + delimiter, pos);
        // A part with no following delimiter is dropped rather than read to the end of the body.
        if (next < 0)
            break;
        const QByteArray part = body.mid(pos, next - pos);
        const int split = part.indexOf("\r\n\r\n");
        // Without a blank line the whole part is taken as headers and its value is empty.
        const QByteArray head = split < 0 ? part : part.left(split);
        const QByteArray value = split < 0 ? QByteArray() : part.mid(split + 4);
        QString name;
        for (const QByteArray &line : head.split('\n')) {
            const QByteArray l = line.trimmed();
            if (l.toLower().startsWith("content-disposition:"))
                name = QString::fromUtf8(headerParameter(l.mid(20), "name"));
        }
        fields.append({name, value});
        // Skipping the two-byte CRLF puts pos on the next "--boundary", so the loop resumes at a
        // delimiter.
        pos = next + 2;
    }
    return fields;
}

} // namespace

// ---- RecordedRequest ----------------------------------------------------------------------

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    // Returns the first header whose name matches regardless of case, or an empty array when none
    // does.
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

QList<QByteArray> RecordedRequest::headerNames() const
{
    QList<QByteArray> names;
    for (const auto &h : headers)
        names.append(h.first.toLower());
    return names;
}

// The name must match exactly, case included; the first field of that name wins.
QByteArray RecordedRequest::field(const QString &name) const
{
    for (const auto &f : fields) {
        if (f.first == name)
            return f.second;
    }
    return {};
}

QStringList RecordedRequest::fieldNames() const
{
    QStringList names;
    for (const auto &f : fields)
        names.append(f.first);
    return names;
}

// ---- StandinAnswer ------------------------------------------------------------------------

StandinAnswer StandinAnswer::json(const QJsonObject &object)
{
    StandinAnswer a;
    // Only the body is set; status 200 and the JSON content type come from the member defaults.
    a.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return a;
}

StandinAnswer StandinAnswer::envelope(int code, const QString &msg, const QString &payloadKey,
                                      const QJsonValue &payload)
{
    QJsonObject o{{QStringLiteral("code"), code}, {QStringLiteral("msg"), msg}};
    // Both an undefined and a null payload leave the payload key out, so a bare envelope holds
    // just "code" and "msg".
    if (!payload.isUndefined() && !payload.isNull())
        o.insert(payloadKey, payload);
    return json(o);
}

StandinAnswer StandinAnswer::raw(const QByteArray &body, int status, const QByteArray &contentType)
{
    StandinAnswer a;
    a.body = body;
    a.status = status;
    a.contentType = contentType;
    return a;
}

// Served as 200 with a Content-Length for the whole body, though send() writes only the first
// afterBytes bytes before aborting.
StandinAnswer StandinAnswer::cut(int afterBytes, const QByteArray &body)
{
    StandinAnswer a = raw(body, 200, "application/octet-stream");
    a.cutAfterBytes = afterBytes;
    return a;
}

StandinAnswer StandinAnswer::trickle(int everyMs, const QByteArray &body)
{
    StandinAnswer a = raw(body, 200, "application/octet-stream");
    a.trickleMs = everyMs;
    return a;
}

// Returns a copy with only the delay changed, so one stored answer can be reused with and without
// a delay.
StandinAnswer StandinAnswer::delayed(int ms) const
{
    StandinAnswer a = *this;
    a.delayMs = ms;
    return a;
}

// ---- the connection -----------------------------------------------------------------------

// One client connection: reads one request, records it, answers and closes.
class StandinConnection : public QObject
{
public:
    // Parented to the socket, so the connection is destroyed with it once the disconnect's
    // deleteLater runs.
    StandinConnection(StandinBackend *backend, QSslSocket *socket)
        : QObject(socket), m_backend(backend), m_socket(socket)
    {
        connect(socket, &QSslSocket::readyRead, this, [this] { onReadyRead(); });
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    }
    // Removes any held entry, so heldAnswers() never probes the descriptor of a connection that
    // has gone.
    ~StandinConnection() override { m_backend->releaseHeld(this); }

private:
    void onReadyRead()
    {
        // Once answered, further bytes on the link are ignored; the connection serves a single
        // request.
        if (m_answered)
            return;
        m_buffer += m_socket->readAll();
        if (m_headerEnd < 0) {
            m_headerEnd = m_buffer.indexOf("\r\n\r\n");
            if (m_headerEnd < 0) {
                // Still waiting for the blank line that ends the head; an oversized head is
                // aborted rather than buffered without limit.
                if (m_buffer.size() > kMaxHeaderBytes)
                    m_socket->abort();
                return;
            }
            if (!parseHead(m_buffer.left(m_headerEnd))) {
                m_socket->abort();
                return;
            }
        }
        // Recomputed on every readyRead until the declared length has arrived; bytes past
        // Content-Length are dropped.
        const QByteArray body = m_buffer.mid(m_headerEnd + 4);
        if (body.size() < m_contentLength)
            return;
        m_request.body = body.left(int(m_contentLength));
        const QByteArray type = m_request.header("content-type");
        if (type.toLower().startsWith("multipart/form-data")) {
            m_request.multipart = true;
            m_request.fields = parseMultipart(m_request.body, headerParameter(type, "boundary"));
        }
        // Set before the backend calls, so data that arrives while the answer is delayed is not
        // parsed again.
        m_answered = true;
        // Recording comes before the script so a test sees the request even if the link is then
        // cut.
        m_backend->record(m_request);
        const StandinAnswer answer = m_backend->answerFor(m_request);
        StandinBackend::Cut cut = StandinBackend::Cut::Reset;
        // The script has already run (a queued answer is consumed, a responder has acted) when the
        // cut replaces its answer; cut keeps its Reset default unless takeCut sets it.
        if (m_backend->takeCut(m_request.path, &cut)) {
            cutLink(*m_socket, cut == StandinBackend::Cut::Reset);
            return;
        }
        QPointer<QSslSocket> socket(m_socket);
        if (answer.delayMs > 0) {
            // Registers the raw descriptor so heldAnswers() can probe the link while the timer
            // waits; send() releases it.
            m_backend->noteHeld(this, m_socket->socketDescriptor());
            // The timer is owned by this connection, so if the socket and connection are destroyed
            // first the delayed send never fires.
            QTimer::singleShot(answer.delayMs, this, [this, answer] { send(answer); });
        } else {
            send(answer);
        }
    }

    bool parseHead(const QByteArray &head)
    {
        const QList<QByteArray> lines = head.split('\n');
        // Head lines are split on '\n' and trimmed, which also drops the '\r'; a request line
        // needs method, target and version.
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        if (requestLine.size() < 3)
            return false;
        m_request.method = requestLine.at(0);
        const QUrl target(QString::fromLatin1(requestLine.at(1)));
        m_request.path = target.path();
        m_request.query = target.query(QUrl::FullyEncoded);
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const int colon = line.indexOf(':');
            // Lines without a colon, or with one at the start, are skipped instead of failing the
            // request.
            if (colon <= 0)
                continue;
            m_request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        bool ok = true;
        const QByteArray length = m_request.header("content-length");
        // No Content-Length means an empty body; a non-numeric value sets ok to false and the
        // connection is aborted.
        m_contentLength = length.isEmpty() ? 0 : length.toLongLong(&ok);
        return ok && m_contentLength >= 0 && m_contentLength <= kMaxBodyBytes;
    }

    void send(const StandinAnswer &answer)
    {
        // Released first so a link that closed during the delay is no longer counted as held.
        m_backend->releaseHeld(this);
        // The client may have closed during a delay; writing would then be pointless.
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            return;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' +
                          reasonPhrase(answer.status) + "\r\n";
        head += "Content-Type: " + answer.contentType + "\r\n";
        if (answer.chunked)
            head += "Transfer-Encoding: chunked\r\n";
        else
            head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        m_socket->write(head);
        // cutAfterBytes takes priority over trickle and chunked; the head still announces the full
        // Content-Length, so the client sees a truncated body.
        if (answer.cutAfterBytes >= 0) {
            m_socket->write(answer.body.left(answer.cutAfterBytes));
            m_socket->flush();
            // Give the bytes a moment to leave, then drop the link without a close.
            QTimer::singleShot(50, this, [this] { m_socket->abort(); });
            return;
        }
        if (answer.trickleMs > 0) {
            auto *drip = new QTimer(this);
            connect(drip, &QTimer::timeout, this,
                    [this, drip, body = answer.body, sent = 0]() mutable {
                        if (sent >= body.size()) {
                            drip->stop();
                            m_socket->disconnectFromHost();
                            return;
                        }
                        m_socket->write(body.mid(sent++, 1));
                    });
            drip->start(answer.trickleMs);
            return;
        }
        if (answer.chunked) {
            constexpr int kChunk = 4096;
            // Chunk sizes are written in hex: a 10000-byte body goes out as chunks of 1000, 1000
            // and 710 (hex), then the zero-length chunk that ends it.
            for (int i = 0; i < answer.body.size(); i += kChunk) {
                const QByteArray piece = answer.body.mid(i, kChunk);
                m_socket->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
            }
            m_socket->write("0\r\n\r\n");
        } else {
            m_socket->write(answer.body);
        }
        // Closes after the answer, as the "Connection: close" header announced.
        m_socket->disconnectFromHost();
    }

    StandinBackend *m_backend;
    QSslSocket *m_socket;
    QByteArray m_buffer;
    int m_headerEnd = -1;
    qint64 m_contentLength = 0;
    bool m_answered = false;
    RecordedRequest m_request;
};

// Accepts connections on 127.0.0.1 and, with a certificate, starts TLS on each.
class StandinServer : public QTcpServer
{
public:
    explicit StandinServer(StandinBackend *backend) : QTcpServer(backend), m_backend(backend) {}

protected:
    void incomingConnection(qintptr descriptor) override
    {
        // Plain HTTP still uses a QSslSocket; it simply never starts encryption.
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        // Created before encryption starts so readyRead is connected in time; with TLS, readyRead
        // carries decrypted data.
        new StandinConnection(m_backend, socket);
        if (m_backend->m_tls) {
            socket->setLocalCertificate(m_backend->m_certificate);
            socket->setPrivateKey(m_backend->m_key);
            socket->setProtocol(QSsl::SecureProtocols);
            socket->setPeerVerifyMode(QSslSocket::VerifyNone); // no client certificates
            connect(socket, QOverload<const QList<QSslError> &>::of(&QSslSocket::sslErrors),
                    m_backend, [this] { m_backend->noteHandshakeFailure(); });
            connect(
                socket, &QSslSocket::errorOccurred, socket,
                [this, socket](QAbstractSocket::SocketError error) {
                    // A peer that closes before the link is encrypted, for instance one rejecting
                    // the test certificate, also counts as a handshake failure.
                    if (error == QAbstractSocket::SslHandshakeFailedError ||
                        (!socket->isEncrypted() && error == QAbstractSocket::RemoteHostClosedError))
                        m_backend->noteHandshakeFailure();
                });
            socket->startServerEncryption();
        }
    }

private:
    StandinBackend *m_backend;
};

// ---- StandinBackend -----------------------------------------------------------------------

StandinBackend::StandinBackend(QObject *parent) : QObject(parent)
{
    m_server = new StandinServer(this);
}

// Deleting the server here, while this object's members still exist, lets each connection's
// destructor call releaseHeld on a live m_held and m_recordLock; left to QObject's destructor,
// that would run after the members were gone.
StandinBackend::~StandinBackend()
{
    // The connections (the server's grandchildren) still report to this object as they go.
    delete m_server;
    m_server = nullptr;
}

bool StandinBackend::setCertificate(const QString &certPath, const QString &keyPath)
{
    QFile cert(certPath);
    QFile key(keyPath);
    // On an unreadable file the earlier TLS state is kept and false is returned.
    if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
        return false;
    const QByteArray keyPem = key.readAll();
    m_certificate = QSslCertificate(cert.readAll(), QSsl::Pem);
    // The key is tried as EC first and then as RSA; if both fail, or the certificate does not
    // parse, m_tls is false and the server speaks plain HTTP.
    m_key = QSslKey(keyPem, QSsl::Ec, QSsl::Pem);
    if (m_key.isNull())
        m_key = QSslKey(keyPem, QSsl::Rsa, QSsl::Pem);
    m_tls = !m_certificate.isNull() && !m_key.isNull();
    return m_tls;
}

bool StandinBackend::listen(quint16 port)
{
    // Port 0 lets the system pick a free port; port() then reports it.
    return m_server->listen(QHostAddress::LocalHost, port);
}

bool StandinBackend::listenOnThread(QThread &thread, quint16 port)
{
    // The thread is started before the move so the queued call below has an event loop to run on;
    // the server is a child and moves with this object.
    thread.start();
    moveToThread(&thread);
    bool listening = false;
    // Blocking until listen() has run on the worker thread makes its result available here;
    // calling this from that worker thread itself would deadlock.
    QMetaObject::invokeMethod(
        this, [this, port, &listening] { listening = listen(port); }, Qt::BlockingQueuedConnection);
    return listening;
}

void StandinBackend::leaveThread(QThread &thread)
{
    if (!thread.isRunning())
        return;
    // moveToThread must be called from the object's current thread, so the move back is run on the
    // worker thread before it is told to quit.
    QMetaObject::invokeMethod(
        this, [this] { moveToThread(QCoreApplication::instance()->thread()); },
        Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
}

quint16 StandinBackend::port() const
{
    return m_server->serverPort();
}

QString StandinBackend::baseUrl() const
{
    return (m_tls ? QStringLiteral("https://127.0.0.1:") : QStringLiteral("http://127.0.0.1:")) +
           QString::number(port());
}

void StandinBackend::setAnswer(const QString &path, const StandinAnswer &answer)
{
    QMutexLocker lock(&m_scriptLock);
    m_answers.insert(path, answer);
}

void StandinBackend::queueAnswer(const QString &path, const StandinAnswer &answer)
{
    QMutexLocker lock(&m_scriptLock);
    // Queues are consumed front first by answerFor, one answer per request.
    m_queued[path].append(answer);
}

void StandinBackend::clearQueued()
{
    QMutexLocker lock(&m_scriptLock);
    m_queued.clear();
    // Cut counts are cleared together with the queues, so one call resets all one-shot scripting.
    m_cuts.clear();
}

void StandinBackend::cutDeliveries(const QString &path, int count, Cut how)
{
    QMutexLocker lock(&m_scriptLock);
    m_cuts.insert(path, Cuts{count, how});
}

bool StandinBackend::takeCut(const QString &path, Cut *how)
{
    QMutexLocker lock(&m_scriptLock);
    const auto cut = m_cuts.find(path);
    // Exhausted entries stay in the table but no longer cut; each successful call uses up one of
    // the count.
    if (cut == m_cuts.end() || cut->left <= 0)
        return false;
    --cut->left;
    *how = cut->how;
    return true;
}

void StandinBackend::setResponder(const QString &path, Responder responder)
{
    QMutexLocker lock(&m_scriptLock);
    m_responders.insert(path, std::move(responder));
}

void StandinBackend::setPrefixResponder(const QString &prefix, Responder responder)
{
    QMutexLocker lock(&m_scriptLock);
    m_prefixResponders.insert(prefix, std::move(responder));
}

void StandinBackend::setTodayAnswer(const QString &type, const QJsonObject &answer)
{
    QMutexLocker lock(&m_scriptLock);
    m_todayAnswers.insert(type, answer);
    // The responder reads m_todayAnswers at request time, so types added later are served too; it
    // locks m_scriptLock again inside answerFor, which the recursive mutex allows.
    const Responder byType = [this](const RecordedRequest &request) {
        QMutexLocker lock(&m_scriptLock);
        const QString type = QString::fromUtf8(request.field(QStringLiteral("type")));
        const auto found = m_todayAnswers.constFind(type);
        if (found == m_todayAnswers.constEnd())
            return StandinAnswer::envelope(1, QStringLiteral("no list of this type"));
        return StandinAnswer::json(*found);
    };
    m_responders.insert(QStringLiteral("/v2/get_today_info"), byType);
    m_responders.insert(QStringLiteral("/api/get_today_info"), byType);
    m_answers.insert(QStringLiteral("/api/add_today_list"), StandinAnswer::envelope(0));
}

void StandinBackend::setStaticLineAnswer(const QJsonValue &msg, const QJsonArray &rows, int code)
{
    QJsonObject answer{{QStringLiteral("code"), code}, {QStringLiteral("ret_data"), rows}};
    // A null msg is kept as a JSON null; only an undefined value omits the key.
    if (!msg.isUndefined())
        answer.insert(QStringLiteral("msg"), msg);
    setAnswer(QStringLiteral("/api/get_static_line"), StandinAnswer::json(answer));
}

QByteArray StandinBackend::encipher(const QByteArray &text) const
{
    // A fresh cipher per call uses whatever key is set at that moment, so setCipherKey can change
    // between requests.
    TextCipher cipher;
    cipher.setKey(m_cipherKey);
    return cipher.encrypt(text);
}

QByteArray StandinBackend::decipher(const QByteArray &token) const
{
    TextCipher cipher;
    cipher.setKey(m_cipherKey);
    return cipher.decrypt(token);
}

StandinAnswer StandinBackend::ciphered(const QJsonObject &object) const
{
    return StandinAnswer::raw(encipher(QJsonDocument(object).toJson(QJsonDocument::Compact)), 200,
                              "text/plain");
}

StandinAnswer StandinBackend::answerFor(const RecordedRequest &request)
{
    // Precedence: a queued answer, then an exact responder, then a fixed answer, then the longest
    // matching prefix, then a 404. Responders run under this lock.
    QMutexLocker lock(&m_scriptLock);
    auto queued = m_queued.find(request.path);
    if (queued != m_queued.end() && !queued->isEmpty())
        return queued->takeFirst();
    const auto responder = m_responders.constFind(request.path);
    if (responder != m_responders.constEnd())
        return (*responder)(request);
    const auto fixed = m_answers.constFind(request.path);
    if (fixed != m_answers.constEnd())
        return *fixed;
    QString longest;
    // With prefixes "/api" and "/api/v2", the path "/api/v2/list" goes to "/api/v2" because it is
    // longer.
    for (auto it = m_prefixResponders.constBegin(); it != m_prefixResponders.constEnd(); ++it) {
        if (request.path.startsWith(it.key()) && it.key().size() > longest.size())
            longest = it.key();
    }
    if (!longest.isEmpty())
        return m_prefixResponders.value(longest)(request);
    // Unscripted paths get both HTTP 404 and an envelope with code -1, so clients checking either
    // see the failure.
    StandinAnswer notFound = StandinAnswer::envelope(-1, QStringLiteral("no such endpoint"));
    notFound.status = 404;
    return notFound;
}

void StandinBackend::noteHeld(const void *connection, qintptr descriptor)
{
    QMutexLocker lock(&m_recordLock);
    m_held.insert(connection, descriptor);
}

void StandinBackend::releaseHeld(const void *connection)
{
    QMutexLocker lock(&m_recordLock);
    m_held.remove(connection);
}

int StandinBackend::heldAnswers() const
{
    QMutexLocker lock(&m_recordLock);
    int open = 0;
    for (const qintptr descriptor : m_held) {
        // The client sends nothing more on a link that waits for its answer: an end of
        // stream, a reset or any bytes (a TLS close) mean it has given up.
        char byte = 0;
        // A non-blocking peek reads nothing off the socket; only "would block" counts as still
        // open, while end of stream, bytes or any other error count as given up.
        const ssize_t n = ::recv(int(descriptor), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            ++open;
    }
    return open;
}

void StandinBackend::record(const RecordedRequest &request)
{
    {
        QMutexLocker lock(&m_recordLock);
        m_requests.append(request);
    }
    emit requestReceived(request);
}

QList<RecordedRequest> StandinBackend::requests() const
{
    QMutexLocker lock(&m_recordLock);
    return m_requests;
}

void StandinBackend::clearRequests()
{
    QMutexLocker lock(&m_recordLock);
    m_requests.clear();
}

QList<RecordedRequest> StandinBackend::requestsTo(const QString &path) const
{
    QList<RecordedRequest> found;
    // Filters a locked copy, so it is unaffected by requests arriving meanwhile.
    for (const RecordedRequest &r : requests()) {
        if (r.path == path)
            found.append(r);
    }
    return found;
}

bool StandinBackend::waitForRequests(int count, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // Runs the event loop in steps of up to 20 ms, letting a server on this thread accept and
    // read; a server on its own thread fills the list independently.
    while (requests().size() < count && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Checked once more after the loop so a request arriving right at the timeout still counts.
    return requests().size() >= count;
}

void StandinBackend::installDemoAccount()
{
    // Built per request, so the enciphered password in the reply uses the cipher key set at that
    // time.
    auto signIn = [this](const QString &userName) {
        const QJsonObject info{
            {QStringLiteral("username"), userName},
            {QStringLiteral("email"), userName},
            {QStringLiteral("pwd"), QString::fromLatin1(encipher(QByteArray(kDemoPassword)))},
            {QStringLiteral("ip_nums"), 20},
        };
        const QJsonObject data{
            {QStringLiteral("session_id"), QStringLiteral("demo-session-0001")},
            {QStringLiteral("info"), info},
            {QStringLiteral("pay_desk_url"), QStringLiteral("https://www.example.com/pricing")},
            {QStringLiteral("referral_url"), QStringLiteral("https://www.example.com/referral")},
            {QStringLiteral("effective_time"), QStringLiteral("86400")},
        };
        return StandinAnswer::envelope(0, QString(), QStringLiteral("ret_data"), data);
    };
    setResponder(QStringLiteral("/api/login"), [signIn](const RecordedRequest &r) {
        if (r.field(QStringLiteral("username")) == kDemoUser &&
            r.field(QStringLiteral("password")) == kDemoPassword)
            return signIn(QString::fromLatin1(kDemoUser));
        return StandinAnswer::envelope(-1, QStringLiteral("Incorrect account or password"));
    });
    setResponder(QStringLiteral("/api/auto_login"), [signIn](const RecordedRequest &r) {
        // Any non-empty token signs in; an empty or missing one gets code -101.
        if (r.field(QStringLiteral("token")).isEmpty())
            return StandinAnswer::envelope(-101, QStringLiteral("token expired"));
        return signIn(QString::fromLatin1(kDemoUser));
    });
    setAnswer(
        QStringLiteral("/api/check_ip"),
        StandinAnswer::envelope(0, QString(), QStringLiteral("ret_data"),
                                QJsonObject{{QStringLiteral("ip"), QStringLiteral("127.0.0.1")}}));
}
