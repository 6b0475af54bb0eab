// The requests that are sent again when they fail, on the real main window (whose time-out
// handlers send most of them again) against a stand-in that never answers them: with
// plain time-outs, with network errors, and with both in turn. Counted as the program
// sends them: the request and three re-sends, then the request's status says false and
// nothing more goes out. And the failures the window shows while a sign-in dialog is open.
#include <QtTest>

#include "accountstandin.h"
#include "core/controller.h"
#include "democatalogue.h"
#include "model/proxyserverinfo.h"
#include "model/updateinfo.h"
#include "model/userinfo.h"
#include "qml/qmltypes.h"
#include "service/httptransport.h"
#include "service/sessiontexts.h"
#include "servicestandin.h"
#include "standinbackend.h"
#include "testcerts.h"
#include "testenv.h"
#include "testtime.h"
#include "windowtest.h"

#include <QApplication>
#include <QJsonArray>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThread>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>

namespace {

// The transport's deadline never passes by itself here: the test lets the deadline of
// each failing request pass (HttpTransport::expireDeadlines) once the stand-in holds it,
// or once it failed, which is when a real deadline would end it.
constexpr int kNoDeadlineMs = 10 * 60 * 1000;
constexpr int kHeldMs = 10 * 60 * 1000;
constexpr int kWaitMs = 30000;

QString pathOfKey(const QString &replyKey)
{
    return QUrl(replyKey.section(QLatin1Char('|'), 0, 0)).path();
}

QString text(SessionTexts::Text which)
{
    return SessionTexts::text(which, 0);
}

// A request that is sent again when it fails.
struct Resent
{
    QString path;
    // Sends the request once, as its page or the start-up does.
    std::function<void()> send;
    // The status that says it gave up, and its arguments then (none: no status).
    QMetaMethod status;
    QVariantList gaveUp;
    // Form fields that change with every request (fresh cipher tokens).
    QStringList changing;
};

} // namespace

class TestResends : public QObject
{
    Q_OBJECT

private:
    TestEnv m_env;
    // The stand-in serves from a thread of its own, so that the program's busy GUI thread
    // cannot keep it from answering.
    QThread m_backendThread;
    StandinBackend m_backend;
    std::unique_ptr<AccountStandin> m_account;
    std::unique_ptr<ServiceStandin> m_service;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_main = nullptr;
    // Every request the program sent and those that ended (answered or timed out), and
    // the keys on their way.
    int m_posted = 0;
    int m_ended = 0;
    QStringList m_onTheirWay;

    Controller *controller() const { return Controller::getInstance(); }
    int inFlight() const { return m_posted - m_ended; }
    QObject *item(const char *name) const
    {
        return m_main->findChild<QObject *>(QLatin1String(name));
    }
    QString loaded(const char *loader) const { return item(loader)->property("source").toString(); }
    void closeDialogs()
    {
        for (const char *loader : {"loader2", "loaderTips", "loader4"}) {
            if (QObject *dialogs = item(loader))
                dialogs->setProperty("source", QUrl());
        }
    }

    // A line of the stand-in's catalogue, bound on the first port of the range for the
    // bind's request.
    ProxyServerInfo *catalogueLine()
    {
        Controller *c = controller();
        if (c->getProxyServerInfo().isEmpty()) {
            QSignalSpy lines(c, &Controller::getLineListStatus);
            c->getLineList(QString(), QString(), QString(), QString(), QString(), QString(),
                           QString(), 3);
            if (!lines.wait(TestTime::ms(kWaitMs)) || !lines.first().at(0).toBool())
                return nullptr;
        }
        return c->getProxyServerInfo().isEmpty()
                   ? nullptr
                   : qobject_cast<ProxyServerInfo *>(c->getProxyServerInfo().first());
    }
    void bindCharged()
    {
        ProxyServerInfo *line = catalogueLine();
        QVERIFY(line);
        controller()->setPortSessionV2(
            line->getPoolType(), line->getOperatorType(), line->getSessionId(), line->getIp(),
            controller()->getStartPort() + 1, line->getProxyIp(), line->getSn(), 0,
            QStringLiteral("US-random-random"), line->getRegion(), true, false, true);
    }

    std::map<QString, Resent> resent()
    {
        Controller *c = controller();
        auto status = [](auto signal) { return QMetaMethod::fromSignal(signal); };
        const QString none;
        const QVariantList signInFailed{false, text(SessionTexts::Text::SignInNoConnection)};
        const QVariantList listFailed{false, false, text(SessionTexts::Text::LineListNoConnection)};
        return {
            {QStringLiteral("sign-in"),
             {QStringLiteral("/api/login"),
              [c] {
                  c->login(QString::fromLatin1(StandinBackend::kDemoUser),
                           QString::fromLatin1(StandinBackend::kDemoPassword));
              },
              status(&Controller::loginStatus),
              signInFailed,
              {}}},
            {QStringLiteral("automatic sign-in"),
             {QStringLiteral("/api/auto_login"),
              [c] { c->autoLogin(); },
              status(&Controller::loginStatus),
              signInFailed,
              {}}},
            {QStringLiteral("check-IP"),
             // After the splash has handed over, the check that gives up is the status the
             // page shows.
             {QStringLiteral("/api/check_ip"),
              [c] { c->checkIp(); },
              status(&Controller::checkIpStatus),
              {false, none, text(SessionTexts::Text::CheckIpNoConnection)},
              {}}},
            {QStringLiteral("configuration"),
             {QStringLiteral("/api/config"),
              [c] { c->getConfig(); },
              status(&Controller::getConfigStatus),
              {false, none},
              {}}},
            {QStringLiteral("update check"),
             {QStringLiteral("/api/check_update"),
              [c] { c->checkUpdate(); },
              status(&Controller::updateStatus),
              {false, none},
              {}}},
            {QStringLiteral("bind"),
             {QStringLiteral("/api/set_port_session"),
              [this] { bindCharged(); },
              status(&Controller::setPortSessionStatus),
              {false, text(SessionTexts::Text::BindNoAnswer)},
              {QStringLiteral("user_session")}}},
            {QStringLiteral("area list"),
             {QStringLiteral("/v2/get_area_list"),
              [c] { c->getAreaList(); },
              status(&Controller::getAreaListStatus),
              {false, text(SessionTexts::Text::AreaListNoConnection)},
              {}}},
            {QStringLiteral("line list"),
             {QStringLiteral("/v2/get_line_list"),
              [this, c] {
                  c->getLineList(QString(), QString(), QString(), QString(), QString(), QString(),
                                 QString(), m_main->property("getLineNum").toInt());
              },
              status(&Controller::getLineListStatus),
              listFailed,
              {QStringLiteral("user")}}},
            {QStringLiteral("batch line list"),
             // Asked for by the batch confirmation: the overlay, and the batch's count.
             {QStringLiteral("/v2/get_line_list"),
              [c] { emit c->sureBatchGetIp(); },
              status(&Controller::getLineListStatus),
              listFailed,
              {QStringLiteral("user")}}},
            {QStringLiteral("advert"),
             {QStringLiteral("/api/advert"),
              [c] { c->checkActivities(QStringLiteral("1")); },
              status(&Controller::checkActivitiesStatus),
              {false, none, none, none, none},
              {}}},
            {QStringLiteral("partners"),
             {QStringLiteral("/api/get_partner_info"),
              [c] { c->getPartnerInfo(); },
              status(&Controller::getPartnerInfoStatus),
              {false},
              {}}},
            {QStringLiteral("ISP list"),
             {QStringLiteral("/v2/get_asn_list"),
              [c] { c->getAsnList(); },
              status(&Controller::getAsnListStatus),
              {false},
              {}}},
            {QStringLiteral("notices"),
             {QStringLiteral("/api/bulletin"),
              [c] { c->getNoticeInfo(); },
              status(&Controller::getNoticeStatus),
              {false, 0, 0, none, 0},
              {}}},
        };
    }

    // An answer of the stand-in that the request's owner reads as a refusal: it ends the
    // run of failures a row before left.
    StandinAnswer refusal(const QString &path) const
    {
        const QJsonObject refused{{QStringLiteral("code"), 7},
                                  {QStringLiteral("msg"), QStringLiteral("busy")}};
        if (path == QLatin1String("/api/set_port_session"))
            return m_backend.ciphered(refused);
        return StandinAnswer::json(refused);
    }

    bool waitUntilQuiet()
    {
        return QTest::qWaitFor([this] { return inFlight() == 0; }, TestTime::ms(kWaitMs));
    }

private slots:
    void initTestCase()
    {
        KIV_START_WINDOW_TEST(m_env);

        // Every endpoint the program calls answers as the service does, unless a row says
        // otherwise for its own.
        AppEnvironment app = m_env.appEnvironment();
        m_backend.setCipherKey(app.deployment.cipherKey.toLatin1());
        QVERIFY(m_backend.setCertificate(TestCerts::serverCert(), TestCerts::serverKey()));
        m_account = std::make_unique<AccountStandin>(&m_backend);
        m_account->userName = QString::fromLatin1(StandinBackend::kDemoUser);
        m_account->email = m_account->userName;
        m_account->password = QString::fromLatin1(StandinBackend::kDemoPassword);
        m_service = std::make_unique<ServiceStandin>(&m_backend);
        m_service->updateCode = 0;
        // The price images stay the built-in ones: the window would fetch the service's.
        m_service->config.remove(QStringLiteral("ip_price_image_url"));
        m_service->config.remove(QStringLiteral("flow_price_image_url"));
        installDemoCatalogue(m_backend);
        // A bind whose last link was cut asks for the user's lists again: they answer
        // at once, with nothing bound.
        const QJsonObject noLines{{QStringLiteral("code"), 0},
                                  {QStringLiteral("msg"), QStringLiteral("success")},
                                  {QStringLiteral("ret_data"), QJsonArray()}};
        for (const char *type : {"0", "1", "3", "4"})
            m_backend.setTodayAnswer(QLatin1String(type), noLines);
        m_backend.setStaticLineAnswer(false, QJsonArray());
        // The engine's API is the stand-in too: each balance the client learns goes there.
        m_backend.setAnswer(QStringLiteral("/api/refreshUserIpBalance"),
                            StandinAnswer::envelope(0, QString(), QStringLiteral("data")));
        QVERIFY(m_backend.listenOnThread(m_backendThread));
        app.deployment.accountHost = m_backend.baseUrl();
        app.deployment.catalogueHostSocks = m_backend.baseUrl();
        app.deployment.catalogueHostHttp = m_backend.baseUrl();
        app.deployment.extraCaFile = TestCerts::caFile();
        app.deployment.localIp = QStringLiteral("127.0.0.1");
        Controller::setEnvironment(app);
        Controller *c = controller();
        c->initAppData();
        c->initTimer();
        // A port range of another size than the Proxy List's count, so that a batch asks
        // for a number of lines of its own.
        c->setPortNum(25);
        c->createPortInfoList();
        // The binds go to the engine's API: here the stand-in, which holds them too.
        c->setEngineApiBase(m_backend.baseUrl());
        c->transport()->setTimeoutPeriod(kNoDeadlineMs);
        connect(c->transport(), &HttpTransport::requestPosted, this, [this](const QString &key) {
            ++m_posted;
            m_onTheirWay << key;
        });
        connect(c->transport(), &HttpTransport::replyArrived, this, [this](const QString &key) {
            ++m_ended;
            m_onTheirWay.removeOne(key);
        });
        connect(c->transport(), &HttpTransport::requestTimedOut, this, [this](const QString &key) {
            ++m_ended;
            m_onTheirWay.removeOne(key);
        });
        UserInfo::getInstance()->setIpNums(100);
        registerQmlTypes();
        // The program's own first IP check: its answer only marks the check as answered,
        // the splash's is the one it waits for.
        c->checkIp();

        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->load(QUrl(QStringLiteral("qrc:/mainStart.qml")));
        QCOMPARE(m_engine->rootObjects().size(), 1);
        auto *splash = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(splash);
        QTRY_VERIFY_WITH_TIMEOUT(splash->property("mainWindowIsCreate").toBool(),
                                 TestTime::ms(kWaitMs));
        m_main = qvariant_cast<QQuickWindow *>(splash->property("mainWindowItem"));
        QVERIFY(m_main);
        QTRY_VERIFY_WITH_TIMEOUT(m_main->isExposed(), TestTime::ms(kWaitMs));
        // The start-up's requests have all been answered.
        QVERIFY2(waitUntilQuiet(), qPrintable(m_onTheirWay.join(QLatin1Char(' '))));
        QVERIFY(!c->getIsLogin());
    }

    void cleanupTestCase()
    {
        m_engine.reset();
        delete Controller::getInstance();
        delete UserInfo::getInstance();
        delete UpdateInfo::getInstance();
        m_backend.leaveThread(m_backendThread);
    }

    void resendsStopAfterThree_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QList<bool>>("timeouts"); // per failure: a time-out, else an error
        const QList<QPair<const char *, QList<bool>>> ways{
            {"time-outs", {true, true, true, true}},
            {"network errors", {false, false, false, false}},
            {"mixed", {true, false, true, false}},
        };
        for (const auto &request : resent()) {
            for (const auto &way : ways)
                QTest::addRow("%s, %s", qPrintable(request.first), way.first)
                    << request.first << way.second;
        }
    }

    void resendsStopAfterThree()
    {
        QFETCH(QString, request);
        QFETCH(QList<bool>, timeouts);
        Controller *c = controller();
        const Resent r = resent().at(request);
        HttpTransport *transport = c->transport();
        closeDialogs();
        if (request == QLatin1String("sign-in"))
            QVERIFY(QMetaObject::invokeMethod(m_main, "openLogin"));

        // An answer first: it ends a run that an earlier row left.
        m_backend.queueAnswer(r.path, refusal(r.path));
        QSignalSpy answered(transport, &HttpTransport::replyArrived);
        r.send();
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(answered.begin(), answered.end(),
                                             [&r](const QList<QVariant> &a) {
                                                 return pathOfKey(a.at(0).toString()) == r.path;
                                             }),
                                 TestTime::ms(kWaitMs));
        QVERIFY2(waitUntilQuiet(), qPrintable(m_onTheirWay.join(QLatin1Char(' '))));
        if (request != QLatin1String("sign-in"))
            closeDialogs();

        // Then a stand-in that accepts every request and never answers it: it holds it
        // past any deadline, or drops the link.
        for (bool late : timeouts)
            m_backend.queueAnswer(r.path, late ? StandinAnswer::envelope(0).delayed(kHeldMs)
                                               : StandinAnswer::cut(0, "{\"code\":0}"));
        QStringList sent; // the keys the program sent, in order
        int failed = 0;
        int ended = 0;
        QMetaObject::Connection onPosted =
            connect(transport, &HttpTransport::requestPosted, this, [&](const QString &key) {
                if (pathOfKey(key) == r.path)
                    sent << key;
            });
        QMetaObject::Connection onFailed =
            connect(transport, &HttpTransport::requestFailed, this,
                    [&](const QString &key) { failed += pathOfKey(key) == r.path ? 1 : 0; });
        QMetaObject::Connection onTimedOut =
            connect(transport, &HttpTransport::requestTimedOut, this,
                    [&](const QString &key) { ended += pathOfKey(key) == r.path ? 1 : 0; });
        std::unique_ptr<QSignalSpy> status;
        if (r.status.isValid())
            status = std::make_unique<QSignalSpy>(c, r.status);
        const int deliveredBefore = m_backend.requestsTo(r.path).size();

        r.send();
        for (int i = 0; i < timeouts.size(); ++i) {
            QTRY_COMPARE_WITH_TIMEOUT(sent.size(), i + 1, TestTime::ms(kWaitMs));
            QTRY_VERIFY_WITH_TIMEOUT(m_backend.requestsTo(r.path).size() >= deliveredBefore + i + 1,
                                     TestTime::ms(kWaitMs));
            if (!timeouts.at(i))
                QTRY_COMPARE_WITH_TIMEOUT(failed, i + 1 - timeouts.mid(0, i + 1).count(true),
                                          TestTime::ms(kWaitMs));
            QCOMPARE(ended, i);
            transport->expireDeadlines(sent.constLast());
            QTRY_COMPARE_WITH_TIMEOUT(ended, i + 1, TestTime::ms(kWaitMs));
        }
        disconnect(onPosted);
        disconnect(onFailed);
        disconnect(onTimedOut);

        // The request and three re-sends, then nothing: the re-sends leave in the handling
        // of the failure before, which is over.
        QCOMPARE(sent.size(), 4);
        if (status) {
            QCOMPARE(status->size(), 1);
            // A bind whose last link was cut after it went out may have been applied: the
            // user reads that its result is not known.
            const bool unknown = request == QLatin1String("bind") && !timeouts.last();
            const QVariantList expected =
                unknown ? QVariantList{false, text(SessionTexts::Text::ResultUnknown)} : r.gaveUp;
            QCOMPARE(status->first(), expected);
        }
        // Each re-send asks what the request asked.
        const QList<RecordedRequest> delivered = m_backend.requestsTo(r.path).mid(deliveredBefore);
        QCOMPARE(delivered.size(), 4);
        auto fields = [&r](const RecordedRequest &d) {
            QList<QPair<QString, QByteArray>> kept;
            for (const auto &f : d.fields) {
                if (!r.changing.contains(f.first))
                    kept << f;
            }
            return kept;
        };
        for (const RecordedRequest &d : delivered)
            QCOMPARE(fields(d), fields(delivered.first()));

        // What waited for the answer ends.
        if (request == QLatin1String("sign-in")) {
            QCOMPARE(loaded("loader2"), QStringLiteral("qrc:/Login.qml"));
            QObject *error = item("errorText");
            QVERIFY(error);
            QCOMPARE(error->property("text").toString(), r.gaveUp.at(1).toString());
            QCOMPARE(item("signInButton")->property("enabled").toBool(), true);
        } else if (request == QLatin1String("batch line list")) {
            QCOMPARE(delivered.first().field(QStringLiteral("num")),
                     QByteArray::number(c->getPortNum() + 10));
            QCOMPARE(loaded("loader4"), QString());
            QVERIFY(!c->getIsBatchSet());
        } else if (request == QLatin1String("line list")) {
            QCOMPARE(delivered.first().field(QStringLiteral("num")), QByteArray("100"));
            QVERIFY(!item("loading")->property("visible").toBool());
        } else if (request == QLatin1String("check-IP")) {
            QCOMPARE(loaded("loader2"), QStringLiteral("qrc:/Tips2.qml"));
            QCOMPARE(m_main->property("tips").toString(), r.gaveUp.at(2).toString());
        }
        QVERIFY2(waitUntilQuiet(), qPrintable(m_onTheirWay.join(QLatin1Char(' '))));
    }

    // A failure shown while the Login dialog waits for the user (the start opens it for a
    // user without a stored account, and checks the IP at once) goes above it: after OK
    // the Login dialog is still there. Without a dialog the tips take the dialogs' loader.
    void failuresLeaveTheLoginDialog_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("login");
        QTest::addColumn<QString>("tips");
        for (bool login : {true, false}) {
            const char *beside = login ? "beside Login" : "alone";
            QTest::addRow("check-IP refused, %s", beside)
                << QStringLiteral("checkIp") << login << QStringLiteral("qrc:/Tips2.qml");
            QTest::addRow("area list given up, %s", beside)
                << QStringLiteral("areaList") << login << QStringLiteral("qrc:/Tips.qml");
        }
    }

    void failuresLeaveTheLoginDialog()
    {
        QFETCH(QString, failure);
        QFETCH(bool, login);
        QFETCH(QString, tips);
        Controller *c = controller();
        closeDialogs();
        if (login)
            QVERIFY(QMetaObject::invokeMethod(m_main, "openLogin"));
        const QString text = QStringLiteral("It did not work.");
        if (failure == QLatin1String("checkIp"))
            emit c->checkIpStatus(false, QStringLiteral("203.0.113.9"), text);
        else
            emit c->getAreaListStatus(false, text);
        const char *shownIn = login ? "loaderTips" : "loader2";
        QCOMPARE(loaded(shownIn), tips);
        QCOMPARE(loaded("loader2"), login ? QStringLiteral("qrc:/Login.qml") : tips);
        QCOMPARE(m_main->property("tips").toString(), text);
        auto *dialog = qvariant_cast<QObject *>(item(shownIn)->property("item"));
        QVERIFY(dialog);
        auto *ok = dialog->findChild<QObject *>(QStringLiteral("okButton"));
        QVERIFY(ok);
        QVERIFY(QMetaObject::invokeMethod(ok, "clicked"));
        QCOMPARE(loaded(shownIn), QString());
        QCOMPARE(loaded("loader2"), login ? QStringLiteral("qrc:/Login.qml") : QString());
        closeDialogs();
    }
};

QTEST_MAIN(TestResends)
#include "tst_resends.moc"
