// The today lists against the TLS stand-in backend: what the five-minute refresh sends
// and what the replies of each type make of the lists.
#include <QtTest>

#include <QJsonArray>
#include <QSslConfiguration>

#include <memory>

#include "core/controller.h"
#include "model/proxyserverinfo.h"
#include "model/userinfo.h"
#include "recordingparts.h"
#include "service/httptransport.h"
#include "service/linesessionid.h"
#include "standinbackend.h"
#include "testcerts.h"
#include "testenv.h"
#include "testtime.h"

class TestTodayListsWire : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> m_env;
    // Records the calls the controller makes into its other parts, and the test counts them by
    // name in log.
    std::unique_ptr<RecordingParts> m_parts;
    std::unique_ptr<StandinBackend> m_backend;
    std::unique_ptr<Controller> c;
    // The process-wide default TLS configuration as it was before init; cleanup puts it back so no
    // other test keeps the test CA.
    QSslConfiguration m_tlsBefore;

    QJsonObject rows(const QString &ipPrefix) const
    {
        QJsonArray list;
        for (int i = 1; i <= 2; ++i) {
            // The sn goes out enciphered by the backend, and the session id is derived from that
            // same sn with the controller's own cipher and uuid.
            const QString sn =
                QString::fromLatin1(m_backend->encipher(ipPrefix.toUtf8() + QByteArray::number(i)));
            list.append(QJsonObject{
                {QStringLiteral("bind_time"), double(QDateTime::currentSecsSinceEpoch() - 60)},
                {QStringLiteral("sn"), sn},
                {QStringLiteral("session_id"),
                 LineSessionId::of(c->getTextCipher(), sn, c->getUuid())},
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

private slots:
    void init()
    {
        // Changed globally rather than per socket, so the old value has to be kept first.
        m_tlsBefore = QSslConfiguration::defaultConfiguration();
        QSslConfiguration tls = m_tlsBefore;
        tls.setCaCertificates(QSslCertificate::fromPath(TestCerts::caFile()));
        QSslConfiguration::setDefaultConfiguration(tls);
        m_env = std::make_unique<TestEnv>();
        m_parts = std::make_unique<RecordingParts>();
        m_backend = std::make_unique<StandinBackend>();
        // The backend uses the deployment's default key, the same one the controller uses, so both
        // sides read each other's enciphered fields.
        m_backend->setCipherKey(Deployment::defaults().cipherKey.toLatin1());
        QVERIFY(m_backend->setCertificate(TestCerts::serverCert(), TestCerts::serverKey()));
        QVERIFY(m_backend->listen());
        Deployment d = Deployment::defaults();
        d.accountHost = m_backend->baseUrl();
        ControllerParts parts = m_parts->parts();
        useRealLineLists(parts); // the real today, static, favourite and port-check owners
        c = std::make_unique<Controller>(
            AppEnvironment{m_env->programDir(), m_env->documentsDir(), d}, parts);
        c->initCountryNameMapEn();
        c->initCountryNameMapCn();
        // A long timeout keeps a slow TLS handshake from turning into a failed request.
        c->transport()->setTimeoutPeriod(TestTime::ms(60000));
        // The today requests carry this name enciphered, which refreshOnTheWire checks.
        UserInfo::getInstance()->setUserName(QStringLiteral("carol@kiv.test"));
    }
    void cleanup()
    {
        // Torn down in reverse order of creation.
        c.reset();
        m_backend.reset();
        m_parts.reset();
        m_env.reset();
        QSslConfiguration::setDefaultConfiguration(m_tlsBefore);
    }

    void refreshOnTheWire()
    {
        // Only types 0, 1, 3 and 4 get an answer.
        m_backend->setTodayAnswer(QStringLiteral("0"), rows(QStringLiteral("10.0.0.")));
        m_backend->setTodayAnswer(QStringLiteral("1"), rows(QStringLiteral("10.1.0.")));
        m_backend->setTodayAnswer(QStringLiteral("3"), rows(QStringLiteral("10.3.0.")));
        m_backend->setTodayAnswer(QStringLiteral("4"), rows(QStringLiteral("10.4.0.")));
        QSignalSpy today(c.get(), &Controller::getTodayListStatus);
        QSignalSpy extraction(c.get(), &Controller::getApiTodayListStatus);
        c->periodicRefresh();
        // The notice fetch goes to a recorded part, not over the wire.
        QCOMPARE(m_parts->log.count(QStringLiteral("getNoticeInfo")), 1);
        // The four today types, the favourites and the static lines.
        QVERIFY(m_backend->waitForRequests(6, TestTime::ms(30000)));
        QCOMPARE(m_backend->requestsTo(QStringLiteral("/api/get_static_line")).size(), 1);
        // The static-line request carries no form fields.
        QVERIFY(m_backend->requestsTo(QStringLiteral("/api/get_static_line"))
                    .at(0)
                    .fieldNames()
                    .isEmpty());
        QStringList sent;
        for (const RecordedRequest &r : m_backend->requests()) {
            if (!r.path.contains(QLatin1String("today_info")) &&
                r.path != QLatin1String("/api/fetch_collect_ips"))
                continue;
            // The favourites request has no type field, so its entry ends with a bare colon.
            sent << r.path + QLatin1Char(':') + QString::fromUtf8(r.field(QStringLiteral("type")));
            if (r.path == QLatin1String("/api/fetch_collect_ips")) {
                QVERIFY(r.fieldNames().isEmpty());
                continue;
            }
            // Field order counts: username first, then type.
            QCOMPARE(r.fieldNames(),
                     (QStringList{QStringLiteral("username"), QStringLiteral("type")}));
            QCOMPARE(m_backend->decipher(r.field(QStringLiteral("username"))),
                     QByteArray("carol@kiv.test"));
        }
        // Parallel links arrive in any order; the order of sending is the unit test's.
        sent.sort();
        QCOMPARE(sent, (QStringList{QStringLiteral("/api/fetch_collect_ips:"),
                                    QStringLiteral("/api/get_today_info:3"),
                                    QStringLiteral("/api/get_today_info:4"),
                                    QStringLiteral("/v2/get_today_info:0"),
                                    QStringLiteral("/v2/get_today_info:1")}));
        // Four list replies arrive, so four signals are expected across the two spies together.
        QTRY_COMPARE_WITH_TIMEOUT(today.size() + extraction.size(), 4, TestTime::ms(30000));
        for (const QSignalSpy *spy : {&today, &extraction}) {
            QCOMPARE(spy->size(), 2);
            // Each signal's first argument is true, meaning that list loaded.
            QVERIFY(spy->at(0).at(0).toBool() && spy->at(1).at(0).toBool());
        }
        // With two rows per type, the checks expect four today rows, split two and two by the
        // flag, and four rows in the API list.
        QCOMPARE(c->getProxyTodayServerInfoList().size(), 4);
        QCOMPARE(c->getTodayProxyServerInfo(10, true).size(), 2);
        QCOMPARE(c->getTodayProxyServerInfo(10, false).size(), 2);
        QCOMPARE(c->getProxyServerInfoListForApi().size(), 4);
        // Two list saves are expected after the four replies.
        QCOMPARE(m_parts->log.count(QStringLiteral("saveTodayListSoon")), 2);
    }

    void reportOnTheWire()
    {
        m_backend->setTodayAnswer(QStringLiteral("0"), rows(QStringLiteral("10.0.0.")));
        ProxyServerInfo line;
        line.setIp(QStringLiteral("10.9.9.9"));
        // The sn and proxy ip are stored enciphered with the controller's cipher, yet they must
        // reach the wire in plain text.
        line.setSn(QString::fromLatin1(c->getTextCipher().encrypt("plain-sn")));
        line.setProxyIp(QString::fromLatin1(c->getTextCipher().encrypt("gw.test:1")));
        line.setCountry(QStringLiteral("US"));
        line.setSessionId(QStringLiteral("sid"));
        line.setBindType(3);
        c->addTodayList(&line);
        QVERIFY(m_backend->waitForRequests(1, TestTime::ms(30000)));
        const QList<RecordedRequest> sent =
            m_backend->requestsTo(QStringLiteral("/api/add_today_list"));
        QCOMPARE(sent.size(), 1);
        // The fields and their order are fixed, including state and city, which this line leaves
        // unset.
        QCOMPARE(
            sent.at(0).fieldNames(),
            (QStringList{QStringLiteral("ip"), QStringLiteral("sn"), QStringLiteral("server"),
                         QStringLiteral("country"), QStringLiteral("state"), QStringLiteral("city"),
                         QStringLiteral("sessionId"), QStringLiteral("ttype")}));
        QCOMPARE(sent.at(0).field(QStringLiteral("sn")), QByteArray("plain-sn"));
        QCOMPARE(sent.at(0).field(QStringLiteral("server")), QByteArray("gw.test:1"));
        // The bind type goes out as ttype.
        QCOMPARE(sent.at(0).field(QStringLiteral("ttype")), QByteArray("3"));
    }
};

// Runs under a QCoreApplication, which gives an event loop for the sockets without a GUI.
QTEST_GUILESS_MAIN(TestTodayListsWire)
#include "tst_todaylists_wire.moc"
