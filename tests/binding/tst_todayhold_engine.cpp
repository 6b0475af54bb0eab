// The stored today list across an engine stop and start: the program's own list files,
// the stand-in engine and the TLS stand-in backend for the today replies.
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QSslConfiguration>

#include <memory>

#include "core/controller.h"
#include "enginestandin.h"
#include "model/userinfo.h"
#include "recordingparts.h"
#include "service/httptransport.h"
#include "service/linesessionid.h"
#include "standinbackend.h"
#include "storage/savefile.h"
#include "testcerts.h"
#include "testenv.h"
#include "testtime.h"

namespace {

constexpr int kWaitMs = 30000;
const QString kUser = QStringLiteral("dana@kiv.test");

} // namespace

class TestTodayHoldEngine : public QObject
{
    Q_OBJECT

    QSslConfiguration m_tlsBefore;

    // A successful today reply of two lines of this device, bound a minute ago.
    QJsonObject rows(const Controller &c, const StandinBackend &backend,
                     const QString &ipPrefix) const
    {
        QJsonArray list;
        for (int i = 1; i <= 2; ++i) {
            const QString sn =
                QString::fromLatin1(backend.encipher(ipPrefix.toUtf8() + QByteArray::number(i)));
            list.append(QJsonObject{
                {QStringLiteral("bind_time"), double(QDateTime::currentSecsSinceEpoch() - 60)},
                {QStringLiteral("sn"), sn},
                {QStringLiteral("session_id"),
                 LineSessionId::of(c.getTextCipher(), sn, c.getUuid())},
                {QStringLiteral("bind_type"), 0},
                {QStringLiteral("country"), QStringLiteral("US")},
                {QStringLiteral("server"), QStringLiteral("gw.test:9000")},
                {QStringLiteral("status"), QStringLiteral("Online")},
                {QStringLiteral("ip"), ipPrefix + QString::number(i)}});
        }
        return QJsonObject{{QStringLiteral("code"), 0},
                           {QStringLiteral("msg"), QStringLiteral("ok")},
                           {QStringLiteral("ret_data"), list}};
    }

    // The IPs of the stored today file, in its order.
    static QStringList storedIps(const Controller &c, const QByteArray &file)
    {
        QStringList ips;
        const QJsonDocument doc = QJsonDocument::fromJson(c.getTextCipher().decrypt(file));
        for (const QJsonValue &line : doc.array())
            ips << line.toObject().value(QStringLiteral("ip")).toString();
        return ips;
    }

private slots:
    void initTestCase()
    {
        EngineStandin::adoptOrphans();
        m_tlsBefore = QSslConfiguration::defaultConfiguration();
        QSslConfiguration tls = m_tlsBefore;
        tls.setCaCertificates(QSslCertificate::fromPath(TestCerts::caFile()));
        QSslConfiguration::setDefaultConfiguration(tls);
    }
    void cleanupTestCase() { QSslConfiguration::setDefaultConfiguration(m_tlsBefore); }

    // Signed in with a stored today list: after stopProxyV2 and a start, a failed "0"
    // reply, a good "1" reply and a free of every port leave the file byte for byte; the
    // next good "0" reply writes it again.
    void storedTodayListSurvivesARestart()
    {
        TestEnv env;
        QVERIFY(EngineStandin::install(env.programDir(), EngineStandin::Executable));
        EngineStandin standin(env.programDir());
        StandinBackend backend;
        backend.setCipherKey(Deployment::defaults().cipherKey.toLatin1());
        QVERIFY(backend.setCertificate(TestCerts::serverCert(), TestCerts::serverKey()));
        QVERIFY(backend.listen());
        AppEnvironment app = env.appEnvironment();
        app.deployment.localIp = QStringLiteral("127.0.0.1");
        app.deployment.accountHost = backend.baseUrl();
        app.deployment.catalogueHostSocks = backend.baseUrl();
        app.deployment.catalogueHostHttp = backend.baseUrl();
        RecordingParts parts;
        ControllerParts p = parts.parts();
        useRealLineLists(p);   // the real today, static, favourite and port-check owners
        p.listFiles = nullptr; // the real list files
        auto c = std::make_unique<Controller>(app, p);
        c->initCountryNameMapEn();
        c->initCountryNameMapCn();
        c->initTimer();
        c->transport()->setTimeoutPeriod(TestTime::ms(kWaitMs));
        EngineStandin::useOwnPorts(*c, 2);
        c->createPortInfoList();
        UserInfo *user = UserInfo::getInstance();
        user->setUserName(kUser);
        user->setPassword(QStringLiteral("pw"));
        c->setIsLogin(true);
        // The engine's datagrams reach the client as the main window hands them on.
        c->createUDPServerThread();
        connect(c.get(), &Controller::getProxyServerInfoFromLocal, c.get(),
                &Controller::dealMsgFromLocalUDP);

        QSignalSpy ready(c.get(), &Controller::sendServerStatus);
        QSignalSpy today(c.get(), &Controller::getTodayListStatus);
        QSignalSpy extraction(c.get(), &Controller::getApiTodayListStatus);
        QVERIFY(c->startProxyV2());
        QTRY_VERIFY_WITH_TIMEOUT(!ready.isEmpty() && ready.last().at(0).toBool(),
                                 TestTime::ms(kWaitMs));

        // The today list as a good reply stores it.
        backend.setTodayAnswer(QStringLiteral("0"), rows(*c, backend, QStringLiteral("10.0.0.")));
        c->getTodayList(QStringLiteral("0"));
        QTRY_COMPARE_WITH_TIMEOUT(today.size(), 1, TestTime::ms(kWaitMs));
        QVERIFY(today.at(0).at(0).toBool());
        const QString path =
            c->getConfigDir() + QLatin1Char('/') + kUser + QStringLiteral("_todayList.json");
        // Written once the replies are over.
        QTRY_COMPARE_WITH_TIMEOUT(
            storedIps(*c, SaveFile::read(path, 1 << 20)),
            (QStringList{QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2")}),
            TestTime::ms(kWaitMs));
        const QByteArray stored = SaveFile::read(path, 1 << 20);

        c->stopProxyV2();
        QVERIFY(c->getProxyTodayServerInfoList().isEmpty());
        QCOMPARE(SaveFile::read(path, 1 << 20), stored);

        // The start fetches every today list again: "0" fails, "1" brings extraction
        // lines, "3" and "4" have no answer of their own and fail as well.
        backend.setTodayAnswer(QStringLiteral("0"),
                               QJsonObject{{QStringLiteral("code"), 1},
                                           {QStringLiteral("msg"), QStringLiteral("busy")}});
        backend.setTodayAnswer(QStringLiteral("1"), rows(*c, backend, QStringLiteral("10.1.0.")));
        today.clear();
        ready.clear();
        QVERIFY(c->startProxyV2());
        QTRY_VERIFY_WITH_TIMEOUT(!ready.isEmpty() && ready.last().at(0).toBool(),
                                 TestTime::ms(kWaitMs));
        QTRY_COMPARE_WITH_TIMEOUT(today.size(), 2, TestTime::ms(kWaitMs));
        QTRY_COMPARE_WITH_TIMEOUT(extraction.size(), 2, TestTime::ms(kWaitMs));
        QVERIFY(!today.at(0).at(0).toBool() && !today.at(1).at(0).toBool());
        QCOMPARE(c->getProxyServerInfoListForApi().size(), 2);
        QVERIFY(c->isTodayListHeldByStop());
        QCOMPARE(SaveFile::read(path, 1 << 20), stored);
        // A free of every port, answered by the engine, saves the lists as well.
        QSignalSpy freed(c.get(), &Controller::freePortStatus);
        c->freeProxyPort();
        QTRY_COMPARE_WITH_TIMEOUT(freed.size(), 1, TestTime::ms(kWaitMs));
        QVERIFY(freed.at(0).at(0).toBool());
        QCOMPARE(SaveFile::read(path, 1 << 20), stored);

        // The first good "0" reply fills the list again and the file follows it.
        backend.setTodayAnswer(QStringLiteral("0"), rows(*c, backend, QStringLiteral("10.2.0.")));
        c->getTodayList(QStringLiteral("0"));
        QTRY_COMPARE_WITH_TIMEOUT(today.size(), 3, TestTime::ms(kWaitMs));
        QVERIFY(today.at(2).at(0).toBool());
        QVERIFY(!c->isTodayListHeldByStop());
        QTRY_COMPARE_WITH_TIMEOUT(
            storedIps(*c, SaveFile::read(path, 1 << 20)),
            (QStringList{QStringLiteral("10.2.0.1"), QStringLiteral("10.2.0.2")}),
            TestTime::ms(kWaitMs));

        c->stopProxyV2();
        c.reset();
        user->setUserName(QString());
        user->setPassword(QString());
    }
};

QTEST_GUILESS_MAIN(TestTodayHoldEngine)
#include "tst_todayhold_engine.moc"
