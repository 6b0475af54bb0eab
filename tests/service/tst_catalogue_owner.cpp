/*
 * Tests the Catalogue alone over fakes: a fake transport that only records requests, port bindings
 * whose busy set the test edits, and account requests and parts that write into one call log. Each
 * test either calls a request method and checks the single request the transport captured, or
 * feeds a built reply straight into dealProxyServerInfoV2 and reads lineList. Rows carry an "sn"
 * enciphered with the fixture's own text cipher, so the catalogue can read them back. The UserInfo
 * singleton holds the credentials and is shared by every test, so cleanup blanks it after each
 * one.
 */
#include <QtTest>

#include <QJsonArray>
#include <QPointer>

#include "binding/portbindings.h"
#include "faketransport.h"
#include "lineips.h"
#include "model/proxyserverinfo.h"
#include "model/userinfo.h"
#include "recordingparts.h"
#include "service/accountrequests.h"
#include "service/catalogue.h"
#include "testenv.h"
#include "teststate.h"

namespace {

// Both host variants share one base so each expected URL can be written out in full; environmentOf
// puts them into the deployment.
const QString kSocksHost = QStringLiteral("https://catalogue.test/s5");
const QString kHttpHost = QStringLiteral("https://catalogue.test/http");

// The binding owner as the catalogue sees it: a busy set and a billing mode the test sets.
class FakePortBindings : public PortBindings
{
public:
    // Holds a reference to the log, so the log must outlive the fake; in Fixture, parts is
    // declared before bindings for that reason.
    explicit FakePortBindings(CallLog &log) : m_log(log) {}

    // Read by busyLineIps at the time the catalogue calls it, so changing it between request and
    // reply changes which lines the reply drops.
    QSet<QString> busy;
    bool authByIp = true;

    QSet<QString> busyLineIps() const override { return busy; }
    bool getIsAuthByIp() const override { return authByIp; }
    void clearSignInLists() override { m_log.record("clearSignInLists"); }
    void freeProxyPortLocal(const QString &ports) override
    {
        m_log.record("freeProxyPortLocal", ports);
    }
    void freeAllProxyPortLocal() override { m_log.record("freeAllProxyPortLocal"); }
    // Hands back empty lists, so no binding is ever reported.
    LocalBinding::Lists bindingLists() override { return {}; }
    void checkInvalidBindPort() override { m_log.record("checkInvalidBindPort"); }
    void releaseForEngineStop() override { m_log.record("releaseForEngineStop"); }
    // Adds nothing to the held lines.
    void collectHeldLines(HeldLines &) const override {}

private:
    CallLog &m_log;
};

// Records each account call by name; feedback keeps only its detail text.
class FakeAccountRequests : public AccountRequests
{
public:
    explicit FakeAccountRequests(CallLog &log) : m_log(log) {}

    void getUesrIpNumber() override { m_log.record("getUesrIpNumber"); }
    void refreshIpBalanceOnce() override { m_log.record("refreshIpBalanceOnce"); }
    void getUesrFlow() override { m_log.record("getUesrFlow"); }
    void feedback(const QString &, const QString &, const QString &detail) override
    {
        m_log.record("feedback", detail);
    }

private:
    CallLog &m_log;
};

// Copies the test environment and replaces only the two catalogue hosts.
AppEnvironment environmentOf(const TestEnv &env)
{
    AppEnvironment app = env.appEnvironment();
    app.deployment.catalogueHostSocks = kSocksHost;
    app.deployment.catalogueHostHttp = kHttpHost;
    return app;
}

// One catalogue owner over fakes of everything it calls.
struct Fixture
{
    TestEnv env;
    // Built from env, so env must be declared first.
    TestState state{environmentOf(env)};
    RecordingParts parts;
    FakeTransport transport;
    FakePortBindings bindings{parts.log};
    FakeAccountRequests account{parts.log};
    // Declared last because it takes references to every member above; held by unique_ptr so a
    // test can destroy it early and watch what it deletes.
    std::unique_ptr<Catalogue> catalogue = std::make_unique<Catalogue>(
        Catalogue::Shared{state.environment, state.settings, state.identity, state.hosts,
                          state.session, state.engine, state.textCipher},
        *UserInfo::getInstance(), transport, parts.listFiles, parts.ispZipLists, parts.lineLists,
        bindings, account);

    QJsonObject row(const QString &ip) const
    {
        return QJsonObject{
            {QStringLiteral("country"), QStringLiteral("US")},
            {QStringLiteral("ip"), ip},
            {QStringLiteral("sn"), QString::fromLatin1(state.textCipher.encrypt(ip.toUtf8()))}};
    }
    // A success envelope, code 0, whose data array holds one row per IP in the given order.
    QJsonObject reply(const QStringList &ips) const
    {
        QJsonArray rows;
        for (const QString &ip : ips)
            rows.append(row(ip));
        return QJsonObject{{QStringLiteral("code"), 0}, {QStringLiteral("data"), rows}};
    }
};

} // namespace

class TestCatalogueOwner : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test, so a name set in one test never reaches the next.
    void cleanup()
    {
        UserInfo::getInstance()->setUserName(QString());
        UserInfo::getInstance()->setPwd(QString());
    }

    // Each request goes to the current host variant under the tag its reply is read by.
    void requestsCarryHostAndTag_data()
    {
        // The kind of call made: getAreaList, getLineList without or with batch, or
        // getLineListForAuto.
        QTest::addColumn<QString>("request"); // area, all, batch, auto
        QTest::addColumn<bool>("socks");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("num");

        // The area request has no tag and no form.
        QTest::newRow("area") << "area" << true << kSocksHost + QStringLiteral("/v2/get_area_list")
                              << QString() << QString();
        QTest::newRow("area http")
            << "area" << false << kHttpHost + QStringLiteral("/v2/get_area_list") << QString()
            << QString();
        QTest::newRow("all") << "all" << true << kSocksHost + QStringLiteral("/v2/get_line_list")
                             << "all"
                             << "7";
        QTest::newRow("all http") << "all" << false
                                  << kHttpHost + QStringLiteral("/i/get_line_list") << "all"
                                  << "7";
        // The batch asks for 7 lines but sends num 17, ten more than asked.
        QTest::newRow("batch") << "batch" << true
                               << kSocksHost + QStringLiteral("/v2/get_line_list") << "all"
                               << "17";
        // Rotation always sends num 1 and the tag "auto:0"; its HTTP variant uses the "/i/" path
        // like the plain line list.
        QTest::newRow("rotation") << "auto" << true
                                  << kSocksHost + QStringLiteral("/v2/get_line_list") << "auto:0"
                                  << "1";
        QTest::newRow("rotation http")
            << "auto" << false << kHttpHost + QStringLiteral("/i/get_line_list") << "auto:0"
            << "1";
    }
    void requestsCarryHostAndTag()
    {
        QFETCH(QString, request);
        QFETCH(bool, socks);
        QFETCH(QString, url);
        QFETCH(QString, tag);
        QFETCH(QString, num);
        Fixture f;
        UserInfo::getInstance()->setUserName(QStringLiteral("ana@example.com"));
        UserInfo::getInstance()->setPwd(QStringLiteral("pwd-token"));
        // Picks the SOCKS5 host when true and the HTTP host when false.
        f.catalogue->changeResDomain(socks);

        if (request == QLatin1String("area"))
            f.catalogue->getAreaList();
        else if (request == QLatin1String("auto"))
            f.catalogue->getLineListForAuto({}, {}, {}, {}, {}, {}, {});
        else
            f.catalogue->getLineList({}, {}, {}, {}, {}, {}, {}, 7, false,
                                     request == QLatin1String("batch"));

        // Each call must produce exactly one request and nothing else.
        QCOMPARE(f.transport.requests.size(), 1);
        const FakeTransport::Request r = f.transport.requests.at(0);
        QCOMPARE(r.url, url);
        QCOMPARE(r.requestTag, tag);
        if (request == QLatin1String("area")) {
            QVERIFY(r.fields.isEmpty());
            return;
        }
        // num must be the first form field.
        QCOMPARE(r.fields.first().first, QStringLiteral("num"));
        QCOMPARE(r.field(QStringLiteral("num")), num);
        // The user field is a cipher token, so it is compared after decryption; pwd goes out as
        // set.
        QCOMPARE(f.state.textCipher.decrypt(r.field(QStringLiteral("user")).toLatin1()),
                 QByteArrayLiteral("ana@example.com"));
        QCOMPARE(r.field(QStringLiteral("pwd")), QStringLiteral("pwd-token"));
    }

    // The busy IPs are those of the moment the reply is read, not of the request.
    void dropRuleReadsBusyIpsAtTheReply()
    {
        // Asks for 20 lines as a plain list (no append, no batch), so each reply replaces the
        // list.
        Fixture f;
        f.catalogue->getLineList({}, {}, {}, {}, {}, {}, {}, 20, false, false);
        f.bindings.busy = {QStringLiteral("10.0.0.2")};
        f.catalogue->dealProxyServerInfoV2(
            f.reply({QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2")}),
            QStringLiteral("all"));
        QCOMPARE(ipsOf(f.catalogue->lineList()), QStringList{QStringLiteral("10.0.0.1")});

        f.bindings.busy = {QStringLiteral("10.0.0.1")};
        f.catalogue->dealProxyServerInfoV2(
            f.reply({QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2")}),
            QStringLiteral("all"));
        QCOMPARE(ipsOf(f.catalogue->lineList()), QStringList{QStringLiteral("10.0.0.2")});
    }

    // The batch bind reads the batch list once the page has heard the reply.
    void batchBindFollowsTheStatus()
    {
        Fixture f;
        QSignalSpy status(f.catalogue.get(), &Catalogue::getLineListStatus);
        int statusesAtBind = -1;
        int batchLinesAtBind = -1;
        // Runs when a call is logged; at the bind it records how many status signals had gone out
        // and how large the batch list was.
        f.parts.log.onCall = [&](const QString &call) {
            if (call == QLatin1String("batchSetPortSessionV2")) {
                statusesAtBind = status.size();
                batchLinesAtBind = f.catalogue->getProxyAllServerInfoListForBatch().size();
            }
        };
        // A batch request for one line; its reply is fed in directly below.
        f.catalogue->getLineList({}, {}, {}, {}, {}, {}, {}, 1, false, true);
        f.catalogue->dealProxyServerInfoV2(
            f.reply({QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2")}),
            QStringLiteral("all"));
        // The bind is the only call logged during the reply.
        QCOMPARE(f.parts.log.calls, QStringList{QStringLiteral("batchSetPortSessionV2")});
        // One status signal was emitted before the bind, and both reply lines were in the batch
        // list.
        QCOMPARE(statusesAtBind, 1);
        QCOMPARE(batchLinesAtBind, 2);
        // A batch reply fills the batch list and leaves the line list untouched.
        QVERIFY(f.catalogue->lineList().isEmpty());
    }

    // The engine stop empties the line list; views may still show its lines, so the clear
    // deletes none of them (later replies give them back), and the catalogue deletes those
    // it still owns when it ends.
    void clearedLinesLiveWithTheCatalogue()
    {
        Fixture f;
        f.catalogue->dealProxyServerInfoV2(f.reply({QStringLiteral("10.0.0.1")}),
                                           QStringLiteral("all"));
        // QPointer turns null when the line object is deleted, which shows who deletes it.
        QPointer<QObject> line = f.catalogue->lineList().value(0);
        QVERIFY(line);
        f.catalogue->clearLineList();
        QVERIFY(f.catalogue->lineList().isEmpty());
        // Still alive after the clear.
        QVERIFY(line);
        f.catalogue.reset();
        // Deleted together with the catalogue.
        QVERIFY(!line);
    }
};

// Runs without a GUI; no window is needed.
QTEST_GUILESS_MAIN(TestCatalogueOwner)
#include "tst_catalogue_owner.moc"
