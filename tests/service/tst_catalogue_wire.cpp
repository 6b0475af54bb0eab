#include <QtTest>

#include <QJsonArray>

#include "core/controller.h"
#include "democatalogue.h"
#include "lineips.h"
#include "logcapture.h"
#include "model/proxyipcoolingitem.h"
#include "model/proxyserverinfo.h"
#include "model/userinfo.h"
#include "recordingparts.h"
#include "service/httptransport.h"
#include "service/linesessionid.h"
#include "service/sessiontexts.h"
#include "standinbackend.h"
#include "testcerts.h"
#include "testenv.h"
#include "testtime.h"

namespace {

// The request deadline of the time-out cases; every other request keeps the product's
// deadline, so a slow handshake on a busy machine is not taken for a time-out.
constexpr int kDeadlineMs = 500;
// Upper bound for each signal wait, passed through TestTime::ms before use.
constexpr int kWaitMs = 20000;
const QString kUser = QStringLiteral("ana@example.com");
// Sent as the pwd field unchanged, and checked never to appear in the log.
const QString kPwdToken = QStringLiteral("scrambled-pwd-token");

// A Controller whose catalogue hosts are one TLS stand-in under two prefixes, "/s5" for
// the SOCKS5 variant and "/http" for the HTTP one, holding a small area tree.
struct Fixture
{
    Fixture()
    {
        // The default deployment key, the same one the Controller gets below, so backend.decipher
        // can read the user token and the sn values.
        backend.setCipherKey(Deployment::defaults().cipherKey.toLatin1());
        // listen only runs if the certificate was accepted; every test checks ok before going on.
        ok = backend.setCertificate(TestCerts::serverCert(), TestCerts::serverKey()) &&
             backend.listen();
        // Installs the same demo catalogue under both prefixes, so the two variants differ only in
        // path.
        installDemoCatalogue(backend, {QStringLiteral("/s5"), QStringLiteral("/http")});
        Deployment d = Deployment::defaults();
        d.accountHost = backend.baseUrl();
        d.catalogueHostSocks = backend.baseUrl() + QStringLiteral("/s5");
        d.catalogueHostHttp = backend.baseUrl() + QStringLiteral("/http");
        d.extraCaFile = TestCerts::caFile();
        // Built after the backend is listening, because the hosts above come from its base URL.
        c = std::make_unique<Controller>(AppEnvironment{env.programDir(), env.documentsDir(), d},
                                         parts.parts());
        // Both country name maps are loaded before any test reads labels such as "[US] United
        // States of America".
        c->initCountryNameMapEn();
        c->initCountryNameMapCn();
        UserInfo::getInstance()->setUserName(kUser);
        UserInfo::getInstance()->setPwd(kPwdToken);
    }
    // Blanks the singleton so the next fixture does not start signed in.
    ~Fixture()
    {
        UserInfo::getInstance()->setUserName(QString());
        UserInfo::getInstance()->setPwd(QString());
    }

    // True only if the area status arrives within the wait and its first argument is true.
    bool loadAreaTree()
    {
        QSignalSpy spy(c.get(), &Controller::getAreaListStatus);
        c->getAreaList();
        return spy.wait(TestTime::ms(kWaitMs)) && spy.at(0).at(0).toBool();
    }

    TestEnv env;
    StandinBackend backend;
    bool ok = false;
    RecordingParts parts;
    // Declared last, so it is destroyed first, while the backend and environment it uses still
    // exist.
    std::unique_ptr<Controller> c;
};

} // namespace

class TestCatalogueWire : public QObject
{
    Q_OBJECT
    // One stand-in and Controller for the whole form table: each row is one request.
    std::unique_ptr<Fixture> m_forms;

private slots:
    // Destroys the shared form fixture after the last test, which also blanks the credentials.
    void cleanupTestCase() { m_forms.reset(); }

    // Loads the area tree once on the default host and once on the HTTP host.
    void areaRequestFollowsTheHost()
    {
        Fixture f;
        QVERIFY(f.ok);
        QVERIFY(f.loadAreaTree());
        f.c->changeResDomain(false);
        QVERIFY(f.loadAreaTree());
        const QList<RecordedRequest> r = f.backend.requests();
        QCOMPARE(r.size(), 2);
        // The first load was made without changeResDomain, so the SOCKS5 variant is the default.
        QCOMPARE(r.at(0).path, QStringLiteral("/s5/v2/get_area_list"));
        QCOMPARE(r.at(1).path, QStringLiteral("/http/v2/get_area_list"));
        QVERIFY(r.at(0).fields.isEmpty());
        QVERIFY(f.c->getCountryNameListNoLimit().contains(
            QStringLiteral("[US] United States of America")));
        QVERIFY(!f.c->getStateNameList(QStringLiteral("US")).isEmpty());
    }

    void lineListForm_data()
    {
        QTest::addColumn<bool>("socks");
        QTest::addColumn<QStringList>("filter"); // country state city zip isp startip endip
        QTest::addColumn<int>("num");
        QTest::addColumn<bool>("batch");
        QTest::addColumn<QStringList>("fields"); // name=value in order, user and pwd left out

        // Seven empty filters, one per column.
        const QStringList empty{QString(), QString(), QString(), QString(),
                                QString(), QString(), QString()};
        // The six fields that follow num and country, in the order the form sends them.
        auto tail = [](const QString &city, const QString &state, const QString &zip,
                       const QString &isp, const QString &start, const QString &end) {
            return QStringList{QStringLiteral("city=") + city,     QStringLiteral("state=") + state,
                               QStringLiteral("postal=") + zip,    QStringLiteral("isp=") + isp,
                               QStringLiteral("startip=") + start, QStringLiteral("endip=") + end};
        };
        // Each case runs on both variants with the same expected form; only the path differs.
        for (bool socks : {true, false}) {
            const char *v = socks ? "socks5 " : "http ";
            QTest::newRow(QByteArray(v).append("no filter").constData())
                << socks << empty << 20 << false
                << (QStringList{QStringLiteral("num=20"), QStringLiteral("country=")} +
                    tail({}, {}, {}, {}, {}, {}));
            // The label is reduced to its code, and this state adds a second country field,
            // "us-west", before the rest.
            QTest::newRow(QByteArray(v).append("label, state, city").constData())
                << socks
                << QStringList{QStringLiteral("[US] United States of America"),
                               QStringLiteral("California"),
                               QStringLiteral("Los Angeles"),
                               QString(),
                               QString(),
                               QString(),
                               QString()}
                << 20 << false
                << (QStringList{QStringLiteral("num=20"), QStringLiteral("country=US"),
                                QStringLiteral("country=us-west")} +
                    tail(QStringLiteral("Los Angeles"), QStringLiteral("California"), {}, {}, {},
                         {}));
            // "random" in country, state, city and zip goes out as empty; in isp it is sent as is.
            QTest::newRow(QByteArray(v).append("random texts").constData())
                << socks
                << QStringList{QStringLiteral("random"),
                               QStringLiteral("random"),
                               QStringLiteral("random"),
                               QStringLiteral("random"),
                               QStringLiteral("random"),
                               QString(),
                               QString()}
                << 5 << false
                << (QStringList{QStringLiteral("num=5"), QStringLiteral("country=")} +
                    tail({}, {}, {}, QStringLiteral("random"), {}, {}));
            // A country missing from the area tree sends no country field at all; zip and isp
            // still pass through.
            QTest::newRow(QByteArray(v).append("unknown country, zip, isp").constData())
                << socks << QStringList{QStringLiteral("[FR] France"),
                                        QString(),
                                        QString(),
                                        QStringLiteral("75001"),
                                        QStringLiteral("Orange"),
                                        QString(),
                                        QString()}
                << 20 << false
                << (QStringList{QStringLiteral("num=20")} +
                    tail({}, {}, QStringLiteral("75001"), QStringLiteral("Orange"), {}, {}));
            // A bare country code is sent as given; a start IP alone gets the end 255.255.255.255.
            QTest::newRow(QByteArray(v).append("only start ip").constData())
                << socks << QStringList{QStringLiteral("JP"),
                                        QString(),
                                        QString(),
                                        QString(),
                                        QString(),
                                        QStringLiteral("10.0.0.1"),
                                        QString()}
                << 20 << false
                << (QStringList{QStringLiteral("num=20"), QStringLiteral("country=JP")} +
                    tail({}, {}, {}, {}, QStringLiteral("10.0.0.1"),
                         QStringLiteral("255.255.255.255")));
            // An end IP alone gets the start 0.0.0.0.
            QTest::newRow(QByteArray(v).append("only end ip").constData())
                << socks << QStringList{QString(),
                                        QString(),
                                        QString(),
                                        QString(),
                                        QString(),
                                        QString(),
                                        QStringLiteral("10.0.0.9")}
                << 20 << false
                << (QStringList{QStringLiteral("num=20"), QStringLiteral("country=")} +
                    tail({}, {}, {}, {}, QStringLiteral("0.0.0.0"), QStringLiteral("10.0.0.9")));
            // A batch of 100 sends num 110, ten more than asked.
            QTest::newRow(QByteArray(v).append("batch of 100").constData())
                << socks << empty << 100 << true
                << (QStringList{QStringLiteral("num=110"), QStringLiteral("country=")} +
                    tail({}, {}, {}, {}, {}, {}));
        }
    }
    void lineListForm()
    {
        QFETCH(bool, socks);
        QFETCH(QStringList, filter);
        QFETCH(int, num);
        QFETCH(bool, batch);
        QFETCH(QStringList, fields);
        // The first row builds the fixture and loads the area tree; later rows reuse both.
        if (!m_forms) {
            m_forms = std::make_unique<Fixture>();
            QVERIFY(m_forms->ok);
            QVERIFY(m_forms->loadAreaTree());
        }
        Fixture &f = *m_forms;
        f.c->changeResDomain(socks);
        // Clears earlier rows' requests so at(0) is this row's request.
        f.backend.clearRequests();
        // Captures log output for this row only.
        LogCapture log;

        QSignalSpy spy(f.c.get(), &Controller::getLineListStatus);
        f.c->getLineList(filter.at(0), filter.at(1), filter.at(2), filter.at(3), filter.at(4),
                         filter.at(5), filter.at(6), num, false, batch);
        QVERIFY(spy.wait(TestTime::ms(kWaitMs)));
        const RecordedRequest r = f.backend.requests().at(0);
        QCOMPARE(r.path, socks ? QStringLiteral("/s5/v2/get_line_list")
                               : QStringLiteral("/http/i/get_line_list"));
        // Keeps every field but the two credentials, in the order sent.
        QStringList got;
        for (const auto &field : r.fields) {
            if (field.first != QLatin1String("user") && field.first != QLatin1String("pwd"))
                got.append(field.first + QLatin1Char('=') + QString::fromUtf8(field.second));
        }
        QCOMPARE(got, fields);
        // "user" and "pwd" close the form: a fresh token of the user name, the sign-in pwd.
        QCOMPARE(r.fieldNames().mid(r.fieldNames().size() - 2),
                 (QStringList{QStringLiteral("user"), QStringLiteral("pwd")}));
        // The backend deciphers the user token back to the signed-in name.
        QCOMPARE(f.backend.decipher(r.field(QStringLiteral("user"))), kUser.toUtf8());
        QCOMPARE(r.field(QStringLiteral("pwd")), kPwdToken.toUtf8());
        // Neither credential reaches the log.
        QVERIFY(!log.contains(kPwdToken));
        QVERIFY(!log.contains(QString::fromUtf8(r.field(QStringLiteral("user")))));
    }

    // Sends two plain requests with the same user, one with a blank user name, then a rotation
    // request.
    void tokensAreFreshAndRotationAlwaysSendsOne()
    {
        Fixture f;
        QVERIFY(f.ok);
        QSignalSpy all(f.c.get(), &Controller::getLineListStatus);
        // Uses the defaults for the arguments not given.
        f.c->getLineList({}, {}, {}, {}, {}, {}, {});
        QVERIFY(all.wait(TestTime::ms(kWaitMs)));
        f.c->getLineList({}, {}, {}, {}, {}, {}, {});
        QVERIFY(all.wait(TestTime::ms(kWaitMs)));
        UserInfo::getInstance()->setUserName(QString());
        f.c->getLineList({}, {}, {}, {}, {}, {}, {});
        QVERIFY(all.wait(TestTime::ms(kWaitMs)));
        QSignalSpy rot(f.c.get(), &Controller::getLineListForAutoStatus);
        f.c->setIsStartProgramAutoProxy(true); // the rotation's request, while it runs
        f.c->getLineListForAuto({}, {}, {}, {}, {}, {}, {});
        QVERIFY(rot.wait(TestTime::ms(kWaitMs)));
        const QList<RecordedRequest> r = f.backend.requests();
        QCOMPARE(r.size(), 4);
        // The same name gives a different token on each request.
        QVERIFY(r.at(0).field(QStringLiteral("user")) != r.at(1).field(QStringLiteral("user")));
        // With a blank user name the plain request sends an empty user field.
        QCOMPARE(r.at(2).field(QStringLiteral("user")), QByteArray());
        QCOMPARE(r.at(3).field(QStringLiteral("num")), QByteArray("1"));
        // Rotation still sends a non-empty token, which deciphers to the blank name.
        QVERIFY(!r.at(3).field(QStringLiteral("user")).isEmpty());
        QCOMPARE(f.backend.decipher(r.at(3).field(QStringLiteral("user"))), QByteArray());
    }

    void replyEndToEnd()
    {
        Fixture f;
        QVERIFY(f.ok);
        QVERIFY(f.loadAreaTree());
        // The stand-in answers with lines 10.7.0.1 .. 10.7.0.n; two of them are busy.
        f.c->setProxyIpCoolingList({ProxyIpCoolingItem{QStringLiteral("10.7.0.2"), 0},
                                    ProxyIpCoolingItem{QStringLiteral("10.7.0.4"), 0}});
        QSignalSpy spy(f.c.get(), &Controller::getLineListStatus);
        f.c->getLineList(QStringLiteral("[US] United States of America"), {}, {}, {}, {}, {}, {},
                         5);
        QVERIFY(spy.wait(TestTime::ms(kWaitMs)));
        QCOMPARE(spy.at(0).at(0).toBool(), true);
        QCOMPARE(ipsOf(f.c->getProxyServerInfo()),
                 (QStringList{QStringLiteral("10.7.0.1"), QStringLiteral("10.7.0.3"),
                              QStringLiteral("10.7.0.5")}));
        auto *line = qobject_cast<ProxyServerInfo *>(f.c->getProxyServerInfo().at(0));
        QCOMPARE(line->getCountry(), QStringLiteral("US"));
        QCOMPARE(line->getCountryEn(), QStringLiteral("United States of America"));
        // The shown IP keeps its first two octets and masks the last two.
        QCOMPARE(line->getHideIp(), QStringLiteral("10.7.***.***"));
        QCOMPARE(f.backend.decipher(line->getSn().toUtf8()), QByteArray("demo-sn-1"));
        QVERIFY(!f.backend.decipher(line->getProxyIp().toUtf8()).isEmpty());
        // The session id is derived from the text cipher, the line's sn and the Controller's uuid.
        QCOMPARE(line->getSessionId(),
                 LineSessionId::of(f.c->getTextCipher(), line->getSn(), f.c->getUuid()));

        // A batch: num + 10 lines into the batch list, the line list kept, then the bind.
        int binds = 0;
        f.parts.log.onCall = [&binds, &f](const QString &call) {
            if (call != QLatin1String("batchSetPortSessionV2"))
                return;
            ++binds;
            QCOMPARE(f.c->getProxyAllServerInfoListForBatch().size(), 13);
        };
        f.c->getLineList({}, {}, {}, {}, {}, {}, {}, 5, false, true);
        QVERIFY(spy.wait(TestTime::ms(kWaitMs)));
        QCOMPARE(binds, 1);
        // The batch leaves the three-line list from the first request as it was.
        QCOMPARE(f.c->getProxyServerInfo().size(), 3);
    }

    void failedReplyKeepsTheLists()
    {
        Fixture f;
        QVERIFY(f.ok);
        QSignalSpy spy(f.c.get(), &Controller::getLineListStatus);
        f.c->getLineList({}, {}, {}, {}, {}, {}, {}, 2);
        QVERIFY(spy.wait(TestTime::ms(kWaitMs)));
        QCOMPARE(f.c->getProxyServerInfo().size(), 2);
        // The next request on this path gets this code-2 envelope with a message instead of the
        // demo lines.
        f.backend.queueAnswer(
            QStringLiteral("/s5/v2/get_line_list"),
            StandinAnswer::envelope(2, QStringLiteral("No lines for you"), QStringLiteral("data")));
        // Second request with append set.
        f.c->getLineList({}, {}, {}, {}, {}, {}, {}, 2, true);
        QVERIFY(spy.wait(TestTime::ms(kWaitMs)));
        // The failure status carries false, then true, then the server's message.
        QCOMPARE(spy.at(1).at(0).toBool(), false);
        QCOMPARE(spy.at(1).at(1).toBool(), true);
        QCOMPARE(spy.at(1).at(2).toString(), QStringLiteral("No lines for you"));
        // The failed reply leaves the two earlier lines in place.
        QCOMPARE(f.c->getProxyServerInfo().size(), 2);
    }

    // A line list sent again after a time-out is a batch only if the failed one was.
    void timeoutKeepsTheBatchFlagOfTheFailedRequest_data()
    {
        // Whether a rotation request is the one that times out, after an earlier answered request.
        QTest::addColumn<bool>("rotation");
        QTest::addColumn<bool>("batch");
        QTest::addColumn<bool>("append");
        QTest::newRow("ordinary") << false << false << true;
        QTest::newRow("batch") << false << true << false;
        QTest::newRow("rotation after a batch") << true << true << false;
    }
    void timeoutKeepsTheBatchFlagOfTheFailedRequest()
    {
        QFETCH(bool, rotation);
        QFETCH(bool, batch);
        QFETCH(bool, append);
        Fixture f;
        QVERIFY(f.ok);
        QSignalSpy status(f.c.get(), &Controller::getLineListStatus);
        QSignalSpy timeout(f.c.get(), &Controller::getLineListTimeout);
        // Answers three deadlines late, 1500 ms against a 500 ms deadline, so the client gives up
        // first.
        const StandinAnswer late =
            StandinAnswer::envelope(0, {}, QStringLiteral("data"), QJsonArray())
                .delayed(3 * kDeadlineMs);
        if (rotation) {
            // An earlier batch has been answered; then a rotation request times out.
            f.c->getLineList({}, {}, {}, {}, {}, {}, {}, 2, append, batch);
            QVERIFY(status.wait(TestTime::ms(kWaitMs)));
            f.backend.queueAnswer(QStringLiteral("/s5/v2/get_line_list"), late);
            f.c->transport()->setTimeoutPeriod(kDeadlineMs);
            f.c->setIsStartProgramAutoProxy(true);
            f.c->getLineListForAuto({}, {}, {}, {}, {}, {}, {});
        } else {
            f.backend.queueAnswer(QStringLiteral("/s5/v2/get_line_list"), late);
            f.c->transport()->setTimeoutPeriod(kDeadlineMs);
            f.c->getLineList({}, {}, {}, {}, {}, {}, {}, 2, append, batch);
        }
        // The time-out signal carries the append flag of the request that failed.
        QVERIFY(timeout.wait(TestTime::ms(kWaitMs)));
        QCOMPARE(timeout.at(0).at(0).toBool(), append);
        // After a timed-out rotation the batch flag is false even though the earlier request was a
        // batch.
        QCOMPARE(f.c->getIsBatchSet(), rotation ? false : batch);
    }

    // The window sends the Proxy List request again on each time-out; failures in a row
    // (network errors and time-outs alike) end after the request and three re-sends with
    // a false status, so that nothing waits for good; the next request starts afresh.
    void lineListGivesUpAfterRepeatedFailures_data()
    {
        // Four failures are queued, one for each answer up to the point where the Controller gives
        // up.
        QTest::addColumn<QList<bool>>("timeouts"); // per failure: time-out, else network error
        QTest::newRow("network errors") << QList<bool>{false, false, false, false};
        QTest::newRow("time-outs") << QList<bool>{true, true, true, true};
        QTest::newRow("mixed") << QList<bool>{true, false, true, false};
    }
    void lineListGivesUpAfterRepeatedFailures()
    {
        QFETCH(QList<bool>, timeouts);
        Fixture f;
        QVERIFY(f.ok);
        const QString path = QStringLiteral("/s5/v2/get_line_list");
        // A late answer times out; a 503 counts as a network error.
        for (bool late : timeouts)
            f.backend.queueAnswer(
                path, late ? StandinAnswer::envelope(0, {}, QStringLiteral("data"), QJsonArray())
                                 .delayed(3 * kDeadlineMs)
                           : StandinAnswer::raw("busy", 503));
        f.c->transport()->setTimeoutPeriod(kDeadlineMs);
        QSignalSpy status(f.c.get(), &Controller::getLineListStatus);
        QSignalSpy timeout(f.c.get(), &Controller::getLineListTimeout);
        // The client's own sends (the stand-in may not see a request cut off by a time-out).
        int sent = 0;
        // Counts every line-list send the transport posts, including those cut off by a time-out.
        QObject::connect(f.c->transport(), &HttpTransport::requestPosted,
                         [&sent](const QString &key) {
                             if (key.contains(QLatin1String("/get_line_list")))
                                 ++sent;
                         });
        // The re-send connection lives only as long as this object, so resetting it stops the
        // re-sends.
        auto window = std::make_unique<QObject>();
        QObject::connect(
            f.c.get(), &Controller::getLineListTimeout, window.get(), [&f](bool append) {
                // Sends again with the append flag of the time-out and the Controller's current
                // batch flag.
                f.c->getLineList({}, {}, {}, {}, {}, {}, {}, 2, append, f.c->getIsBatchSet());
            });
        // One send plus three re-sends makes four failures, and each of the first three emits a
        // time-out of either kind.
        f.c->getLineList({}, {}, {}, {}, {}, {}, {}, 2, true, true);
        QVERIFY(status.wait(TestTime::ms(kWaitMs)));
        QCOMPARE(status.size(), 1);
        // The fourth failure emits a false status with the no-connection text instead of another
        // time-out.
        QCOMPARE(status.at(0).at(0).toBool(), false);
        QCOMPARE(status.at(0).at(1).toBool(), true);
        QCOMPARE(status.at(0).at(2).toString(),
                 SessionTexts::text(SessionTexts::Text::LineListNoConnection, 0));
        QCOMPARE(timeout.size(), 3);
        QCOMPARE(sent, 4);
        // The batch that was asked for is over.
        QVERIFY(!f.c->getIsBatchSet());

        // Nothing waits any more, and the next request goes out again.
        window.reset();
        f.c->getLineList({}, {}, {}, {}, {}, {}, {}, 2);
        // The fifth send is posted before getLineList returns.
        QCOMPARE(sent, 5);
        // The queue is used up, so this request may succeed or time out; either outcome shows the
        // request was not blocked.
        QTRY_VERIFY_WITH_TIMEOUT(status.size() == 2 || timeout.size() == 4, TestTime::ms(kWaitMs));
    }
};

// Runs without a GUI; no window is needed.
QTEST_GUILESS_MAIN(TestCatalogueWire)
#include "tst_catalogue_wire.moc"
