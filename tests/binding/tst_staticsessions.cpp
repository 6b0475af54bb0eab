// The static lines, the batch bind and the restore through the Controller, over a
// recording transport and a fake clock: the static-line reply and its countdown, static
// binds and their answers, the batch bind and the restore with their chunks.
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>

#include <memory>

#include "binding/porttable.h"
#include "binding/staticlinerules.h"
#include "core/controller.h"
#include "fakeclock.h"
#include "faketransport.h"
#include "logcapture.h"
#include "model/portinfo.h"
#include "model/proxyserverinfo.h"
#include "model/userinfo.h"
#include "recordingparts.h"
#include "testenv.h"
#include "testtime.h"

namespace {

// The fake clock's starting time in seconds; expiry and bind times throughout are built as offsets
// from it.
constexpr qint64 kNow = 1700000000;
constexpr qint64 kHour = 3600;
constexpr qint64 kDay = 86400;
// The first port of the port table. The batch test expects binds on kStart, kStart+1 and so on,
// and the engine tags carry these numbers, e.g. kStart+3 gives "40003".
constexpr int kStart = 40000;
// Set as the program proxy port in init. It lies below kStart, so it is never among the table's
// ports. Static binds on it raise bindPortForProgramProxyStatus, and the restore leaves it out.
constexpr int kProgramPort = 39990;
// Matched by FakeTransport::to and joined into reply keys as engine base + path + '|' + tag.
const QString kBatchPath = QStringLiteral("/api/batch_set_port_session");
const QString kStaticPath = QStringLiteral("/api/set_static_port_session");

// list.value returns nullptr for an index out of range, so this helper yields nullptr there
// instead of failing itself.
ProxyServerInfo *lineAt(const QList<QObject *> &list, int index)
{
    return qobject_cast<ProxyServerInfo *>(list.value(index));
}

// Keeps list order, so comparing its result checks how the Controller sorted its lines.
QStringList ipsOf(const QList<QObject *> &list)
{
    QStringList ips;
    for (QObject *o : list)
        ips << qobject_cast<ProxyServerInfo *>(o)->getIp();
    return ips;
}

// One row of the static-line reply. expire_time is written as a double; badRows shows that a
// string or a fractional expiry gets the row skipped.
QJsonObject staticRow(const QString &ip, qint64 expire)
{
    return QJsonObject{{QStringLiteral("region"), QStringLiteral("JP")},
                       {QStringLiteral("isp"), QStringLiteral("Static Net")},
                       {QStringLiteral("ip"), ip},
                       {QStringLiteral("expire_time"), double(expire)}};
}

// The items of each batch request, in order.
QList<QJsonArray> batchItems(const FakeTransport &t)
{
    // Each batch request carries its items as JSON array text in the "data" field; parsing it back
    // gives one array per request, in send order.
    QList<QJsonArray> chunks;
    for (const FakeTransport::Request &r : t.to(kBatchPath))
        chunks.append(QJsonDocument::fromJson(r.field(QStringLiteral("data")).toUtf8()).array());
    return chunks;
}

// For example, 110 lines on 100 ports give {30, 30, 30, 10}: the 100 bound lines split into chunks
// of at most 30.
QList<int> chunkSizes(const FakeTransport &t)
{
    QList<int> sizes;
    for (const QJsonArray &items : batchItems(t))
        sizes.append(items.size());
    return sizes;
}

// Reads the "port" of each item in order, so concatenating all chunks shows the port sequence the
// engine was asked to bind.
QList<int> portsOf(const QJsonArray &items)
{
    QList<int> ports;
    for (const QJsonValue &item : items)
        ports.append(item.toObject().value(QStringLiteral("port")).toInt());
    return ports;
}

} // namespace

// Each test function gets a fresh Controller from init. It is built on RecordingParts, with the
// FakeTransport and FakeClock swapped in, so requests are captured and time only moves when a test
// advances the clock.
class TestStaticSessions : public QObject
{
    Q_OBJECT

    TestEnv m_env;
    // RecordingParts logs the Controller's save calls by name; saves() counts one name, and tests
    // clear log.calls to count only what follows.
    std::unique_ptr<RecordingParts> m_parts;
    std::unique_ptr<FakeTransport> m_transport;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<Controller> c;

    // UserInfo is a process-wide instance, so it outlives each Controller; init resets its user
    // name and both balances for every test.
    UserInfo *user() const { return UserInfo::getInstance(); }
    // Counts the logged calls of one save by name, e.g. "saveStaticListSoon" after a successful
    // static bind.
    int saves(const char *name) const { return m_parts->log.count(QLatin1String(name)); }

    // Feeds a get_static_line reply straight into routeReply under the key URL + '|' with an empty
    // tag, the tag staticRequest shows the request carries. msg defaults to true; passing
    // QJsonValue::Undefined leaves the key out, which the "missing" row of identityState uses.
    void staticReply(const QJsonArray &rows, int code = 0, const QJsonValue &msg = true)
    {
        QJsonObject obj{{QStringLiteral("code"), code}, {QStringLiteral("ret_data"), rows}};
        if (!msg.isUndefined())
            obj.insert(QStringLiteral("msg"), msg);
        c->routeReply(c->getWebDomain() + QStringLiteral("/api/get_static_line|"),
                      QJsonDocument(obj).toJson(QJsonDocument::Compact));
    }

    // Feeds the engine's answer to a static bind. The key ends in the request's tag "ip:port",
    // which is how the Controller finds the line and port the answer is for.
    void staticAnswer(const QString &tag, int code, const QString &msg = QString())
    {
        c->routeReply(
            c->getEngineApiBase() + kStaticPath + QLatin1Char('|') + tag,
            QJsonDocument(QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("msg"), msg}})
                .toJson(QJsonDocument::Compact));
    }

    // Searches the static list by IP and returns nullptr when no line matches, which newLine
    // checks with QVERIFY.
    ProxyServerInfo *staticLine(const QString &ip) const
    {
        for (QObject *o : c->getStaticProxyServerInfo()) {
            auto *line = qobject_cast<ProxyServerInfo *>(o);
            if (line->getIp() == ip)
                return line;
        }
        return nullptr;
    }

    // A static line bound on `port` through a successful answer.
    void bindStatic(const QString &ip, int port)
    {
        c->setStaticPortSession(ip, port);
        staticAnswer(ip + QLatin1Char(':') + QString::number(port), 0);
        QCOMPARE(staticLine(ip)->getBindPort(), port);
    }

    // A line-list reply of `count` catalogue lines ("10.1.0.N") for the batch.
    QJsonObject lineReply(int count, int code = 0, const QString &msg = QString()) const
    {
        QJsonArray rows;
        for (int i = 0; i < count; ++i) {
            const QString ip = QStringLiteral("10.1.%1.%2").arg(i / 250).arg(i % 250 + 1);
            rows.append(QJsonObject{
                {QStringLiteral("country"), QStringLiteral("DE")},
                {QStringLiteral("state"), QStringLiteral("Berlin")},
                {QStringLiteral("city"), QStringLiteral("Mitte")},
                {QStringLiteral("ip"), ip},
                {QStringLiteral("pool_tag"), QStringLiteral("pool-a")},
                {QStringLiteral("operator"), QStringLiteral("op-b")},
                {QStringLiteral("server_region"), QStringLiteral("EU")},
                {QStringLiteral("sn"),
                 QString::fromLatin1(c->getTextCipher().encrypt(QByteArray("sn-") + ip.toUtf8()))},
                {QStringLiteral("server"), QString::fromLatin1(c->getTextCipher().encrypt(
                                               QByteArrayLiteral("gw.test:9000")))}});
        }
        // A non-zero code makes the list reply a failure; batchListFailed expects msg passed on
        // unchanged in that case, even when empty.
        return QJsonObject{{QStringLiteral("code"), code},
                           {QStringLiteral("msg"), msg},
                           {QStringLiteral("data"), rows}};
    }

    // The batch as the main window runs it: the confirmed batch's list request, its reply.
    void runBatch(const QJsonObject &reply)
    {
        // The last argument marks the request as a batch, which getIsBatchSet confirms. The reply
        // is then handed to dealProxyServerInfoV2 with the tag "all", the tag the batch requests
        // also carry.
        c->getLineList(QString(), QString(), QString(), QString(), QString(), QString(), QString(),
                       c->getPortNum(), false, true);
        QVERIFY(c->getIsBatchSet());
        c->dealProxyServerInfoV2(reply, QStringLiteral("all"));
    }

    // A today line bound `age` seconds ago on `port` as the today file leaves it.
    ProxyServerInfo *todayLine(const QString &ip, int port, qint64 age, bool online, int authType)
    {
        // Parented to the test object, which lives for the whole run. Bind time is kNow - age:
        // e.g. age 10 means bound ten seconds before the clock's start, and restoreRules uses age
        // = effective time to hit the limit exactly.
        auto *line = new ProxyServerInfo(this);
        line->setIp(ip);
        line->setCountry(QStringLiteral("US"));
        line->setSn(QStringLiteral("sn-") + ip);
        line->setProxyIp(QStringLiteral("server-") + ip);
        line->setSessionId(QStringLiteral("session-") + ip);
        line->setBindPort(port);
        line->setBindTime(int(kNow - age));
        line->setOnLine(online);
        line->setAuthType(authType);
        return line;
    }

private slots:
    void init()
    {
        // A fresh RecordingParts per test, so the save log starts empty.
        m_parts = std::make_unique<RecordingParts>();
        m_transport = std::make_unique<FakeTransport>();
        m_clock = std::make_unique<FakeClock>(kNow);
        ControllerParts parts = m_parts->parts();
        // Starts from the recording parts and then replaces the transport and the clock, so the
        // Controller sends through FakeTransport and reads FakeClock.
        useRealLineLists(parts); // the real line lists
        parts.transport = m_transport.get();
        parts.clock = m_clock.get();
        // Ownership of the parts stays with the fixture; cleanup resets the Controller first,
        // before the transport and clock it was handed.
        c = std::make_unique<Controller>(m_env.appEnvironment(), parts);
        c->initCountryNameMapEn();
        c->initCountryNameMapCn();
        c->setWebDomain(QStringLiteral("https://127.0.0.1:9"));
        c->setEngineApiBase(QStringLiteral("http://127.0.0.1:9"));
        c->setPortForProgrameProxy(kProgramPort);
        // createPortInfoList below builds the table from the start port and port count set just
        // before it, so it must follow them; tests that change setPortNum call it again.
        c->setStartPort(kStart);
        c->setPortNum(10);
        c->createPortInfoList();
        // By-IP authorisation makes a batch charge the IP balance of 100 set below; batch rows
        // with byIp false leave the balance as it was.
        c->setIsAuthByIp(true);
        // restoreRules builds its at-limit line from this value, bound exactly 3600 seconds before
        // kNow.
        c->setEffectiveTime(3600);
        user()->setUserName(QStringLiteral("alice@example.test"));
        user()->setIpNums(100);
        user()->setStaticIpNums(0);
    }
    void cleanup()
    {
        // Reset in dependency order: the Controller goes before the transport, clock and parts it
        // holds pointers to.
        c.reset();
        m_transport.reset();
        m_clock.reset();
        m_parts.reset();
    }

    // ---- the static-line reply ----------------------------------------------------------

    void staticRequest()
    {
        // The request carries no fields and an empty tag, matching the reply key staticReply
        // builds.
        c->getUserStaticIpInfo();
        QCOMPARE(m_transport->requests.size(), 1);
        const FakeTransport::Request r = m_transport->requests.at(0);
        QCOMPARE(r.url, c->getWebDomain() + QStringLiteral("/api/get_static_line"));
        QVERIFY(r.fields.isEmpty());
        QCOMPARE(r.requestTag, QString());
    }

    void newLine_data()
    {
        // "left" is seconds from kNow to expiry; "days" is the remaining-days value a new line
        // gets. Under a day gives 0; otherwise whole days + 1: 36 h is 1 whole day, so 2; exactly
        // one day is also 2; three days give 4.
        QTest::addColumn<qint64>("left");
        QTest::addColumn<int>("days");
        QTest::addColumn<bool>("expired");
        QTest::newRow("36 h") << 36 * kHour << 2 << false;
        QTest::newRow("12 h") << 12 * kHour << 0 << false;
        QTest::newRow("exactly one day") << kDay << 2 << false;
        QTest::newRow("three days") << 3 * kDay << 4 << false;
        // An expiry equal to the clock already counts as expired, as does any past time.
        QTest::newRow("expiry exactly now") << qint64(0) << 0 << true;
        QTest::newRow("past") << -kHour << 0 << true;
    }
    void newLine()
    {
        QFETCH(qint64, left);
        QFETCH(int, days);
        QFETCH(bool, expired);
        // The status signal carries success and an empty text for a code-0 reply.
        QSignalSpy status(c.get(), &Controller::getStaticLineListStatus);
        staticReply({staticRow(QStringLiteral("7.7.7.1"), kNow + left)});
        QCOMPARE(status.size(), 1);
        QCOMPARE(status.at(0).at(0).toBool(), true);
        QCOMPARE(status.at(0).at(1).toString(), QString());
        ProxyServerInfo *line = staticLine(QStringLiteral("7.7.7.1"));
        QVERIFY(line);
        QCOMPARE(line->getDaysRemaining(), days);
        QCOMPARE(line->getIsExpired(), expired);
        QCOMPARE(line->getExpireTime(), int(kNow + left));
        // A new line takes type 1, id 0 from its row index, a ping between 20 and 99, online, and
        // no port or bind time until a bind answer arrives.
        QCOMPARE(line->getIpType(), 1);
        QCOMPARE(line->getCountry(), QStringLiteral("JP"));
        QCOMPARE(line->getIsp(), QStringLiteral("Static Net"));
        QCOMPARE(line->getId(), 0);
        QVERIFY(line->getPing() >= 20 && line->getPing() <= 99);
        QVERIFY(line->getOnLine());
        QVERIFY(!line->getIsFromOtherDevice());
        QCOMPARE(line->getBindPort(), 0);
        QCOMPARE(line->getBindTime(), 0);
        QCOMPARE(user()->getStaticIpNums(), 1);
        QCOMPARE(saves("saveStaticList"), 0); // not saved by the reply
    }

    // Merge by IP: a listed line is updated in place, a line missing from the reply stays,
    // two rows of one IP make one line, and the list ends sorted by expiry.
    void mergeByIp()
    {
        staticReply({staticRow(QStringLiteral("7.7.7.1"), kNow + 5 * kDay),
                     staticRow(QStringLiteral("7.7.7.2"), kNow + 2 * kDay)});
        ProxyServerInfo *a = staticLine(QStringLiteral("7.7.7.1"));
        ProxyServerInfo *b = staticLine(QStringLiteral("7.7.7.2"));
        QCOMPARE(b->getDaysRemaining(), 3);

        staticReply({staticRow(QStringLiteral("7.7.7.2"), kNow + 12 * kHour),
                     staticRow(QStringLiteral("7.7.7.3"), kNow + 3 * kDay),
                     staticRow(QStringLiteral("7.7.7.3"), kNow + kDay)});
        const QList<QObject *> list = c->getStaticProxyServerInfo();
        QCOMPARE(ipsOf(list), (QStringList{QStringLiteral("7.7.7.2"), QStringLiteral("7.7.7.3"),
                                           QStringLiteral("7.7.7.1")}));
        QCOMPARE(staticLine(QStringLiteral("7.7.7.1")), a); // missing from the reply: stays
        QCOMPARE(a->getExpireTime(), int(kNow + 5 * kDay));
        QCOMPARE(staticLine(QStringLiteral("7.7.7.2")), b);
        QCOMPARE(b->getId(), 0);
        QCOMPARE(b->getExpireTime(), int(kNow + 12 * kHour));
        QCOMPARE(b->getDaysRemaining(), 1); // the merge rule: 0 whole days + 1
        ProxyServerInfo *dup = staticLine(QStringLiteral("7.7.7.3"));
        QCOMPARE(dup->getId(), 2);                        // the second row's index
        QCOMPARE(dup->getExpireTime(), int(kNow + kDay)); // the second row's expiry
        QCOMPARE(dup->getDaysRemaining(), 2);
        // Three distinct IPs remain, so the static count is 3 even though the reply held only two
        // IPs.
        QCOMPARE(user()->getStaticIpNums(), 3);

        // The countdown applies the creation rule from its first tick on.
        c->updateStaticListExpiry();
        QCOMPARE(b->getDaysRemaining(), 0);
    }

    void identityState_data()
    {
        // msg true sets real-name auth whatever the code. false, empty text and a missing msg
        // clear it whatever the code. Any other text leaves the value set before the reply.
        QTest::addColumn<QJsonValue>("msg");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("after");
        QTest::newRow("true") << QJsonValue(true) << 0 << false << true;
        QTest::newRow("true with a failed code") << QJsonValue(true) << 1 << false << true;
        QTest::newRow("false") << QJsonValue(false) << 0 << true << false;
        QTest::newRow("empty text") << QJsonValue(QString()) << 0 << true << false;
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << 0 << true << false;
        QTest::newRow("false with a failed code") << QJsonValue(false) << 1 << true << false;
        QTest::newRow("other text keeps true")
            << QJsonValue(QStringLiteral("pending")) << 0 << true << true;
        QTest::newRow("other text keeps false")
            << QJsonValue(QStringLiteral("pending")) << 1 << false << false;
    }
    void identityState()
    {
        QFETCH(QJsonValue, msg);
        QFETCH(int, code);
        QFETCH(bool, before);
        QFETCH(bool, after);
        // Seeds one line first. Its reply's msg of true would set the flag, so setIsRealNameAuth
        // must come after it to fix the "before" value.
        staticReply({staticRow(QStringLiteral("7.7.7.1"), kNow + kDay)});
        c->setIsRealNameAuth(before);
        QSignalSpy status(c.get(), &Controller::getStaticLineListStatus);
        staticReply({staticRow(QStringLiteral("7.7.7.9"), kNow + kDay)}, code, msg);
        QCOMPARE(c->getIsRealNameAuth(), after);
        // Exactly one status per reply, true only for code 0, with an empty text in both cases.
        QCOMPARE(status.size(), 1);
        QCOMPARE(status.at(0).at(0).toBool(), code == 0);
        QCOMPARE(status.at(0).at(1).toString(), QString());
        // A failed reply leaves the list as it was.
        QCOMPARE(c->getStaticProxyServerInfo().size(), code == 0 ? 2 : 1);
    }

    void badRows()
    {
        LogCapture log;
        // Seven rows: no ip, a string expiry, a fractional expiry, a non-object, a good row at
        // index 4, a negative expiry, and 2^40, which is beyond the int that getExpireTime
        // returns. Six are skipped and logged; the kept line's id is its row index, 4.
        staticReply({QJsonObject{{QStringLiteral("expire_time"), double(kNow + kDay)}},
                     QJsonObject{{QStringLiteral("ip"), QStringLiteral("7.7.7.2")},
                                 {QStringLiteral("expire_time"), QStringLiteral("1700090000")}},
                     QJsonObject{{QStringLiteral("ip"), QStringLiteral("7.7.7.3")},
                                 {QStringLiteral("expire_time"), 1700090000.5}},
                     QStringLiteral("not a row"), staticRow(QStringLiteral("7.7.7.5"), kNow + kDay),
                     staticRow(QStringLiteral("7.7.7.6"), -5),
                     staticRow(QStringLiteral("7.7.7.7"), qint64(1) << 40)});
        QCOMPARE(ipsOf(c->getStaticProxyServerInfo()), QStringList{QStringLiteral("7.7.7.5")});
        QCOMPARE(staticLine(QStringLiteral("7.7.7.5"))->getId(), 4);
        QCOMPARE(log.count(QStringLiteral("skipped")), 6);
    }

    void notJson()
    {
        QSignalSpy json(c.get(), &Controller::jsonError);
        QSignalSpy status(c.get(), &Controller::getStaticLineListStatus);
        // A body that is not JSON raises jsonError once and no list status at all.
        c->routeReply(c->getWebDomain() + QStringLiteral("/api/get_static_line|"), "<html>");
        QCOMPARE(json.size(), 1);
        QCOMPARE(status.size(), 0);
    }

    // ---- the countdown ------------------------------------------------------------------

    void secondsToTimeString_data()
    {
        // Fields are not zero-padded: 3 h 5 min 9 s gives "3:5:9", and 86399 s gives "23:59:59".
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("3:5:9") << int(3 * kHour + 5 * 60 + 9) << "3:5:9";
        QTest::newRow("zero") << 0 << "0:0:0";
        QTest::newRow("last second of a day") << int(kDay - 1) << "23:59:59";
        QTest::newRow("ten hours") << int(10 * kHour) << "10:0:0";
    }
    void secondsToTimeString()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(c->secondsToTimeString(seconds), text);
    }

    void countdown()
    {
        // Four lines: one expiring exactly now, one in 100 s, one in exactly a day, one in three
        // days.
        staticReply({staticRow(QStringLiteral("7.7.7.1"), kNow),
                     staticRow(QStringLiteral("7.7.7.2"), kNow + 100),
                     staticRow(QStringLiteral("7.7.7.3"), kNow + kDay),
                     staticRow(QStringLiteral("7.7.7.4"), kNow + 3 * kDay)});
        QSignalSpy soon(c.get(), &Controller::expiringSoonNumChanged);
        c->updateStaticListExpiry();
        QCOMPARE(soon.size(), 1);
        // Two lines count as expiring soon: the one at exactly now and the one at 100 s. The line
        // at exactly one day is not below it.
        QCOMPARE(c->getQExpiringSoonNum(), 2);
        QCOMPARE(staticLine(QStringLiteral("7.7.7.1"))->getRemainingTimes(),
                 QStringLiteral("0:0:0"));
        // 100 s is 0 h 1 min 40 s. The line at one day has an empty countdown text, as only lines
        // under a day show one.
        QCOMPARE(staticLine(QStringLiteral("7.7.7.2"))->getRemainingTimes(),
                 QStringLiteral("0:1:40"));
        QCOMPARE(staticLine(QStringLiteral("7.7.7.3"))->getRemainingTimes(), QString());
        // Three days left: 3 whole days + 1 = 4.
        QCOMPARE(staticLine(QStringLiteral("7.7.7.4"))->getDaysRemaining(), 4);

        m_clock->advance(1);
        c->updateStaticListExpiry();
        QCOMPARE(soon.size(), 2); // every tick
        QCOMPARE(ipsOf(c->getStaticProxyServerInfo()),
                 (QStringList{QStringLiteral("7.7.7.2"), QStringLiteral("7.7.7.3"),
                              QStringLiteral("7.7.7.4")}));
        QCOMPARE(c->getQExpiringSoonNum(), 2); // the line at exactly one day is now below it
        QCOMPARE(staticLine(QStringLiteral("7.7.7.3"))->getRemainingTimes(),
                 QStringLiteral("23:59:59"));
        QCOMPARE(saves("saveStaticList"), 0);
        QVERIFY(m_transport->to(QStringLiteral("/api/del_port_session")).isEmpty());

        c->updateStaticListExpiry(); // nothing changed: the signal still comes
        QCOMPARE(soon.size(), 3);
    }

    // An expired line that held a port has its session freed on the engine.
    void expiredBoundLineIsFreed()
    {
        // Expires five seconds after kNow and is bound on kStart+1 through a successful answer.
        staticReply({staticRow(QStringLiteral("7.7.7.1"), kNow + 5)});
        bindStatic(QStringLiteral("7.7.7.1"), kStart + 1);
        // Clears the bind traffic so only requests caused by the expiry are counted below.
        m_transport->requests.clear();
        // Six seconds moves the clock one second past the expiry, so the tick removes the line.
        m_clock->advance(6);
        c->updateStaticListExpiry();
        QVERIFY(c->getStaticProxyServerInfo().isEmpty());
        const QList<FakeTransport::Request> frees =
            m_transport->to(QStringLiteral("/api/del_port_session"));
        QCOMPARE(frees.size(), 1);
        QCOMPARE(frees.at(0).field(QStringLiteral("port")), QString::number(kStart + 1));
    }

    // ---- static binds -------------------------------------------------------------------

    void staticBindRequest()
    {
        staticReply({staticRow(QStringLiteral("7.7.7.1"), kNow + kDay)});
        // kStart+3 is port 40003; the request carries ip and port as text fields and the tag
        // "ip:port".
        c->setStaticPortSession(QStringLiteral("7.7.7.1"), kStart + 3);
        QCOMPARE(m_transport->to(kStaticPath).size(), 1);
        const FakeTransport::Request r = m_transport->to(kStaticPath).at(0);
        QCOMPARE(r.url, c->getEngineApiBase() + kStaticPath);
        QCOMPARE(r.fields, (Transport::Fields{{QStringLiteral("ip"), QStringLiteral("7.7.7.1")},
                                              {QStringLiteral("port"), QStringLiteral("40003")}}));
        QCOMPARE(r.requestTag, QStringLiteral("7.7.7.1:40003"));
        // Nothing changes before the answer, and nothing is charged.
        QVERIFY(!c->getPortTable().entry(kStart + 3)->getUsed());
        QCOMPARE(staticLine(QStringLiteral("7.7.7.1"))->getBindPort(), 0);
        QCOMPARE(user()->getIpNums(), 100);
    }

    void staticAnswer_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("freed"); // a del_port_session for the port
        // message is the text of setPortSessionStatus. On success it is the Controller's own "Bind
        // Success!". A refused answer or a tag that does not split into IP and numeric port passes
        // on the engine's msg, "port busy", even with code 0. A tag for an IP no longer listed
        // gets its own text, and the port is freed on the engine.
        QTest::newRow("success") << "7.7.7.1:40003" << 0 << true << "Bind Success!" << false;
        QTest::newRow("refused") << "7.7.7.1:40003" << 1 << false << "port busy" << false;
        QTest::newRow("tag without a colon") << "7.7.7.1" << 0 << false << "port busy" << false;
        QTest::newRow("tag with two colons")
            << "7.7.7.1:40003:1" << 0 << false << "port busy" << false;
        QTest::newRow("port not a number") << "7.7.7.1:4x" << 0 << false << "port busy" << false;
        QTest::newRow("line no longer listed")
            << "7.7.7.9:40003" << 0 << false << "The static IP is no longer listed" << true;
    }
    void staticAnswer()
    {
        QFETCH(QString, tag);
        QFETCH(int, code);
        QFETCH(bool, status);
        QFETCH(QString, message);
        QFETCH(bool, freed);
        staticReply({staticRow(QStringLiteral("7.7.7.1"), kNow + kDay)});
        // Thirty seconds on, so a bind time of kNow + 30 shows the time is taken from the clock
        // when the answer arrives, not when the reply listed the line.
        m_clock->advance(30);
        QSignalSpy result(c.get(), &Controller::setPortSessionStatus);
        QSignalSpy bound(c.get(), &Controller::totalBindPortChanged);
        // The engine's msg is "port busy" for every failing row and empty for success.
        staticAnswer(tag, code, status ? QString() : QStringLiteral("port busy"));
        QCOMPARE(result.size(), 1);
        QCOMPARE(result.at(0).at(0).toBool(), status);
        QCOMPARE(result.at(0).at(1).toString(), message);
        ProxyServerInfo *line = staticLine(QStringLiteral("7.7.7.1"));
        PortInfo *entry = c->getPortTable().entry(kStart + 3);
        QCOMPARE(entry->getUsed(), status);
        // On success the entry for 40003 is used and linked to the line, the static list is saved
        // soon once, and the bound total is announced once; on any failure none of these change.
        QCOMPARE(entry->getLineInfo(), status ? line : nullptr);
        QCOMPARE(line->getBindPort(), status ? kStart + 3 : 0);
        QCOMPARE(line->getBindTime(), status ? int(kNow + 30) : 0);
        QCOMPARE(saves("saveStaticListSoon"), status ? 1 : 0);
        QCOMPARE(bound.size(), status ? 1 : 0);
        QCOMPARE(m_transport->to(QStringLiteral("/api/del_port_session")).size(), freed ? 1 : 0);
    }

    // Re-bound to another port: a new bind time, and the first port, which still carries
    // the line's traffic, freed on the engine; it is shown free once the engine freed it,
    // and stays in use when the engine refused.
    void staticRebind_data()
    {
        QTest::addColumn<int>("freeCode");
        QTest::newRow("the engine frees the old port") << 0;
        QTest::newRow("the engine refuses the free") << 1;
    }
    void staticRebind()
    {
        QFETCH(int, freeCode);
        staticReply({staticRow(QStringLiteral("7.7.7.1"), kNow + kDay)});
        // First bind on kStart+1, then, sixty seconds later, a second bind of the same line on
        // kStart+2.
        bindStatic(QStringLiteral("7.7.7.1"), kStart + 1);
        m_clock->advance(60);
        bindStatic(QStringLiteral("7.7.7.1"), kStart + 2);
        ProxyServerInfo *line = staticLine(QStringLiteral("7.7.7.1"));
        PortInfo *old = c->getPortTable().entry(kStart + 1);
        PortInfo *now = c->getPortTable().entry(kStart + 2);
        QVERIFY(now->getUsed());
        QCOMPARE(now->getLineInfo(), line);
        QCOMPARE(line->getBindPort(), kStart + 2);
        QCOMPARE(line->getBindTime(), int(kNow + 60));
        const QList<FakeTransport::Request> frees =
            m_transport->to(QStringLiteral("/api/del_port_session"));
        QCOMPARE(frees.size(), 1);
        QCOMPARE(frees.first().field(QStringLiteral("port")), QString::number(kStart + 1));
        // The old port stays in use until the engine answers its free request.
        QVERIFY(old->getUsed());

        // replyKey routes the engine's answer to the free request; code 0 frees and unlinks the
        // old entry, any other code leaves it used and linked.
        c->routeReply(frees.first().replyKey(),
                      QJsonDocument(QJsonObject{{QStringLiteral("code"), freeCode},
                                                {QStringLiteral("msg"), QStringLiteral("m")}})
                          .toJson(QJsonDocument::Compact));
        QCOMPARE(old->getUsed(), freeCode != 0);
        QCOMPARE(old->getLineInfo() == nullptr, freeCode == 0);
        QCOMPARE(line->getBindPort(), kStart + 2);
        QVERIFY(now->getUsed());
    }

    // A today line on the port loses it and its invalid time; the today list is saved
    // and the counters follow.
    void staticDisplacesTodayLine()
    {
        // An unbound, offline today line, bound by dealAllAndTodayProxyList on kStart+2.
        // checkInvalidBindPort then gives it an invalid time, and the bound total counts it as 1.
        ProxyServerInfo *today = todayLine(QStringLiteral("5.5.5.1"), 0, 10, false, 0);
        c->setProxyTodayServerInfoList({today});
        c->dealAllAndTodayProxyList(today->getIp(), kStart + 2, false, true);
        c->checkInvalidBindPort();
        QVERIFY(today->getInvalidTime() > 0);
        QCOMPARE(c->getQTotalBindPort(), 1);
        // Clears the save log so only saves caused by the static bind are counted.
        m_parts->log.calls.clear();

        staticReply({staticRow(QStringLiteral("7.7.7.1"), kNow + kDay)});
        bindStatic(QStringLiteral("7.7.7.1"), kStart + 2);
        QCOMPARE(today->getBindPort(), 0);
        QCOMPARE(today->getInvalidTime(), 0);
        QCOMPARE(c->getPortTable().entry(kStart + 2)->getLineInfo(),
                 staticLine(QStringLiteral("7.7.7.1")));
        QCOMPARE(saves("saveTodayListSoon"), 1);
        // The static line now on the port is not counted in the bound total, so the total falls
        // from 1 to 0 and the invalid total to 0.
        QCOMPARE(c->getQTotalBindPort(), 0);
        QCOMPARE(c->getQTotalInvalidBindPort(), 0);
    }

    void staticBindOutsideTheTable()
    {
        staticReply({staticRow(QStringLiteral("7.7.7.1"), kNow + kDay)});
        // 45555 is beyond the ten table ports from kStart, so a new entry is created for it.
        bindStatic(QStringLiteral("7.7.7.1"), 45555);
        const PortTable &table = c->getPortTable();
        PortInfo *entry = table.entry(45555);
        QVERIFY(entry);
        QVERIFY(entry->getUsed());
        QCOMPARE(entry->getLineInfo(), staticLine(QStringLiteral("7.7.7.1")));
        // Entries are kept in port order, so the highest port, 45555, sits last.
        QCOMPARE(table.at(table.size() - 1), entry); // in port order: the highest port
    }

    void staticBindOnTheProgramPort()
    {
        staticReply({staticRow(QStringLiteral("7.7.7.1"), kNow + kDay)});
        QSignalSpy program(c.get(), &Controller::bindPortForProgramProxyStatus);
        // A bind on an ordinary port raises no program-proxy status.
        bindStatic(QStringLiteral("7.7.7.1"), kStart + 1);
        QCOMPARE(program.size(), 0);
        // Re-binding onto the program port raises one status: true, the line's IP, its region from
        // the reply row ("JP"), and an empty text.
        bindStatic(QStringLiteral("7.7.7.1"), kProgramPort);
        QCOMPARE(program.size(), 1);
        QCOMPARE(program.at(0).at(0).toBool(), true);
        QCOMPARE(program.at(0).at(1).toString(), QStringLiteral("7.7.7.1"));
        QCOMPARE(program.at(0).at(2).toString(), QStringLiteral("JP"));
        QCOMPARE(program.at(0).at(3).toString(), QString());
    }

    void staticAnswerNotJson()
    {
        staticReply({staticRow(QStringLiteral("7.7.7.1"), kNow + kDay)});
        QSignalSpy json(c.get(), &Controller::jsonError);
        QSignalSpy result(c.get(), &Controller::setPortSessionStatus);
        // The tag names kStart+1 = 40001; the body is not JSON, so jsonError fires, no bind status
        // is sent, and the port stays free.
        c->routeReply(c->getEngineApiBase() + kStaticPath + QStringLiteral("|7.7.7.1:40001"),
                      "not json");
        QCOMPARE(json.size(), 1);
        QCOMPARE(result.size(), 0);
        QVERIFY(!c->getPortTable().entry(kStart + 1)->getUsed());
    }

    // ---- the batch bind -----------------------------------------------------------------

    void sureBatch()
    {
        QSignalSpy sure(c.get(), &Controller::sureBatchGetIp);
        // The QML call only raises sureBatchGetIp; it does not start the batch itself.
        c->qmlSureBatchGetIp();
        QCOMPARE(sure.size(), 1);
    }

    void batch_data()
    {
        // Worked rows. With a balance of 2 and 5 lines by IP, 2 lines bind, one chunk of 2 goes
        // out, the batch reports insufficient balance, and the balance ends at 0. Without by-IP,
        // 110 lines bind only up to the 100 ports and nothing is charged. One of 4 lines offline
        // leaves 3 bound and a balance of 10 - 3 = 7. An empty list still succeeds.
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("portNum");
        QTest::addColumn<bool>("byIp");
        QTest::addColumn<int>("ipNums");
        QTest::addColumn<int>("offline"); // index of a line taken offline, -1 none
        QTest::addColumn<int>("bound");
        QTest::addColumn<QList<int>>("chunks");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("ipNumsAfter");
        const QString success = QStringLiteral("Batch extraction successful");
        QTest::newRow("balance 2, 5 lines") << 5 << 10 << true << 2 << -1 << 2 << QList<int>{2}
                                            << false << "Insufficient IP balance" << 0;
        QTest::newRow("110 lines, portNum 100")
            << 110 << 100 << false << 0 << -1 << 100 << QList<int>{30, 30, 30, 10} << true
            << success << 0;
        QTest::newRow("offline line")
            << 4 << 10 << true << 10 << 1 << 3 << QList<int>{3} << true << success << 7;
        QTest::newRow("empty list")
            << 0 << 10 << true << 10 << -1 << 0 << QList<int>() << true << success << 10;
        QTest::newRow("exactly 30")
            << 30 << 30 << true << 30 << -1 << 30 << QList<int>{30} << true << success << 0;
    }
    void batch()
    {
        QFETCH(int, lines);
        QFETCH(int, portNum);
        QFETCH(bool, byIp);
        QFETCH(int, ipNums);
        QFETCH(int, offline);
        QFETCH(int, bound);
        QFETCH(QList<int>, chunks);
        QFETCH(bool, ok);
        QFETCH(QString, text);
        QFETCH(int, ipNumsAfter);
        c->setPortNum(portNum);
        c->createPortInfoList();
        c->setIsAuthByIp(byIp);
        user()->setIpNums(ipNums);
        // Each batch ends with exactly one batchSetPortSessionOver and one todayListChanged, and
        // the balance status comes only when authorising by IP.
        QSignalSpy over(c.get(), &Controller::batchSetPortSessionOver);
        QSignalSpy today(c.get(), &Controller::todayListChanged);
        QSignalSpy balance(c.get(), &Controller::getUserIpNumsStatus);
        // The line list's status comes first; a line goes offline there.
        QMetaObject::Connection taking;
        if (offline >= 0)
            taking = connect(c.get(), &Controller::getLineListStatus, this, [this, offline] {
                lineAt(c->getProxyAllServerInfoListForBatch(), offline)->setOnLine(false);
            });
        runBatch(lineReply(lines));
        // Disconnecting an empty connection, when no line is taken offline, does nothing.
        disconnect(taking);
        // lineReply names line index n as 10.1.0.(n+1), e.g. index 1 is 10.1.0.2.
        const QStringList offlineIp =
            offline >= 0 ? QStringList{QStringLiteral("10.1.0.%1").arg(offline + 1)}
                         : QStringList();

        QCOMPARE(over.size(), 1);
        QCOMPARE(over.at(0).at(0).toBool(), ok);
        QCOMPARE(over.at(0).at(1).toString(), text);
        QCOMPARE(today.size(), 1);
        QCOMPARE(balance.size(), byIp ? 1 : 0);
        QCOMPARE(user()->getIpNums(), ipNumsAfter);
        QCOMPARE(saves("saveTodayListSoon"), 1);
        // After the batch its line list is emptied and the batch flag cleared, so a later list
        // reply is not taken as a batch.
        QVERIFY(c->getProxyAllServerInfoListForBatch().isEmpty());
        QVERIFY(!c->getIsBatchSet());
        QCOMPARE(c->getQTotalBindPort(), bound);

        // Bound from startPort on, the newest at the front of the today list.
        const QList<QObject *> todayList = c->getProxyTodayServerInfoList();
        QCOMPARE(todayList.size(), bound);
        QList<int> ports;
        // Walked from the back, because new lines go to the front of the today list; the first
        // line bound sits last, so ports come out ascending.
        for (int i = todayList.size() - 1; i >= 0; --i) {
            ProxyServerInfo *line = lineAt(todayList, i);
            QVERIFY(!offlineIp.contains(line->getIp()));
            QCOMPARE(line->getBindTime(), int(kNow));
            QCOMPARE(line->getAuthType(), byIp ? 0 : 1);
            QVERIFY(line->getOnLine());
            PortInfo *entry = c->getPortTable().entry(line->getBindPort());
            QVERIFY(entry->getUsed());
            QCOMPARE(entry->getLineInfo(), line);
            ports.append(line->getBindPort());
        }
        QList<int> expectedPorts;
        for (int i = 0; i < bound; ++i)
            expectedPorts.append(kStart + i);
        QCOMPARE(ports, expectedPorts);

        // The requests: chunks of 30, the first at once, the rest paced (the pacing's
        // times are the engine test's).
        QCOMPARE(chunkSizes(*m_transport).isEmpty(), chunks.isEmpty());
        // Later chunks are paced, so the full list is polled for up to five seconds, scaled by
        // TestTime.
        QTRY_COMPARE_WITH_TIMEOUT(chunkSizes(*m_transport), chunks, TestTime::ms(5000));
        QList<int> sent;
        for (const QJsonArray &items : batchItems(*m_transport))
            sent += portsOf(items);
        QCOMPARE(sent, expectedPorts);
        for (const FakeTransport::Request &r : m_transport->to(kBatchPath)) {
            QCOMPARE(r.url, c->getEngineApiBase() + kBatchPath);
            QCOMPARE(r.requestTag, QStringLiteral("all"));
        }
    }

    // Every field of an item with its type; a fresh user session per item; indented JSON.
    void batchItemFields()
    {
        c->setSelectRegion(2);
        // With by-name authorisation no balance is charged.
        c->setIsAuthByIp(false);
        runBatch(lineReply(2));
        QTRY_COMPARE_WITH_TIMEOUT(chunkSizes(*m_transport), QList<int>{2}, TestTime::ms(5000));
        const QString data = m_transport->to(kBatchPath).at(0).field(QStringLiteral("data"));
        // Only indented JSON puts a newline and four spaces before an array element.
        QVERIFY(data.contains(QLatin1String("\n    {")));
        const QJsonArray items = batchItems(*m_transport).at(0);
        const QJsonObject item = items.at(0).toObject();
        // The first item is the first line bound, on kStart, which ends at index 1 of the today
        // list because the second line went in front of it.
        ProxyServerInfo *line = lineAt(c->getProxyTodayServerInfoList(), 1);
        QCOMPARE(item.size(), 14);
        // area joins the country, city and state of the row in that order.
        QCOMPARE(item.value(QStringLiteral("area")).toString(), QStringLiteral("DE-Mitte-Berlin"));
        QCOMPARE(item.value(QStringLiteral("session_id")).toString(), line->getSessionId());
        QVERIFY(item.value(QStringLiteral("port")).isDouble());
        QCOMPARE(item.value(QStringLiteral("port")).toInt(), kStart);
        QCOMPARE(item.value(QStringLiteral("sn")).toString(), line->getSn());
        QCOMPARE(item.value(QStringLiteral("server")).toString(), line->getProxyIp());
        QCOMPARE(item.value(QStringLiteral("client_ip")).toString(), line->getIp());
        QCOMPARE(item.value(QStringLiteral("region")).toString(), QStringLiteral("DE"));
        QCOMPARE(item.value(QStringLiteral("user_type")), QJsonValue(1));
        // These numeric fields are compared to the values the item carries; the test pins them as
        // given.
        QCOMPARE(item.value(QStringLiteral("flow_limit")), QJsonValue(1024000));
        QCOMPARE(item.value(QStringLiteral("expired_time")), QJsonValue(1667690228));
        QCOMPARE(item.value(QStringLiteral("pool_tag")).toString(), QStringLiteral("pool-a"));
        QCOMPARE(item.value(QStringLiteral("operator")).toString(), QStringLiteral("op-b"));
        QCOMPARE(item.value(QStringLiteral("check_type")), QJsonValue(1));
        const QString first = item.value(QStringLiteral("user_session")).toString();
        const QString second =
            items.at(1).toObject().value(QStringLiteral("user_session")).toString();
        // Each item gets its own session token, yet both decrypt with the Controller's cipher to
        // the user name.
        QVERIFY(first != second);
        for (const QString &token : {first, second})
            QCOMPARE(c->getTextCipher().decrypt(token.toLatin1()),
                     QByteArray("alice@example.test"));
    }

    // A today line on a batch port loses it and its invalid time; the entry takes the
    // batch line.
    void batchOverATodayPort()
    {
        // Bound on kStart, the batch's first port, and marked invalid, as in the static
        // displacement test.
        ProxyServerInfo *held = todayLine(QStringLiteral("5.5.5.1"), 0, 10, false, 0);
        c->setProxyTodayServerInfoList({held});
        c->dealAllAndTodayProxyList(held->getIp(), kStart, false, true);
        c->checkInvalidBindPort();
        QVERIFY(held->getInvalidTime() > 0);
        runBatch(lineReply(1));
        QCOMPARE(held->getBindPort(), 0);
        QCOMPARE(held->getInvalidTime(), 0);
        ProxyServerInfo *line = lineAt(c->getProxyTodayServerInfoList(), 0);
        QCOMPARE(line->getIp(), QStringLiteral("10.1.0.1"));
        QCOMPARE(c->getPortTable().entry(kStart)->getLineInfo(), line);
        // The batch line takes kStart, and the held line no longer counts, so the bound total is 1
        // and the invalid total 0.
        QCOMPARE(c->getQTotalBindPort(), 1);
        QCOMPARE(c->getQTotalInvalidBindPort(), 0);
    }

    void batchListFailed_data()
    {
        QTest::addColumn<QString>("msg");
        QTest::newRow("with a text") << "No lines left";
        QTest::newRow("without") << "";
    }
    void batchListFailed()
    {
        QFETCH(QString, msg);
        QSignalSpy over(c.get(), &Controller::batchSetPortSessionOver);
        // A list reply with code 1 ends the batch with false and the reply's msg unchanged, an
        // empty one included. Nothing is bound or charged, no batch request goes out, and the
        // batch flag is cleared.
        runBatch(lineReply(3, 1, msg));
        QCOMPARE(over.size(), 1);
        QCOMPARE(over.at(0).at(0).toBool(), false);
        QCOMPARE(over.at(0).at(1).toString(), msg);
        QVERIFY(c->getProxyTodayServerInfoList().isEmpty());
        QCOMPARE(user()->getIpNums(), 100);
        QVERIFY(m_transport->to(kBatchPath).isEmpty());
        QVERIFY(!c->getIsBatchSet());
    }

    // A rotation reply while a batch waits neither runs nor ends it.
    void rotationReplyDuringABatch()
    {
        QSignalSpy over(c.get(), &Controller::batchSetPortSessionOver);
        // Starts a batch by hand so a reply with another tag can arrive before the batch's own.
        c->getLineList(QString(), QString(), QString(), QString(), QString(), QString(), QString(),
                       c->getPortNum(), false, true);
        c->setIsStartProgramAutoProxy(true); // the answer of a running rotation
        // With auto-proxy running, a reply tagged "auto" is not taken as the batch: nothing ends,
        // the flag stays, and no batch request goes out.
        c->dealProxyServerInfoV2(lineReply(2), QStringLiteral("auto"));
        QCOMPARE(over.size(), 0);
        QVERIFY(c->getIsBatchSet());
        QVERIFY(m_transport->to(kBatchPath).isEmpty());
        // The reply tagged "all" then runs and ends the batch.
        c->dealProxyServerInfoV2(lineReply(2), QStringLiteral("all"));
        QCOMPARE(over.size(), 1);
        QCOMPARE(over.at(0).at(0).toBool(), true);
    }

    void batchTextsInChinese()
    {
        // Language 1 switches the batch texts; the two expected strings are the success and
        // insufficient-balance texts of that language.
        c->setCurrentLanguage(1);
        QSignalSpy over(c.get(), &Controller::batchSetPortSessionOver);
        runBatch(lineReply(1));
        c->setProxyTodayServerInfoList({}); // the same line may come again
        // A zero balance makes the second batch fail on the balance check.
        user()->setIpNums(0);
        runBatch(lineReply(1));
        QCOMPARE(over.size(), 2);
        QCOMPARE(over.at(0).at(1).toString(), QString::fromUtf8(" 批量選取成功 "));
        QCOMPARE(over.at(1).at(1).toString(), QString::fromUtf8("IP餘額不足"));
    }

    // A batch's requests lose their links after they went out: the engine may have bound
    // the lines. One notice for the requests of one batch, and the balance and the lists
    // are asked for again; a plain time-out (nothing went out) changes nothing.
    void batchCutAfterItWentOut()
    {
        c->setPortNum(40);
        c->createPortInfoList();
        // Forty lines on forty ports give a chunk of 30 and one of 10, both tagged "all", so both
        // share the reply key below.
        runBatch(lineReply(40));
        QTRY_COMPARE_WITH_TIMEOUT(chunkSizes(*m_transport), (QList<int>{30, 10}),
                                  TestTime::ms(5000));
        QSignalSpy over(c.get(), &Controller::batchSetPortSessionOver);
        const QString key = c->getEngineApiBase() + kBatchPath + QStringLiteral("|all");
        auto asked = [this] {
            return QList<int>{m_transport->to(QStringLiteral("/api/get_ip_balance")).size(),
                              m_transport->to(QStringLiteral("/v2/get_today_info")).size()};
        };
        const QList<int> before = asked();

        // A time-out where nothing went out: no notice, and neither the balance nor the today
        // lists are asked for again.
        c->dealReplyTimeOut(key, true, false);
        QCOMPARE(over.size(), 0);
        QCOMPARE(asked(), before);

        // Two cuts of the same batch's requests give a single notice and a single extra balance
        // request.
        c->dealReplyTimeOut(key, true, true);
        c->dealReplyTimeOut(key, true, true);
        QCOMPARE(over.size(), 1);
        QCOMPARE(over.at(0).at(0).toBool(), false);
        QCOMPARE(over.at(0).at(1).toString(),
                 QStringLiteral("The connection was cut: the result is not known; refreshing."));
        const QList<int> refreshed = asked();
        QCOMPARE(refreshed.at(0), before.at(0) + 1);
        QVERIFY2(refreshed.at(1) > before.at(1), "the today lists are asked for");
        // The lines bound here stay until the lists say otherwise.
        QCOMPARE(c->getQTotalBindPort(), 40);

        // A later batch's cut is a notice of its own.
        m_clock->advance(60);
        // Only the clock has moved since the last cut, yet this cut draws a second notice and a
        // second balance request.
        c->dealReplyTimeOut(key, true, true);
        QCOMPARE(over.size(), 2);
        QCOMPARE(asked().at(0), before.at(0) + 2);
    }

    // ---- the restore --------------------------------------------------------------------

    void restoreChunks_data()
    {
        // Chunks hold at most 30 items, e.g. 61 lines give 30, 30 and then 1.
        QTest::addColumn<int>("lines");
        QTest::addColumn<QList<int>>("chunks");
        QTest::newRow("1") << 1 << QList<int>{1};
        QTest::newRow("30") << 30 << QList<int>{30};
        QTest::newRow("31") << 31 << QList<int>{30, 1};
        QTest::newRow("61") << 61 << QList<int>{30, 30, 1};
        QTest::newRow("100") << 100 << QList<int>{30, 30, 30, 10};
    }
    void restoreChunks()
    {
        QFETCH(int, lines);
        QFETCH(QList<int>, chunks);
        c->setPortNum(100);
        c->createPortInfoList();
        QList<QObject *> today;
        // Every line is online and bound on consecutive ports from kStart ten seconds ago, with
        // auth types alternating 0 and 1, so every line gets an item.
        for (int i = 0; i < lines; ++i)
            today.append(todayLine(QStringLiteral("5.5.%1.%2").arg(i / 200).arg(i % 200 + 1),
                                   kStart + i, 10, true, i % 2));
        c->setProxyTodayServerInfoList(today);
        // The restore sends the first chunk at once and paces the rest, like the batch bind.
        c->setAllTodayPortSessionV2();
        QVERIFY(!chunkSizes(*m_transport).isEmpty()); // the first chunk at once
        QTRY_COMPARE_WITH_TIMEOUT(chunkSizes(*m_transport), chunks, TestTime::ms(5000));
        QList<int> sent;
        for (const QJsonArray &items : batchItems(*m_transport))
            sent += portsOf(items);
        QCOMPARE(sent.size(), lines);
        // Items cover the ports from kStart to kStart + lines - 1 in order.
        QCOMPARE(sent.first(), kStart);
        QCOMPARE(sent.last(), kStart + lines - 1);
    }

    // Which today lines get an item, and that the port table links every bound one.
    void restoreRules()
    {
        const qint64 effective = c->getEffectiveTime();
        // Bound two days ago with auth type 1, yet it still gets an item, with check_type 1.
        ProxyServerInfo *traffic = todayLine(QStringLiteral("5.5.5.1"), kStart, 2 * kDay, true, 1);
        // Bound exactly the effective time ago with auth type 0; it gets no item.
        ProxyServerInfo *atLimit =
            todayLine(QStringLiteral("5.5.5.2"), kStart + 1, effective, true, 0);
        ProxyServerInfo *fresh = todayLine(QStringLiteral("5.5.5.3"), kStart + 2, 10, true, 0);
        // The program port line, the offline line and the unbound line get no item either. The
        // line on 45000, outside the table, gets an item with check_type 0.
        ProxyServerInfo *program = todayLine(QStringLiteral("5.5.5.4"), kProgramPort, 10, true, 0);
        ProxyServerInfo *offline = todayLine(QStringLiteral("5.5.5.5"), kStart + 3, 10, false, 1);
        ProxyServerInfo *unbound = todayLine(QStringLiteral("5.5.5.6"), 0, 10, true, 0);
        ProxyServerInfo *outside = todayLine(QStringLiteral("5.5.5.7"), 45000, 10, true, 0);
        c->setProxyTodayServerInfoList(
            {traffic, atLimit, fresh, program, offline, unbound, outside});
        QSignalSpy bound(c.get(), &Controller::totalBindPortChanged);
        QSignalSpy invalid(c.get(), &Controller::invalidTotalBindPortChanged);
        QSignalSpy today(c.get(), &Controller::todayListChanged);
        QSignalSpy balance(c.get(), &Controller::getUserIpNumsStatus);
        // Clears the save log so the restore's own calls are checked, and none are expected.
        m_parts->log.calls.clear();

        c->setAllTodayPortSessionV2();

        const QList<QJsonArray> chunks = batchItems(*m_transport);
        QCOMPARE(chunks.size(), 1);
        QMap<QString, int> checkTypes;
        for (const QJsonValue &item : chunks.at(0))
            checkTypes.insert(item.toObject().value(QStringLiteral("client_ip")).toString(),
                              item.toObject().value(QStringLiteral("check_type")).toInt());
        QCOMPARE(checkTypes, (QMap<QString, int>{{QStringLiteral("5.5.5.1"), 1},
                                                 {QStringLiteral("5.5.5.3"), 0},
                                                 {QStringLiteral("5.5.5.7"), 0}}));
        const PortTable &table = c->getPortTable();
        // Every bound line, whether or not it got an item, ends linked to its port entry, and the
        // unbound line gets none.
        for (ProxyServerInfo *line : {traffic, atLimit, fresh, program, offline, outside}) {
            PortInfo *entry = table.entry(line->getBindPort());
            QVERIFY2(entry, qPrintable(line->getIp()));
            QVERIFY(entry->getUsed());
            QCOMPARE(entry->getLineInfo(), line);
        }
        // 45000 lies beyond the table, so its entry is appended; in port order it is the last.
        QCOMPARE(table.at(table.size() - 1)->getPort(), 45000); // appended in port order
        QCOMPARE(unbound->getBindPort(), 0);
        // Its only emissions are the counters'; nothing is saved or charged.
        QCOMPARE(bound.size(), 1);
        QCOMPARE(invalid.size(), 1);
        QCOMPARE(today.size(), 0);
        QCOMPARE(balance.size(), 0);
        QCOMPARE(m_parts->log.calls, QStringList());
        // The bound total counts all six bound lines, including those that got no item.
        QCOMPARE(c->getQTotalBindPort(), 6);
        QCOMPARE(user()->getIpNums(), 100);
    }

    // Unexpired static lines bound outside the program port, one request each, after the
    // today chunks.
    void staticRestore()
    {
        staticReply({staticRow(QStringLiteral("7.7.7.1"), kNow + kDay),
                     staticRow(QStringLiteral("7.7.7.2"), kNow + 2 * kDay),
                     staticRow(QStringLiteral("7.7.7.3"), kNow + 3 * kDay),
                     staticRow(QStringLiteral("7.7.7.4"), kNow + 4 * kDay),
                     staticRow(QStringLiteral("7.7.7.5"), kNow + 5 * kDay)});
        bindStatic(QStringLiteral("7.7.7.1"), kStart + 5);
        bindStatic(QStringLiteral("7.7.7.2"), kProgramPort);
        bindStatic(QStringLiteral("7.7.7.4"), kStart + 6);
        bindStatic(QStringLiteral("7.7.7.5"), kStart + 7);
        m_clock->advance(kDay); // 7.7.7.1 expires exactly now
        QList<QObject *> today;
        // Thirty-one today lines on 41000 and up make two chunks, 30 and then 1.
        for (int i = 0; i < 31; ++i)
            today.append(todayLine(QStringLiteral("5.5.0.%1").arg(i + 1), 41000 + i, 10, true, 1));
        c->setProxyTodayServerInfoList(today);
        // Clears the bind traffic so only the restore's requests remain.
        m_transport->requests.clear();

        c->setAllTodayPortSessionV2();
        c->setAllStaticPortSession();
        QTRY_COMPARE_WITH_TIMEOUT(m_transport->requests.size(), 4, TestTime::ms(5000));
        QStringList order;
        for (const FakeTransport::Request &r : m_transport->requests)
            order << r.url.mid(c->getEngineApiBase().size()) + QLatin1Char('|') + r.requestTag;
        QCOMPARE(order, (QStringList{kBatchPath + QStringLiteral("|all"),
                                     kBatchPath + QStringLiteral("|all"),
                                     kStaticPath + QStringLiteral("|7.7.7.4:40006"),
                                     kStaticPath + QStringLiteral("|7.7.7.5:40007")}));
    }
};

// QTEST_GUILESS_MAIN runs every private slot as a test under a QCoreApplication, whose event loop
// the QTRY waits and paced chunks rely on.
QTEST_GUILESS_MAIN(TestStaticSessions)
#include "tst_staticsessions.moc"
