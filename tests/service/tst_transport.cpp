#include <QtTest>

#include <QDir>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTcpServer>

#include "core/controller.h"
#include "logcapture.h"
#include "model/userinfo.h"
#include "service/httptransport.h"
#include "service/qreplytimeout.h"
#include "standinbackend.h"
#include "testcerts.h"
#include "testenv.h"
#include "testtime.h"

namespace {

// Short deadline for the cases that measure one; the others get one that no run reaches,
// so a slow TLS handshake on a loaded machine never turns an expected answer into a
// time-out, and end what must time out with HttpTransport::expireDeadlines.
constexpr int kDeadlineMs = 800;
constexpr int kReplyDeadlineMs = 10 * 60 * 1000;
// How long a test waits for what must come (on a loaded machine under the sanitizers).
constexpr int kWaitMs = 20000;

// Where the stand-in's CA is trusted from: the deployment's extra CA file (the transport
// then reads the whole system store as well, most of a case's time under the sanitizers
// on a loaded machine) or the default TLS configuration of the process.
enum class TrustedCa
{
    DefaultConfiguration,
    ExtraCaFile
};

// A Controller whose account host is a TLS stand-in with the test CA trusted, and a
// request deadline.
struct Fixture
{
    explicit Fixture(int deadlineMs = kReplyDeadlineMs,
                     TrustedCa trusted = TrustedCa::DefaultConfiguration)
        : tlsBefore(QSslConfiguration::defaultConfiguration())
    {
        backend.setCipherKey(Deployment::defaults().cipherKey.toLatin1());
        ok = backend.setCertificate(TestCerts::serverCert(), TestCerts::serverKey()) &&
             backend.listen();
        Deployment d = Deployment::defaults();
        d.accountHost = backend.baseUrl();
        d.catalogueHostSocks = backend.baseUrl();
        d.catalogueHostHttp = backend.baseUrl();
        if (trusted == TrustedCa::ExtraCaFile) {
            d.extraCaFile = TestCerts::caFile();
        } else {
            QSslConfiguration tls = tlsBefore;
            tls.setCaCertificates(QSslCertificate::fromPath(TestCerts::caFile()));
            QSslConfiguration::setDefaultConfiguration(tls);
        }
        controller =
            std::make_unique<Controller>(AppEnvironment{env.programDir(), env.documentsDir(), d});
        controller->transport()->setTimeoutPeriod(deadlineMs);
        controller->transport()->setGetTimeoutPeriod(deadlineMs);
    }
    ~Fixture()
    {
        controller.reset();
        UserInfo::getInstance()->setSessionId(QString());
        UserInfo::getInstance()->setUserName(QString());
        QSslConfiguration::setDefaultConfiguration(tlsBefore);
    }

    void post(const QString &path, const QList<QPair<QString, QString>> &fields = {},
              const QString &tag = QString(), const QString &base = QString())
    {
        QHttpMultiPart *form = controller->newForm();
        for (const auto &f : fields)
            controller->addFormData(form, f.first, f.second);
        controller->httpRequestPost((base.isEmpty() ? backend.baseUrl() : base) + path, form, tag);
    }

    const QSslConfiguration tlsBefore;
    TestEnv env;
    StandinBackend backend;
    bool ok = false;
    std::unique_ptr<Controller> controller;
};

// Waits until the event loop has run for a while (answers that must not arrive).
void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A reply whose running state the test sets.
class FakeReply : public QNetworkReply
{
public:
    explicit FakeReply(bool finished)
    {
        open(QIODevice::ReadOnly);
        setFinished(finished);
    }
    void finish() { setFinished(true); }
    void abort() override {}

protected:
    qint64 readData(char *, qint64) override { return -1; }
};

} // namespace

class TestTransport : public QObject
{
    Q_OBJECT
private slots:
    void replyTimeoutFiresOnceWhileRunning();
    void commonHeadersAndFieldsInOrder();
    void emptyFormIsAnEmptyMultipartBody();
    void repliesReachTheRouter();
    void httpErrorIsLoggedThenTimesOut();
    void answerAfterTheDeadlineIsIgnored();
    void untrustedCertificateFails();
    void certificateFailuresAreLoggedByName_data();
    void certificateFailuresAreLoggedByName();
    void engineApiIsPlainHttp();
    void extractionLinkIsCheckedNotRouted();
    void oversizedAndCutRepliesAreNetworkErrors();
    void runawayReplyIsStoppedAsTooLarge();
    void lineListRepliesOfEitherVariantAreRouted();
    void latestManagerNeverDangles();
    void heldRequestsLeaveInOrderOnRelease();
    void chargedRequestsAreDeliveredOnce_data();
    void chargedRequestsAreDeliveredOnce();
    void extractionLinkIsFetchedOnce();
};

void TestTransport::replyTimeoutFiresOnceWhileRunning()
{
    // Never before the deadline, measured on the clock (a coarse timer fires up to 5%
    // early).
    FakeReply running(false);
    QElapsedTimer clock;
    clock.start();
    QSignalSpy fired(new QReplyTimeout(&running, 400), &QReplyTimeout::timeout);
    QVERIFY(fired.wait(TestTime::ms(kWaitMs)));
    QVERIFY2(clock.elapsed() >= 400, qPrintable(QString::number(clock.elapsed())));
    settle(200);
    QCOMPARE(fired.count(), 1);

    // Already finished when the deadline is made: no timer at all.
    FakeReply done(true);
    auto *idle = new QReplyTimeout(&done, 10);
    QSignalSpy none(idle, &QReplyTimeout::timeout);
    settle(100);
    QCOMPARE(none.count(), 0);

    // Finished before the deadline: nothing fires.
    FakeReply late(false);
    QSignalSpy quiet(new QReplyTimeout(&late, 50), &QReplyTimeout::timeout);
    late.finish();
    settle(200);
    QCOMPARE(quiet.count(), 0);
}

void TestTransport::commonHeadersAndFieldsInOrder()
{
    Fixture f(kReplyDeadlineMs, TrustedCa::ExtraCaFile);
    QVERIFY(f.ok);
    UserInfo::getInstance()->setSessionId(QStringLiteral("sess-42"));
    UserInfo::getInstance()->setUserName(QStringLiteral("ana@example.com"));
    f.controller->setLanguage(QStringLiteral("zh-TW"));
    f.backend.setAnswer(QStringLiteral("/api/login"), StandinAnswer::envelope(0));

    const qint64 before = QDateTime::currentSecsSinceEpoch();
    f.post(QStringLiteral("/api/login"),
           {{QStringLiteral("username"), QStringLiteral("ana@example.com")},
            {QStringLiteral("password"), QStringLiteral("p\"w; d")},
            {QStringLiteral("country"), QStringLiteral("Zürich 北京")},
            {QStringLiteral("country"), QString()}});
    QVERIFY(f.backend.waitForRequests(1, TestTime::ms(15000)));
    const RecordedRequest r = f.backend.requests().at(0);
    QCOMPARE(r.method, QByteArray("POST"));
    QCOMPARE(r.path, QStringLiteral("/api/login"));

    const QList<QByteArray> nine = {"session-id", "platform", "oem",       "language", "channel",
                                    "union-id",   "version",  "timestamp", "username"};
    const QList<QByteArray> names = r.headerNames();
    int last = -1;
    for (const QByteArray &name : nine) {
        const int at = names.indexOf(name);
        QVERIFY2(at > last, name.constData());
        QCOMPARE(names.count(name), 1);
        last = at;
    }
    QCOMPARE(r.header("session-id"), QByteArray("sess-42"));
    QCOMPARE(r.header("platform"), QByteArray("pc"));
    QCOMPARE(r.header("oem"), QByteArray("kivproxy"));
    QCOMPARE(r.header("language"), QByteArray("zh-TW"));
    QCOMPARE(r.header("channel"), QByteArray("normal"));
    QVERIFY(!f.controller->getUuid().isEmpty());
    QCOMPARE(r.header("union-id"), f.controller->getUuid().toUtf8());
    QCOMPARE(r.header("version"), QByteArray("2.1.0"));
    const qint64 stamp = r.header("timestamp").toLongLong();
    QVERIFY(stamp >= before && stamp <= QDateTime::currentSecsSinceEpoch());
    QCOMPARE(r.header("username"), QByteArray("ana@example.com"));
    // No signature or other header of ours.
    for (const QByteArray &name : names)
        QVERIFY2(!name.contains("sign"), name.constData());

    QVERIFY(r.multipart);
    QCOMPARE(r.fieldNames(), QStringList({QStringLiteral("username"), QStringLiteral("password"),
                                          QStringLiteral("country"), QStringLiteral("country")}));
    QCOMPARE(r.fields.at(1).second, QByteArray("p\"w; d"));
    QCOMPARE(r.fields.at(2).second, QStringLiteral("Zürich 北京").toUtf8());
    QCOMPARE(r.fields.at(3).second, QByteArray());
    QVERIFY(r.body.contains("Content-Disposition: form-data; name=\"username\"\r\n\r\n"));
    QVERIFY(r.header("content-type").startsWith("multipart/form-data; boundary="));
}

void TestTransport::emptyFormIsAnEmptyMultipartBody()
{
    Fixture f;
    QVERIFY(f.ok);
    f.backend.setAnswer(QStringLiteral("/api/config"), StandinAnswer::envelope(0));
    f.post(QStringLiteral("/api/config"));
    QVERIFY(f.backend.waitForRequests(1, TestTime::ms(15000)));
    const RecordedRequest r = f.backend.requests().at(0);
    QVERIFY(r.multipart);
    QVERIFY(r.fields.isEmpty());
    // Signed out: both account headers are there, empty.
    QVERIFY(r.headerNames().contains("session-id"));
    QCOMPARE(r.header("session-id"), QByteArray());
    QCOMPARE(r.header("username"), QByteArray());
}

void TestTransport::repliesReachTheRouter()
{
    Fixture f;
    QVERIFY(f.ok);
    LogCapture log;
    QSignalSpy jsonError(f.controller.get(), &Controller::jsonError);

    f.backend.setAnswer(QStringLiteral("/api/anchor_log"),
                        StandinAnswer::envelope(0, QStringLiteral("logged")));
    // Two identical requests are routed one by one.
    f.post(QStringLiteral("/api/anchor_log"));
    f.post(QStringLiteral("/api/anchor_log"));
    QTRY_COMPARE_WITH_TIMEOUT(log.count(QStringLiteral("dealPushAnchorLog:")), 2,
                              TestTime::ms(kWaitMs));

    f.backend.setAnswer(QStringLiteral("/api/feedback"),
                        StandinAnswer::raw("<html>oops</html>", 200, "text/html"));
    f.post(QStringLiteral("/api/feedback"));
    QTRY_COMPARE_WITH_TIMEOUT(jsonError.count(), 1, TestTime::ms(kWaitMs));

    // Routed once they arrived (the router handles a reply in the same emission).
    QSignalSpy arrived(f.controller->transport(), &HttpTransport::replyArrived);
    f.backend.setAnswer(QStringLiteral("/api/bulletin"), StandinAnswer::raw("{}"));
    f.backend.setAnswer(QStringLiteral("/api/advert"), StandinAnswer::raw("[]"));
    f.post(QStringLiteral("/api/bulletin"));
    f.post(QStringLiteral("/api/advert"), {}, QStringLiteral("2"));
    QTRY_COMPARE_WITH_TIMEOUT(arrived.count(), 2, TestTime::ms(kWaitMs));
    QCOMPARE(jsonError.count(), 1);
    QVERIFY(!log.contains(QStringLiteral("api is invailed")));

    // The port-session reply is a token of the JSON text.
    f.backend.setAnswer(QStringLiteral("/api/set_port_session"),
                        f.backend.ciphered(QJsonObject{{QStringLiteral("code"), 0}}));
    f.post(QStringLiteral("/api/set_port_session"), {}, QStringLiteral("40001:0:1.2.3.4"));
    QTRY_COMPARE_WITH_TIMEOUT(arrived.count(), 3, TestTime::ms(kWaitMs));
    QCOMPARE(jsonError.count(), 1);
}

void TestTransport::httpErrorIsLoggedThenTimesOut()
{
    StandinAnswer error = StandinAnswer::envelope(0);
    error.status = 500;
    {
        // Handled like its time-out once the deadline passes, and only then.
        Fixture f;
        QVERIFY(f.ok);
        LogCapture log;
        QSignalSpy jsonError(f.controller.get(), &Controller::jsonError);
        QSignalSpy timeout(f.controller.get(), &Controller::getConfigTimeout);
        QSignalSpy failed(f.controller->transport(), &HttpTransport::requestFailed);
        QSignalSpy timedOut(f.controller->transport(), &HttpTransport::requestTimedOut);
        f.backend.setAnswer(QStringLiteral("/api/config"), error);
        f.post(QStringLiteral("/api/config"));
        QVERIFY(failed.wait(TestTime::ms(kWaitMs)));
        QVERIFY(log.contains(QStringLiteral("NetError:")));
        QVERIFY(log.contains(QStringLiteral(":reply err:")));
        QCOMPARE(timeout.count(), 0);
        f.controller->transport()->expireDeadlines();
        QVERIFY(timeout.wait(TestTime::ms(kWaitMs)));
        QCOMPARE(timedOut.count(), 1);
        QCOMPARE(timedOut.at(0).at(1).toBool(), true); // after the network error
        // Another pass of every deadline finds nothing left.
        f.controller->transport()->expireDeadlines();
        QCoreApplication::processEvents();
        QCOMPARE(timeout.count(), 1);
        QCOMPARE(jsonError.count(), 0);
    }
    {
        // Never before the deadline, measured on the clock.
        Fixture f(kDeadlineMs);
        QVERIFY(f.ok);
        QSignalSpy timeout(f.controller.get(), &Controller::getConfigTimeout);
        f.backend.setAnswer(QStringLiteral("/api/config"), error);
        QElapsedTimer clock;
        clock.start();
        f.post(QStringLiteral("/api/config"));
        QVERIFY(timeout.wait(TestTime::ms(kWaitMs)));
        QVERIFY2(clock.elapsed() >= kDeadlineMs, qPrintable(QString::number(clock.elapsed())));
    }
}

void TestTransport::answerAfterTheDeadlineIsIgnored()
{
    Fixture f(kDeadlineMs);
    QVERIFY(f.ok);
    QSignalSpy jsonError(f.controller.get(), &Controller::jsonError);
    QSignalSpy timeout(f.controller.get(), &Controller::getConfigTimeout);
    // Were the late answer routed, its body would raise jsonError.
    f.backend.setAnswer(QStringLiteral("/api/config"),
                        StandinAnswer::raw("late and not JSON").delayed(kDeadlineMs * 2));
    QElapsedTimer clock;
    clock.start();
    f.post(QStringLiteral("/api/config"));
    QVERIFY(timeout.wait(TestTime::ms(kWaitMs)));
    // Never before the deadline.
    QVERIFY2(clock.elapsed() >= kDeadlineMs, qPrintable(QString::number(clock.elapsed())));
    // The transfer is cancelled and the reply released at once.
    QTRY_COMPARE_WITH_TIMEOUT(f.controller->transport()->findChildren<QNetworkReply *>().size(), 0,
                              TestTime::ms(kWaitMs));
    // No deadline is left to fire a second time.
    f.controller->transport()->expireDeadlines();
    QCoreApplication::processEvents();
    QCOMPARE(timeout.count(), 1);
    QCOMPARE(jsonError.count(), 0);
}

void TestTransport::untrustedCertificateFails()
{
    Fixture f(kReplyDeadlineMs, TrustedCa::ExtraCaFile);
    QVERIFY(f.ok);
    StandinBackend rogue;
    QVERIFY(rogue.setCertificate(TestCerts::untrustedCert(), TestCerts::untrustedKey()));
    QVERIFY(rogue.listen());
    rogue.setAnswer(QStringLiteral("/api/anchor_log"), StandinAnswer::envelope(0));
    LogCapture log;
    QSignalSpy jsonError(f.controller.get(), &Controller::jsonError);

    f.post(QStringLiteral("/api/anchor_log"), {}, QString(), rogue.baseUrl());
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("NetError:")), TestTime::ms(kWaitMs));
    QVERIFY(rogue.requests().isEmpty());
    QVERIFY(!log.contains(QStringLiteral("dealPushAnchorLog:")));
    QCOMPARE(jsonError.count(), 0);
    // The trusted stand-in on the same transport still works.
    f.backend.setAnswer(QStringLiteral("/api/anchor_log"), StandinAnswer::envelope(0));
    f.post(QStringLiteral("/api/anchor_log"));
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("dealPushAnchorLog:")),
                             TestTime::ms(kWaitMs));
}

void TestTransport::certificateFailuresAreLoggedByName_data()
{
    QTest::addColumn<QString>("cert");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name"); // what the log line calls the failure
    QTest::newRow("unknown CA") << TestCerts::untrustedCert() << TestCerts::untrustedKey()
                                << QStringLiteral("unknown issuer");
    QTest::newRow("wrong host") << TestCerts::wrongHostCert() << TestCerts::wrongHostKey()
                                << QStringLiteral("host name mismatch");
}

// "SSL handshake failed" alone does not tell a missing CA file from a wrong host.
void TestTransport::certificateFailuresAreLoggedByName()
{
    QFETCH(QString, cert);
    QFETCH(QString, key);
    QFETCH(QString, name);
    Fixture f(kReplyDeadlineMs, TrustedCa::ExtraCaFile);
    QVERIFY(f.ok);
    StandinBackend peer;
    QVERIFY(peer.setCertificate(cert, key));
    QVERIFY(peer.listen());
    peer.setAnswer(QStringLiteral("/api/anchor_log"), StandinAnswer::envelope(0));
    LogCapture log;

    f.post(QStringLiteral("/api/anchor_log"), {}, QString(), peer.baseUrl());
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("NetError:")), TestTime::ms(kWaitMs));
    QVERIFY(peer.requests().isEmpty());
    QString line;
    for (const QString &message : log.messages()) {
        if (message.contains(QLatin1String("NetError:")))
            line = message;
    }
    QVERIFY2(line.contains(name), qPrintable(line));
    QVERIFY2(line.contains(peer.baseUrl()), qPrintable(line));
}

void TestTransport::engineApiIsPlainHttp()
{
    Fixture f;
    QVERIFY(f.ok);
    StandinBackend engine;
    QVERIFY(engine.listen());
    QVERIFY(engine.baseUrl().startsWith(QLatin1String("http://127.0.0.1:")));
    engine.setAnswer(QStringLiteral("/api/get_server_status"),
                     StandinAnswer::envelope(0, QString(), QStringLiteral("data"),
                                             QStringLiteral("proxy.example.com")));
    f.post(QStringLiteral("/api/get_server_status"), {{QStringLiteral("a"), QStringLiteral("1")}},
           QString(), engine.baseUrl());
    QVERIFY(engine.waitForRequests(1));
    QCOMPARE(engine.requests().at(0).header("platform"), QByteArray("pc"));
    QCOMPARE(engine.requests().at(0).fieldNames(), QStringList({QStringLiteral("a")}));
}

void TestTransport::extractionLinkIsCheckedNotRouted()
{
    Fixture f;
    QVERIFY(f.ok);
    StandinBackend engine;
    QVERIFY(engine.listen());
    QSignalSpy noIp(f.controller.get(), &Controller::autoProxyPortNoIP);
    QSignalSpy jsonError(f.controller.get(), &Controller::jsonError);
    LogCapture log;

    engine.queueAnswer(QStringLiteral("/api/batch_get_ip"),
                       StandinAnswer::raw("No usable IP was obtained"));
    const QString link = engine.baseUrl() + QStringLiteral("/api/batch_get_ip");
    f.controller->httpRequestByGet(link, QStringLiteral("num=1&country=US&t=txt"));
    QVERIFY(noIp.wait(TestTime::ms(kWaitMs)));
    QVERIFY(log.contains(QStringLiteral("httpRequestByGet:")));
    const RecordedRequest r = engine.requests().at(0);
    QCOMPARE(r.method, QByteArray("GET"));
    QCOMPARE(r.query, QStringLiteral("num=1&country=US&t=txt"));
    QCOMPARE(r.header("oem"), QByteArray("kivproxy"));

    // A text answer with lines, a JSON answer and a late answer: nothing is reported.
    engine.queueAnswer(QStringLiteral("/api/batch_get_ip"), StandinAnswer::raw("1.2.3.4:40000"));
    engine.queueAnswer(QStringLiteral("/api/batch_get_ip"),
                       StandinAnswer::raw(R"({"code":0,"data":[]})"));
    engine.queueAnswer(QStringLiteral("/api/batch_get_ip"),
                       StandinAnswer::raw("No usable IP was obtained").delayed(kWaitMs));
    const auto running = [&f] {
        return f.controller->transport()->findChildren<QNetworkReply *>().size();
    };
    for (int i = 0; i < 3; ++i)
        f.controller->httpRequestByGet(link, QStringLiteral("num=1"));
    QVERIFY(engine.waitForRequests(4, kWaitMs));
    // The two prompt answers are in; the late one's deadline passes and it is dropped.
    QTRY_COMPARE_WITH_TIMEOUT(running(), 1, TestTime::ms(kWaitMs));
    f.controller->transport()->expireDeadlines();
    QTRY_COMPARE_WITH_TIMEOUT(running(), 0, TestTime::ms(kWaitMs));
    QCOMPARE(noIp.count(), 1);
    QCOMPARE(jsonError.count(), 0);
    QVERIFY(!log.contains(QStringLiteral("api is invailed")));
}

void TestTransport::oversizedAndCutRepliesAreNetworkErrors()
{
    // The deadline never passes by itself: both failures are network errors however long
    // the big body and the cut one take on a loaded machine, and then take the time-out's
    // way when the deadlines pass.
    Fixture f;
    QVERIFY(f.ok);
    f.controller->transport()->setMaxReplyBytes(64 * 1024);
    QSignalSpy jsonError(f.controller.get(), &Controller::jsonError);
    QSignalSpy area(f.controller.get(), &Controller::getAreaListTimeout);
    QSignalSpy asn(f.controller.get(), &Controller::getAsnListTimeout);
    QSignalSpy failed(f.controller->transport(), &HttpTransport::requestFailed);
    LogCapture log;

    f.backend.setAnswer(QStringLiteral("/v2/get_area_list"),
                        StandinAnswer::raw(QByteArray(512 * 1024, '{')));
    f.backend.setAnswer(QStringLiteral("/v2/get_asn_list"),
                        StandinAnswer::cut(10, R"({"code":0,"data":{"US":[]}})"));
    f.post(QStringLiteral("/v2/get_area_list"));
    f.post(QStringLiteral("/v2/get_asn_list"));
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 2, TestTime::ms(kWaitMs));
    QCOMPARE(area.count() + asn.count(), 0);
    f.controller->transport()->expireDeadlines();
    QTRY_COMPARE_WITH_TIMEOUT(area.count() + asn.count(), 2, TestTime::ms(kWaitMs));
    QCOMPARE(area.count(), 1);
    QCOMPARE(asn.count(), 1);
    QCOMPARE(log.count(QStringLiteral("NetError:")), 2);
    QCOMPARE(jsonError.count(), 0);
    // The oversized one says so, and no part of a body reaches the log.
    QCOMPARE(log.count(QStringLiteral("reply too large")), 1);
    QVERIFY(!log.contains(QStringLiteral("{{{{")));
    QVERIFY(!log.contains(QStringLiteral("\"code\":0")));
}

// A body that keeps coming is stopped while it runs; the log says why, not "Operation
// canceled".
void TestTransport::runawayReplyIsStoppedAsTooLarge()
{
    Fixture f;
    QVERIFY(f.ok);
    f.controller->transport()->setMaxReplyBytes(64 * 1024);
    QSignalSpy partner(f.controller.get(), &Controller::getPartnerInfoTimeout);
    QSignalSpy failed(f.controller->transport(), &HttpTransport::requestFailed);
    LogCapture log;
    // Announces 4 MiB and sends a quarter of a MiB of it before it stops.
    f.backend.setAnswer(QStringLiteral("/api/get_partner_info"),
                        StandinAnswer::cut(256 * 1024, QByteArray(4 * 1024 * 1024, 'x')));
    f.post(QStringLiteral("/api/get_partner_info"));
    QVERIFY(failed.wait(TestTime::ms(kWaitMs)));
    f.controller->transport()->expireDeadlines();
    QVERIFY(partner.wait(TestTime::ms(kWaitMs)));
    QCOMPARE(log.count(QStringLiteral("NetError:")), 1);
    QCOMPARE(log.count(QStringLiteral("reply too large")), 1);
    QVERIFY(!log.contains(QStringLiteral("Operation canceled")));
    QVERIFY(!log.contains(QStringLiteral("xxxx")));
}

void TestTransport::lineListRepliesOfEitherVariantAreRouted()
{
    Fixture f;
    QVERIFY(f.ok);
    QSignalSpy all(f.controller.get(), &Controller::getLineListStatus);
    QSignalSpy autoLine(f.controller.get(), &Controller::getLineListForAutoStatus);
    const StandinAnswer empty =
        StandinAnswer::envelope(0, QString(), QStringLiteral("data"), QJsonArray());
    f.backend.setAnswer(QStringLiteral("/i/get_line_list"), empty);
    f.backend.setAnswer(QStringLiteral("/v2/get_line_list"), empty);
    // A request of the HTTP variant answered after the switch to SOCKS5, and one of the
    // current variant: each reaches the line-list handler with its own tag.
    f.controller->changeResDomain(true);
    f.controller->setIsStartProgramAutoProxy(true); // a rotation's request, while it runs
    f.post(QStringLiteral("/i/get_line_list"), {}, QStringLiteral("auto"));
    QVERIFY(autoLine.wait(TestTime::ms(kWaitMs)));
    f.post(QStringLiteral("/v2/get_line_list"), {}, QStringLiteral("all"));
    QVERIFY(all.wait(TestTime::ms(kWaitMs)));
    QCOMPARE(all.at(0).at(0).toBool(), true);
    QCOMPARE(autoLine.count(), 1);
}

void TestTransport::latestManagerNeverDangles()
{
    Fixture f;
    QVERIFY(f.ok);
    f.backend.setAnswer(QStringLiteral("/api/config"), StandinAnswer::envelope(0));
    f.post(QStringLiteral("/api/config"));
    QPointer<QNetworkAccessManager> first = f.controller->transport()->networkManager();
    QVERIFY(first);
    f.post(QStringLiteral("/api/config"));
    QVERIFY(f.controller->transport()->networkManager() != first);
    QVERIFY(f.backend.waitForRequests(2, TestTime::ms(15000)));
    QTRY_VERIFY_WITH_TIMEOUT(!f.controller->transport()->networkManager(), TestTime::ms(kWaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(!first, TestTime::ms(kWaitMs));
}

// What is asked while the transport is held waits, deadline and all, and goes in the order
// it was asked once the hold ends; after that requests go at once again.
void TestTransport::heldRequestsLeaveInOrderOnRelease()
{
    Fixture f(kDeadlineMs);
    QVERIFY(f.ok);
    HttpTransport *transport = f.controller->transport();
    QSignalSpy posted(transport, &HttpTransport::requestPosted);
    QSignalSpy timedOut(transport, &HttpTransport::requestTimedOut);
    f.backend.setAnswer(QStringLiteral("/api/check_ip"), StandinAnswer::envelope(0));
    f.backend.setAnswer(QStringLiteral("/api/config"), StandinAnswer::envelope(0));
    f.backend.setAnswer(QStringLiteral("/api/batch_get_ip"), StandinAnswer::raw("1.2.3.4:40000"));

    transport->hold();
    QVERIFY(transport->isHeld());
    f.post(QStringLiteral("/api/check_ip"), {{QStringLiteral("a"), QStringLiteral("1")}});
    f.controller->httpRequestByGet(f.backend.baseUrl() + QStringLiteral("/api/batch_get_ip"),
                                   QStringLiteral("num=1"));
    f.post(QStringLiteral("/api/config"), {}, QStringLiteral("second"));
    // Longer than the deadline: a held request has none running yet.
    settle(2 * kDeadlineMs);
    QCOMPARE(posted.count(), 0);
    QCOMPARE(timedOut.count(), 0);
    QCOMPARE(f.backend.requests().size(), 0);

    transport->release();
    QVERIFY(!transport->isHeld());
    QCOMPARE(posted.count(), 2);
    QCOMPARE(posted.at(0).at(0).toString(), f.backend.baseUrl() + QStringLiteral("/api/check_ip|"));
    QCOMPARE(posted.at(1).at(0).toString(),
             f.backend.baseUrl() + QStringLiteral("/api/config|second"));
    // Each on a connection of its own: they may arrive in any order.
    QVERIFY(f.backend.waitForRequests(3, TestTime::ms(15000)));
    const QList<RecordedRequest> held = f.backend.requestsTo(QStringLiteral("/api/check_ip"));
    QCOMPARE(held.size(), 1);
    QCOMPARE(held.at(0).fields.value(0).second, QByteArray("1"));
    QCOMPARE(f.backend.requestsTo(QStringLiteral("/api/batch_get_ip")).value(0).query,
             QStringLiteral("num=1"));
    f.post(QStringLiteral("/api/config"));
    QCOMPARE(posted.count(), 3);
}

// A request that charges, credits, refunds or signs in reaches the server once per send,
// also when the server (or a proxy before it) reads and applies it and then cuts the link;
// its failure then says that the outcome is unknown. Other requests, and failures that
// never carried the request, are plain failures.
void TestTransport::chargedRequestsAreDeliveredOnce_data()
{
    QTest::addColumn<bool>("tls"); // the backend (HTTPS), else the engine's API (plain HTTP)
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("how");    // "reset", "close", "500" (an HTTP error), "refused"
    QTest::addColumn<int>("deliveries"); // -1: more than one (Qt's own re-send)
    QTest::addColumn<bool>("unknown");
    const QStringList backendPaths{QStringLiteral("/user/exchange_ent_cdk_to_ip"),
                                   QStringLiteral("/api/return_ip"), QStringLiteral("/api/login"),
                                   QStringLiteral("/api/auto_login"),
                                   QStringLiteral("/api/ver_register")};
    const QStringList enginePaths{QStringLiteral("/api/set_port_session"),
                                  QStringLiteral("/api/batch_set_port_session")};
    for (const char *how : {"reset", "close"}) {
        for (const QString &path : backendPaths)
            QTest::addRow("backend, %s, %s", how, qPrintable(path))
                << true << path << QString::fromLatin1(how) << 1 << true;
        for (const QString &path : enginePaths)
            QTest::addRow("engine, %s, %s", how, qPrintable(path))
                << false << path << QString::fromLatin1(how) << 1 << true;
        // The stand-in's cut is one that Qt answers by sending the request again.
        QTest::addRow("backend, %s, a request that charges nothing", how)
            << true << QStringLiteral("/api/config") << QString::fromLatin1(how) << -1 << false;
    }
    QTest::newRow("backend, an HTTP error after reading")
        << true << QStringLiteral("/api/return_ip") << QStringLiteral("500") << 1 << false;
    QTest::newRow("engine, connection refused") << false << QStringLiteral("/api/set_port_session")
                                                << QStringLiteral("refused") << 0 << false;
}

void TestTransport::chargedRequestsAreDeliveredOnce()
{
    QFETCH(bool, tls);
    QFETCH(QString, path);
    QFETCH(QString, how);
    QFETCH(int, deliveries);
    QFETCH(bool, unknown);
    Fixture f;
    QVERIFY(f.ok);
    StandinBackend engine;
    QVERIFY(engine.listen());
    StandinBackend &server = tls ? f.backend : engine;
    QString base = server.baseUrl();
    if (how == QLatin1String("refused")) {
        // A port nothing listens on any more.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        base = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    }
    // Applied by the stand-in (its script runs) before each cut.
    int applied = 0;
    server.setResponder(path, [&applied](const RecordedRequest &) {
        ++applied;
        return StandinAnswer::envelope(0);
    });
    if (how == QLatin1String("500")) {
        StandinAnswer error = StandinAnswer::envelope(0);
        error.status = 500;
        server.queueAnswer(path, error);
    } else {
        server.cutDeliveries(path, 40,
                             how == QLatin1String("close") ? StandinBackend::Cut::Close
                                                           : StandinBackend::Cut::Reset);
    }
    HttpTransport *transport = f.controller->transport();
    QSignalSpy failed(transport, &HttpTransport::requestFailed);
    QSignalSpy timedOut(transport, &HttpTransport::requestTimedOut);

    f.post(path, {{QStringLiteral("field"), QStringLiteral("value")}}, QStringLiteral("tag"), base);
    // The reply fails once Qt has made every delivery it makes.
    QVERIFY2(failed.wait(TestTime::ms(kWaitMs)), "the request failed");
    const int delivered = server.requestsTo(path).size();
    if (deliveries < 0)
        QVERIFY2(delivered > 1, qPrintable(QString::number(delivered)));
    else
        QCOMPARE(delivered, deliveries);
    if (how != QLatin1String("500"))
        QCOMPARE(applied, delivered);
    for (const RecordedRequest &r : server.requestsTo(path))
        QCOMPARE(r.field(QStringLiteral("field")), QByteArray("value"));

    transport->expireDeadlines();
    QTRY_COMPARE_WITH_TIMEOUT(timedOut.size(), 1, TestTime::ms(kWaitMs));
    QCOMPARE(timedOut.at(0).at(0).toString(), base + path + QStringLiteral("|tag"));
    QCOMPARE(timedOut.at(0).at(1).toBool(), true);
    QCOMPARE(timedOut.at(0).at(2).toBool(), unknown);
}

// The extraction link can take lines with every call: a GET that the engine reads and then
// cuts is not fetched a second time.
void TestTransport::extractionLinkIsFetchedOnce()
{
    Fixture f;
    QVERIFY(f.ok);
    StandinBackend engine;
    QVERIFY(engine.listen());
    const QString path = QStringLiteral("/api/batch_get_ip");
    engine.setAnswer(path, StandinAnswer::raw("1.2.3.4:40000"));
    engine.cutDeliveries(path, 40, StandinBackend::Cut::Reset);
    const auto running = [&f] {
        return f.controller->transport()->findChildren<QNetworkReply *>().size();
    };
    f.controller->httpRequestByGet(engine.baseUrl() + path, QStringLiteral("num=2&country=US"));
    QVERIFY(engine.waitForRequests(1, TestTime::ms(kWaitMs)));
    QTRY_COMPARE_WITH_TIMEOUT(running(), 0, TestTime::ms(kWaitMs));
    QCOMPARE(engine.requestsTo(path).size(), 1);
    const RecordedRequest r = engine.requests().at(0);
    QCOMPARE(r.method, QByteArray("GET"));
    QCOMPARE(r.query, QStringLiteral("num=2&country=US"));
    QCOMPARE(r.header("oem"), QByteArray("kivproxy"));
}

QTEST_MAIN(TestTransport)
#include "tst_transport.moc"
