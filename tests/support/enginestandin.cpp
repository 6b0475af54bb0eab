#include "enginestandin.h"

#include "core/controller.h"
#include "testports.h"
#include "testtime.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <sys/prctl.h>

#ifndef KIV_STANDIN_ENGINE_DIR
#error "KIV_STANDIN_ENGINE_DIR must name the built stand-in engine folder"
#endif

QString EngineStandin::builtDir()
{
    return QStringLiteral(KIV_STANDIN_ENGINE_DIR);
}

bool EngineStandin::install(const QString &programDir, int forms)
{
    const auto copy = [&](const QString &name) {
        const QString target = programDir + QLatin1Char('/') + name;
        // Any earlier copy is removed first, because QFile::copy does not overwrite an existing
        // target.
        QFile::remove(target);
        return QFile::copy(builtDir() + QLatin1Char('/') + name, target);
    };
    bool ok = true;
    // Each chosen form is copied even if an earlier copy failed; ok stays false once any copy
    // fails.
    if (forms & Library)
        ok = copy(QStringLiteral("libkivs5.so")) && ok;
    if (forms & Executable)
        ok = copy(QStringLiteral("KivLocalProxy.exe")) && ok;
    return ok;
}

void EngineStandin::adoptOrphans()
{
    ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
}

int EngineStandin::freeTcpPort()
{
    return TestPorts::take();
}

void EngineStandin::useOwnPorts(Controller &controller, int portNum)
{
    // A short status interval gives the quick readiness poll.
    controller.setServerStatusInterval(50);
    // A range, as the program's own: an engine ended with its polls still connected leaves
    // its API port in TIME_WAIT for a minute, which counts as taken, and the next start
    // takes the next port of the range.
    constexpr int kApiPorts = 8;
    const int api = TestPorts::take(kApiPorts);
    // The same eight-port range, from api up to api + 8, is passed for both of the Controller's
    // engine API ranges.
    controller.setEngineApiRanges({api, api + kApiPorts}, {api, api + kApiPorts});
    // qMax keeps at least one port reserved when portNum is 0 or negative.
    controller.setStartPort(TestPorts::take(qMax(portNum, 1)));
    controller.setPortNum(portNum);
    controller.setPortForProgrameProxy(freeTcpPort());
}

// With a timeout, a refused connection is tried again until it runs out: the engine records
// its start before it listens.
bool EngineStandin::canConnect(int port, int timeoutMs)
{
    QDeadlineTimer deadline(TestTime::ms(timeoutMs));
    for (;;) {
        QTcpSocket socket;
        socket.setProxy(QNetworkProxy::NoProxy);
        socket.connectToHost(QHostAddress::LocalHost, quint16(port));
        // Each attempt waits up to one second. When the scaled timeout is zero the deadline has
        // already passed, so a refused first attempt returns false at once.
        if (socket.waitForConnected(1000))
            return true;
        if (deadline.hasExpired())
            return false;
        QTest::qWait(50);
    }
}

QString EngineStandin::recordPath() const
{
    return m_dir + QStringLiteral("/engine-record.jsonl");
}

QList<QJsonObject> EngineStandin::records() const
{
    QList<QJsonObject> list;
    QFile f(recordPath());
    if (!f.open(QIODevice::ReadOnly))
        return list;
    // Blank lines, and lines that do not parse into a non-empty object, are skipped.
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (!o.isEmpty())
            list.append(o);
    }
    return list;
}

QList<QJsonObject> EngineStandin::records(const QString &event) const
{
    QList<QJsonObject> list;
    for (const QJsonObject &o : records()) {
        if (o.value(QStringLiteral("event")).toString() == event)
            list.append(o);
    }
    return list;
}

QList<QJsonObject> EngineStandin::requests(const QString &path) const
{
    QList<QJsonObject> list;
    for (const QJsonObject &o : records(QStringLiteral("request"))) {
        if (o.value(QStringLiteral("path")).toString() == path)
            list.append(o);
    }
    return list;
}

bool EngineStandin::waitFor(const QString &event, int count, int timeoutMs) const
{
    QElapsedTimer t;
    t.start();
    // The whole record file is reread every 20 ms until enough matching records exist.
    while (records(event).size() < count) {
        if (t.elapsed() > TestTime::ms(timeoutMs))
            return false;
        QTest::qWait(20);
    }
    return true;
}

bool EngineStandin::waitForRequests(const QString &path, int count, int timeoutMs) const
{
    QElapsedTimer t;
    t.start();
    while (requests(path).size() < count) {
        if (t.elapsed() > TestTime::ms(timeoutMs))
            return false;
        QTest::qWait(20);
    }
    return true;
}

namespace {

// Runs a local event loop until the reply finishes or the scaled timeout fires. It returns the
// body only if the reply finished, then always aborts and deletes the reply, so callers must not
// touch it afterwards.
QByteArray finish(QNetworkReply *reply, int timeoutMs)
{
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(TestTime::ms(timeoutMs), &loop, &QEventLoop::quit);
    // If the reply has already finished, its finished signal was already sent, and exec would sit
    // out the whole timeout.
    if (!reply->isFinished())
        loop.exec();
    const QByteArray body = reply->isFinished() ? reply->readAll() : QByteArray();
    reply->abort();
    delete reply;
    return body;
}

} // namespace

QJsonObject EngineStandin::control(int apiPort, const QString &path,
                                   const QList<QPair<QString, QString>> &fields, int timeoutMs)
{
    // An empty or non-JSON body yields an empty object.
    return QJsonDocument::fromJson(post(apiPort, path, fields, timeoutMs)).object();
}

QJsonObject EngineStandin::get(int apiPort, const QString &pathAndQuery, int timeoutMs)
{
    QNetworkAccessManager manager;
    // Turning the proxy off keeps a system or environment proxy from handling requests to
    // 127.0.0.1.
    manager.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    QNetworkRequest request(
        QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(apiPort).arg(pathAndQuery)));
    return QJsonDocument::fromJson(finish(manager.get(request), timeoutMs)).object();
}

QByteArray EngineStandin::post(int apiPort, const QString &path,
                               const QList<QPair<QString, QString>> &fields, int timeoutMs)
{
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const auto &f : fields) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"").arg(f.first));
        part.setBody(f.second.toUtf8());
        multipart->append(part);
    }
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(apiPort).arg(path)));
    QNetworkReply *reply = manager.post(request, multipart);
    // Parenting the multipart to the reply ties its lifetime to the reply, so deleting the reply
    // in finish also frees it.
    multipart->setParent(reply);
    return finish(reply, timeoutMs);
}
