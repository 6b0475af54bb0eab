#include <QtTest>

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <memory>

#include "binding/portsessions.h"
#include "fakeaccountrequests.h"
#include "fakecataloguelines.h"
#include "fakeclock.h"
#include "faketransport.h"
#include "model/portinfo.h"
#include "model/proxyserverinfo.h"
#include "model/userinfo.h"
#include "recordingparts.h"
#include "service/replyrouter.h"
#include "service/sessiontexts.h"
#include "testenv.h"
#include "teststate.h"
#include "testtime.h"

namespace {

const QString kEngine = QStringLiteral("http://engine.test:10086");
constexpr int kProgramPort = 39990;

// The time-out router's calls that reach the port sessions; the others are not theirs.
class PortTimeouts : public TimeoutTargets
{
public:
    PortSessions *ports = nullptr;

    bool dealSetPortSessionTimeout(const QString &requestTag, bool outcomeUnknown) override
    {
        return ports->dealSetPortSessionTimeout(requestTag, outcomeUnknown);
    }
    void resendAutoLogin() override {}
    void resendCheckIp() override {}
    void dealCheckIpNetworkError() override {}
    void dealLineListTimeout(const QString &) override {}
    void dealRequestGaveUp(TimeoutAction action, const QString &requestTag,
                           bool outcomeUnknown) override
    {
        if (action == TimeoutAction::SetPortSessionTimeout)
            ports->dealSetPortSessionGaveUp(requestTag, outcomeUnknown);
    }
    void dealDialogRequestFailed(TimeoutAction) override {}
};

// The port sessions with fakes all round; the engine's answers and the transport's
// time-outs come through a real router under the key of the recorded request.
struct Fixture
{
    TestEnv env;
    QObject lineOwner; // the lines outlive everything that may hold them
    TestState state{env.appEnvironment()};
    RecordingParts parts;
    FakeTransport transport;
    FakeClock clock;
    FakeCatalogueLines catalogue;
    FakeAccountRequests account{parts.log};
    UserInfo &user = *UserInfo::getInstance();
    PortSessions ports{
        PortSessions::Shared{state.environment, state.settings, state.identity, state.hosts,
                             state.session, state.engine, state.textCipher},
        user,
        transport,
        clock,
        catalogue,
        account,
        parts.listFiles,
        PortSessions::Peers{parts.lineLists, parts.programProxy, parts.browserTools}};
    PortTimeouts timeouts;
    ReplyRouter router{state.textCipher, timeouts};

    Fixture()
    {
        state.hosts.engineApiBase = kEngine;
        state.engine.portForProgrameProxy = kProgramPort;
        state.settings.startPort = 40000;
        state.settings.portNum = 10;
        timeouts.ports = &ports;
        ports.registerReplies(router);
        ports.createPortInfoList();
        user.setUserName(QStringLiteral("alice@example.test"));
        user.setIpNums(5);
        user.setFlowBalance(3);
        for (const char *ip : {"7.7.7.1", "7.7.7.2", "7.7.7.3"})
            catalogue.lines.append(newLine(QLatin1String(ip)));
    }

    ProxyServerInfo *newLine(const QString &ip)
    {
        auto *line = new ProxyServerInfo(&lineOwner);
        line->setIp(ip);
        line->setCountry(QStringLiteral("US"));
        line->setCity(QStringLiteral("Dallas"));
        line->setState(QStringLiteral("Texas"));
        line->setSn(QStringLiteral("sn-token"));
        line->setProxyIp(QStringLiteral("server-token"));
        line->setRegion(QStringLiteral("us"));
        return line;
    }
    ProxyServerInfo *line(int i) const
    {
        return qobject_cast<ProxyServerInfo *>(catalogue.lines.at(i));
    }

    // A bind as the QML sends it; returns the request that went out.
    FakeTransport::Request bind(ProxyServerInfo *l, int port, bool charge, bool byIp = true)
    {
        ports.setPortSessionV2(QStringLiteral("pool"), QStringLiteral("op"), QStringLiteral("sid"),
                               l->getIp(), port, l->getProxyIp(), l->getSn(), 0,
                               QStringLiteral("US-Dallas-Texas"), l->getRegion(), charge, false,
                               byIp);
        return transport.requests.last();
    }
    // The engine's answer as the transport hands it over: one token of the JSON.
    void answer(const FakeTransport::Request &request, const QByteArray &json)
    {
        router.routeReply(request.replyKey(), state.textCipher.encrypt(json));
    }
    void timeOut(const FakeTransport::Request &request)
    {
        router.dealReplyTimeOut(request.replyKey());
    }
    // A network error whose deadline passed; cut: the link was cut after the request went
    // out.
    void fail(const FakeTransport::Request &request, bool cut)
    {
        router.dealReplyTimeOut(request.replyKey(), true, cut);
    }

    bool isBound(ProxyServerInfo *l, int port) const
    {
        PortInfo *entry = ports.getPortTable().entry(port);
        return entry && entry->getUsed() && entry->getLineInfo() == l && l->getBindPort() == port;
    }
    QTimer *refreshTask() const
    {
        return ports.findChild<QTimer *>(QStringLiteral("refreshIpBalanceTask"));
    }
};

const QByteArray kRefused(R"({"code":2,"msg":"user authentication failed"})");

} // namespace

class TestPortSessions : public QObject
{
    Q_OBJECT

private slots:
    void sendGoesOutAndIsAppliedAtOnce()
    {
        Fixture f;
        QSignalSpy today(&f.ports, &PortSessions::todayListChanged);
        QSignalSpy balance(&f.ports, &PortSessions::getUserIpNumsStatus);
        const FakeTransport::Request r = f.bind(f.line(0), 40001, true);
        QCOMPARE(f.transport.requests.size(), 1);
        QCOMPARE(r.url, kEngine + QStringLiteral("/api/set_port_session"));
        QCOMPARE(r.requestTag, QStringLiteral("40001:1:7.7.7.1"));
        QCOMPARE(r.field(QStringLiteral("port")), QStringLiteral("40001"));
        QCOMPARE(f.state.textCipher.decrypt(r.field(QStringLiteral("user_session")).toLatin1()),
                 QByteArray("alice@example.test"));
        // Applied before any answer, with the clock's time.
        QVERIFY(f.isBound(f.line(0), 40001));
        QCOMPARE(f.line(0)->getBindTime(), int(f.clock.nowSeconds()));
        QCOMPARE(f.user.getIpNums(), 4);
        QCOMPARE(today.size(), 1);
        QCOMPARE(balance.size(), 1);
        QCOMPARE(f.state.session.qTotalBindPort, 1);
        QCOMPARE(f.ports.getProxyIpCoolingList().size(), 1);
        QCOMPARE(f.ports.getProxyIpCoolingList().at(0).bindTime, f.clock.nowSeconds());
    }

    // What each kind of answer does to the bind its request applied.
    void answers_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("byIp");
        QTest::addColumn<bool>("saveResult");
        QTest::addColumn<bool>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("ipNumsAfter");
        QTest::addColumn<bool>("stillBound");
        QTest::addColumn<QStringList>("calls");
        const QString ok = QStringLiteral("Bind Success!");
        const QStringList saves{QStringLiteral("saveTodayListSoon"),
                                QStringLiteral("saveProxyIpCoolingListSoon")};
        const QByteArray success(R"({"code":0,"msg":"ok"})");
        QTest::newRow("success by IP count")
            << success << true << true << true << ok << 4 << true << saves;
        QTest::newRow("success by traffic") << success << false << true << true << ok << 5 << true
                                            << QStringList{QStringLiteral("addTodayList")} + saves;
        QTest::newRow("success, save failed")
            << success << true << false << true << QStringLiteral("Bind success but save failed")
            << 4 << true << saves;
        QTest::newRow("refused, charged by IP count")
            << kRefused << true << true << false << QStringLiteral("user authentication failed")
            << 5 << false << QStringList();
        QTest::newRow("refused, by traffic")
            << QByteArray(R"({"code":7,"msg":"engine busy"})") << false << true << false
            << QStringLiteral("engine busy") << 5 << false << QStringList();
        QTest::newRow("malformed") << QByteArray(R"({"code":"2","msg":"no"})") << true << true
                                   << false << QStringLiteral("no") << 4 << true << QStringList();
    }
    void answers()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, byIp);
        QFETCH(bool, saveResult);
        QFETCH(bool, status);
        QFETCH(QString, message);
        QFETCH(int, ipNumsAfter);
        QFETCH(bool, stillBound);
        QFETCH(QStringList, calls);
        Fixture f;
        f.ports.setIsAuthByIp(byIp);
        f.parts.listFiles.saveResult = saveResult;
        const FakeTransport::Request r = f.bind(f.line(0), 40001, true, byIp);
        f.parts.log.calls.clear();
        QSignalSpy answered(&f.ports, &PortSessions::setPortSessionStatus);
        f.answer(r, json);
        QCOMPARE(answered.size(), 1);
        QCOMPARE(answered.at(0), (QList<QVariant>{status, message}));
        QCOMPARE(f.parts.log.calls, calls);
        QCOMPARE(f.user.getIpNums(), ipNumsAfter);
        QCOMPARE(f.isBound(f.line(0), 40001), stillBound);
        QCOMPARE(f.ports.getProxyTodayServerInfoList().contains(f.line(0)), stillBound);
        QCOMPARE(f.ports.getPortTable().entry(40001)->getUsed(), stillBound);
        QCOMPARE(f.state.session.qTotalBindPort, stillBound ? 1 : 0);
        if (calls.contains(QStringLiteral("addTodayList")))
            QCOMPARE(f.parts.lineLists.addedToday, QList<ProxyServerInfo *>{f.line(0)});
        // Only a success billed by IP count asks for the balance again.
        const bool refreshes = status && byIp;
        QCOMPARE(f.refreshTask() && f.refreshTask()->isActive(), refreshes);
    }

    // A refusal takes back only what its own send applied: a line that the send put in the
    // today list leaves it again, one that was listed before (bought earlier, sent again
    // with or without a charge) stays listed, unbound, with its port free; one that was to
    // move to another port stays on its old one, which the engine still serves; an IP comes
    // back only when the send took one.
    void refusalUndoesOnlyItsOwnSend_data()
    {
        QTest::addColumn<QString>("source"); // where the line is before the send
        QTest::addColumn<bool>("resend");    // setPortSessionToday instead of a charged bind
        QTest::addColumn<bool>("byIp");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("tookIp");
        QTest::addColumn<bool>("listedAfter");
        QTest::addColumn<int>("keptPort"); // the line's port after the refusal
        const QString catalogue = QStringLiteral("catalogue");
        const QString favorite = QStringLiteral("favorite");
        const QString today = QStringLiteral("today");
        QTest::newRow("new charged bind by IP count")
            << catalogue << false << true << 40001 << true << false << 0;
        QTest::newRow("new charged bind by traffic")
            << catalogue << false << false << 40001 << false << false << 0;
        QTest::newRow("new charged bind of a favourite")
            << favorite << false << true << 40001 << true << false << 0;
        QTest::newRow("re-send of a listed line by IP count")
            << today << true << true << 40001 << false << true << 0;
        QTest::newRow("re-send of a listed line by traffic")
            << today << true << false << 40001 << false << true << 0;
        QTest::newRow("charged re-bind of a listed line on another port")
            << today << false << true << 40002 << true << true << 40001;
    }
    void refusalUndoesOnlyItsOwnSend()
    {
        QFETCH(QString, source);
        QFETCH(bool, resend);
        QFETCH(bool, byIp);
        QFETCH(int, port);
        QFETCH(bool, tookIp);
        QFETCH(bool, listedAfter);
        QFETCH(int, keptPort);
        Fixture f;
        f.ports.setIsAuthByIp(byIp);
        ProxyServerInfo *l = f.line(0);
        if (source == QLatin1String("favorite")) {
            l = f.newLine(QStringLiteral("9.9.9.9"));
            f.ports.setFavoriteProxyServerInfoList({l});
        } else if (source == QLatin1String("today")) {
            // Bought earlier: bound on 40001 and confirmed by the engine.
            f.answer(f.bind(l, 40001, true, byIp), R"({"code":0,"msg":"ok"})");
            QVERIFY(f.isBound(l, 40001));
        }
        const int ipNumsBefore = f.user.getIpNums();

        FakeTransport::Request sent;
        if (resend) {
            const int before = f.transport.requests.size();
            f.ports.setPortSessionToday(QString::number(port));
            QCOMPARE(f.transport.requests.size(), before + 1);
            sent = f.transport.requests.last();
            QCOMPARE(sent.requestTag, QStringLiteral("%1:0:%2").arg(port).arg(l->getIp()));
        } else {
            sent = f.bind(l, port, true, byIp);
        }
        QVERIFY(f.isBound(l, port));
        QVERIFY(f.ports.getProxyTodayServerInfoList().contains(l));
        QCOMPARE(f.user.getIpNums(), ipNumsBefore - (tookIp ? 1 : 0));

        QSignalSpy balance(&f.ports, &PortSessions::getUserIpNumsStatus);
        QSignalSpy answered(&f.ports, &PortSessions::setPortSessionStatus);
        f.answer(sent, kRefused);
        QCOMPARE(answered.size(), 1);
        QCOMPARE(answered.at(0).at(0).toBool(), false);
        QCOMPARE(f.user.getIpNums(), ipNumsBefore);
        QCOMPARE(balance.size(), tookIp ? 1 : 0);
        QCOMPARE(f.ports.getProxyTodayServerInfoList().contains(l), listedAfter);
        QCOMPARE(l->getBindPort(), keptPort);
        if (keptPort)
            QVERIFY(f.isBound(l, keptPort));
        PortInfo *entry = f.ports.getPortTable().entry(port);
        QVERIFY(entry);
        QVERIFY(!entry->getUsed());
        QVERIFY(!entry->getLineInfo());
        QCOMPARE(f.state.session.qTotalBindPort, keptPort ? 1 : 0);
        // Nothing was freed on the engine.
        QVERIFY(
            !f.parts.log.calls.join(QLatin1Char(' ')).contains(QLatin1String("freeOneProxyPort")));
    }

    // A line bound on one port and then on another (a charged re-bind, or Connect to the
    // program port): the old port carries its traffic until the engine frees it, so it
    // stays in use while the bind is on its way and is freed on the engine once the bind
    // succeeded.
    void moveFreesTheOldPortOnceBound_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("charge");
        QTest::newRow("charged re-bind on another port") << 40002 << true;
        QTest::newRow("Connect to the program port") << kProgramPort << false;
    }
    void moveFreesTheOldPortOnceBound()
    {
        QFETCH(int, port);
        QFETCH(bool, charge);
        Fixture f;
        ProxyServerInfo *l = f.line(0);
        f.answer(f.bind(l, 40001, true), R"({"code":0,"msg":"ok"})");
        QVERIFY(f.isBound(l, 40001));
        f.parts.log.calls.clear();

        const FakeTransport::Request sent = f.bind(l, port, charge);
        QVERIFY(f.isBound(l, port));
        PortInfo *old = f.ports.getPortTable().entry(40001);
        QVERIFY(old->getUsed());
        QCOMPARE(old->getLineInfo(), l);
        QVERIFY(!f.parts.log.calls.contains(QStringLiteral("freeOneProxyPort:40001")));

        f.answer(sent, R"({"code":0,"msg":"ok"})");
        QCOMPARE(f.parts.log.calls.filter(QStringLiteral("freeOneProxyPort")),
                 QStringList{QStringLiteral("freeOneProxyPort:40001")});
        // What the engine's answer to that free does: the old port free, the line kept.
        f.ports.freeProxyPortLocal(QStringLiteral("40001"));
        QVERIFY(!old->getUsed());
        QVERIFY(f.isBound(l, port));
    }

    void successAsksForTheBalanceLater()
    {
        Fixture f;
        f.answer(f.bind(f.line(0), 40001, true), R"({"code":0,"msg":"ok"})");
        QCOMPARE(f.parts.log.count(QStringLiteral("getUesrIpNumber")), 0);
        QTRY_COMPARE_WITH_TIMEOUT(f.parts.log.count(QStringLiteral("getUesrIpNumber")), 1,
                                  TestTime::ms(6000));
    }

    // Two binds in flight on one port under different tags: the time-out of one forgets
    // that one only, whichever of them it is.
    void timeOutForgetsOnlyItsOwnBind_data()
    {
        QTest::addColumn<int>("timedOut");
        QTest::newRow("the first times out") << 0;
        QTest::newRow("the second times out") << 1;
    }
    void timeOutForgetsOnlyItsOwnBind()
    {
        QFETCH(int, timedOut);
        Fixture f;
        const QList<FakeTransport::Request> sent{f.bind(f.line(0), 40001, true),
                                                 f.bind(f.line(1), 40001, true)};
        QCOMPARE(f.user.getIpNums(), 3);
        QVERIFY(f.isBound(f.line(1), 40001));

        QSignalSpy timeout(&f.ports, &PortSessions::setPortSessionTimeout);
        f.timeOut(sent.at(timedOut));
        QCOMPARE(timeout.size(), 1);
        QCOMPARE(timeout.at(0).at(0).toString(), QStringLiteral("40001"));

        // The other one is still judged against what its send did: its IP comes back, and
        // the second, which holds the port, is taken back as well.
        const int other = 1 - timedOut;
        f.answer(sent.at(other), kRefused);
        QCOMPARE(f.user.getIpNums(), 4);
        QCOMPARE(f.isBound(f.line(1), 40001), other == 0);

        // The timed-out one has nothing left to take back.
        f.answer(sent.at(timedOut), kRefused);
        QCOMPARE(f.user.getIpNums(), 4);
        QCOMPARE(f.isBound(f.line(1), 40001), other == 0);
    }

    // Sends of one tag queue up; a time-out takes the oldest, and the answer to the later
    // send on the same line and port judges what both did: a refusal gives the first
    // send's IP back.
    void timeOutLeavesTheOldestOfItsTagToTheNextAnswer()
    {
        Fixture f;
        f.bind(f.line(0), 40001, true, true);  // took an IP
        f.bind(f.line(0), 40001, true, false); // by traffic: took none; the same tag
        QCOMPARE(f.transport.requests.at(0).requestTag, f.transport.requests.at(1).requestTag);
        QCOMPARE(f.user.getIpNums(), 4);
        f.timeOut(f.transport.requests.at(0));
        QCOMPARE(f.user.getIpNums(), 4);
        f.answer(f.transport.requests.at(1), kRefused);
        QCOMPARE(f.user.getIpNums(), 5);
        QVERIFY(!f.isBound(f.line(0), 40001));
    }

    // A request unanswered for over a minute was given up; the next send forgets it.
    void stalePendingBindIsForgotten_data()
    {
        QTest::addColumn<int>("age");
        QTest::addColumn<bool>("forgotten");
        QTest::newRow("a minute old") << 60 << false;
        QTest::newRow("over a minute old") << 61 << true;
    }
    void stalePendingBindIsForgotten()
    {
        QFETCH(int, age);
        QFETCH(bool, forgotten);
        Fixture f;
        const FakeTransport::Request old = f.bind(f.line(0), 40001, true);
        f.clock.advance(age);
        f.bind(f.line(1), 40002, true);
        QCOMPARE(f.user.getIpNums(), 3);
        f.answer(old, kRefused);
        QCOMPARE(f.user.getIpNums(), forgotten ? 3 : 4);
        QCOMPARE(f.isBound(f.line(0), 40001), forgotten);
        QVERIFY(f.isBound(f.line(1), 40002));
    }

    // A send that was answered leaves the queue of sends when it ages out; a later send of
    // the same tag that is still waiting stays and is judged by its own answer.
    void answeredSendAgesOutAlone()
    {
        Fixture f;
        const FakeTransport::Request first = f.bind(f.line(0), 40001, true);
        f.answer(first, R"({"code":0,"msg":"ok"})");
        f.clock.advance(30);
        const FakeTransport::Request again = f.bind(f.line(0), 40001, true);
        QCOMPARE(again.requestTag, first.requestTag);
        f.clock.advance(31); // the first is over a minute old, the second is not
        f.bind(f.line(1), 40002, true);
        QCOMPARE(f.user.getIpNums(), 2);
        f.answer(again, kRefused);
        QCOMPARE(f.user.getIpNums(), 3);
        QVERIFY(!f.isBound(f.line(0), 40001));
        QVERIFY(f.isBound(f.line(1), 40002));
    }

    // A bind whose answer never comes is sent again without a charge, three times, as the
    // main window does on each time-out; then it ends as a refusal does: the line leaves
    // the port and the today list its first send put it in, the IP that send took comes
    // back, and the balance is asked for again. When the last send was cut after it went
    // out, the user reads that the result is not known and the lists are asked for too.
    void unansweredBindIsTakenBack_data()
    {
        QTest::addColumn<QList<int>>("failures"); // per send: 0 time-out, 1 error, 2 cut
        QTest::addColumn<bool>("byIp");
        QTest::addColumn<QString>("text");
        const QString noAnswer = SessionTexts::text(SessionTexts::Text::BindNoAnswer, 0);
        const QString unknown = SessionTexts::text(SessionTexts::Text::ResultUnknown, 0);
        QTest::newRow("time-outs") << QList<int>{0, 0, 0, 0} << true << noAnswer;
        QTest::newRow("refused connections") << QList<int>{1, 1, 1, 1} << true << noAnswer;
        QTest::newRow("cut links") << QList<int>{2, 2, 2, 2} << true << unknown;
        QTest::newRow("cut links, by traffic") << QList<int>{2, 2, 2, 2} << false << unknown;
        QTest::newRow("first cut, then time-outs") << QList<int>{2, 0, 0, 0} << true << noAnswer;
        QTest::newRow("last cut") << QList<int>{0, 1, 0, 2} << true << unknown;
    }
    void unansweredBindIsTakenBack()
    {
        QFETCH(QList<int>, failures);
        QFETCH(bool, byIp);
        QFETCH(QString, text);
        Fixture f;
        f.ports.setIsAuthByIp(byIp);
        ProxyServerInfo *l = f.line(0);
        // The main window's answer to a time-out.
        connect(&f.ports, &PortSessions::setPortSessionTimeout, &f.ports,
                &PortSessions::setPortSessionToday);
        QSignalSpy status(&f.ports, &PortSessions::setPortSessionStatus);
        f.bind(l, 40001, true, byIp);
        QCOMPARE(f.user.getIpNums(), byIp ? 4 : 5);
        f.parts.log.calls.clear();
        for (int i = 0; i < failures.size(); ++i) {
            QCOMPARE(f.transport.requests.size(), i + 1);
            const FakeTransport::Request sent = f.transport.requests.last();
            // Only the first send is charged.
            QCOMPARE(sent.requestTag, QStringLiteral("40001:%1:7.7.7.1").arg(i == 0 ? 1 : 0));
            QVERIFY(f.isBound(l, 40001));
            QCOMPARE(status.size(), 0);
            if (failures.at(i) == 0)
                f.timeOut(sent);
            else
                f.fail(sent, failures.at(i) == 2);
        }
        QCOMPARE(f.transport.requests.size(), failures.size());
        QCOMPARE(status.size(), 1);
        QCOMPARE(status.at(0), (QList<QVariant>{false, text}));
        QVERIFY(!f.isBound(l, 40001));
        QVERIFY(!f.ports.getPortTable().entry(40001)->getUsed());
        QVERIFY(!f.ports.getProxyTodayServerInfoList().contains(l));
        QCOMPARE(f.state.session.qTotalBindPort, 0);
        QCOMPARE(f.user.getIpNums(), 5);
        QCOMPARE(f.parts.log.count(QStringLiteral("getUesrIpNumber")), byIp ? 1 : 0);
        QCOMPARE(f.parts.log.count(QStringLiteral("getUesrFlow")), byIp ? 0 : 1);
        QCOMPARE(f.parts.log.count(QStringLiteral("refetchLists")), failures.last() == 2 ? 1 : 0);
    }

    // The re-sends of a bind that was paid for before keep what the first send left: an
    // answer to the last of them judges the whole run (a refusal gives the first send's IP
    // back, a success keeps it).
    void answerToAResendJudgesTheRun_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("ipNumsAfter");
        QTest::addColumn<bool>("bound");
        QTest::newRow("refused") << kRefused << 5 << false;
        QTest::newRow("bound") << QByteArray(R"({"code":0,"msg":"ok"})") << 4 << true;
    }
    void answerToAResendJudgesTheRun()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, ipNumsAfter);
        QFETCH(bool, bound);
        Fixture f;
        connect(&f.ports, &PortSessions::setPortSessionTimeout, &f.ports,
                &PortSessions::setPortSessionToday);
        f.fail(f.bind(f.line(0), 40001, true), true);
        QCOMPARE(f.transport.requests.size(), 2);
        f.answer(f.transport.requests.last(), json);
        QCOMPARE(f.user.getIpNums(), ipNumsAfter);
        QCOMPARE(f.isBound(f.line(0), 40001), bound);
        QCOMPARE(f.ports.getProxyTodayServerInfoList().contains(f.line(0)), bound);
    }

    // Connect binds the line on the program port: the page hears of it when the engine
    // has answered, with the line or the failure. It is never sent again, so it fails on
    // its first time-out, taken back like a refusal.
    void connectIsReportedOnItsOutcome_data()
    {
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<bool>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("asked");
        QTest::newRow("bound") << QStringLiteral("success") << true << QStringLiteral("7.7.7.1")
                               << QStringList();
        QTest::newRow("refused") << QStringLiteral("refused") << false
                                 << QStringLiteral("user authentication failed") << QStringList();
        QTest::newRow("time-out") << QStringLiteral("time-out") << false
                                  << SessionTexts::text(SessionTexts::Text::BindNoAnswer, 0)
                                  << QStringList{QStringLiteral("getUesrIpNumber")};
        QTest::newRow("cut link") << QStringLiteral("cut") << false
                                  << SessionTexts::text(SessionTexts::Text::ResultUnknown, 0)
                                  << QStringList{QStringLiteral("getUesrIpNumber"),
                                                 QStringLiteral("refetchLists")};
    }
    void connectIsReportedOnItsOutcome()
    {
        QFETCH(QString, outcome);
        QFETCH(bool, status);
        QFETCH(QString, message);
        QFETCH(QStringList, asked);
        Fixture f;
        ProxyServerInfo *l = f.line(0);
        connect(&f.ports, &PortSessions::setPortSessionTimeout, &f.ports,
                &PortSessions::setPortSessionToday);
        QSignalSpy program(&f.ports, &PortSessions::bindPortForProgramProxyStatus);
        QSignalSpy bindStatus(&f.ports, &PortSessions::setPortSessionStatus);
        const FakeTransport::Request sent = f.bind(l, kProgramPort, true);
        QVERIFY(f.isBound(l, kProgramPort));
        QCOMPARE(program.size(), 0);
        f.parts.log.calls.clear();

        if (outcome == QLatin1String("success"))
            f.answer(sent, R"({"code":0,"msg":"ok"})");
        else if (outcome == QLatin1String("refused"))
            f.answer(sent, kRefused);
        else if (outcome == QLatin1String("time-out"))
            f.timeOut(sent);
        else
            f.fail(sent, true);
        QCOMPARE(f.transport.requests.size(), 1); // never sent again
        QCOMPARE(program.size(), 1);
        const QString country = status ? QStringLiteral("US") : QString();
        const QString city = status ? QStringLiteral("Dallas") : QString();
        QCOMPARE(program.at(0), (QList<QVariant>{status, message, country, city}));
        QCOMPARE(bindStatus.size(), 1);
        QCOMPARE(bindStatus.at(0).at(0).toBool(), status);
        QCOMPARE(f.isBound(l, kProgramPort), status);
        QCOMPARE(f.user.getIpNums(), status ? 4 : 5);
        QCOMPARE(f.parts.log.calls.filter(QRegularExpression(
                     QStringLiteral("^(getUesrIpNumber|getUesrFlow|refetchLists)$"))),
                 asked);
    }

    // A bound IP is noted once in the IP cooling list, whatever filled the list before.
    void coolingListNotesAnAddressOnce_data()
    {
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<bool>("signInBetween");
        QTest::addColumn<int>("entries");
        QTest::addColumn<bool>("noteIsNew");
        QTest::newRow("empty") << QStringList() << false << 1 << true;
        QTest::newRow("read with the address")
            << QStringList{QStringLiteral("7.7.7.1")} << false << 1 << false;
        QTest::newRow("read with others")
            << QStringList{QStringLiteral("7.7.7.9"), QStringLiteral("7.7.7.8")} << false << 3
            << true;
        QTest::newRow("emptied by a sign-in")
            << QStringList{QStringLiteral("7.7.7.1")} << true << 1 << true;
    }
    void coolingListNotesAnAddressOnce()
    {
        QFETCH(QStringList, listed);
        QFETCH(bool, signInBetween);
        QFETCH(int, entries);
        QFETCH(bool, noteIsNew);
        Fixture f;
        QList<ProxyIpCoolingItem> items;
        for (const QString &ip : qAsConst(listed))
            items.append(ProxyIpCoolingItem{ip, 5});
        f.ports.setProxyIpCoolingList(items);
        if (signInBetween)
            f.ports.clearSignInLists();
        f.clock.advance(100);
        f.bind(f.line(0), 40001, true);
        f.bind(f.line(0), 40002, true);
        const QList<ProxyIpCoolingItem> after = f.ports.getProxyIpCoolingList();
        QCOMPARE(after.size(), entries);
        int noted = 0;
        for (const ProxyIpCoolingItem &item : after) {
            if (item.ip == QStringLiteral("7.7.7.1")) {
                ++noted;
                QCOMPARE(item.bindTime, noteIsNew ? f.clock.nowSeconds() : qint64(5));
            }
        }
        QCOMPARE(noted, 1);
    }

    void rotationBindPreparesInOrder()
    {
        Fixture f;
        f.state.settings.autoCloseApp = true;
        f.state.settings.autoChangeTimeZone = true;
        f.state.settings.autoRunAppWhenProxyChange = true;
        f.state.settings.delayTimeBeforeRuning = 0;
        ProxyServerInfo *picked = f.newLine(QStringLiteral("8.8.8.1"));
        f.state.engine.autoProxyLine = picked;
        QSignalSpy program(&f.ports, &PortSessions::bindPortForProgramProxyStatus);
        f.ports.setPortSessionForAutoProxy();
        // The delayed start is scheduled with the program proxy (which can cancel it).
        QCOMPARE(f.parts.log.calls, (QStringList{QStringLiteral("autoCloseFilterProgram"),
                                                 QStringLiteral("changeTimeZone:US"),
                                                 QStringLiteral("delayedAutoRunApps"),
                                                 QStringLiteral("saveAutoProxyList")}));
        QCOMPARE(f.transport.requests.last().requestTag, QStringLiteral("39990:1:8.8.8.1"));
        QCOMPARE(program.size(), 1);
        QCOMPARE(f.ports.getProxyServerInfoListAutoHistory(), QList<QObject *>{picked});
        QCOMPARE(picked->getBindTime(), int(f.clock.nowSeconds()));
        // The rotation leaves the port table and the today list alone.
        QVERIFY(!f.ports.getPortTable().entry(kProgramPort)->getUsed());
        QVERIFY(f.ports.getProxyTodayServerInfoList().isEmpty());
    }

    void engineStopAndSignIn()
    {
        Fixture f;
        f.bind(f.line(0), 40001, true);
        f.bind(f.line(1), kProgramPort, true);
        f.ports.setFavoriteProxyServerInfoList({f.line(2)});
        f.ports.setProxyServerInfoListForApi({f.line(0)});
        f.ports.setProxyServerInfoListAutoHistory({f.line(2)});
        QCOMPARE(f.ports.busyLineIps(),
                 (QSet<QString>{QStringLiteral("7.7.7.1"), QStringLiteral("7.7.7.2")}));

        f.ports.clearSignInLists();
        QVERIFY(f.ports.getProxyIpCoolingList().isEmpty());
        QVERIFY(f.ports.getProxyServerInfoListAutoHistory().isEmpty());
        QCOMPARE(f.ports.getProxyTodayServerInfoList().size(), 2);

        QSignalSpy total(&f.ports, &PortSessions::totalBindPortChanged);
        const QPointer<ProxyServerInfo> kept = f.line(0);
        f.ports.releaseForEngineStop();
        QVERIFY(f.ports.getProxyTodayServerInfoList().isEmpty());
        QVERIFY(f.ports.getFavoriteProxyServerInfoList().isEmpty());
        QVERIFY(f.ports.getProxyServerInfoListForApi().isEmpty());
        for (QObject *o : f.ports.getPortTable().entries())
            QVERIFY(!qobject_cast<PortInfo *>(o)->getUsed());
        QVERIFY(kept); // no line is deleted
        QCOMPARE(f.line(0)->getBindPort(), 0);
        QCOMPARE(f.line(1)->getBindPort(), kProgramPort);
        QCOMPARE(total.size(), 1);
        QCOMPARE(f.state.session.qTotalBindPort, 0);
    }
};

QTEST_GUILESS_MAIN(TestPortSessions)
#include "tst_portsessions.moc"
