/*
 * Exercises the Controller's today and extraction line lists and its port frees with no network in
 * the loop. Each test gets a fresh Controller from init, built on recording parts, a transport
 * that only records requests, and a clock fixed at kNow. Replies are fed straight into routeReply
 * under a "url|tag" key, the same key a request carries. row, reply and engineReply build those
 * bodies and keys, while todayLine and bindToday place hand-made lines in the today list and bind
 * them to port table entries. Checks then read the lists, the port entries, the bind counts, the
 * emitted signals and the logged save calls.
 */
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>

#include <memory>

#include "binding/porttable.h"
#include "core/controller.h"
#include "fakeclock.h"
#include "faketransport.h"
#include "model/phoneinfo.h"
#include "model/portinfo.h"
#include "model/proxyserverinfo.h"
#include "model/userinfo.h"
#include "recordingparts.h"
#include "service/linesessionid.h"
#include "testenv.h"

namespace {

// Fixed clock time in seconds. Rows and lines subtract an age from it, so an age of 100 gives a
// bind time of kNow - 100 whatever the real date.
constexpr qint64 kNow = 1700000000;

// QList::value yields a null pointer past the end, and qobject_cast passes null through, so
// callers can QVERIFY the result before using it.
ProxyServerInfo *lineAt(const QList<QObject *> &list, int index)
{
    return qobject_cast<ProxyServerInfo *>(list.value(index));
}

// Keeps list order. Every entry must be a ProxyServerInfo, because the cast result is dereferenced
// without a check.
QStringList ipsOf(const QList<QObject *> &list)
{
    QStringList ips;
    for (QObject *o : list)
        ips << qobject_cast<ProxyServerInfo *>(o)->getIp();
    return ips;
}

} // namespace

// Holds one Controller per test slot. m_env lives as long as the test object; everything else is
// rebuilt in init and dropped in cleanup.
class TestTodayLists : public QObject
{
    Q_OBJECT

    TestEnv m_env;
    // Its log records calls made through the parts, such as saveTodayListSoon, so save requests
    // can be counted without touching files.
    std::unique_ptr<RecordingParts> m_parts;
    // Records the url, tag and fields of each request for the request tests to inspect.
    std::unique_ptr<FakeTransport> m_transport;
    // Pins the Controller's notion of now to kNow, which makes the age and cooling boundaries
    // exact.
    std::unique_ptr<FakeClock> m_clock;
    // The Controller was given raw pointers to the three members above, which is why cleanup
    // resets it before them.
    std::unique_ptr<Controller> c;

    // Enciphers with the Controller's own text cipher and returns Latin-1 text, the form that sn
    // and server values take in replies and lines.
    QString token(const QString &plain) const
    {
        return QString::fromLatin1(c->getTextCipher().encrypt(plain.toUtf8()));
    }

    // A today row; thisDevice gives it this device's session id.
    QJsonObject row(const QString &ip, const QString &sn, qint64 age, bool thisDevice = true,
                    const QString &status = QStringLiteral("Online"), int bindType = 0) const
    {
        // The sn is enciphered once, so the session id below is derived from exactly the token the
        // row carries.
        const QString snToken = token(sn);
        // JSON numbers are doubles, hence the cast. A row of another device gets the session id
        // "elsewhere", which no derived id equals.
        return QJsonObject{{QStringLiteral("bind_time"), double(kNow - age)},
                           {QStringLiteral("sn"), snToken},
                           {QStringLiteral("session_id"),
                            thisDevice
                                ? LineSessionId::of(c->getTextCipher(), snToken, c->getUuid())
                                : QStringLiteral("elsewhere")},
                           {QStringLiteral("bind_type"), bindType},
                           {QStringLiteral("country"), QStringLiteral("US")},
                           {QStringLiteral("state"), QStringLiteral("Texas")},
                           {QStringLiteral("city"), QStringLiteral("Dallas")},
                           {QStringLiteral("server"), QStringLiteral("gw.test:9000")},
                           {QStringLiteral("status"), status},
                           {QStringLiteral("ip"), ip}};
    }

    // Types "0" and "1" go to the /v2 path and every other type to /api, with the type as the tag.
    // Type "3", for example, routes under webDomain + "/api/get_today_info|3". An undefined rows
    // value leaves ret_data out of the body.
    void reply(const QString &type, const QJsonValue &rows, int code = 0,
               const QString &msg = QString())
    {
        const bool v2 = type == QLatin1String("0") || type == QLatin1String("1");
        QJsonObject obj{{QStringLiteral("code"), code}, {QStringLiteral("msg"), msg}};
        if (!rows.isUndefined())
            obj.insert(QStringLiteral("ret_data"), rows);
        c->routeReply(c->getWebDomain() +
                          (v2 ? QStringLiteral("/v2/get_today_info|")
                              : QStringLiteral("/api/get_today_info|")) +
                          type,
                      QJsonDocument(obj).toJson(QJsonDocument::Compact));
    }

    // Builds the same "base + path|tag" key that engine requests carry; freeRequests shows the
    // one-port free tagged with its port number.
    void engineReply(const QString &path, const QString &tag, const QJsonObject &obj)
    {
        c->routeReply(c->getEngineApiBase() + path + QLatin1Char('|') + tag,
                      QJsonDocument(obj).toJson(QJsonDocument::Compact));
    }

    // A today line of this device bound `age` seconds ago.
    ProxyServerInfo *todayLine(const QString &ip, qint64 age, bool online = true, int authType = 0)
    {
        // Parented to the test object rather than to the Controller.
        auto *line = new ProxyServerInfo(this);
        line->setIp(ip);
        // The sn is derived from the IP, so lines with different IPs never share an sn.
        line->setSn(token(QStringLiteral("sn-") + ip));
        // Derived the same way row does for this device, so the line counts as this device's line
        // and not another's.
        line->setSessionId(LineSessionId::of(c->getTextCipher(), line->getSn(), c->getUuid()));
        // Stored as an int, kNow minus the age.
        line->setBindTime(int(kNow - age));
        line->setOnLine(online);
        line->setAuthType(authType);
        return line;
    }

    // Binds through the Controller, so the port table entry and the line get linked together. The
    // check right after reports at this point if the bind did not take.
    void bindToday(ProxyServerInfo *line, int port)
    {
        c->dealAllAndTodayProxyList(line->getIp(), port, false, true);
        QCOMPARE(line->getBindPort(), port);
    }

    // Tests take a count before acting and compare against it afterwards, because init itself may
    // already log calls.
    int saves(const QString &name) const { return m_parts->log.count(name); }

private slots:
    // Uses the real line list owners with the fake transport and clock. The two bases serve only
    // to build and match keys. Port settings must come before createPortInfoList. The tests find
    // entries for program port 39990 and for ports from 40000 up, but none for 45000.
    void init()
    {
        m_parts = std::make_unique<RecordingParts>();
        m_transport = std::make_unique<FakeTransport>();
        m_clock = std::make_unique<FakeClock>(kNow);
        ControllerParts parts = m_parts->parts();
        useRealLineLists(parts); // the real today, static, favourite and port-check owners
        parts.transport = m_transport.get();
        parts.clock = m_clock.get();
        c = std::make_unique<Controller>(m_env.appEnvironment(), parts);
        c->initCountryNameMapEn();
        c->initCountryNameMapCn();
        c->setWebDomain(QStringLiteral("https://127.0.0.1:9"));
        c->setEngineApiBase(QStringLiteral("http://127.0.0.1:9"));
        c->setPortForProgrameProxy(39990);
        c->setStartPort(40000);
        c->setPortNum(10);
        c->createPortInfoList();
        // UserInfo is a shared instance; getTodayList sends this name enciphered, as the requests
        // test checks.
        UserInfo::getInstance()->setUserName(QStringLiteral("alice@example.test"));
    }
    // The Controller goes first, before the transport, clock and parts it points into.
    void cleanup()
    {
        c.reset();
        m_transport.reset();
        m_clock.reset();
        m_parts.reset();
    }

    // Types "0" and "1" use the /v2 path and "3" and "4" the /api path. Type "2" and the empty
    // type send nothing at all.
    void requests_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("path");
        QTest::newRow("0") << "0"
                           << "/v2/get_today_info";
        QTest::newRow("1") << "1"
                           << "/v2/get_today_info";
        QTest::newRow("3") << "3"
                           << "/api/get_today_info";
        QTest::newRow("4") << "4"
                           << "/api/get_today_info";
        QTest::newRow("2 sends nothing") << "2" << QString();
        QTest::newRow("empty sends nothing") << "" << QString();
    }
    void requests()
    {
        QFETCH(QString, type);
        QFETCH(QString, path);
        c->getTodayList(type);
        // No path expected means no request may have been recorded.
        if (path.isEmpty()) {
            QVERIFY(m_transport->requests.isEmpty());
            return;
        }
        QCOMPARE(m_transport->requests.size(), 1);
        // Each request carries the type as its tag, so the reply can be routed back by type. Its
        // fields are the enciphered user name followed by the plain type.
        const FakeTransport::Request r = m_transport->requests.at(0);
        QCOMPARE(r.url, c->getWebDomain() + path);
        QCOMPARE(r.requestTag, type);
        QCOMPARE(r.fields.size(), 2);
        QCOMPARE(r.fields.at(0).first, QStringLiteral("username"));
        QCOMPARE(c->getTextCipher().decrypt(r.fields.at(0).second.toLatin1()),
                 QByteArray("alice@example.test"));
        QCOMPARE(r.fields.at(1), qMakePair(QStringLiteral("type"), type));
    }

    // A bind time no line can hold (an int of seconds) reads as none, so the row counts as
    // older than a day, for a list of each kind.
    void bindTimesNoLineCanHold_data()
    {
        // 2147483648.0 is one past the largest 32-bit int, and 3.4e9 is further past it. ±1e300
        // are out of range either way, so each case must read as having no bind time.
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("bindTime");
        QTest::newRow("today, year 2077") << "3" << 3.4e9;
        QTest::newRow("today, just past int") << "0" << 2147483648.0;
        QTest::newRow("today, huge") << "3" << 1e300;
        QTest::newRow("extraction, huge negative") << "4" << -1e300;
    }
    // The row is valid apart from its bind time, so its absence shows that the bind time alone
    // decides.
    void bindTimesNoLineCanHold()
    {
        QFETCH(QString, type);
        QFETCH(double, bindTime);
        QJsonObject r = row(QStringLiteral("9.9.9.1"), QStringLiteral("sn-a"), 100);
        r.insert(QStringLiteral("bind_time"), bindTime);
        reply(type, QJsonArray{r});
        // Both lists are checked because type "4" fills the extraction list, not the today list.
        QVERIFY(!ipsOf(c->getProxyTodayServerInfoList()).contains(QStringLiteral("9.9.9.1")));
        QVERIFY(!ipsOf(c->getProxyServerInfoListForApi()).contains(QStringLiteral("9.9.9.1")));
    }

    // Covers how a type "3" row maps onto line fields.
    void lineFromRow()
    {
        QJsonObject r = row(QStringLiteral("9.9.9.1"), QStringLiteral("sn-a"), 100);
        r.insert(QStringLiteral("server_region"), QStringLiteral("us-east"));
        r.insert(QStringLiteral("postal"), QStringLiteral("75001"));
        QSignalSpy status(c.get(), &Controller::getTodayListStatus);
        // The string entry is skipped but still takes a row index, so the real row's line gets id
        // 1.
        reply(QStringLiteral("3"), QJsonArray{QStringLiteral("not a row"), r});
        QCOMPARE(status.size(), 1);
        QCOMPARE(status.at(0).at(0).toBool(), true);
        QCOMPARE(status.at(0).at(1).toString(), QStringLiteral("Refresh todaylist success"));
        ProxyServerInfo *line = lineAt(c->getProxyTodayServerInfoList(), 0);
        QVERIFY(line);
        QCOMPARE(line->getId(), 1); // counted over every row, the skipped one too
        // Only the range of the ping is fixed here, not its value.
        QVERIFY(line->getPing() >= 20 && line->getPing() <= 99);
        // A type "3" reply sets auth type 1 and bind type 3, whatever bind_type the row holds.
        QCOMPARE(line->getAuthType(), 1);
        QCOMPARE(line->getBindType(), 3);
        QCOMPARE(line->getRegion(), QStringLiteral("us-east"));
        QCOMPARE(line->getZip(), QStringLiteral("75001"));
        QVERIFY(!line->getCountryEn().isEmpty());
        // The row's server ends up in proxyIp, stored enciphered.
        QCOMPARE(c->getTextCipher().decrypt(line->getProxyIp().toLatin1()),
                 QByteArray("gw.test:9000"));
        QCOMPARE(line->getSn(), r.value(QStringLiteral("sn")).toString());
        QCOMPARE(line->getBindTime(), int(kNow - 100));
        QVERIFY(line->getOnLine());
        // A freshly listed line is not bound to any port.
        QCOMPARE(line->getBindPort(), 0);
    }

    // Which rows of a today reply become lines, and how they look.
    void rowRules_data()
    {
        // For each case, listed says whether a line appears and expired gives its flag. Together
        // they pin the boundaries: an age of 86400 is dropped and 86399 kept. With effectiveTime
        // at 3600, an age of 3600 is expired and 3599 is not.
        QTest::addColumn<qint64>("age");
        QTest::addColumn<bool>("thisDevice");
        QTest::addColumn<int>("bindType");
        QTest::addColumn<int>("effectiveTime");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<bool>("expired");
        QTest::newRow("a day old: dropped")
            << qint64(86400) << true << 0 << 86400 << false << false;
        QTest::newRow("a second younger: taken")
            << qint64(86399) << true << 0 << 86400 << true << false;
        QTest::newRow("bind_type 1: dropped") << qint64(10) << true << 1 << 86400 << false << false;
        QTest::newRow("bind_type 2: taken") << qint64(10) << true << 2 << 86400 << true << false;
        QTest::newRow("other device: expired") << qint64(10) << false << 0 << 86400 << true << true;
        QTest::newRow("effectiveTime old: expired")
            << qint64(3600) << true << 0 << 3600 << true << true;
        QTest::newRow("a second under effectiveTime")
            << qint64(3599) << true << 0 << 3600 << true << false;
    }
    void rowRules()
    {
        QFETCH(qint64, age);
        QFETCH(bool, thisDevice);
        QFETCH(int, bindType);
        QFETCH(int, effectiveTime);
        QFETCH(bool, listed);
        QFETCH(bool, expired);
        // Set before the reply, since rows are judged against it when the reply arrives.
        c->setEffectiveTime(effectiveTime);
        reply(QStringLiteral("0"),
              QJsonArray{row(QStringLiteral("9.9.9.1"), QStringLiteral("sn-a"), age, thisDevice,
                             QStringLiteral("Online"), bindType)});
        const QList<QObject *> today = c->getProxyTodayServerInfoList();
        QCOMPARE(today.size(), listed ? 1 : 0);
        if (!listed)
            return;
        ProxyServerInfo *line = lineAt(today, 0);
        QCOMPARE(line->getIsExpired(), expired);
        QCOMPARE(line->getIsFromOtherDevice(), !thisDevice);
        // A line from another device reads bind time 0, not the row's value.
        QCOMPARE(line->getBindTime(), thisDevice ? int(kNow - age) : 0);
        // A type "0" reply gives auth type 0, unlike type "3".
        QCOMPARE(line->getAuthType(), 0);
    }

    // Type "3" replies take only the first 1000 rows, while type "0" keeps all of them.
    void rowLimitByType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("lines");
        QTest::newRow("traffic: first 1000 rows") << "3" << 1000;
        QTest::newRow("by IP count: no limit") << "0" << 1500;
    }
    void rowLimitByType()
    {
        QFETCH(QString, type);
        QFETCH(int, lines);
        QJsonArray rows;
        for (int i = 0; i < 1500; ++i) {
            rows.append(row(QStringLiteral("10.0.%1.%2").arg(i / 250).arg(i % 250),
                            QStringLiteral("sn-%1").arg(i, 4, 10, QLatin1Char('0')), 60));
        }
        reply(type, rows);
        QCOMPARE(c->getProxyTodayServerInfoList().size(), lines);
    }

    // When two rows share an sn, this device's row wins; if neither row is this device's, the
    // first one wins.
    void sameSn_data()
    {
        QTest::addColumn<bool>("firstThisDevice");
        QTest::addColumn<bool>("secondThisDevice");
        QTest::addColumn<QString>("winner");
        QTest::newRow("neither of this device: first") << false << false << "9.9.9.1";
        QTest::newRow("second of this device: second") << false << true << "9.9.9.2";
        QTest::newRow("first of this device: first") << true << false << "9.9.9.1";
    }
    void sameSn()
    {
        QFETCH(bool, firstThisDevice);
        QFETCH(bool, secondThisDevice);
        QFETCH(QString, winner);
        reply(QStringLiteral("0"),
              QJsonArray{
                  row(QStringLiteral("9.9.9.1"), QStringLiteral("sn-x"), 50, firstThisDevice),
                  row(QStringLiteral("9.9.9.2"), QStringLiteral("sn-x"), 40, secondThisDevice)});
        QCOMPARE(ipsOf(c->getProxyTodayServerInfoList()), QStringList{winner});
    }

    // The row matches an already listed IP and sn, so the existing line object is updated in place
    // rather than replaced.
    void rowOfListedIp_data()
    {
        QTest::addColumn<bool>("sameSession");
        QTest::newRow("same session id: flags follow") << true;
        QTest::newRow("other session id: id, ping, type only") << false;
    }
    void rowOfListedIp()
    {
        QFETCH(bool, sameSession);
        // Bound at age 500. The reply row says 200, but the line's own bind time must survive.
        ProxyServerInfo *listed = todayLine(QStringLiteral("9.9.9.1"), 500);
        listed->setSn(token(QStringLiteral("sn-a")));
        listed->setSessionId(
            sameSession ? LineSessionId::of(c->getTextCipher(), listed->getSn(), c->getUuid())
                        : QStringLiteral("old-session"));
        listed->setIsExpired(false);
        listed->setId(77);
        listed->setBindType(3);
        c->setProxyTodayServerInfoList({listed});
        bindToday(listed, 40002);
        // This device's row, offline and past effectiveTime.
        c->setEffectiveTime(100);
        // The row with IP "x" sits at index 0, so the matching row at index 1 gives the listed
        // line id 1.
        reply(QStringLiteral("0"), QJsonArray{row(QStringLiteral("x"), QStringLiteral("sn-z"), 10),
                                              row(QStringLiteral("9.9.9.1"), QStringLiteral("sn-a"),
                                                  200, true, QStringLiteral("Offline"))});
        QCOMPARE(ipsOf(c->getProxyTodayServerInfoList()).count(QStringLiteral("9.9.9.1")), 1);
        // Bind type becomes 0 in both cases, and the port and bind time are kept. Online and
        // expired follow the offline row (expired because 200 > 100) only when the session ids
        // match. Otherwise the line's earlier flags stay.
        QCOMPARE(listed->getId(), 1);
        QCOMPARE(listed->getBindType(), 0);
        QCOMPARE(listed->getBindPort(), 40002);
        QCOMPARE(listed->getBindTime(), int(kNow - 500));
        QCOMPARE(listed->getOnLine(), !sameSession);
        QCOMPARE(listed->getIsExpired(), sameSession);
    }

    // A row whose IP is already in the auto history adds no today line. Instead the history line
    // gets bind type 2, id 0 and offline, and the history list keeps its size.
    void historyIpIsNotAdded()
    {
        auto *history = todayLine(QStringLiteral("9.9.9.5"), 100);
        history->setBindType(0);
        history->setId(55);
        c->setProxyServerInfoListAutoHistory({history});
        reply(QStringLiteral("0"), QJsonArray{row(QStringLiteral("9.9.9.5"), QStringLiteral("sn-h"),
                                                  30, true, QStringLiteral("Offline"))});
        QVERIFY(c->getProxyTodayServerInfoList().isEmpty());
        QCOMPARE(history->getBindType(), 2);
        QCOMPARE(history->getId(), 0);
        QVERIFY(!history->getOnLine());
        QCOMPARE(c->getProxyServerInfoListAutoHistory().size(), 1);
    }

    // Even an empty good reply prunes: the line at age 86400 goes, while the one at 86399 and the
    // other device's line with bind time 0 stay. It also requests one save, reports success and
    // recounts bound ports, leaving one.
    void emptyReplyPrunesSavesReports()
    {
        ProxyServerInfo *old = todayLine(QStringLiteral("9.9.9.1"), 86400);
        ProxyServerInfo *young = todayLine(QStringLiteral("9.9.9.2"), 86399);
        ProxyServerInfo *otherDevice = todayLine(QStringLiteral("9.9.9.3"), 0);
        otherDevice->setBindTime(0);
        otherDevice->setIsFromOtherDevice(true);
        c->setProxyTodayServerInfoList({old, young, otherDevice});
        bindToday(young, 40001);
        QSignalSpy status(c.get(), &Controller::getTodayListStatus);
        QSignalSpy bound(c.get(), &Controller::totalBindPortChanged);
        const int before = saves(QStringLiteral("saveTodayListSoon"));
        reply(QStringLiteral("0"), QJsonArray());
        QCOMPARE(ipsOf(c->getProxyTodayServerInfoList()),
                 (QStringList{QStringLiteral("9.9.9.2"), QStringLiteral("9.9.9.3")}));
        QCOMPARE(saves(QStringLiteral("saveTodayListSoon")), before + 1);
        QCOMPARE(status.size(), 1);
        QVERIFY(status.at(0).at(0).toBool());
        QCOMPARE(bound.size(), 1);
        QCOMPARE(c->getQTotalBindPort(), 1);
    }

    // Any of these bodies counts as a failure. That includes a nonzero code, missing or non-array
    // ret_data, and a code sent as text. Valid JSON reports msg through getTodayListStatus, while
    // a body that is not JSON raises jsonError instead.
    void failedTodayReplies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("jsonError");
        QTest::newRow("code 1") << QByteArray(R"({"code":1,"msg":"denied","ret_data":[]})")
                                << "denied" << false;
        QTest::newRow("no ret_data") << QByteArray(R"({"code":0,"msg":"odd"})") << "odd" << false;
        QTest::newRow("ret_data no array")
            << QByteArray(R"({"code":0,"msg":"","ret_data":5})") << "" << false;
        QTest::newRow("code as text")
            << QByteArray(R"({"code":"0","msg":"m","ret_data":[]})") << "m" << false;
        QTest::newRow("not JSON") << QByteArray("<html>") << QString() << true;
    }
    void failedTodayReplies()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(bool, jsonError);
        // At age 90000 this line would be pruned by any good reply, so its survival shows nothing
        // was applied.
        ProxyServerInfo *old = todayLine(QStringLiteral("9.9.9.1"), 90000);
        c->setProxyTodayServerInfoList({old});
        QSignalSpy status(c.get(), &Controller::getTodayListStatus);
        QSignalSpy json(c.get(), &Controller::jsonError);
        QSignalSpy bound(c.get(), &Controller::totalBindPortChanged);
        c->routeReply(c->getWebDomain() + QStringLiteral("/v2/get_today_info|0"), body);
        QCOMPARE(c->getProxyTodayServerInfoList().size(), 1); // not even pruned
        QCOMPARE(saves(QStringLiteral("saveTodayListSoon")), 0);
        QCOMPARE(json.size(), jsonError ? 1 : 0);
        QCOMPARE(status.size(), jsonError ? 0 : 1);
        if (!jsonError) {
            QCOMPARE(status.at(0).at(0).toBool(), false);
            QCOMPARE(status.at(0).at(1).toString(), message);
            // The bound-port recount still happens after a failed but parsed reply.
            QCOMPARE(bound.size(), 1); // recounted all the same
        }
    }

    // Types "1" and "4" share the extraction list, yet each reply replaces only the lines of its
    // own type.
    void extractionTypesKeepEachOther_data()
    {
        QTest::addColumn<QStringList>("order");
        QTest::newRow("1 then 4") << QStringList{QStringLiteral("1"), QStringLiteral("4")};
        QTest::newRow("4 then 1") << QStringList{QStringLiteral("4"), QStringLiteral("1")};
    }
    void extractionTypesKeepEachOther()
    {
        QFETCH(QStringList, order);
        // With effectiveTime 1000, each type's rows keep the age-10 row and the other device's
        // row, and lose the age-1000 and age-86400 rows.
        c->setEffectiveTime(1000);
        QSignalSpy status(c.get(), &Controller::getApiTodayListStatus);
        for (const QString &type : qAsConst(order)) {
            const QString ip = QStringLiteral("8.8.%1.").arg(type);
            reply(type, QJsonArray{row(ip + QLatin1Char('1'), ip + QLatin1Char('a'), 10),
                                   row(ip + QLatin1Char('2'), ip + QLatin1Char('b'), 1000),
                                   row(ip + QLatin1Char('3'), ip + QLatin1Char('c'), 5000, false),
                                   row(ip + QLatin1Char('4'), ip + QLatin1Char('d'), 86400)});
        }
        QStringList ips = ipsOf(c->getProxyServerInfoListForApi());
        ips.sort();
        QCOMPARE(ips, (QStringList{QStringLiteral("8.8.1.1"), QStringLiteral("8.8.1.3"),
                                   QStringLiteral("8.8.4.1"), QStringLiteral("8.8.4.3")}));
        QCOMPARE(status.size(), 2);
        QCOMPARE(status.at(1).at(1).toString(), QStringLiteral("Refresh api todaylist success"));
        // Extraction replies leave the today list alone and request no today save.
        QVERIFY(c->getProxyTodayServerInfoList().isEmpty());
        QCOMPARE(saves(QStringLiteral("saveTodayListSoon")), 0);

        // An empty "1" takes its own lines only; a failed "4" changes nothing.
        reply(QStringLiteral("1"), QJsonArray());
        reply(QStringLiteral("4"), QJsonArray(), 3, QStringLiteral("busy"));
        // After the empty "1", only the 8.8.4.x lines remain. The "4" reply with code 3 left them
        // untouched and reported its message as a failure.
        ips = ipsOf(c->getProxyServerInfoListForApi());
        ips.sort();
        QCOMPARE(ips, (QStringList{QStringLiteral("8.8.4.1"), QStringLiteral("8.8.4.3")}));
        QCOMPARE(status.last().at(0).toBool(), false);
        QCOMPARE(status.last().at(1).toString(), QStringLiteral("busy"));
    }

    // After an engine stop the today file stays as it was until a today reply fills the
    // list again.
    void todayFileHold()
    {
        // While the hold is set, a failed "0", a good "1" and an empty "4" neither clear it nor
        // request a save.
        c->setTodayListHeldByStop(true);
        reply(QStringLiteral("0"), QJsonArray(), 1, QStringLiteral("no"));
        reply(QStringLiteral("1"),
              QJsonArray{row(QStringLiteral("8.8.8.1"), QStringLiteral("s"), 5)});
        reply(QStringLiteral("4"), QJsonArray());
        QVERIFY(c->isTodayListHeldByStop());
        QCOMPARE(saves(QStringLiteral("saveTodayListSoon")), 0);
        // Checks the moment of the save itself: the hold must already be cleared when the good "0"
        // reply asks for the save.
        m_parts->log.onCall = [this](const QString &call) {
            if (call == QLatin1String("saveTodayListSoon"))
                QVERIFY(!c->isTodayListHeldByStop());
        };
        reply(QStringLiteral("0"),
              QJsonArray{row(QStringLiteral("9.9.9.1"), QStringLiteral("s"), 5)});
        // Removed before cleanup, so the hook cannot run once the Controller is gone.
        m_parts->log.onCall = nullptr;
        QVERIFY(!c->isTodayListHeldByStop());
        QCOMPARE(saves(QStringLiteral("saveTodayListSoon")), 1);
    }

    // Only the first phone on the old line's IP is moved to the new line; the second still points
    // at the old object.
    void phonesFollowTodayLines()
    {
        auto *phoneLine = todayLine(QStringLiteral("9.9.9.1"), 10);
        auto *first = new PhoneInfo(this);
        auto *second = new PhoneInfo(this);
        first->setLineInfo(phoneLine);
        second->setLineInfo(phoneLine);
        c->setPhoneInfoList({first, second});
        reply(QStringLiteral("0"),
              QJsonArray{row(QStringLiteral("9.9.9.1"), QStringLiteral("a"), 5)});
        ProxyServerInfo *line = lineAt(c->getProxyTodayServerInfoList(), 0);
        QCOMPARE(first->getLineInfo(), line);
        QCOMPARE(second->getLineInfo(), phoneLine);
        // Empties the phone list so no phone refers to these lines once the test ends.
        c->setPhoneInfoList({});
    }

    // Of 160 lines, those with i % 16 == 3 (3, 19, …, 147) have auth type 1, which makes 10 of
    // them; the other 150 have auth type 0. The call returns up to the count asked for, of the
    // chosen kind, in list order. A count of 0 returns nothing.
    void todayLinesByBilling()
    {
        QList<QObject *> lines;
        for (int i = 0; i < 160; ++i)
            lines << todayLine(QStringLiteral("10.1.%1.%2").arg(i / 200).arg(i), 10, true,
                               i % 16 == 3 ? 1 : 0);
        c->setProxyTodayServerInfoList(lines);
        const QList<QObject *> byIp = c->getTodayProxyServerInfo(100, true);
        QCOMPARE(byIp.size(), 100);
        QList<QObject *> expected;
        for (QObject *o : lines) {
            if (expected.size() < 100 && lineAt({o}, 0)->getAuthType() == 0)
                expected << o;
        }
        QCOMPARE(byIp, expected);
        QCOMPARE(c->getTodayProxyServerInfo(100, false).size(), 10);
        QCOMPARE(c->getTodayProxyServerInfo(0, true).size(), 0);
    }

    void delTodayList()
    {
        // Offline and bound, so checkInvalidBindPort counts it as an invalid bind.
        ProxyServerInfo *a = todayLine(QStringLiteral("9.9.9.1"), 10, false);
        ProxyServerInfo *b = todayLine(QStringLiteral("9.9.9.2"), 10);
        c->setProxyTodayServerInfoList({a, b});
        bindToday(a, 40003);
        c->checkInvalidBindPort();
        QCOMPARE(c->getQTotalBindPort(), 1);
        QCOMPARE(c->getQTotalInvalidBindPort(), 1);

        const int before = saves(QStringLiteral("saveTodayListSoon"));
        // An sn that matches no line removes nothing, yet a save is still requested.
        c->delTodayList(QStringLiteral("other-sn"), a->getIp());
        QCOMPARE(c->getProxyTodayServerInfoList().size(), 2);
        QCOMPARE(saves(QStringLiteral("saveTodayListSoon")), before + 1);

        // A matching sn and IP remove the line and drop both counts back to 0.
        c->delTodayList(a->getSn(), a->getIp());
        QCOMPARE(c->getProxyTodayServerInfoList(), QList<QObject *>{b});
        QCOMPARE(saves(QStringLiteral("saveTodayListSoon")), before + 2);
        QCOMPARE(c->getQTotalBindPort(), 0);
        QCOMPARE(c->getQTotalInvalidBindPort(), 0);
        // The port stays linked, as the engine still serves it.
        QCOMPARE(c->getPortTable().entry(40003)->getLineInfo(), a);
    }

    void addTodayList()
    {
        // The sn and server are enciphered here, while the request must carry them deciphered.
        // ttype is the bind type as text, and no tag is set.
        auto *line = todayLine(QStringLiteral("9.9.9.9"), 0);
        line->setSn(token(QStringLiteral("plain-sn")));
        line->setProxyIp(token(QStringLiteral("gw.test:1")));
        line->setCountry(QStringLiteral("DE"));
        line->setState(QStringLiteral("Berlin"));
        line->setCity(QStringLiteral("Berlin"));
        line->setSessionId(QStringLiteral("sid"));
        line->setBindType(3);
        c->addTodayList(line);
        QCOMPARE(m_transport->requests.size(), 1);
        const FakeTransport::Request r = m_transport->requests.at(0);
        QCOMPARE(r.url, c->getWebDomain() + QStringLiteral("/api/add_today_list"));
        QCOMPARE(r.requestTag, QString());
        const Transport::Fields expected{{QStringLiteral("ip"), QStringLiteral("9.9.9.9")},
                                         {QStringLiteral("sn"), QStringLiteral("plain-sn")},
                                         {QStringLiteral("server"), QStringLiteral("gw.test:1")},
                                         {QStringLiteral("country"), QStringLiteral("DE")},
                                         {QStringLiteral("state"), QStringLiteral("Berlin")},
                                         {QStringLiteral("city"), QStringLiteral("Berlin")},
                                         {QStringLiteral("sessionId"), QStringLiteral("sid")},
                                         {QStringLiteral("ttype"), QStringLiteral("3")}};
        QCOMPARE(r.fields, expected);
    }

    // Clearing the history saves the auto proxy list once.
    void clearAutoProxyHistory()
    {
        c->setProxyServerInfoListAutoHistory({todayLine(QStringLiteral("1.1.1.1"), 1)});
        QVERIFY(c->clearAutoProxyHistory());
        QVERIFY(c->getProxyServerInfoListAutoHistory().isEmpty());
        QCOMPARE(saves(QStringLiteral("saveAutoProxyList")), 1);
    }

    // A cooling hour of 2 means 7200 seconds. The entry cooled at kNow - 7200 has run its time and
    // is removed, while kNow - 7199 stays. Removing it requests no save of the cooling list.
    void periodicRefreshOrderAndCooling()
    {
        c->setCoolingHour(2);
        c->setProxyIpCoolingList(
            {{QStringLiteral("1.1.1.1"), kNow - 7200}, {QStringLiteral("1.1.1.2"), kNow - 7199}});
        c->periodicRefresh();
        QStringList sent;
        for (const FakeTransport::Request &r : m_transport->requests)
            sent << r.url.mid(c->getWebDomain().size()) + QLatin1Char('|') + r.requestTag;
        QCOMPARE(sent.mid(0, 4), (QStringList{QStringLiteral("/v2/get_today_info|0"),
                                              QStringLiteral("/v2/get_today_info|1"),
                                              QStringLiteral("/api/get_today_info|3"),
                                              QStringLiteral("/api/get_today_info|4")}));
        QCOMPARE(m_parts->log.count(QStringLiteral("getNoticeInfo")), 1);
        QCOMPARE(c->getProxyIpCoolingList().size(), 1);
        QCOMPARE(c->getProxyIpCoolingList().at(0).ip, QStringLiteral("1.1.1.2"));
        QCOMPARE(saves(QStringLiteral("saveProxyIpCoolingList")), 0);
    }

    // ---- frees ----

    void freeRequests()
    {
        // The empty port list sends nothing, so four calls make three requests. The one-port free
        // is tagged with its port, and the all-ports free has no fields.
        c->freeOneProxyPort(40004);
        c->freeSomeProxyPort(QString());
        c->freeSomeProxyPort(QStringLiteral("40001,40002"));
        c->freeProxyPort();
        QCOMPARE(m_transport->requests.size(), 3);
        const auto &r = m_transport->requests;
        QCOMPARE(r.at(0).url, c->getEngineApiBase() + QStringLiteral("/api/del_port_session"));
        QCOMPARE(r.at(0).requestTag, QStringLiteral("40004"));
        QCOMPARE(r.at(0).field(QStringLiteral("port")), QStringLiteral("40004"));
        QCOMPARE(r.at(1).url, c->getEngineApiBase() + QStringLiteral("/api/free_port"));
        QCOMPARE(r.at(1).field(QStringLiteral("port")), QStringLiteral("40001,40002"));
        QCOMPARE(r.at(2).url, c->getEngineApiBase() + QStringLiteral("/api/freed_proxy_port"));
        QVERIFY(r.at(2).fields.isEmpty());
    }

    void freeInvalidPort()
    {
        // With no invalid binds there is nothing to free and no request.
        c->freeInvalidPort();
        QVERIFY(m_transport->requests.isEmpty());

        ProxyServerInfo *fourth = todayLine(QStringLiteral("9.0.0.4"), 10, false);
        ProxyServerInfo *online = todayLine(QStringLiteral("9.0.0.5"), 10, true);
        ProxyServerInfo *second = todayLine(QStringLiteral("9.0.0.2"), 10, false);
        ProxyServerInfo *expired = todayLine(QStringLiteral("9.0.0.6"), 10, false);
        ProxyServerInfo *eighth = todayLine(QStringLiteral("9.0.0.8"), 10, false);
        c->setProxyTodayServerInfoList({fourth, online, second, expired, eighth});
        bindToday(fourth, 40003);
        bindToday(online, 40004);
        bindToday(second, 40001);
        bindToday(expired, 40005);
        bindToday(eighth, 40007);
        // Set after binding and before the check, so this line's invalid time is set but it is not
        // freed.
        expired->setIsExpired(true);
        c->checkInvalidBindPort();
        QVERIFY(fourth->getInvalidTime() != 0);
        // Only offline lines that are not expired get freed. Their ports are joined in today list
        // order, not port order, and their invalid times are cleared. The online line was never
        // invalid.
        c->freeInvalidPort();
        QCOMPARE(m_transport->requests.size(), 1);
        QCOMPARE(m_transport->requests.at(0).field(QStringLiteral("port")),
                 QStringLiteral("40003,40001,40007"));
        QCOMPARE(fourth->getInvalidTime(), 0);
        QCOMPARE(second->getInvalidTime(), 0);
        QCOMPARE(eighth->getInvalidTime(), 0);
        QVERIFY(expired->getInvalidTime() != 0);
    }

    void freeAnswers_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QJsonValue>("data");
        QTest::addColumn<QList<int>>("freed");
        // Each row names the ports a good answer must free. A free_port answer frees the numbers
        // in data and skips entries such as "x", "", "-1" and "40003abc". A bare number works too,
        // and an object frees nothing. The all-ports answer frees 40002 and 40004 but not the
        // lines on 39990 or 45000.
        QTest::newRow("one port") << "/api/del_port_session"
                                  << "40002" << QJsonValue() << QList<int>{40002};
        QTest::newRow("one port no entry carries") << "/api/del_port_session"
                                                   << "45000" << QJsonValue() << QList<int>{45000};
        QTest::newRow("one program port") << "/api/del_port_session"
                                          << "39990" << QJsonValue() << QList<int>{39990};
        QTest::newRow("listed: fewer than asked")
            << "/api/free_port"
            << "" << QJsonValue(QStringLiteral("40002")) << QList<int>{40002};
        QTest::newRow("listed: non-numbers skipped")
            << "/api/free_port"
            << "" << QJsonValue(QStringLiteral("x,40002,,-1,40003abc,40004"))
            << QList<int>{40002, 40004};
        QTest::newRow("listed: one number") << "/api/free_port"
                                            << "" << QJsonValue(40004) << QList<int>{40004};
        QTest::newRow("listed: data an object") << "/api/free_port"
                                                << "" << QJsonValue(QJsonObject()) << QList<int>{};
        QTest::newRow("all ports") << "/api/freed_proxy_port"
                                   << "" << QJsonValue() << QList<int>{40002, 40004};
    }
    void freeAnswers()
    {
        QFETCH(QString, path);
        QFETCH(QString, tag);
        QFETCH(QJsonValue, data);
        QFETCH(QList<int>, freed);
        QMap<int, ProxyServerInfo *> lines;
        QList<QObject *> today;
        for (int port : {39990, 40002, 40004, 45000}) {
            lines[port] = todayLine(QStringLiteral("9.1.0.%1").arg(port % 100), 10, false);
            today << lines[port];
        }
        c->setProxyTodayServerInfoList(today);
        // 39990 is the program port, yet it has a table entry, so it binds like the others.
        for (int port : {39990, 40002, 40004})
            bindToday(lines[port], port);
        // A today line on a port outside the table, without an entry.
        lines[45000]->setBindPort(45000);
        c->checkInvalidBindPort();
        // All four offline lines count, including the one on port 45000 that has no entry.
        QCOMPARE(c->getQTotalInvalidBindPort(), 4);

        QSignalSpy one(c.get(), &Controller::freeOnePortStatus);
        QSignalSpy all(c.get(), &Controller::freePortStatus);
        const bool isAll = path == QLatin1String("/api/freed_proxy_port");
        const int todaySaves = saves(QStringLiteral("saveTodayListSoon"));
        const int staticSaves = saves(QStringLiteral("saveStaticListSoon"));
        QJsonObject answer{{QStringLiteral("code"), 0},
                           {QStringLiteral("msg"), QStringLiteral("done")}};
        if (!data.isUndefined())
            answer.insert(QStringLiteral("data"), data);
        engineReply(path, tag, answer);

        for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
            const bool isFreed = freed.contains(it.key());
            QCOMPARE(it.value()->getBindPort(), isFreed ? 0 : it.key());
            // A freed port's entry reads unused. After an all-ports free the program port's entry
            // also reads unused, though its line keeps the port.
            if (PortInfo *entry = c->getPortTable().entry(it.key()))
                QCOMPARE(entry->getUsed(), !isFreed && !(isAll && it.key() == 39990));
        }
        // Both counts drop by the number freed; for the all-ports row, 4 - 2 = 2.
        QCOMPARE(c->getQTotalBindPort(), 4 - freed.size());
        QCOMPARE(c->getQTotalInvalidBindPort(), 4 - freed.size());
        // Every good answer saves both lists once, even one that frees nothing.
        QCOMPARE(saves(QStringLiteral("saveTodayListSoon")), todaySaves + 1);
        QCOMPARE(saves(QStringLiteral("saveStaticListSoon")), staticSaves + 1);
        QCOMPARE(all.size(), isAll ? 1 : 0);
        QCOMPARE(one.size(), isAll ? 0 : 1);
        QSignalSpy &status = isAll ? all : one;
        QVERIFY(status.at(0).at(0).toBool());
        // Only free_port passes the engine's msg on; the other two report an empty message.
        QCOMPARE(status.at(0).at(1).toString(),
                 path == QLatin1String("/api/free_port") ? QStringLiteral("done") : QString());
        if (isAll) // the program port's line keeps its port while its entry reads free
            QVERIFY(!c->getPortTable().entry(39990)->getUsed());
    }

    void freeRefusals_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("tag");
        QTest::newRow("one port") << "/api/del_port_session"
                                  << "40002";
        QTest::newRow("listed") << "/api/free_port"
                                << "";
        QTest::newRow("all") << "/api/freed_proxy_port"
                             << "";
    }
    // A nonzero code changes nothing, even when data lists the port. The engine's msg comes back
    // as a failure on the matching signal, and no save is requested.
    void freeRefusals()
    {
        QFETCH(QString, path);
        QFETCH(QString, tag);
        ProxyServerInfo *line = todayLine(QStringLiteral("9.2.0.1"), 10, false);
        c->setProxyTodayServerInfoList({line});
        bindToday(line, 40002);
        QSignalSpy one(c.get(), &Controller::freeOnePortStatus);
        QSignalSpy all(c.get(), &Controller::freePortStatus);
        const int todaySaves = saves(QStringLiteral("saveTodayListSoon"));
        engineReply(path, tag,
                    QJsonObject{{QStringLiteral("code"), 7},
                                {QStringLiteral("msg"), QStringLiteral("engine says no")},
                                {QStringLiteral("data"), QStringLiteral("40002")}});
        QCOMPARE(line->getBindPort(), 40002);
        QVERIFY(c->getPortTable().entry(40002)->getUsed());
        QCOMPARE(saves(QStringLiteral("saveTodayListSoon")), todaySaves);
        QSignalSpy &status = path == QLatin1String("/api/freed_proxy_port") ? all : one;
        QCOMPARE(one.size() + all.size(), 1);
        QCOMPARE(status.at(0).at(0).toBool(), false);
        QCOMPARE(status.at(0).at(1).toString(), QStringLiteral("engine says no"));
    }

    // The engine may report a free by datagram as well: the state is that of one free.
    void freeReportedTwice_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("datagram");
        QTest::newRow("one port, code 50") << "/api/del_port_session"
                                           << R"({"code":50,"data":"40002"})";
        QTest::newRow("all, code 100") << "/api/freed_proxy_port"
                                       << R"({"code":100})";
    }
    // Here the engine reports the same free a second time by datagram: code 50 with the port, or
    // code 100 for all ports.
    void freeReportedTwice()
    {
        QFETCH(QString, path);
        QFETCH(QString, datagram);
        ProxyServerInfo *line = todayLine(QStringLiteral("9.3.0.1"), 10, false);
        ProxyServerInfo *program = todayLine(QStringLiteral("9.3.0.2"), 10, false);
        c->setProxyTodayServerInfoList({line, program});
        bindToday(line, 40002);
        bindToday(program, 39990);
        engineReply(path, path.contains(QLatin1String("del")) ? QStringLiteral("40002") : QString(),
                    QJsonObject{{QStringLiteral("code"), 0}, {QStringLiteral("msg"), QString()}});
        // A snapshot taken after the first free, so the datagram must leave every value as it
        // stands.
        const int bindPort = program->getBindPort();
        const bool used = c->getPortTable().entry(40002)->getUsed();
        const int total = c->getQTotalBindPort();
        c->dealMsgFromLocalUDP(datagram);
        QCOMPARE(line->getBindPort(), 0);
        QCOMPARE(program->getBindPort(), bindPort);
        QCOMPARE(c->getPortTable().entry(40002)->getUsed(), used);
        QCOMPARE(c->getQTotalBindPort(), total);
    }

    void timeouts_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("signal");
        QTest::newRow("one port") << "/api/del_port_session|40002"
                                  << QByteArray(SIGNAL(freeOnePortTimeout()));
        QTest::newRow("all ports")
            << "/api/freed_proxy_port|" << QByteArray(SIGNAL(freePortTimeout()));
        QTest::newRow("today v2") << "/v2/get_today_info|0"
                                  << QByteArray(SIGNAL(getTodayListTimeout()));
    }
    // Every key starts with the engine base; the today row still raises getTodayListTimeout from
    // it.
    void timeouts()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, signal);
        QSignalSpy spy(c.get(), signal.constData());
        QSignalSpy today(c.get(), &Controller::getTodayListTimeout);
        c->dealReplyTimeOut(QStringLiteral("http://127.0.0.1:9") + key);
        QCOMPARE(spy.size(), 1);
        // Only the "/v2" path raises the today time-out.
        c->dealReplyTimeOut(c->getWebDomain() + QStringLiteral("/api/get_today_info|3"));
        QCOMPARE(today.size(), key.startsWith(QLatin1String("/v2")) ? 1 : 0);
    }
};

// Runs the slots with no GUI. The moc include is needed because the Q_OBJECT class lives in this
// .cpp file.
QTEST_GUILESS_MAIN(TestTodayLists)
#include "tst_todaylists.moc"
