// The two automatic modes end to end: the Controller with its own owners, the line list
// from the stand-in backend and every bind and extraction at the stand-in engine, on
// timers whose hours, minutes and seconds are scaled down.
#include <QtTest>

#include <QJsonArray>
#include <QSslConfiguration>

#include <memory>

#include "core/controller.h"
#include "democatalogue.h"
#include "enginestandin.h"
#include "model/userinfo.h"
#include "recordingparts.h"
#include "runtime/programproxycontrol.h"
#include "service/httptransport.h"
#include "standinbackend.h"
#include "testcerts.h"
#include "testenv.h"
#include "testtime.h"

namespace {

constexpr int kWaitMs = 30000;
const QString kNoIp = QStringLiteral("No usable IP was obtained");

QString fieldOf(const QJsonObject &request, const QString &name)
{
    for (const QJsonValue &pair : request.value(QStringLiteral("fields")).toArray())
        if (pair.toArray().at(0).toString() == name)
            return pair.toArray().at(1).toString();
    return QString();
}

// A running stand-in engine and a TLS backend with the demo catalogue; the program page's
// part is played by answering every true getLineListForAutoStatus with the bind.
struct StandinFixture
{
    StandinFixture() : tlsBefore(QSslConfiguration::defaultConfiguration())
    {
        QSslConfiguration tls = tlsBefore;
        tls.setCaCertificates(QSslCertificate::fromPath(TestCerts::caFile()));
        QSslConfiguration::setDefaultConfiguration(tls);
        backend.setCipherKey(Deployment::defaults().cipherKey.toLatin1());
        ok = backend.setCertificate(TestCerts::serverCert(), TestCerts::serverKey()) &&
             backend.listen();
        installDemoCatalogue(backend);
        ok = ok && EngineStandin::install(env.programDir(), EngineStandin::Executable);
        standin = std::make_unique<EngineStandin>(env.programDir());

        ControllerParts p = parts.parts();
        p.programProxy = nullptr;
        AppEnvironment app = env.appEnvironment();
        app.deployment.localIp = QStringLiteral("127.0.0.1");
        app.deployment.accountHost = backend.baseUrl();
        app.deployment.catalogueHostSocks = backend.baseUrl();
        app.deployment.catalogueHostHttp = backend.baseUrl();
        c = std::make_unique<Controller>(app, p);
        c->initCountryNameMapEn();
        c->initTimer();
        EngineStandin::useOwnPorts(*c, 2);
        c->createPortInfoList();
        c->setAutoSwitchTimerHourForAutoProxy(1.0);
        c->setDelayTimeBeforeRuning(1);
        UserInfo::getInstance()->setUserName(QStringLiteral("rota@kiv.test"));
        UserInfo::getInstance()->setPassword(QStringLiteral("pw"));
        UserInfo::getInstance()->setIpNums(100);
        c->setIsLogin(true);
        QObject::connect(c.get(), &Controller::getLineListForAutoStatus, c.get(), [this](bool s) {
            if (s)
                c->setPortSessionForAutoProxy();
        });
    }
    ~StandinFixture()
    {
        if (c)
            c->stopProxyV2();
        c.reset();
        ProgramProxyControl::setTimerScale({});
        UserInfo::getInstance()->setUserName(QString());
        UserInfo::getInstance()->setPassword(QString());
        UserInfo::getInstance()->setIpNums(0);
        QSslConfiguration::setDefaultConfiguration(tlsBefore);
    }

    bool startEngine()
    {
        QSignalSpy ready(c.get(), &Controller::sendServerStatus);
        if (!c->startProxyV2())
            return false;
        return QTest::qWaitFor([&] { return !ready.isEmpty() && ready.last().at(0).toBool(); },
                               TestTime::ms(kWaitMs));
    }

    // The rotation's requests: line lists of one line.
    int autoRequests() const
    {
        int n = 0;
        for (const RecordedRequest &r : backend.requests())
            if (r.path.endsWith(QLatin1String("/get_line_list")) &&
                r.field(QStringLiteral("num")) == "1")
                ++n;
        return n;
    }
    // Binds on the program port, each charging one line.
    QList<QJsonObject> programPortBinds() const
    {
        QList<QJsonObject> out;
        const QString port = QString::number(c->getPortForProgrameProxy());
        for (const QJsonObject &r : standin->requests(QStringLiteral("/api/set_port_session")))
            if (fieldOf(r, QStringLiteral("port")) == port)
                out << r;
        return out;
    }
    QTimer *timer(const char *name) const { return c->findChild<QTimer *>(QLatin1String(name)); }
    int apiPort() const { return c->getLocalPort(); }

    const QSslConfiguration tlsBefore;
    TestEnv env;
    StandinBackend backend;
    std::unique_ptr<EngineStandin> standin;
    RecordingParts parts;
    std::unique_ptr<Controller> c;
    bool ok = false;
};

// Runs the event loop until a timer of `ms` has fired: what must not happen in that time
// would have happened by then.
void letPass(int ms)
{
    QTimer t;
    t.setSingleShot(true);
    QSignalSpy fired(&t, &QTimer::timeout);
    t.start(ms);
    QVERIFY(fired.wait(TestTime::ms(ms + kWaitMs)));
}

} // namespace

class TestAutoModesStandins : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { EngineStandin::adoptOrphans(); }

    // One line request at the start and one per tick, each bound with a charge on the
    // program port; a second start adds neither a request nor a tick; the stop removes the
    // programs while the timer still runs, no tick follows, and an answer still on its way
    // binds nothing.
    void rotation()
    {
        StandinFixture f;
        QVERIFY(f.ok);
        QVERIFY(f.startEngine());
        ProgramProxyControl::setTimerScale({1500.0, 60000.0, 1.0});
        QVERIFY(f.c->startAutoProxy(QStringLiteral("[US] United States"), QStringLiteral("Texas"),
                                    QString(), QString(), QString(), QString(), QString()));
        QTimer *timer = f.timer("autoProxyTimer");
        QVERIFY(timer && timer->isActive());
        QCOMPARE(timer->interval(), 1501);
        QSignalSpy ticks(timer, &QTimer::timeout);
        QTRY_COMPARE_WITH_TIMEOUT(f.programPortBinds().size(), 1, TestTime::ms(kWaitMs));
        QVERIFY(f.c->startAutoProxy(QStringLiteral("[DE] Germany"), QString(), QString(), QString(),
                                    QString(), QString(), QString()));
        QTRY_VERIFY_WITH_TIMEOUT(ticks.size() >= 2, TestTime::ms(kWaitMs));

        int ticksAtRemoval = -1;
        bool activeAtRemoval = false;
        f.parts.log.onCall = [&](const QString &call) {
            if (call == QLatin1String("delAllProxyProgramToDriver")) {
                activeAtRemoval = timer->isActive();
                ticksAtRemoval = ticks.size();
            }
        };
        QVERIFY(f.c->stopAutoProxy());
        const int boundAtStop = f.c->getProxyServerInfoListAutoHistory().size();
        QVERIFY(boundAtStop >= 1);
        QVERIFY(activeAtRemoval);
        QCOMPARE(f.parts.log.count(QStringLiteral("delAllProxyProgramToDriver")), 1);
        QVERIFY(!timer->isActive());
        const int ticked = ticks.size();
        QCOMPARE(ticksAtRemoval, ticked);

        // Every tick's request went out; only those answered before the stop were bound;
        // then nothing more for three intervals.
        QTRY_COMPARE_WITH_TIMEOUT(f.autoRequests(), 1 + ticked, TestTime::ms(kWaitMs));
        QTRY_COMPARE_WITH_TIMEOUT(f.programPortBinds().size(), boundAtStop, TestTime::ms(kWaitMs));
        letPass(3 * 1501);
        QCOMPARE(ticks.size(), ticked);
        QCOMPARE(f.autoRequests(), 1 + ticked);
        QCOMPARE(f.programPortBinds().size(), boundAtStop);
        QCOMPARE(f.c->getProxyServerInfoListAutoHistory().size(), boundAtStop);
        // With the first start's filters, always.
        for (const RecordedRequest &r : f.backend.requests())
            if (r.path.endsWith(QLatin1String("/get_line_list")))
                QCOMPARE(r.field(QStringLiteral("state")), QByteArray("Texas"));
        const QString ip = fieldOf(f.programPortBinds().first(), QStringLiteral("client_ip"));
        QVERIFY(ip.startsWith(QLatin1String("10.7.")));
        QCOMPARE(f.parts.log.count(QStringLiteral("addAllProxyProgramToDriver")), 1);
    }

    // The backend's refusal of the rotation's line reaches the page as a failed line
    // (the extraction's own signal stays silent) and nothing is bound.
    void rotationRefused()
    {
        StandinFixture f;
        QVERIFY(f.ok);
        QVERIFY(f.startEngine());
        for (const char *path : {"/v2/get_line_list", "/i/get_line_list"})
            f.backend.queueAnswer(QLatin1String(path), StandinAnswer::envelope(1, kNoIp));
        ProgramProxyControl::setTimerScale({3600000.0, 60000.0, 1.0});
        QSignalSpy lineStatus(f.c.get(), &Controller::getLineListForAutoStatus);
        QSignalSpy noIp(f.c.get(), &Controller::autoProxyPortNoIP);
        QVERIFY(f.c->startAutoProxy(QStringLiteral("US"), QString(), QString(), QString(),
                                    QString(), QString(), QString()));
        QVERIFY(lineStatus.wait(TestTime::ms(kWaitMs)));
        QCOMPARE(lineStatus.first().at(0).toBool(), false);
        QCOMPARE(lineStatus.first().at(1).toString(), kNoIp);
        QCOMPARE(noIp.size(), 0);
        QVERIFY(f.programPortBinds().isEmpty());
        QVERIFY(f.c->stopAutoProxy());
    }

    // An extraction answer later than 3 seconds is dropped without a word; the next tick's
    // prompt "No usable IP was obtained" is reported once.
    void lateExtractionAborted()
    {
        StandinFixture f;
        QVERIFY(f.ok);
        QVERIFY(f.startEngine());
        QCOMPARE(
            EngineStandin::control(f.apiPort(), QStringLiteral("/control/delay"),
                                   {{QStringLiteral("path"), QStringLiteral("/api/batch_get_ip")},
                                    {QStringLiteral("ms"), QStringLiteral("3500")}})
                .value(QStringLiteral("code"))
                .toInt(),
            0);
        ProgramProxyControl::setTimerScale({3600000.0, 5000.0, 1000.0});
        f.c->setAutoSwitchTimerForApi(1);
        f.c->createApiLink(QStringLiteral("US"), QString(), QString(), QString(), QString(),
                           QString(), QString(), QStringLiteral("0"), QStringLiteral("40000"),
                           QStringLiteral("json"));
        QSignalSpy noIp(f.c.get(), &Controller::autoProxyPortNoIP);
        QSignalSpy ticks(f.timer("apiAutoProxyTimer"), &QTimer::timeout);
        QCOMPARE(f.c->startApiAutoProxy(), true);
        QVERIFY(f.standin->waitForRequests(QStringLiteral("/api/batch_get_ip"), 1, kWaitMs));
        EngineStandin::control(f.apiPort(), QStringLiteral("/control/delay"),
                               {{QStringLiteral("path"), QStringLiteral("/api/batch_get_ip")},
                                {QStringLiteral("ms"), QStringLiteral("0")}});
        QVERIFY(noIp.wait(TestTime::ms(kWaitMs)));
        QCOMPARE(ticks.size(), 1); // the answer came from the tick, not the first call
        QCOMPARE(noIp.size(), 1);
        QVERIFY(f.c->stopApiAutoProxy());
    }

    // The engine's stop ends both modes; neither asks for anything afterwards.
    void engineStopEndsBoth()
    {
        StandinFixture f;
        QVERIFY(f.ok);
        QVERIFY(f.startEngine());
        ProgramProxyControl::setTimerScale({1500.0, 1500.0, 1.0});
        // What the client sends, as it leaves: on a slow machine a tick before the stop
        // sends a rotation request that reaches the stand-in only after the stop.
        QSignalSpy posted(f.c->transport(), &HttpTransport::requestPosted);
        const auto rotationPosts = [&posted] {
            int n = 0;
            for (const QList<QVariant> &args : posted)
                n += args.value(0).toString().contains(QLatin1String("/get_line_list|auto:")) ? 1
                                                                                              : 0;
            return n;
        };
        f.c->setAutoSwitchTimerForApi(1);
        f.c->createApiLink(QStringLiteral("US"), QString(), QString(), QString(), QString(),
                           QString(), QString(), QStringLiteral("0"), QStringLiteral("40000"),
                           QStringLiteral("json"));
        QCOMPARE(f.c->startApiAutoProxy(), true);
        QVERIFY(f.c->startAutoProxy(QStringLiteral("US"), QString(), QString(), QString(),
                                    QString(), QString(), QString()));
        QVERIFY(f.standin->waitForRequests(QStringLiteral("/api/batch_get_ip"), 1, kWaitMs));
        QTRY_COMPARE_WITH_TIMEOUT(f.programPortBinds().size(), 1, TestTime::ms(kWaitMs));
        QSignalSpy stopped(f.c.get(), &Controller::stopAutoProxyStatus);
        f.c->stopProxyV2();
        QVERIFY(!f.timer("apiAutoProxyTimer")->isActive());
        QVERIFY(!f.timer("autoProxyTimer")->isActive());
        QVERIFY(!f.c->getIsStartProgramAutoProxy());
        QCOMPARE(stopped.size(), 1);
        QCOMPARE(f.parts.log.count(QStringLiteral("delAllProxyProgramToDriver")), 1);
        const int sentAtStop = rotationPosts();
        QVERIFY(sentAtStop >= 1);
        letPass(3 * 1501);
        QVERIFY2(rotationPosts() == sentAtStop,
                 qPrintable(QStringLiteral("%1 rotation requests sent after the engine's stop")
                                .arg(rotationPosts() - sentAtStop)));
        QVERIFY2(f.autoRequests() <= sentAtStop,
                 qPrintable(QStringLiteral("%1 rotation requests at the stand-in, %2 sent")
                                .arg(f.autoRequests())
                                .arg(sentAtStop)));
    }
};

QTEST_GUILESS_MAIN(TestAutoModesStandins)
#include "tst_automodes_standins.moc"
