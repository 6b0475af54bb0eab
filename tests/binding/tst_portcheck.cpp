// Port checks, IP returns and the automatic sweep through the Controller, on a fake clock
// and a fake transport: which lines the sweep checks or returns, what a check answer
// reports or returns, and what a return answer removes.
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>

#include <memory>

#include "binding/portcheck.h"
#include "core/controller.h"
#include "fakeclock.h"
#include "faketransport.h"
#include "model/proxyserverinfo.h"
#include "model/userinfo.h"
#include "recordingparts.h"
#include "testenv.h"

namespace {

// Fixed clock reading; `line()` sets a line's bind time to kNow minus its age, so an age of 901
// gives a bind time of 1699999099, which the sweep reads as 901 seconds old.
constexpr qint64 kNow = 1700000000;

// A list of texts from literals.
QStringList strings(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list << QString::fromLatin1(text);
    return list;
}

// Keeps list order and duplicates, so a comparison also checks how many entries with the same IP
// survived and in what order; each element must be a ProxyServerInfo.
QStringList ipsOf(const QList<QObject *> &list)
{
    QStringList ips;
    for (QObject *o : list)
        ips << qobject_cast<ProxyServerInfo *>(o)->getIp();
    return ips;
}

} // namespace

class TestPortCheck : public QObject
{
    Q_OBJECT

    TestEnv m_env;
    // Rebuilt in `init()` for every test function and dropped in `cleanup()`, so recorded
    // requests, spies and lists never carry over between rows.
    std::unique_ptr<RecordingParts> m_parts;
    std::unique_ptr<FakeTransport> m_transport;
    std::unique_ptr<FakeClock> m_clock;
    // Holds raw pointers to the transport and clock of this test, which is why `cleanup()`
    // destroys it before them.
    std::unique_ptr<Controller> c;

    // A today line bound `age` seconds ago (bindTime 0 when age is negative: another
    // device's line), on `port` (0: unbound).
    ProxyServerInfo *line(const QString &ip, qint64 age, int port, bool online)
    {
        // Parented to the test object rather than to the controller, so a line outlives the list
        // it was put into and the test can still read its flags afterwards.
        auto *l = new ProxyServerInfo(this);
        l->setIp(ip);
        l->setSn(QStringLiteral("sn-") + ip);
        // A negative age gives bind time 0, which the sweep treats as a line bound on another
        // device.
        l->setBindTime(age < 0 ? 0 : int(kNow - age));
        l->setBindPort(port);
        l->setOnLine(online);
        return l;
    }

    // Delivers a body to the controller as if the check request with this tag had answered; the
    // key is the request URL and tag joined by "|", the same shape the user time-outs below are
    // keyed by.
    void engineReply(const QString &tag, const QByteArray &body)
    {
        c->routeReply(c->getEngineApiBase() + QStringLiteral("/api/check_port_status|") + tag,
                      body);
    }
    void returnReply(const QString &tag, const QByteArray &body)
    {
        c->routeReply(c->getWebDomain() + QStringLiteral("/api/return_ip|") + tag, body);
    }
    // All recorded requests to the check endpoint, in the order sent.
    QList<FakeTransport::Request> checks() const
    {
        return m_transport->to(QStringLiteral("/api/check_port_status"));
    }
    QList<FakeTransport::Request> returns() const
    {
        return m_transport->to(QStringLiteral("/api/return_ip"));
    }

private slots:
    void init()
    {
        m_parts = std::make_unique<RecordingParts>();
        m_transport = std::make_unique<FakeTransport>();
        m_clock = std::make_unique<FakeClock>(kNow);
        // Starts from the recording parts and then swaps in the real line lists, the recording
        // transport and the clock, so list changes are real while network and time are controlled.
        ControllerParts parts = m_parts->parts();
        useRealLineLists(parts);
        parts.transport = m_transport.get();
        parts.clock = m_clock.get();
        c = std::make_unique<Controller>(m_env.appEnvironment(), parts);
        // Unreachable local addresses; only the URLs built from them matter, as `requests()`
        // checks.
        c->setWebDomain(QStringLiteral("https://127.0.0.1:9"));
        c->setEngineApiBase(QStringLiteral("http://127.0.0.1:8"));
        c->setCheckIpUrl(QStringLiteral("http://127.0.0.1:7/json"));
        // The return window in minutes: 30 gives 1800 seconds, the boundary the sweep and
        // check-answer rows rely on.
        c->setCheckReturnIpTime(30);
        // UserInfo is a single shared instance, so the IP balance is reset to 5 for each test; the
        // return rows read their "stored" column against this value.
        UserInfo::getInstance()->setIpNums(5);
    }
    void cleanup()
    {
        // The controller goes first because it points at the transport and clock released next.
        c.reset();
        m_transport.reset();
        m_clock.reset();
        m_parts.reset();
    }

    void requests()
    {
        // A user check with tag "0"; the check URL is sent along so the engine knows which page to
        // fetch.
        c->checkPortStatus(40001, 0);
        // The port passed to a return becomes its request tag ("40001"), and the token goes out as
        // "sn".
        c->returnIp(QStringLiteral("1.2.3.4"), QStringLiteral("tok"), 40001);
        QCOMPARE(m_transport->requests.size(), 2);
        const FakeTransport::Request check = m_transport->requests.at(0);
        QCOMPARE(check.url, QStringLiteral("http://127.0.0.1:8/api/check_port_status"));
        QCOMPARE(check.fields, (Transport::Fields{{QStringLiteral("port"), QStringLiteral("40001")},
                                                  {QStringLiteral("check_url"),
                                                   QStringLiteral("http://127.0.0.1:7/json")}}));
        QCOMPARE(check.requestTag, QStringLiteral("0"));
        const FakeTransport::Request ret = m_transport->requests.at(1);
        QCOMPARE(ret.url, QStringLiteral("https://127.0.0.1:9/api/return_ip"));
        QCOMPARE(ret.fields, (Transport::Fields{{QStringLiteral("ip"), QStringLiteral("1.2.3.4")},
                                                {QStringLiteral("sn"), QStringLiteral("tok")}}));
        QCOMPARE(ret.requestTag, QStringLiteral("40001"));
    }

    // One line per row: what the sweep sends for it and whether it is looked at again.
    void sweep_data()
    {
        QTest::addColumn<qint64>("age"); // negative: bind time 0
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("online");
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("sent"); // "check", "return" or ""
        QTest::addColumn<bool>("flagged");
        // A bound line is checked only once it is more than 900 seconds old: 900 sends nothing and
        // stays unflagged, 901 sends a check whether or not the line is online.
        QTest::newRow("bound 900 s") << qint64(900) << 40001 << true << 30 << "" << false;
        QTest::newRow("bound 901 s") << qint64(901) << 40001 << true << 30 << "check" << true;
        QTest::newRow("bound offline 901 s")
            << qint64(901) << 40001 << false << 30 << "check" << true;
        // An unbound line that is online is neither checked nor returned, but it is still flagged
        // as looked at.
        QTest::newRow("unbound online") << qint64(10) << 0 << true << 30 << "" << true;
        // With window 30 an unbound offline line is returned while younger than 30 × 60 = 1800
        // seconds: 1799 is returned, 1800 is not.
        QTest::newRow("unbound offline 1799 s")
            << qint64(1799) << 0 << false << 30 << "return" << true;
        QTest::newRow("unbound offline 1800 s") << qint64(1800) << 0 << false << 30 << "" << true;
        // Window 45 moves the limit to 45 × 60 = 2700 seconds, so 2699 is still returned.
        QTest::newRow("window 45, 2699 s") << qint64(2699) << 0 << false << 45 << "return" << true;
        // A window of 0 returns nothing, even for a line bound just now.
        QTest::newRow("window 0") << qint64(0) << 0 << false << 0 << "" << true;
        QTest::newRow("another device's line") << qint64(-1) << 0 << false << 30 << "" << true;
    }
    void sweep()
    {
        QFETCH(qint64, age);
        QFETCH(int, port);
        QFETCH(bool, online);
        QFETCH(int, window);
        QFETCH(QString, sent);
        QFETCH(bool, flagged);
        // Set before the sweep runs so it reads this row's window rather than the 30 from
        // `init()`.
        c->setCheckReturnIpTime(window);
        ProxyServerInfo *l = line(QStringLiteral("5.5.5.5"), age, port, online);
        c->setProxyTodayServerInfoList({l});
        c->checkPortStatusAndReturnIpV2();
        QCOMPARE(checks().size(), sent == QLatin1String("check") ? 1 : 0);
        QCOMPARE(returns().size(), sent == QLatin1String("return") ? 1 : 0);
        if (sent == QLatin1String("check")) {
            QCOMPARE(checks().at(0).field(QStringLiteral("port")), QString::number(port));
            // Tag "1" marks a user's return check; the sweep's check must carry a different tag so
            // its answer is not reported to the user.
            QVERIFY(checks().at(0).requestTag != QLatin1String("1")); // a sweep tag of its own
        }
        if (sent == QLatin1String("return")) {
            QCOMPARE(returns().at(0).field(QStringLiteral("ip")), QStringLiteral("5.5.5.5"));
            QCOMPARE(returns().at(0).field(QStringLiteral("sn")), QStringLiteral("sn-5.5.5.5"));
        }
        QCOMPARE(l->getIsCheck(), flagged);
        // A line looked at is left alone by the next sweep.
        m_transport->requests.clear();
        // One more second turns the 900-second row into 901 seconds, so the second sweep sends a
        // check for the only unflagged line; every flagged line stays silent even where its age
        // changed.
        m_clock->advance(1);
        c->checkPortStatusAndReturnIpV2();
        QCOMPARE(m_transport->requests.isEmpty(), flagged);
    }

    // The report of a working port, nine lines.
    void report()
    {
        QSignalSpy user(c.get(), &Controller::sendCheckPortStatus);
        // Tag "0" is the user's test, so the answer goes to sendCheckPortStatus with a formatted
        // report as its text.
        engineReply(QStringLiteral("0"),
                    R"({"code":0,"data":{"query":"203.0.113.7","country":"Germany",)"
                    R"("countryCode":"DE","city":"Berlin","timezone":"Europe/Berlin",)"
                    R"("lat":52.52,"lon":13.4049999,"hosting":false,"as":"AS1 Net"}})");
        QCOMPARE(user.size(), 1);
        QCOMPARE(user.at(0).at(0).toBool(), true);
        const QStringList lines = user.at(0).at(1).toString().split(QStringLiteral("\r\n"));
        // Each field is a label, a tab and the value, ending in "\r\n", hence the empty last
        // element; the longitude 13.4049999 is shown rounded to 13.405.
        QCOMPARE(lines, strings({"IP:\t203.0.113.7", "Country:\tGermany", "Code:\tDE",
                                 "City:\tBerlin", "Timezone:\tEurope/Berlin", "Lat:\t52.52",
                                 "Lon:\t13.405", "Hosting:\tfalse", "as:\tAS1 Net", ""}));
    }

    // Answers to a check: which signal reports what, and which lines go back.
    void checkAnswers_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("signal"); // "user", "return" or ""
        QTest::addColumn<bool>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("returned");
        const QByteArray dead40001 = R"({"code":1,"msg":"40001","data":"dead"})";
        // On tag "0" the status follows "code"; a working port reports an empty text even when
        // "data" is not an object.
        QTest::newRow("user test works") << "0" << QByteArray(R"({"code":0,"data":{}})") << "user"
                                         << true << "" << QStringList();
        QTest::newRow("user test: data not an object")
            << "0" << QByteArray(R"({"code":0,"data":"x"})") << "user" << true << ""
            << QStringList();
        // A failed user test reports the "data" text as its message, or an empty text when "data"
        // is not a string.
        QTest::newRow("user test fails")
            << "0" << dead40001 << "user" << false << "dead" << QStringList();
        QTest::newRow("user test fails, data not text")
            << "0" << QByteArray(R"({"code":1,"msg":"40001","data":{"a":1}})") << "user" << false
            << "" << QStringList();
        QTest::newRow("return check works") << "1" << QByteArray(R"({"code":0,"data":{}})")
                                            << "return" << true << "" << QStringList();
        // 1000 seconds is inside the 1800-second window, so the line on port 40001 is returned and
        // nothing is shown.
        QTest::newRow("return check: port inside the window")
            << "1" << dead40001 << "" << false << "" << strings({"6.0.0.1"});
        QTest::newRow("return check: port outside the window")
            << "1" << QByteArray(R"({"code":1,"msg":"40002","data":"dead"})") << "return" << false
            << "dead" << QStringList();
        // A numeric "msg" names the port just as a text "msg" does.
        QTest::newRow("return check: port as a number")
            << "1" << QByteArray(R"({"code":1,"msg":40001,"data":"dead"})") << "" << false << ""
            << strings({"6.0.0.1"});
        QTest::newRow("return check: no line on the port")
            << "1" << QByteArray(R"({"code":1,"msg":"40009","data":"dead"})") << "return" << false
            << "dead" << QStringList();
        // A "msg" that is no port number picks no line, so the failure is reported once and
        // nothing is returned.
        QTest::newRow("return check: a text msg, once")
            << "1" << QByteArray(R"({"code":1,"msg":"no such port","data":"dead"})") << "return"
            << false << "dead" << QStringList();
        // A tag of the form "1:sweep:PORT" comes from the sweep: no answer to it is ever shown,
        // though it may still return a line.
        QTest::newRow("sweep check works: nothing shown")
            << "1:sweep:40001" << QByteArray(R"({"code":0,"data":{}})") << "" << true << ""
            << QStringList();
        QTest::newRow("sweep check: port inside the window")
            << "1:sweep:40001" << dead40001 << "" << false << "" << strings({"6.0.0.1"});
        QTest::newRow("sweep check: outside the window, nothing shown")
            << "1:sweep:40002" << QByteArray(R"({"code":1,"msg":"40002","data":"dead"})") << ""
            << false << "" << QStringList();
    }
    void checkAnswers()
    {
        QFETCH(QString, tag);
        QFETCH(QByteArray, body);
        QFETCH(QString, signal);
        QFETCH(bool, status);
        QFETCH(QString, message);
        QFETCH(QStringList, returned);
        // Two unbound lines too: a "msg" that reads as 0 must not pick them.
        c->setProxyTodayServerInfoList({line(QStringLiteral("6.0.0.1"), 1000, 40001, false),
                                        line(QStringLiteral("6.0.0.2"), 1800, 40002, false),
                                        line(QStringLiteral("6.0.0.3"), 10, 0, false),
                                        line(QStringLiteral("6.0.0.4"), 10, 0, false)});
        QSignalSpy user(c.get(), &Controller::sendCheckPortStatus);
        QSignalSpy forReturn(c.get(), &Controller::sendCheckPortStatusForReturnIP);
        engineReply(tag, body);
        // Used only when a signal is expected; rows with no signal just check that neither spy
        // fired.
        QSignalSpy &reported = signal == QLatin1String("user") ? user : forReturn;
        QCOMPARE(user.size() + forReturn.size(), signal.isEmpty() ? 0 : 1);
        if (!signal.isEmpty()) {
            QCOMPARE(reported.at(0).at(0).toBool(), status);
            QCOMPARE(reported.at(0).at(1).toString(), message);
        }
        QStringList sent;
        for (const FakeTransport::Request &r : returns()) {
            sent << r.field(QStringLiteral("ip"));
            // Each return carries the sweep mark exactly when the check that caused it did, and
            // its tag starts with the port of the line returned.
            QCOMPARE(PortCheck::isSweepTag(r.requestTag), tag.contains(QLatin1String("sweep")));
            QCOMPARE(r.requestTag.section(QLatin1Char(':'), 0, 0), QStringLiteral("40001"));
        }
        QCOMPARE(sent, returned);
    }

    // Answers to a return: the balance, the lines removed, the port freed.
    void returnAnswers_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("status");
        QTest::addColumn<int>("reported");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QStringList>("todayLeft");
        QTest::addColumn<QStringList>("favoritesLeft");
        QTest::addColumn<QString>("freed"); // the port freed on the engine, "" for none
        QTest::addColumn<bool>("balanceAsked");
        const QStringList allToday = strings({"7.0.0.1", "7.0.0.1", "7.0.0.2"});
        const QStringList allFavorites = strings({"7.0.0.1", "7.0.0.3"});
        // Tag "0" means no bound port, so nothing is freed on the engine; the returned IP leaves
        // both lists and the balance 9 is reported and stored.
        QTest::newRow("returned with a balance, tag 0")
            << "0" << QByteArray(R"({"ret":0,"ret_data":{"ip":"7.0.0.1","ipNum":9}})") << true << 9
            << 9 << strings({"7.0.0.2"}) << strings({"7.0.0.3"}) << "" << false;
        // A port tag frees that port with del_port_session after the IP is returned.
        QTest::newRow("returned, bound port freed")
            << "40003" << QByteArray(R"({"ret":0,"ret_data":{"ip":"7.0.0.1","ipNum":9}})") << true
            << 9 << 9 << strings({"7.0.0.2"}) << strings({"7.0.0.3"}) << "40003" << false;
        // When the answer gives ipNum 0, the stored balance 5 is reported as 5 + 1 = 6 without
        // being stored, and a get_ip_balance request is sent.
        QTest::newRow("ipNum 0: stored plus one, asked again")
            << "0" << QByteArray(R"({"ret":0,"ret_data":{"ip":"7.0.0.1","ipNum":0}})") << true << 6
            << 5 << strings({"7.0.0.2"}) << strings({"7.0.0.3"}) << "" << true;
        // A refusal reports balance 0 and removes nothing.
        QTest::newRow("refused") << "40003" << QByteArray(R"({"ret":1,"msg":"no"})") << false << 0
                                 << 5 << allToday << allFavorites << "" << false;
        // An "ip" that is not text counts as a failure, so nothing is removed.
        QTest::newRow("no text IP removes nothing")
            << "0" << QByteArray(R"({"ret":0,"ret_data":{"ip":7,"ipNum":9}})") << false << 0 << 5
            << allToday << allFavorites << "" << false;
        QTest::newRow("ret_data not an object")
            << "0" << QByteArray(R"({"ret":0,"ret_data":[1]})") << false << 0 << 5 << allToday
            << allFavorites << "" << false;
    }
    void returnAnswers()
    {
        QFETCH(QString, tag);
        QFETCH(QByteArray, body);
        QFETCH(bool, status);
        QFETCH(int, reported);
        QFETCH(int, stored);
        QFETCH(QStringList, todayLeft);
        QFETCH(QStringList, favoritesLeft);
        QFETCH(QString, freed);
        QFETCH(bool, balanceAsked);
        ProxyServerInfo *shared = line(QStringLiteral("7.0.0.1"), 100, 0, false);
        c->setProxyTodayServerInfoList({shared, line(QStringLiteral("7.0.0.1"), 100, 0, false),
                                        line(QStringLiteral("7.0.0.2"), 100, 0, false)});
        c->setFavoriteProxyServerInfoList({shared, line(QStringLiteral("7.0.0.3"), 5, 0, true)});
        QSignalSpy returnStatus(c.get(), &Controller::returnIpStatus);
        QSignalSpy balance(c.get(), &Controller::getUserIpNumsStatus);
        QSignalSpy todayChanged(c.get(), &Controller::todayListChanged);
        returnReply(tag, body);
        QCOMPARE(returnStatus.size(), 1);
        QCOMPARE(returnStatus.at(0).at(0).toBool(), status);
        QCOMPARE(returnStatus.at(0).at(1).toInt(), reported);
        QCOMPARE(UserInfo::getInstance()->getIpNums(), stored);
        // The balance and list-changed signals fire only on a successful return.
        QCOMPARE(balance.size(), status ? 1 : 0);
        QCOMPARE(todayChanged.size(), status ? 1 : 0);
        QCOMPARE(ipsOf(c->getProxyTodayServerInfoList()), todayLeft);
        QCOMPARE(ipsOf(c->getFavoriteProxyServerInfoList()), favoritesLeft);
        const QList<FakeTransport::Request> frees =
            m_transport->to(QStringLiteral("/api/del_port_session"));
        QCOMPARE(frees.size(), freed.isEmpty() ? 0 : 1);
        if (!freed.isEmpty())
            QCOMPARE(frees.at(0).field(QStringLiteral("port")), freed);
        QCOMPARE(m_transport->to(QStringLiteral("/api/get_ip_balance")).size(),
                 balanceAsked ? 1 : 0);
        // Neither list is saved here.
        QCOMPARE(m_parts->log.count(QStringLiteral("saveTodayList")), 0);
    }

    // The sweep's answers and failures stay in the background; the user's do not.
    void sweepStaysInTheBackground()
    {
        QSignalSpy returnStatus(c.get(), &Controller::returnIpStatus);
        QSignalSpy forReturn(c.get(), &Controller::sendCheckPortStatusForReturnIP);
        QSignalSpy balance(c.get(), &Controller::getUserIpNumsStatus);
        QSignalSpy checkTimeout(c.get(), &Controller::getCheckPortStatusApiTimeout);
        QSignalSpy returnTimeout(c.get(), &Controller::returnIpTimeout);
        // Bound 1000 seconds ago (over 900), so the sweep checks it; the unbound offline line of
        // 100 seconds falls inside the 1800-second window and is returned.
        ProxyServerInfo *bound = line(QStringLiteral("8.0.0.1"), 1000, 40001, false);
        ProxyServerInfo *dead = line(QStringLiteral("8.0.0.2"), 100, 0, false);
        c->setProxyTodayServerInfoList({bound, dead});
        c->checkPortStatusAndReturnIpV2();
        QCOMPARE(checks().size(), 1);
        QCOMPARE(returns().size(), 1);
        QVERIFY(bound->getIsCheck() && dead->getIsCheck());
        const QString checkKey = checks().at(0).replyKey();
        const QString returnKey = returns().at(0).replyKey();

        // Time-outs and network errors: a log line, and the bound line is looked at again.
        c->dealReplyTimeOut(checkKey);
        c->dealReplyTimeOut(returnKey, true);
        QCOMPARE(checkTimeout.size(), 0);
        QCOMPARE(returnTimeout.size(), 0);
        QCOMPARE(bound->getIsCheck(), false);
        QCOMPARE(dead->getIsCheck(), true);

        // A working port and an accepted return change the lists but show nothing.
        c->routeReply(checkKey, R"({"code":0,"data":{}})");
        c->routeReply(returnKey, R"({"ret":0,"ret_data":{"ip":"8.0.0.2","ipNum":3}})");
        QCOMPARE(forReturn.size(), 0);
        QCOMPARE(returnStatus.size(), 0);
        QCOMPARE(balance.size(), 1);
        QCOMPARE(ipsOf(c->getProxyTodayServerInfoList()), strings({"8.0.0.1"}));

        // The user's own requests keep their signals.
        c->dealReplyTimeOut(c->getEngineApiBase() + QStringLiteral("/api/check_port_status|1"));
        c->dealReplyTimeOut(c->getWebDomain() + QStringLiteral("/api/return_ip|0"));
        QCOMPARE(checkTimeout.size(), 1);
        QCOMPARE(returnTimeout.size(), 1);
    }

    // A new (charged) bind clears the sweep's flag, so the line is looked at again.
    void bindClearsTheFlag()
    {
        // Ports 40000 to 40003 with the program port at 39990, so 40001 is an ordinary line port
        // that can be bound.
        c->setStartPort(40000);
        c->setPortNum(4);
        c->setPortForProgrameProxy(39990);
        c->createPortInfoList();
        ProxyServerInfo *l = line(QStringLiteral("9.0.0.1"), 100, 0, true);
        l->setIsCheck(true);
        c->setProxyTodayServerInfoList({l});
        c->dealAllAndTodayProxyList(QStringLiteral("9.0.0.1"), 40001, true, true);
        QCOMPARE(l->getBindPort(), 40001);
        QCOMPARE(l->getIsCheck(), false);
    }

    void notJson()
    {
        c->setProxyTodayServerInfoList({line(QStringLiteral("7.0.0.1"), 100, 0, false)});
        QSignalSpy jsonError(c.get(), &Controller::jsonError);
        QSignalSpy returnStatus(c.get(), &Controller::returnIpStatus);
        QSignalSpy user(c.get(), &Controller::sendCheckPortStatus);
        // Neither body parses as JSON: each raises jsonError once, no status is reported and the
        // single line stays in the list.
        returnReply(QStringLiteral("0"), "not json");
        engineReply(QStringLiteral("0"), "{");
        QCOMPARE(jsonError.size(), 2);
        QCOMPARE(returnStatus.size(), 0);
        QCOMPARE(user.size(), 0);
        QCOMPARE(c->getProxyTodayServerInfoList().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestPortCheck)
#include "tst_portcheck.moc"
