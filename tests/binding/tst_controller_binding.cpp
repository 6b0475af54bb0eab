/*
 * Drives the Controller's bind path without a live engine. RecordingParts supplies the
 * controller's parts and records their calls, and engine answers are injected through routeReply.
 * The reply key is the engine base, /api/set_port_session, a bar, and a port:charge:ip tag. Each
 * slot starts from three US catalogue lines, a port table of 40000 to 40010 plus the program port
 * 39990, and a user with 5 IP counts and no traffic balance. The tests follow a bind from the
 * send, where the charge, today list, cooling list and port table change at once, through the
 * answer that confirms, reports or undoes it, and on to freeing, expiry sweeps, re-sends and
 * rotation binds.
 */
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>

#include <memory>

#include "binding/porttable.h"
#include "core/controller.h"
#include "model/portinfo.h"
#include "model/proxyserverinfo.h"
#include "model/userinfo.h"
#include "recordingparts.h"
#include "testenv.h"

namespace {

// Nothing listens here: a request that slips through fails on the loopback interface.
const QString kDeadEngine = QStringLiteral("http://127.0.0.1:9");

// One Dallas, Texas, US line per IP. The sn field is sn- plus the IP and the server is a fixed
// host, both enciphered with the controller's cipher.
QJsonObject lineReply(const Controller &c, const QStringList &ips)
{
    QJsonArray rows;
    for (const QString &ip : ips) {
        rows.append(QJsonObject{
            {QStringLiteral("country"), QStringLiteral("US")},
            {QStringLiteral("state"), QStringLiteral("Texas")},
            {QStringLiteral("city"), QStringLiteral("Dallas")},
            {QStringLiteral("ip"), ip},
            {QStringLiteral("sn"),
             QString::fromLatin1(c.getTextCipher().encrypt(QByteArray("sn-") + ip.toUtf8()))},
            {QStringLiteral("server"),
             QString::fromLatin1(c.getTextCipher().encrypt(QByteArrayLiteral("gw.test:9000")))}});
    }
    return QJsonObject{{QStringLiteral("code"), 0},
                       {QStringLiteral("msg"), QString()},
                       {QStringLiteral("data"), rows}};
}

// QList::value gives null for an index past the end, so a check against an empty today list fails
// on the comparison instead of crashing.
ProxyServerInfo *todayLine(const Controller &c, int index)
{
    return qobject_cast<ProxyServerInfo *>(c.getProxyTodayServerInfoList().value(index));
}

} // namespace

// m_env is shared by every slot, while the parts and the Controller are rebuilt in init and
// destroyed in cleanup.
class TestControllerBinding : public QObject
{
    Q_OBJECT

    TestEnv m_env;
    std::unique_ptr<RecordingParts> m_parts;
    std::unique_ptr<Controller> c;

    // A linear search of the catalogue by IP that returns null when no line has that IP.
    ProxyServerInfo *catalogueLine(const QString &ip)
    {
        for (QObject *o : c->getProxyServerInfo()) {
            auto *line = qobject_cast<ProxyServerInfo *>(o);
            if (line->getIp() == ip)
                return line;
        }
        return nullptr;
    }

    // Sends a bind built from the line's own fields. The tests vary only the port, the charge flag
    // and byIp.
    void bind(ProxyServerInfo *line, int port, bool charge, bool byIp = true)
    {
        c->setPortSessionV2(line->getPoolType(), line->getOperatorType(), line->getSessionId(),
                            line->getIp(), port, line->getProxyIp(), line->getSn(), 0,
                            QStringLiteral("US-Dallas-Texas"), line->getRegion(), charge, false,
                            byIp);
    }

    // The engine's answer as the transport hands it over: one token of the JSON.
    void answer(const QString &tag, const QByteArray &json)
    {
        c->routeReply(c->getEngineApiBase() + QStringLiteral("/api/set_port_session|") + tag,
                      c->getTextCipher().encrypt(json));
    }

private slots:
    void init()
    {
        // The parts are created before the Controller built from them and released after it in
        // cleanup.
        m_parts = std::make_unique<RecordingParts>();
        c = std::make_unique<Controller>(m_env.appEnvironment(), m_parts->parts());
        c->initCountryNameMapEn();
        c->initCountryNameMapCn();
        c->setEngineApiBase(kDeadEngine);
        c->setPortForProgrameProxy(39990);
        c->setStartPort(40000);
        c->setPortNum(10);
        // Ten ports from 40000 give the 11 entries, 40000 to 40010, that tableAndLabels checks.
        c->createPortInfoList();
        UserInfo *user = UserInfo::getInstance();
        user->setUserName(QStringLiteral("alice@example.test"));
        // With 5 IP counts and zero traffic, a charged bind by IP takes one count, while a bind by
        // traffic is refused.
        user->setIpNums(5);
        user->setFlowBalance(0);
        c->dealProxyServerInfoV2(
            lineReply(*c, {QStringLiteral("7.7.7.1"), QStringLiteral("7.7.7.2"),
                           QStringLiteral("7.7.7.3")}),
            QStringLiteral("all"));
        // Every slot relies on these three lines being in the catalogue.
        QCOMPARE(c->getProxyServerInfo().size(), 3);
    }
    void cleanup()
    {
        c.reset();
        m_parts.reset();
    }

    void tableAndLabels()
    {
        QCOMPARE(c->getPortInfoList().size(), 11);
        QCOMPARE(c->getPortForwordListV2(), c->getPortInfoList());
        QCOMPARE(c->getPortRange(), QStringLiteral("Forword 40000-40010"));
        // Language 1 switches the range label to the other language's text. With nothing bound,
        // the copy-all text is empty.
        c->setCurrentLanguage(1);
        QCOMPARE(c->getPortRange(), QString::fromUtf8("轉發范围 40000-40010"));
        QCOMPARE(c->getCopyAllInfo(), QString());
    }

    // A charged bind applies everything at send, before any answer arrives. The IP counts go from
    // 5 to 4, the line heads the today list, port entry 40001 holds it, and copy-all lists
    // localIp:40001.
    void chargedBindIsAppliedAtSend()
    {
        QSignalSpy today(c.get(), &Controller::todayListChanged);
        QSignalSpy ipNums(c.get(), &Controller::getUserIpNumsStatus);
        QSignalSpy total(c.get(), &Controller::totalBindPortChanged);
        ProxyServerInfo *line = catalogueLine(QStringLiteral("7.7.7.1"));
        bind(line, 40001, true);
        QCOMPARE(today.size(), 1);
        QCOMPARE(ipNums.size(), 1);
        // totalBindPortChanged may fire more than once for a single bind, so only a lower bound is
        // checked.
        QVERIFY(total.size() >= 1);
        QCOMPARE(UserInfo::getInstance()->getIpNums(), 4);
        QCOMPARE(todayLine(*c, 0), line);
        QCOMPARE(c->getQTotalBindPort(), 1);
        QCOMPARE(c->getPortTable().entry(40001)->getLineInfo(), line);
        QCOMPARE(c->getCopyAllInfo(), c->getLocalIp() + QStringLiteral(":40001\n"));
    }

    // One empty balance is enough to refuse. The by-IP row has 0 counts and some traffic, and the
    // traffic row has counts but 0 traffic.
    void refusedForLackOfBalance_data()
    {
        QTest::addColumn<bool>("byIp");
        QTest::addColumn<int>("ipNums");
        QTest::addColumn<double>("flow");
        QTest::newRow("by IP count, none") << true << 0 << 10.0;
        QTest::newRow("by traffic, none") << false << 10 << 0.0;
    }
    void refusedForLackOfBalance()
    {
        QFETCH(bool, byIp);
        QFETCH(int, ipNums);
        QFETCH(double, flow);
        UserInfo::getInstance()->setIpNums(ipNums);
        UserInfo::getInstance()->setFlowBalance(flow);
        QSignalSpy refused(c.get(), &Controller::userNoIpNums);
        bind(catalogueLine(QStringLiteral("7.7.7.1")), 40001, true, byIp);
        // A refusal emits userNoIpNums and leaves the today list, the port, the cooling list and
        // the counts as they were.
        QCOMPARE(refused.size(), 1);
        QVERIFY(c->getProxyTodayServerInfoList().isEmpty());
        QVERIFY(!c->getPortTable().entry(40001)->getUsed());
        QVERIFY(c->getProxyIpCoolingList().isEmpty());
        QCOMPARE(UserInfo::getInstance()->getIpNums(), ipNums);
    }

    // With every port marked used, port 0 finds no free port. The bind is refused before any
    // charge, so the 5 counts stay.
    void noFreePortRefusesBeforeCharging()
    {
        for (QObject *o : c->getPortInfoList())
            static_cast<PortInfo *>(o)->setUsed(true);
        QSignalSpy status(c.get(), &Controller::setPortSessionStatus);
        bind(catalogueLine(QStringLiteral("7.7.7.1")), 0, true);
        QCOMPARE(status.size(), 1);
        QCOMPARE(status.at(0).at(0).toBool(), false);
        QCOMPARE(status.at(0).at(1).toString(), QStringLiteral("No free local port"));
        QCOMPARE(UserInfo::getInstance()->getIpNums(), 5);
        QVERIFY(c->getProxyTodayServerInfoList().isEmpty());
        QVERIFY(c->getProxyIpCoolingList().isEmpty());
    }

    // Port 0 takes the program port 39990 while it is free.
    void portZeroTakesTheProgramPortFirst()
    {
        QSignalSpy program(c.get(), &Controller::bindPortForProgramProxyStatus);
        ProxyServerInfo *line = catalogueLine(QStringLiteral("7.7.7.2"));
        bind(line, 0, true);
        QCOMPARE(line->getBindPort(), 39990);
        // The program page hears of the line when the engine has taken it.
        QCOMPARE(program.size(), 0);
        // The answer's tag names port 39990. Its success is what emits the program status, with
        // the IP, country and city.
        answer(QStringLiteral("39990:1:7.7.7.2"), R"({"code":0,"msg":"ok"})");
        QCOMPARE(program.size(), 1);
        QCOMPARE(program.at(0).at(0).toBool(), true);
        QCOMPARE(program.at(0).at(1).toString(), QStringLiteral("7.7.7.2"));
        QCOMPARE(program.at(0).at(2).toString(), QStringLiteral("US"));
        QCOMPARE(program.at(0).at(3).toString(), QStringLiteral("Dallas"));
    }

    // Binding the same line to two ports keeps one cooling entry for its IP.
    void coolingOncePerAddress()
    {
        ProxyServerInfo *line = catalogueLine(QStringLiteral("7.7.7.1"));
        bind(line, 40001, true);
        bind(line, 40002, true);
        QCOMPARE(c->getProxyIpCoolingList().size(), 1);
        QCOMPARE(c->getProxyIpCoolingList().at(0).ip, QStringLiteral("7.7.7.1"));
    }

    // Each successful answer asks once for a soon save of today's list. When a save fails, success
    // stays true but the status text changes.
    void successAnswer()
    {
        ProxyServerInfo *line = catalogueLine(QStringLiteral("7.7.7.1"));
        bind(line, 40001, true);
        QSignalSpy status(c.get(), &Controller::setPortSessionStatus);
        answer(QStringLiteral("40001:1:7.7.7.1"), R"({"code":0,"msg":"ok"})");
        // From here on, the recording list files report every save as failed.
        m_parts->listFiles.saveResult = false;
        bind(catalogueLine(QStringLiteral("7.7.7.2")), 40002, true);
        answer(QStringLiteral("40002:1:7.7.7.2"), R"({"code":0,"msg":"ok"})");
        QCOMPARE(m_parts->log.count(QStringLiteral("saveTodayListSoon")), 2);
        QCOMPARE(status.size(), 2);
        QCOMPARE(status.at(0), (QList<QVariant>{true, QStringLiteral("Bind Success!")}));
        QCOMPARE(status.at(1),
                 (QList<QVariant>{true, QStringLiteral("Bind success but save failed")}));
        QCOMPARE(line->getBindPort(), 40001);
    }

    // In traffic mode, a success hands its today line to the line lists. An answer for an IP that
    // no today line holds still succeeds but hands over nothing.
    void successUnderTrafficReportsTheLine()
    {
        c->setIsAuthByIp(false);
        UserInfo::getInstance()->setFlowBalance(3);
        ProxyServerInfo *line = catalogueLine(QStringLiteral("7.7.7.1"));
        bind(line, 40001, true, false);
        answer(QStringLiteral("40001:1:7.7.7.1"), R"({"code":0,"msg":"ok"})");
        // An address that no today line holds is not reported, and still succeeds.
        QSignalSpy status(c.get(), &Controller::setPortSessionStatus);
        answer(QStringLiteral("40005:1:9.9.9.9"), R"({"code":0,"msg":"ok"})");
        QCOMPARE(m_parts->lineLists.addedToday, QList<ProxyServerInfo *>{line});
        QCOMPARE(status.at(0).at(0).toBool(), true);
    }

    // A refusal takes back the bind applied at send; an IP comes back only when the send
    // took one.
    void refusalUndoesTheBind_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("charge");
        QTest::addColumn<bool>("byIp");
        QTest::addColumn<int>("ipNumsAfter");
        // The auth text and the other text differ only in code and msg, and both must lead to the
        // same undo.
        const QByteArray auth(R"({"code":2,"msg":"user authentication failed"})");
        const QByteArray other(R"({"code":7,"msg":"engine busy"})");
        // The charged by-IP rows go from 5 to 4 at send and back to 5 on the refusal. The traffic
        // row took no IP, so it stays at 5.
        QTest::newRow("auth failed, charged by IP") << auth << true << true << 5;
        QTest::newRow("auth failed, by traffic") << auth << true << false << 5;
        QTest::newRow("other failure, charged by IP") << other << true << true << 5;
    }
    void refusalUndoesTheBind()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, charge);
        QFETCH(bool, byIp);
        QFETCH(int, ipNumsAfter);
        UserInfo::getInstance()->setFlowBalance(3);
        ProxyServerInfo *line = catalogueLine(QStringLiteral("7.7.7.1"));
        bind(line, 40001, charge, byIp);
        QCOMPARE(c->getQTotalBindPort(), 1);
        QSignalSpy status(c.get(), &Controller::setPortSessionStatus);
        QSignalSpy today(c.get(), &Controller::todayListChanged);
        // The tag's charge digit follows the charge flag, and the IP comes from the line itself.
        answer(QStringLiteral("40001:%1:%2").arg(charge ? 1 : 0).arg(line->getIp()), json);
        QCOMPARE(status.size(), 1);
        QCOMPARE(status.at(0).at(0).toBool(), false);
        // The status text is the msg field of the answer.
        QCOMPARE(status.at(0).at(1).toString(),
                 QJsonDocument::fromJson(json).object().value(QStringLiteral("msg")).toString());
        QCOMPARE(UserInfo::getInstance()->getIpNums(), ipNumsAfter);
        QVERIFY(!c->getProxyTodayServerInfoList().contains(line));
        QVERIFY(!c->getPortTable().entry(40001)->getUsed());
        QCOMPARE(line->getBindPort(), 0);
        QCOMPARE(c->getQTotalBindPort(), 0);
        // The undo emits a single todayListChanged.
        QCOMPARE(today.size(), 1);
    }

    // The first send is charged and confirmed. A later uncharged re-send that is refused unbinds
    // the line and frees the port, but returns no IP and keeps the line listed.
    void uncharedRefusalGivesNoIpBack()
    {
        ProxyServerInfo *line = catalogueLine(QStringLiteral("7.7.7.1"));
        bind(line, 40001, true);
        // A body with code 0 and no msg still counts as a success.
        answer(QStringLiteral("40001:1:7.7.7.1"), R"({"code":0})");
        QCOMPARE(UserInfo::getInstance()->getIpNums(), 4);
        bind(line, 40001, false); // the re-send after a time-out
        answer(QStringLiteral("40001:0:7.7.7.1"), R"({"code":2,"msg":"authentication failed"})");
        QCOMPARE(UserInfo::getInstance()->getIpNums(), 4);
        // The paid line stays listed, unbound, with its port free.
        QVERIFY(c->getProxyTodayServerInfoList().contains(line));
        QCOMPARE(line->getBindPort(), 0);
        QVERIFY(!c->getPortTable().entry(40001)->getUsed());
    }

    // Answers that cannot be tied to a bind, or cannot be read: the failure is reported
    // (or the body rejected) and nothing local changes.
    void badAnswersChangeNothing_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QByteArray>("body"); // already enciphered unless "raw:" prefixed
        QTest::addColumn<bool>("jsonError");
        QTest::newRow("does not decipher")
            << "40001:1:7.7.7.1" << QByteArray("raw:%%%not a token") << true;
        QTest::newRow("deciphers to no JSON")
            << "40001:1:7.7.7.1" << QByteArray("plain text") << true;
        QTest::newRow("port not bound")
            << "40007:1:7.7.7.3" << QByteArray(R"({"code":2,"msg":"authentication failed"})")
            << false;
        QTest::newRow("code as text")
            << "40001:1:7.7.7.1" << QByteArray(R"({"code":"2","msg":"authentication failed"})")
            << false;
        QTest::newRow("msg as number")
            << "40001:1:7.7.7.1" << QByteArray(R"({"code":2,"msg":5})") << false;
        QTest::newRow("tag of two parts")
            << "40001:1" << QByteArray(R"({"code":9,"msg":"no"})") << false;
    }
    void badAnswersChangeNothing()
    {
        QFETCH(QString, tag);
        QFETCH(QByteArray, body);
        QFETCH(bool, jsonError);
        ProxyServerInfo *line = catalogueLine(QStringLiteral("7.7.7.1"));
        bind(line, 40001, true);
        QSignalSpy status(c.get(), &Controller::setPortSessionStatus);
        QSignalSpy error(c.get(), &Controller::jsonError);
        const QString key = c->getEngineApiBase() + QStringLiteral("/api/set_port_session|") + tag;
        // Bodies marked raw: reach routeReply as they are, with no encipherment.
        if (body.startsWith("raw:"))
            c->routeReply(key, body.mid(4));
        else
            c->routeReply(key, c->getTextCipher().encrypt(body));
        QCOMPARE(error.size(), jsonError ? 1 : 0);
        QCOMPARE(status.size(), jsonError ? 0 : 1);
        if (!jsonError)
            QCOMPARE(status.at(0).at(0).toBool(), false);
        QCOMPARE(UserInfo::getInstance()->getIpNums(), 4);
        QCOMPARE(todayLine(*c, 0), line);
        QCOMPARE(line->getBindPort(), 40001);
        QCOMPARE(c->getPortTable().entry(40001)->getLineInfo(), line);
        QVERIFY(c->getPortTable().entry(40001)->getUsed());
    }

    // Freeing 40001 unbinds only its line. The sweep then drops the other line, whose bind time is
    // 86401 seconds old, one second past a day. Finally, free-all unbinds a fresh bind.
    void freesAndSweep()
    {
        ProxyServerInfo *a = catalogueLine(QStringLiteral("7.7.7.1"));
        ProxyServerInfo *b = catalogueLine(QStringLiteral("7.7.7.2"));
        bind(a, 40001, true);
        bind(b, 40002, true);
        QSignalSpy one(c.get(), &Controller::freeOnePortStatus);
        c->freeProxyPortLocal(QStringLiteral("40001"));
        QCOMPARE(one.size(), 1);
        QCOMPARE(a->getBindPort(), 0);
        QCOMPARE(c->getQTotalBindPort(), 1);

        b->setBindTime(c->getCurrentTime() - 86401);
        c->releaseExpiredBindings();
        QVERIFY(b->getIsExpired());
        QVERIFY(!c->getProxyTodayServerInfoList().contains(b));
        QCOMPARE(c->getQTotalBindPort(), 0);

        bind(a, 40003, true);
        QSignalSpy all(c.get(), &Controller::freePortStatus);
        c->freeAllProxyPortLocal();
        QCOMPARE(all.size(), 1);
        QCOMPARE(a->getBindPort(), 0);
    }

    void invalidList()
    {
        ProxyServerInfo *a = catalogueLine(QStringLiteral("7.7.7.1"));
        bind(a, 40001, true);
        // A bound line that goes offline is what checkInvalidBindPort counts as invalid.
        a->setOnLine(false);
        QSignalSpy invalid(c.get(), &Controller::invalidTotalBindPortChanged);
        c->checkInvalidBindPort();
        QCOMPARE(invalid.size(), 1);
        QCOMPARE(c->getQTotalInvalidBindPort(), 1);
        QCOMPARE(c->getInvaildTodayList(), QList<QObject *>{a});
    }

    // A re-send goes out for an online line that is by traffic (authType 1) at any age, or by IP
    // while it is young. An offline line is never re-sent. 90000 seconds is more than a day old.
    void resendAfterTimeout_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<int>("authType");
        QTest::addColumn<int>("age");
        QTest::addColumn<bool>("sent");
        QTest::newRow("online, by traffic, old") << true << 1 << 90000 << true;
        QTest::newRow("online, by IP, young") << true << 0 << 100 << true;
        QTest::newRow("online, by IP, expired") << true << 0 << 90000 << false;
        QTest::newRow("offline") << false << 0 << 100 << false;
    }
    void resendAfterTimeout()
    {
        QFETCH(bool, online);
        QFETCH(int, authType);
        QFETCH(int, age);
        QFETCH(bool, sent);
        ProxyServerInfo *a = catalogueLine(QStringLiteral("7.7.7.1"));
        bind(a, 40001, true);
        a->setOnLine(online);
        a->setAuthType(authType);
        a->setBindTime(c->getCurrentTime() - age);
        const int ipNums = UserInfo::getInstance()->getIpNums();
        // A re-send is applied without a charge; a refusal of it unbinds the line, which
        // shows whether anything went out.
        c->setPortSessionToday(QStringLiteral("40001"));
        // Only a re-send that went out can be refused and unbound, so a bind port of 0 shows it
        // was sent. The tag's charge digit is 0, so the IP counts never change.
        answer(QStringLiteral("40001:0:7.7.7.1"), R"({"code":3,"msg":"no"})");
        QCOMPARE(a->getBindPort() == 0, sent);
        QCOMPARE(UserInfo::getInstance()->getIpNums(), ipNums);
    }

    // Before any line is picked, setPortSessionForAutoProxy does nothing. After the auto answer
    // picks one, it binds that line, emits one program status, and records the line in the auto
    // history with a bind time. The today list and the 39990 entry are left alone.
    void rotationBindRecordsHistory()
    {
        c->setPortSessionForAutoProxy(); // nothing picked yet: nothing happens
        QVERIFY(c->getProxyServerInfoListAutoHistory().isEmpty());
        c->setIsStartProgramAutoProxy(true); // the answer of a running rotation
        c->dealProxyServerInfoV2(lineReply(*c, {QStringLiteral("8.8.8.1")}),
                                 QStringLiteral("auto"));
        ProxyServerInfo *picked = c->getAutoProxyLine();
        QVERIFY(picked);
        QSignalSpy program(c.get(), &Controller::bindPortForProgramProxyStatus);
        c->setPortSessionForAutoProxy();
        QCOMPARE(program.size(), 1);
        QCOMPARE(c->getProxyServerInfoListAutoHistory().value(0), picked);
        QVERIFY(picked->getBindTime() > 0);
        // The rotation leaves the port table and the today list alone.
        QVERIFY(c->getProxyTodayServerInfoList().isEmpty());
        QVERIFY(!c->getPortTable().entry(39990)->getUsed());
    }
};

// The tests run with no GUI application object.
QTEST_GUILESS_MAIN(TestControllerBinding)
#include "tst_controller_binding.moc"
