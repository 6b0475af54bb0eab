/*
 * A local HTTP server that answers the client's engine API calls from a fixed table of paths,
 * starts one SOCKS5 process per bound port and sends status messages over UDP. start reads test
 * settings from the environment and listens on inner_ip:api_port. Each connection's bytes gather
 * in m_buffers until parseRequest finds a whole request; answer then records it, asks handle for a
 * JSON envelope and writes it with Connection: close. Paths under /control/ let a test change the
 * running engine: scripted answers, delays, cut links, failing polls and record-only binding.
 * m_socks maps each bound port to its microsocks process, or to null in record-only mode, and stop
 * kills them all.
 */
#include "standinengine.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkProxy>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>
#include <QUrlQuery>

#include "cutlink.h"

#include <csignal>
#include <sys/prctl.h>

namespace {

// The address reported by a successful /api/get_server_status poll.
const char kProxyServerAddress[] = "gate.standin.test:7000";

// An HTTP GET of a plain http address through the SOCKS5 server on 127.0.0.1:port, as
// the engine's port check does; the body of a 200 answer, else an empty one. Blocking
// and bounded: the stand-in answers nothing else meanwhile.
QByteArray fetchThroughPort(int port, const QUrl &url)
{
    // Only plain http with a host can go through the SOCKS5 server; anything else gives the empty
    // result, which the port check turns into a failure.
    if (url.scheme() != QLatin1String("http") || url.host().isEmpty())
        return QByteArray();
    QTcpSocket socket;
    // The SOCKS5 server resolves and connects to the host; the wait below blocks up to 3 s for the
    // whole handshake.
    socket.setProxy(
        QNetworkProxy(QNetworkProxy::Socks5Proxy, QStringLiteral("127.0.0.1"), quint16(port)));
    socket.connectToHost(url.host(), quint16(url.port(80)));
    if (!socket.waitForConnected(3000))
        return QByteArray();
    const QByteArray target = url.path(QUrl::FullyEncoded).isEmpty()
                                  ? QByteArray("/")
                                  : url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
    // HTTP/1.0 with Connection: close, so the server ends the link once it has answered, which
    // ends the read loop.
    socket.write("GET " + target + " HTTP/1.0\r\nHost: " + url.host().toUtf8() +
                 "\r\nConnection: close\r\n\r\n");
    QByteArray answer;
    QElapsedTimer elapsed;
    elapsed.start();
    // Reads until the peer closes or 5 s pass, polling in 500 ms steps; the final readAll keeps
    // bytes that came with the close.
    while (socket.state() == QAbstractSocket::ConnectedState && elapsed.elapsed() < 5000) {
        if (socket.waitForReadyRead(500))
            answer += socket.readAll();
    }
    answer += socket.readAll();
    const int headerEnd = answer.indexOf("\r\n\r\n");
    // Bytes 9 to 11 are the status code of a status line such as "HTTP/1.1 200 OK"; only a 200
    // with a complete header block yields a body.
    if (headerEnd < 0 || !answer.startsWith("HTTP/1.") || answer.mid(9, 3) != "200")
        return QByteArray();
    return answer.mid(headerEnd + 4);
}

// $KIV_MICROSOCKS overrides the program run for each SOCKS5 port; otherwise microsocks is looked
// up on the PATH.
QString microsocksProgram()
{
    const QString fromEnv = qEnvironmentVariable("KIV_MICROSOCKS");
    return fromEnv.isEmpty() ? QStringLiteral("microsocks") : fromEnv;
}

// A SOCKS server dies with the engine that started it, however the engine ends: the
// client ends the engine by a hard kill, and a test process may end without a stop.
class SocksProcess : public QProcess
{
public:
    using QProcess::QProcess;

protected:
    // Runs in the child before the program starts: the kernel sends the child SIGKILL when its
    // parent goes away.
    void setupChildProcess() override { ::prctl(PR_SET_PDEATHSIG, SIGKILL); }
};

} // namespace

StandinEngine::StandinEngine(const QString &recordPath, QObject *parent)
    : QObject(parent), m_recordPath(recordPath)
{
}

// Stopping here kills every SOCKS process and closes the server, so no child outlives the engine
// object.
StandinEngine::~StandinEngine()
{
    stop();
}

// Accepts only "-key=value" with one of the thirteen keys; the first value of a key wins, and
// repeats, unknown keys and malformed items go to *unknown when it is given. For example
// "-user=a", "-user=b", "port=5" and "-=x" give {user: a}, with the last three unknown. A value
// may be empty ("-pwd=").
QMap<QString, QString> StandinEngine::parseArguments(const QStringList &arguments,
                                                     QStringList *unknown)
{
    static const QStringList keys = {QStringLiteral("api_port"),
                                     QStringLiteral("user"),
                                     QStringLiteral("pwd"),
                                     QStringLiteral("proxy_port_start"),
                                     QStringLiteral("proxy_port_num"),
                                     QStringLiteral("program_port"),
                                     QStringLiteral("uuid"),
                                     QStringLiteral("inner_ip"),
                                     QStringLiteral("udp_port"),
                                     QStringLiteral("debug_ip"),
                                     QStringLiteral("debug_port"),
                                     QStringLiteral("user_ip"),
                                     QStringLiteral("effective_time")};
    QMap<QString, QString> values;
    for (const QString &arg : arguments) {
        const int eq = arg.indexOf(QLatin1Char('='));
        // eq > 1 requires at least one character between the dash and the '='.
        const QString key =
            arg.startsWith(QLatin1Char('-')) && eq > 1 ? arg.mid(1, eq - 1) : QString();
        if (key.isEmpty() || !keys.contains(key) || values.contains(key)) {
            if (unknown)
                unknown->append(arg);
            continue;
        }
        values.insert(key, arg.mid(eq + 1));
    }
    return values;
}

// Missing keys give 0 for numbers and an empty string for text; values that are not numbers also
// give 0.
EngineStartValues StandinEngine::valuesFrom(const QMap<QString, QString> &a)
{
    EngineStartValues v;
    v.apiPort = a.value(QStringLiteral("api_port")).toInt();
    v.user = a.value(QStringLiteral("user"));
    v.password = a.value(QStringLiteral("pwd"));
    v.startPort = a.value(QStringLiteral("proxy_port_start")).toInt();
    v.portNum = a.value(QStringLiteral("proxy_port_num")).toInt();
    v.programPort = a.value(QStringLiteral("program_port")).toInt();
    v.uuid = a.value(QStringLiteral("uuid"));
    v.localIp = a.value(QStringLiteral("inner_ip"));
    v.messagePort = a.value(QStringLiteral("udp_port")).toInt();
    v.debugIp = a.value(QStringLiteral("debug_ip"));
    v.debugPort = a.value(QStringLiteral("debug_port")).toInt();
    v.ipBalance = a.value(QStringLiteral("user_ip")).toInt();
    v.effectiveTime = a.value(QStringLiteral("effective_time")).toInt();
    return v;
}

// Uses the argument names, so a record can be compared with the arguments the executable was
// given.
QJsonObject StandinEngine::valuesToJson(const EngineStartValues &v)
{
    return QJsonObject{{QStringLiteral("api_port"), v.apiPort},
                       {QStringLiteral("user"), v.user},
                       {QStringLiteral("pwd"), v.password},
                       {QStringLiteral("proxy_port_start"), v.startPort},
                       {QStringLiteral("proxy_port_num"), v.portNum},
                       {QStringLiteral("program_port"), v.programPort},
                       {QStringLiteral("uuid"), v.uuid},
                       {QStringLiteral("inner_ip"), v.localIp},
                       {QStringLiteral("udp_port"), v.messagePort},
                       {QStringLiteral("debug_ip"), v.debugIp},
                       {QStringLiteral("debug_port"), v.debugPort},
                       {QStringLiteral("user_ip"), v.ipBalance},
                       {QStringLiteral("effective_time"), v.effectiveTime}};
}

// Opens and closes the file for each entry, appending one compact JSON line with a "time" in ms
// since the epoch; when the file cannot be opened, the entry is lost without notice.
void StandinEngine::record(const QJsonObject &entry)
{
    QFile f(m_recordPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    QJsonObject e = entry;
    e.insert(QStringLiteral("time"), QDateTime::currentMSecsSinceEpoch());
    f.write(QJsonDocument(e).toJson(QJsonDocument::Compact) + '\n');
}

// stop runs first, so a second start drops the earlier server and SOCKS processes before the new
// values apply. Returns false, with an error record, when inner_ip:api_port cannot be listened on.
bool StandinEngine::start(const EngineStartValues &values, const QString &form,
                          const QStringList &argv)
{
    stop();
    m_values = values;
    // Settings a test gives before the engine starts (the control endpoints change them
    // later): polls to fail first, and a delay of every poll answer.
    m_failPolls = qEnvironmentVariableIntValue("KIV_STANDIN_FAIL_POLLS");
    m_pollDelayMs = qEnvironmentVariableIntValue("KIV_STANDIN_POLL_DELAY_MS");
    m_recordOnly = qEnvironmentVariableIntValue("KIV_STANDIN_RECORD_ONLY") != 0;
    record({{QStringLiteral("event"), QStringLiteral("start")},
            {QStringLiteral("pid"), QCoreApplication::applicationPid()},
            {QStringLiteral("form"), form},
            {QStringLiteral("values"), valuesToJson(values)},
            {QStringLiteral("argv"), QJsonArray::fromStringList(argv)}});
    // The server is a child of the engine, and the sockets it hands out are children of the server
    // in Qt, so deleting it in stop ends them too.
    m_server = new QTcpServer(this);
    if (!m_server->listen(QHostAddress(values.localIp), quint16(values.apiPort))) {
        record({{QStringLiteral("event"), QStringLiteral("error")},
                {QStringLiteral("text"), m_server->errorString()}});
        delete m_server;
        m_server = nullptr;
        return false;
    }
    // Drains every pending connection; each socket's data goes to onReadyRead, and on disconnect
    // its buffer is dropped and the socket is deleted later, outside its own signal.
    QObject::connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, this,
                             [this, socket] { onReadyRead(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                m_buffers.remove(socket);
                socket->deleteLater();
            });
        }
    });
    return true;
}

// With nothing started this does nothing; m_udp is kept for later messages.
void StandinEngine::stop()
{
    freeAllSocks();
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
}

// Multipart form fields come first, the first of a name winning; otherwise the decoded query item
// is used, e.g. "port" in "port=5&x=1" gives "5". A name found in neither gives an empty string.
QString StandinEngine::Request::field(const QString &name) const
{
    for (const auto &f : fields) {
        if (f.first == name)
            return f.second;
    }
    return QUrlQuery(query).queryItemValue(name, QUrl::FullyDecoded);
}

// Bytes gather per socket until a whole request (headers and Content-Length body) is there; at
// most one request is taken from the buffer per call, and its bytes are removed before answering.
void StandinEngine::onReadyRead(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    Request request;
    int consumed = 0;
    if (!parseRequest(buffer, &request, &consumed))
        return;
    buffer.remove(0, consumed);
    answer(socket, request);
}

// Returns false until headers and body are complete; the partly filled *request is then discarded
// by onReadyRead. For "POST /api/x?port=5 HTTP/1.1" the method is POST, the path /api/x and the
// query port=5; header names are lower-cased and values trimmed.
bool StandinEngine::parseRequest(const QByteArray &data, Request *request, int *consumed)
{
    const int headerEnd = data.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return false;
    // Splitting on '\n' leaves a '\r' on each line; trimming the request line and the header
    // values removes it.
    const QList<QByteArray> lines = data.left(headerEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    if (first.size() < 2)
        return false;
    request->method = first.at(0);
    const QByteArray target = first.at(1);
    const int q = target.indexOf('?');
    request->path = QString::fromUtf8(q < 0 ? target : target.left(q));
    request->query = q < 0 ? QString() : QString::fromUtf8(target.mid(q + 1));
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines.at(i).indexOf(':');
        if (colon > 0)
            request->headers.insert(QString::fromLatin1(lines.at(i).left(colon)).toLower(),
                                    QString::fromUtf8(lines.at(i).mid(colon + 1).trimmed()));
    }
    // No Content-Length means a body of 0 bytes.
    const int length = request->headers.value(QStringLiteral("content-length")).toInt();
    const int bodyStart = headerEnd + 4;
    // Waits for more data while the body is short; *consumed is set only once the request is
    // whole.
    if (data.size() < bodyStart + length)
        return false;
    const QByteArray body = data.mid(bodyStart, length);
    *consumed = bodyStart + length;

    const QString type = request->headers.value(QStringLiteral("content-type"));
    const int b = type.indexOf(QLatin1String("boundary="));
    // Each part runs from its header block to the CRLF before the next delimiter, and its name
    // comes from name="..." in its headers; a "--" right after a delimiter marks the closing one.
    if (type.startsWith(QLatin1String("multipart/form-data")) && b >= 0) {
        QString boundary = type.mid(b + 9).trimmed();
        // A quoted boundary keeps only what lies between the quotes, e.g. boundary="abc" gives
        // abc.
        if (boundary.startsWith(QLatin1Char('"')))
            boundary = boundary.mid(1, boundary.indexOf(QLatin1Char('"'), 1) - 1);
        const QByteArray delimiter = "--" + boundary.toLatin1();
        int pos = body.indexOf(delimiter);
        while (pos >= 0) {
            pos += delimiter.size();
            if (body.mid(pos, 2) == "--")
                break;
            const int partHeaderEnd = body.indexOf("\r\n\r\n", pos);
            const int next = body.indexOf("\r\n" + delimiter, pos);
            // A part with no header end or no following delimiter ends the scan; fields already
            // found stay.
            if (partHeaderEnd < 0 || next < 0)
                break;
            const QByteArray partHeaders = body.mid(pos, partHeaderEnd - pos);
            const int n = partHeaders.indexOf("name=\"");
            const QByteArray name =
                n < 0 ? QByteArray()
                      : partHeaders.mid(n + 6, partHeaders.indexOf('"', n + 6) - n - 6);
            request->fields.append(
                {QString::fromUtf8(name),
                 QString::fromUtf8(body.mid(partHeaderEnd + 4, next - partHeaderEnd - 4))});
            // Skips the CRLF so pos lands on the next delimiter, whose length is added at the
            // loop's top.
            pos = next + 2;
        }
    }
    return true;
}

// Every answer has code and msg; data is left out when it is undefined or null, so passing no data
// omits it.
QByteArray StandinEngine::envelope(int code, const QString &msg, const QJsonValue &data)
{
    QJsonObject o{{QStringLiteral("code"), code}, {QStringLiteral("msg"), msg}};
    if (!data.isUndefined() && !data.isNull())
        o.insert(QStringLiteral("data"), data);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Control requests are not recorded, so the record shows only what the client sent.
void StandinEngine::answer(QTcpSocket *socket, const Request &request)
{
    QJsonObject headers;
    for (auto it = request.headers.cbegin(); it != request.headers.cend(); ++it)
        headers.insert(it.key(), it.value());
    QJsonArray fields;
    for (const auto &f : request.fields)
        fields.append(QJsonArray{f.first, f.second});
    if (!request.path.startsWith(QLatin1String("/control/")))
        record({{QStringLiteral("event"), QStringLiteral("request")},
                {QStringLiteral("method"), QString::fromLatin1(request.method)},
                {QStringLiteral("path"), request.path},
                {QStringLiteral("query"), request.query},
                {QStringLiteral("headers"), headers},
                {QStringLiteral("fields"), fields}});

    int delayMs = 0;
    // handle runs before a cut is applied, so a cut request still has its effects (bound ports,
    // counted polls, used scripted answers) although no answer is sent.
    const QByteArray body = handle(request, &delayMs);
    auto cut = m_cuts.find(request.path);
    // A cut for this path is used up one request at a time; at 0 the path is answered normally
    // again.
    if (cut != m_cuts.end() && cut->left > 0) {
        --cut->left;
        cutLink(*socket, cut->reset);
        return;
    }
    // Every answer is HTTP 200 with a JSON body, whatever the envelope's code.
    const QByteArray reply = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                             "Connection: close\r\nContent-Length: " +
                             QByteArray::number(body.size()) + "\r\n\r\n" + body;
    const auto send = [socket, reply] {
        socket->write(reply);
        socket->disconnectFromHost();
    };
    // The timer has the socket as its context, so a socket destroyed before the delay ends drops
    // the delayed send.
    if (delayMs > 0)
        QTimer::singleShot(delayMs, socket, send);
    else
        send();
}

// Order matters. Control paths return before any delay or scripted answer can apply to them. A
// scripted answer for a path comes before that path's built-in handling, and none of the
// handling's effects happen. /control/ports comes after the scripted check, so it too can be
// scripted. Unknown paths get code 404 in the envelope.
QByteArray StandinEngine::handle(const Request &r, int *delayMs)
{
    const QString &path = r.path;
    if (path == QLatin1String("/control/fail_polls")) {
        // The number of /api/get_server_status polls to answer with "starting" before the first
        // success.
        m_failPolls = r.field(QStringLiteral("count")).toInt();
        return envelope(0);
    }
    if (path == QLatin1String("/control/poll_delay")) {
        m_pollDelayMs = r.field(QStringLiteral("ms")).toInt();
        return envelope(0);
    }
    if (path == QLatin1String("/control/datagram")) {
        const QByteArray text = r.field(QStringLiteral("text")).toUtf8();
        // Code 0 only when every byte of the datagram was written.
        return envelope(sendDatagram(text) == text.size() ? 0 : 1);
    }
    if (path == QLatin1String("/control/answer")) {
        // Keyed by the path to answer; a later call for the same path replaces the script. count
        // defaults to 1, and a count of 0 leaves the built-in answer in place; data is sent as a
        // JSON string.
        Scripted &scripted = m_scripted[r.field(QStringLiteral("path"))];
        scripted.code = r.field(QStringLiteral("code")).toInt();
        scripted.msg = r.field(QStringLiteral("msg"));
        scripted.data = r.field(QStringLiteral("data"));
        const QString count = r.field(QStringLiteral("count"));
        scripted.count = count.isEmpty() ? 1 : count.toInt();
        return envelope(0);
    }
    if (path == QLatin1String("/control/delay")) {
        m_delays[r.field(QStringLiteral("path"))] = r.field(QStringLiteral("ms")).toInt();
        return envelope(0);
    }
    if (path == QLatin1String("/control/record_only")) {
        m_recordOnly = r.field(QStringLiteral("on")) == QLatin1String("1");
        return envelope(0);
    }
    if (path == QLatin1String("/control/cut")) {
        // Any "how" but "close", an empty one included, cuts with a reset; count is how many
        // requests to cut.
        m_cuts[r.field(QStringLiteral("path"))] =
            Cut{r.field(QStringLiteral("count")).toInt(),
                r.field(QStringLiteral("how")) != QLatin1String("close")};
        return envelope(0);
    }
    if (path == QLatin1String("/control/free_datagram")) {
        m_freeDatagrams = r.field(QStringLiteral("on")) == QLatin1String("1");
        return envelope(0);
    }
    *delayMs = m_delays.value(path);
    auto scripted = m_scripted.find(path);
    if (scripted != m_scripted.end() && scripted->count > 0) {
        --scripted->count;
        const QByteArray plain =
            envelope(scripted->code, scripted->msg,
                     scripted->data.isEmpty() ? QJsonValue() : QJsonValue(scripted->data));
        // Scripted answers for /api/set_port_session are encrypted, as the built-in ones are.
        return path == QLatin1String("/api/set_port_session") ? m_cipher.encrypt(plain) : plain;
    }
    if (path == QLatin1String("/control/ports")) {
        QStringList ports;
        for (int p : m_socks.keys())
            ports << QString::number(p);
        return envelope(0, QString(), ports.join(QLatin1Char(',')));
    }

    if (path == QLatin1String("/api/get_server_status")) {
        *delayMs = m_pollDelayMs;
        // With m_failPolls at 2, the first two polls answer code 1 "starting" and the third
        // succeeds with the proxy server address.
        if (m_failPolls > 0) {
            --m_failPolls;
            return envelope(1, QStringLiteral("starting"));
        }
        return envelope(0, QStringLiteral("success"), QLatin1String(kProxyServerAddress));
    }
    if (path == QLatin1String("/api/set_port_session")) {
        // The session user comes encrypted and must decrypt to the user the engine was started
        // with; the answer is encrypted whatever its result.
        const QByteArray user = m_cipher.decrypt(r.field(QStringLiteral("user_session")).toUtf8());
        const int port = r.field(QStringLiteral("port")).toInt();
        QByteArray plain;
        if (user != m_values.user.toUtf8())
            plain = envelope(1, QStringLiteral("user authentication failed"));
        else if (!bindSocks(port))
            plain = envelope(1, QStringLiteral("port can not be bound"));
        else
            plain = envelope(0, QStringLiteral("success"));
        return m_cipher.encrypt(plain);
    }
    if (path == QLatin1String("/api/batch_set_port_session")) {
        const QJsonArray items =
            QJsonDocument::fromJson(r.field(QStringLiteral("data")).toUtf8()).array();
        record({{QStringLiteral("event"), QStringLiteral("batch")},
                {QStringLiteral("count"), items.size()},
                {QStringLiteral("items"), items}});
        // Ports may come as numbers or strings, and toVariant().toInt() reads both; a port that
        // fails to bind does not change the success answer.
        for (const QJsonValue &item : items)
            bindSocks(item.toObject().value(QStringLiteral("port")).toVariant().toInt());
        return envelope(0, QStringLiteral("success"));
    }
    if (path == QLatin1String("/api/set_static_port_session")) {
        return bindSocks(r.field(QStringLiteral("port")).toInt())
                   ? envelope(0)
                   : envelope(1, QStringLiteral("port can not be bound"));
    }
    // With free datagrams on, the freed port is also reported in a code 50 message.
    if (path == QLatin1String("/api/del_port_session")) {
        freeSocks(r.field(QStringLiteral("port")).toInt());
        if (m_freeDatagrams)
            sendDatagram("{\"code\":50,\"data\":\"" + r.field(QStringLiteral("port")).toUtf8() +
                         "\"}");
        return envelope(0);
    }
    if (path == QLatin1String("/api/free_port")) {
        QStringList freed;
        // Only bound ports are freed and listed, e.g. "5,6" with just 5 bound answers "5"; the
        // code 50 message is sent only when something was freed.
        for (const QString &p : r.field(QStringLiteral("port")).split(QLatin1Char(','))) {
            if (m_socks.contains(p.toInt())) {
                freeSocks(p.toInt());
                freed << p;
            }
        }
        if (m_freeDatagrams && !freed.isEmpty())
            sendDatagram("{\"code\":50,\"data\":\"" + freed.join(QLatin1Char(',')).toUtf8() +
                         "\"}");
        return envelope(0, QStringLiteral("success"), freed.join(QLatin1Char(',')));
    }
    // Both paths free every port; a code 100 message follows when free datagrams are on.
    if (path == QLatin1String("/api/freed_proxy_port") ||
        path == QLatin1String("/api/free_all_port")) {
        freeAllSocks();
        if (m_freeDatagrams)
            sendDatagram("{\"code\":100}");
        return envelope(0);
    }
    if (path == QLatin1String("/api/check_port_status")) {
        // The check page is fetched through the port's own SOCKS5 server; the failure names
        // the port in "msg", as the engine does.
        const QString port = r.field(QStringLiteral("port"));
        // On failure msg holds the port and data the reason.
        if (!m_socks.contains(port.toInt()))
            return envelope(1, port, QStringLiteral("port is not bound"));
        const QByteArray body =
            fetchThroughPort(port.toInt(), QUrl(r.field(QStringLiteral("check_url"))));
        const QJsonObject page = QJsonDocument::fromJson(body).object();
        if (page.isEmpty())
            return envelope(1, port, QStringLiteral("check failed"));
        return envelope(0, QString(), page);
    }
    if (path == QLatin1String("/api/reset_port") ||
        path == QLatin1String("/api/refreshUserIpBalance") ||
        path == QLatin1String("/api/check_local"))
        return envelope(0, QStringLiteral("success"));
    // tag is "name:count" parts joined by '-'. Counts are clamped to 0-100, ids run on across
    // parts, and versions restart at 100 in each part: "chrome:2-firefox:1" gives ids 1 and 2 for
    // chrome (100.0, 101.0) and id 3 for firefox (100.0).
    if (path == QLatin1String("/api/create_useragent")) {
        QJsonArray list;
        int id = 1;
        for (const QString &part : r.field(QStringLiteral("tag")).split(QLatin1Char('-'))) {
            const QString browser = part.section(QLatin1Char(':'), 0, 0);
            const int count = qBound(0, part.section(QLatin1Char(':'), 1, 1).toInt(), 100);
            for (int i = 0; i < count; ++i, ++id)
                list.append(QJsonObject{{QStringLiteral("id"), id},
                                        {QStringLiteral("tag"), browser},
                                        {QStringLiteral("user_agent"),
                                         QStringLiteral("Mozilla/5.0 (X11; Linux x86_64) %1/%2.0")
                                             .arg(browser)
                                             .arg(100 + i)}});
        }
        return envelope(0, QStringLiteral("success"), list);
    }
    // num is clamped to 0-50, and ports run upward from "port", or from proxy_port_start when none
    // is given. A port that fails to bind is skipped but still uses up its place, so num 3 from
    // 5000 with 5001 failing yields 5000 and 5002.
    if (path == QLatin1String("/api/batch_get_ip")) {
        const int num = qBound(0, r.field(QStringLiteral("num")).toInt(), 50);
        int port = r.field(QStringLiteral("port")).toInt();
        if (port <= 0)
            port = m_values.startPort;
        if (num == 0)
            return envelope(1, QStringLiteral("No usable IP was obtained"));
        QJsonArray lines;
        for (int i = 0; i < num; ++i, ++port) {
            if (!bindSocks(port))
                continue;
            // The address follows the index i, so skipped ports leave gaps here too.
            const QString ip = QStringLiteral("198.51.100.%1").arg(10 + i);
            lines.append(QJsonObject{
                {QStringLiteral("country"), QStringLiteral("US")},
                {QStringLiteral("state"), QStringLiteral("NewYork")},
                {QStringLiteral("city"), QStringLiteral("newyork")},
                {QStringLiteral("postal"), QStringLiteral("10001")},
                {QStringLiteral("isp"), QStringLiteral("Standin ISP")},
                {QStringLiteral("iso"), QStringLiteral("US")},
                {QStringLiteral("server"), QString::fromLatin1(m_cipher.encrypt("standin-server"))},
                {QStringLiteral("sn"), QString::fromLatin1(m_cipher.encrypt(ip.toUtf8()))},
                {QStringLiteral("ip"), ip},
                {QStringLiteral("server_region"), QStringLiteral("us")},
                {QStringLiteral("port"), port},
                {QStringLiteral("check_type"), r.field(QStringLiteral("auth")).toInt()}});
        }
        if (lines.isEmpty())
            return envelope(1, QStringLiteral("No usable IP was obtained"));
        // The lines reach the client by UDP as a code 0 message; the HTTP answer carries only
        // success.
        sendDatagram(
            QJsonDocument(QJsonObject{{QStringLiteral("code"), 0}, {QStringLiteral("data"), lines}})
                .toJson(QJsonDocument::Compact));
        return envelope(0, QStringLiteral("success"));
    }
    return envelope(404, QStringLiteral("unknown path"));
}

// Binding a port that is already bound succeeds without a second process. In record-only mode the
// map gets a null entry, which freeSocks just removes.
bool StandinEngine::bindSocks(int port)
{
    if (port <= 0 || port > 65535)
        return false;
    if (m_socks.contains(port))
        return true;
    if (m_recordOnly) {
        // The port counts as bound; nothing listens on it.
        m_socks.insert(port, nullptr);
        return true;
    }
    auto *process = new SocksProcess(this);
    process->setProgram(microsocksProgram());
    // Loopback only: without credentials microsocks is an open proxy.
    process->setArguments({QStringLiteral("-i"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                           QString::number(port)});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start();
    // Only a failure to start within 3 s is reported; a started process need not be listening yet.
    if (!process->waitForStarted(3000)) {
        record({{QStringLiteral("event"), QStringLiteral("error")},
                {QStringLiteral("text"), process->errorString()}});
        delete process;
        return false;
    }
    m_socks.insert(port, process);
    record({{QStringLiteral("event"), QStringLiteral("socks")},
            {QStringLiteral("port"), port},
            {QStringLiteral("pid"), process->processId()}});
    return true;
}

void StandinEngine::freeSocks(int port)
{
    // take removes the entry first, so a missing port and a record-only null entry both end here.
    QProcess *process = m_socks.take(port);
    if (!process)
        return;
    // By its own process id: other tests run microsocks servers of their own.
    process->kill();
    // Waits up to 3 s for the killed process to finish before its object is deleted.
    process->waitForFinished(3000);
    delete process;
}

// Goes to the inner_ip:udp_port given at start; returns the number of bytes written, or -1.
qint64 StandinEngine::sendDatagram(const QByteArray &text)
{
    // One socket for every message, kept open: the client takes messages only from a
    // socket the engine still holds, and one closed at once may be gone before it looks.
    if (!m_udp)
        m_udp = new QUdpSocket(this);
    return m_udp->writeDatagram(text, QHostAddress(m_values.localIp),
                                quint16(m_values.messagePort));
}

void StandinEngine::freeAllSocks()
{
    // The keys are copied first because freeSocks removes entries while the loop runs.
    const QList<int> ports = m_socks.keys();
    for (int p : ports)
        freeSocks(p);
}
