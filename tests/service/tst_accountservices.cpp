#include <QtTest>

#include "enginestandin.h"
#include "logcapture.h"
#include "service/sessiontexts.h"
#include "signinfixture.h"
#include "testtime.h"

namespace {

// How a request ends, as the caller sees it.
enum Outcome
{
    // StatusTrue and StatusFalse mean the status signal fired once, with that value as its first
    // argument. JsonError means only jsonError fired. TimeoutSignal means only the request's own
    // time-out signal fired.
    StatusTrue,
    StatusFalse,
    JsonError,
    TimeoutSignal,
};

// Answers of one request, by what they hold.
StandinAnswer answerOf(const QString &kind, const QJsonValue &payload, int successCode = 0)
{
    // The "not json" kind ignores payload and successCode and sends an HTML body that the client
    // cannot parse as JSON.
    if (kind == QLatin1String("not json"))
        return StandinAnswer::raw("<html>maintenance</html>");
    // A well-formed answer held back by kLateMs, so only its lateness can make the request fail.
    if (kind == QLatin1String("time-out"))
        return StandinAnswer::envelope(successCode, QString(), QStringLiteral("ret_data"), payload)
            .delayed(kLateMs);
    // A raw reply with status 500 whose body is not an envelope.
    if (kind == QLatin1String("network error"))
        return StandinAnswer::raw("down", 500);
    // The refused envelope's code always differs from successCode: 7 when successCode is 0,
    // otherwise 0. Its message is "no".
    if (kind == QLatin1String("refused"))
        return StandinAnswer::envelope(successCode == 0 ? 7 : 0, QStringLiteral("no"),
                                       QStringLiteral("ret_data"), payload);
    // Any other kind, such as "ok", gets a normal envelope with successCode and the payload under
    // ret_data.
    return StandinAnswer::envelope(successCode, QString(), QStringLiteral("ret_data"), payload);
}

// Requests meant to time out or fail need not wait for the long deadline.
bool failsOnPurpose(const QString &kind)
{
    // Callers use this to skip inspecting the recorded request's fields for these two kinds.
    return kind == QLatin1String("time-out") || kind == QLatin1String("network error");
}

// Lets the tables write JSON with single quotes, so "{'ip_num':7}" becomes {"ip_num":7}. Text that
// does not parse, or that is not an object, yields an empty QJsonObject.
QJsonObject object(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text).replace('\'', '"')).object();
}

} // namespace

// Registered so that QFETCH can carry Outcome and StandinAnswer columns.
Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(StandinAnswer)

class TestAccountServices : public QObject
{
    Q_OBJECT

private slots:
    void checkIpFirstReplyRule();
    void checkIpNetworkErrors_data();
    void checkIpNetworkErrors();
    void checkIpResentAfterTimeout();
    void splashHearsEveryFailedCheck_data();
    void splashHearsEveryFailedCheck();
    void ipBalance_data();
    void ipBalance();
    void flowBalance_data();
    void flowBalance();
    void feedback_data();
    void feedback();
    void engineStartFailureReachesTheBackend();
    void voucher_data();
    void voucher();
    void needBuy();
    void identityPage();
    void delayedIpBalance();
};

void TestAccountServices::checkIpFirstReplyRule()
{
    SignInFixture f;
    QVERIFY(f.ok);
    const QString path = QStringLiteral("/api/check_ip");
    f.backend.queueAnswer(path, StandinAnswer::envelope(5, QStringLiteral("blocked")));
    f.backend.queueAnswer(
        path,
        StandinAnswer::envelope(5, QStringLiteral("blocked"), QStringLiteral("ret_data"),
                                QJsonObject{{QStringLiteral("ip"), QStringLiteral("1.2.3.4")}}));
    QSignalSpy spy(f.c.get(), &Controller::checkIpStatus);

    // The first reply of the run raises nothing, even a refusal.
    f.c->checkIp();
    // getCheckIpReplied turns true on the first reply even though no signal fires. settleQuiet
    // then lets anything late arrive before the spy is counted.
    QTRY_VERIFY_WITH_TIMEOUT(f.c->getCheckIpReplied(), TestTime::ms(5000));
    f.settleQuiet();
    QCOMPARE(spy.size(), 0);
    // The swallowed refusal also leaves the disable flag unset.
    QVERIFY(!f.c->getIsDisableIp());
    const RecordedRequest first = f.backend.requestsTo(path).first();
    // The check sends no form fields.
    QVERIFY(first.fields.isEmpty());

    // The second refusal is heard: the ip from ret_data and the server's message are passed on,
    // and the disable flag turns on.
    f.c->checkIp();
    QVERIFY(waitFor(spy));
    QCOMPARE(spy.last(),
             (QList<QVariant>{false, QStringLiteral("1.2.3.4"), QStringLiteral("blocked")}));
    QVERIFY(f.c->getIsDisableIp());

    // A later success clears the flag again, so the flag follows the latest answer that was heard.
    f.c->checkIp();
    QVERIFY(waitFor(spy, 2));
    QCOMPARE(spy.last(),
             (QList<QVariant>{true, QStringLiteral("127.0.0.1"), QStringLiteral("ok")}));
    QVERIFY(!f.c->getIsDisableIp());
}

void TestAccountServices::checkIpNetworkErrors_data()
{
    QTest::addColumn<bool>("handedOver"); // the splash has handed over to the main window
    QTest::addColumn<bool>("answered");   // the server answers with an error status
    QTest::addColumn<int>("emitted");
    // Four failures (the request and three re-sends). While the splash waits, the first
    // only marks the check as answered and the other three each tell the splash; after
    // the hand-over the check that gives up tells the page once.
    for (const bool answered : {true, false}) {
        const char *how = answered ? "network errors" : "no answer";
        // Both kinds of failure expect the same counts; only the hand-over flag changes them.
        QTest::addRow("splash waiting, %s", how) << false << answered << 3;
        QTest::addRow("main window, %s", how) << true << answered << 1;
    }
}

void TestAccountServices::checkIpNetworkErrors()
{
    QFETCH(bool, handedOver);
    QFETCH(bool, answered);
    QFETCH(int, emitted);
    SignInFixture f;
    QVERIFY(f.ok);
    // Setting this marks the hand-over to the main window, which changes how many of the four
    // failures raise the signal.
    f.c->setIsStartCreateOver(handedOver);
    // Starting with the flag set lets the last check show that failures leave it as it was.
    f.c->setIsDisableIp(true);
    // Every request, re-sends included, gets the same failure: either a 502 reply or an envelope
    // held back ten times kLateMs.
    f.backend.setResponder(QStringLiteral("/api/check_ip"), [answered](const RecordedRequest &) {
        return answered ? StandinAnswer::raw("down", 502)
                        : StandinAnswer::envelope(0).delayed(kLateMs * 10);
    });
    QSignalSpy spy(f.c.get(), &Controller::checkIpStatus);
    f.c->checkIp();
    // Four requests in all, the first plus three re-sends.
    QTRY_COMPARE_WITH_TIMEOUT(f.requestsTo("/api/check_ip"), 4, TestTime::ms(kWaitMs));
    QVERIFY(waitFor(spy, emitted));
    f.settleQuiet();
    // After settling there is still no fifth request, so the re-sends stop at three.
    QCOMPARE(f.requestsTo("/api/check_ip"), 4);
    QCOMPARE(spy.size(), emitted);
    // Every emitted signal carries false, an empty ip and the no-connection text for language 0.
    for (const QList<QVariant> &args : qAsConst(spy))
        QCOMPARE(args,
                 (QList<QVariant>{false, QString(),
                                  SessionTexts::text(SessionTexts::Text::CheckIpNoConnection, 0)}));
    // An unreachable server says nothing about whether this address is allowed.
    QVERIFY(f.c->getIsDisableIp());
}

void TestAccountServices::checkIpResentAfterTimeout()
{
    SignInFixture f;
    QVERIFY(f.ok);
    f.backend.queueAnswer(QStringLiteral("/api/check_ip"),
                          StandinAnswer::envelope(0).delayed(kLateMs));
    QSignalSpy spy(f.c.get(), &Controller::checkIpStatus);
    // The first request is meant to time out; the re-send must be answered.
    f.c->checkIp();
    QTRY_VERIFY_WITH_TIMEOUT(f.c->getCheckIpReplied(), TestTime::ms(kWaitMs));
    // The time-out was the run's first outcome, so the re-send's answer is the one heard.
    QVERIFY(waitFor(spy));
    // true comes from the re-send's default answer, not from the late one.
    QCOMPARE(spy.first().value(0).toBool(), true);
    // Exactly two requests: the timed-out one and a single re-send.
    QCOMPARE(f.requestsTo("/api/check_ip"), 2);
}

void TestAccountServices::splashHearsEveryFailedCheck_data()
{
    QTest::addColumn<StandinAnswer>("answer"); // every check-IP request gets it
    // A complete, valid envelope. The rows that send it late or cut short therefore fail only
    // through timing or truncation.
    const QByteArray envelope = R"({"code":0,"msg":"ok","ret_data":{"ip":"127.0.0.1"}})";
    // Ten times kLateMs keeps this answer from arriving in time.
    QTest::newRow("never answering") << StandinAnswer::raw(envelope).delayed(kLateMs * 10);
    QTest::newRow("html") << StandinAnswer::raw("<html>maintenance</html>", 200, "text/html");
    // An empty body and an empty object give the client nothing to read, just like the HTML row.
    QTest::newRow("empty body") << StandinAnswer::raw(QByteArray(), 200, "application/json");
    QTest::newRow("empty object") << StandinAnswer::raw("{}", 200, "application/json");
    // The reply is cut short, so the client never receives the whole envelope.
    QTest::newRow("cut off") << StandinAnswer::cut(12, envelope);
    QTest::newRow("network error") << StandinAnswer::raw("down", 502);
}

// The start-up's checks against a server that never gives a readable answer: the
// program's own first request, the splash's, and the main window's once the splash has
// handed over. The splash hears false within one time-out of its request, and the
// re-sends end after three in a row.
void TestAccountServices::splashHearsEveryFailedCheck()
{
    QFETCH(StandinAnswer, answer);
    SignInFixture f;
    QVERIFY(f.ok);
    const QString path = QStringLiteral("/api/check_ip");
    // One responder serves every request, re-sends included. The lambda copies answer, so it
    // outlives this scope.
    f.backend.setResponder(path, [answer](const RecordedRequest &) { return answer; });
    // The client's own sends: Qt posts a request again on its own when a server closes the
    // link early, which the stand-in sees as one more request.
    int sent = 0;
    // Any posted key that contains the path counts, whether it is a first request or a re-send.
    QObject::connect(f.c->transport(), &HttpTransport::requestPosted, [&sent](const QString &key) {
        if (key.contains(QLatin1String("/api/check_ip")))
            ++sent;
    });

    // The splash's handler: the first answer hands over and the main window checks again.
    // The fixture lets the deadlines pass (all at once) whenever nothing else is under way,
    // so "within one time-out of the splash's request" is: before a second pass.
    int handedOverAfterExpiries = -1;
    QList<QVariant> handedOverWith;
    // splash is the connection's context object. The handler is disconnected when splash is
    // destroyed, before the locals it captures by reference go away.
    QObject splash;
    QObject::connect(f.c.get(), &Controller::checkIpStatus, &splash,
                     [&](bool status, const QString &ip, const QString &message) {
                         // Only the first signal is handled; signals from later re-sends are
                         // ignored.
                         if (handedOverAfterExpiries >= 0)
                             return;
                         // Records how many deadline passes had happened when the splash heard the
                         // answer.
                         handedOverAfterExpiries = f.expiries;
                         handedOverWith = {status, ip, message};
                         f.c->setIsStartCreateOver(true);
                         f.c->checkIp();
                     });

    // The program's first check and the splash's check. Under the first-reply rule the first
    // outcome is swallowed, so the splash's request is the one that should raise the signal.
    f.c->checkIp();
    f.c->checkIp();
    QTRY_VERIFY_WITH_TIMEOUT(handedOverAfterExpiries >= 0, TestTime::ms(kWaitMs));
    QCOMPARE(handedOverWith,
             (QList<QVariant>{false, QString(),
                              SessionTexts::text(SessionTexts::Text::CheckIpNoConnection, 0)}));
    // At most one pass of deadlines may have gone by before the splash heard false.
    QVERIFY2(handedOverAfterExpiries <= 1, qPrintable(QString::number(handedOverAfterExpiries)));

    f.settleQuiet();
    // Three or more shows that re-sends happened. The upper bound of six allows for Qt's own
    // re-posts on links closed early.
    QVERIFY2(sent >= 3 && sent <= 6, qPrintable(QString::number(sent)));
    // Nothing more once the re-sends have ended, however long the program runs: no deadline
    // is left to pass.
    const int atEnd = sent;
    // Forcing every remaining deadline to pass must send nothing more and leave nothing in flight.
    f.c->transport()->expireDeadlines();
    f.settleQuiet();
    QCOMPARE(sent, atEnd);
    QCOMPARE(f.inFlight(), 0);
}

void TestAccountServices::ipBalance_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QJsonValue>("payload");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<int>("balance"); // afterwards; 3 before
    const QJsonValue none;
    // ip_num replaces the balance, and 0 is accepted like any other number.
    QTest::newRow("ok") << "ok" << QJsonValue(object("{'ip_num':7}")) << StatusTrue << 7;
    QTest::newRow("ok, none left") << "ok" << QJsonValue(object("{'ip_num':0}")) << StatusTrue << 0;
    // Every failure row leaves the balance at the 3 set before the request.
    QTest::newRow("refused") << "refused" << QJsonValue(object("{'ip_num':7}")) << StatusFalse << 3;
    // A number sent as a string is rejected: status false and the balance unchanged.
    QTest::newRow("text number") << "ok" << QJsonValue(object("{'ip_num':'7'}")) << StatusFalse
                                 << 3;
    QTest::newRow("missing key") << "ok" << QJsonValue(object("{'ip':7}")) << StatusFalse << 3;
    QTest::newRow("no payload") << "ok" << none << StatusFalse << 3;
    // An array in ret_data counts as no usable payload.
    QTest::newRow("array payload") << "ok" << QJsonValue(QJsonArray{7}) << StatusFalse << 3;
    // Only the unparsable body raises jsonError. The late answer and the 500 reply both end in the
    // time-out signal instead.
    QTest::newRow("not json") << "not json" << none << JsonError << 3;
    QTest::newRow("time-out") << "time-out" << QJsonValue(object("{'ip_num':7}")) << TimeoutSignal
                              << 3;
    QTest::newRow("network error") << "network error" << none << TimeoutSignal << 3;
}

void TestAccountServices::ipBalance()
{
    QFETCH(QString, answer);
    QFETCH(QJsonValue, payload);
    QFETCH(Outcome, outcome);
    QFETCH(int, balance);
    SignInFixture f;
    QVERIFY(f.ok);
    // UserInfo is a singleton shared by all rows, so each row sets the starting balance itself.
    UserInfo::getInstance()->setIpNums(3);
    f.backend.queueAnswer(QStringLiteral("/api/get_ip_balance"), answerOf(answer, payload));
    QSignalSpy status(f.c.get(), &Controller::getUserIpNumsStatus);
    QSignalSpy json(f.c.get(), &Controller::jsonError);
    QSignalSpy timeout(f.c.get(), &Controller::getUserIpNumsTimeout);
    f.c->getUesrIpNumber();
    // Waits for whichever of the three signals comes first, then settles so that a second signal
    // would show in the counts.
    QTRY_VERIFY_WITH_TIMEOUT(status.size() + json.size() + timeout.size() > 0,
                             TestTime::ms(kWaitMs));
    f.settleQuiet();
    QCOMPARE(status.size(), outcome == StatusTrue || outcome == StatusFalse ? 1 : 0);
    QCOMPARE(json.size(), outcome == JsonError ? 1 : 0);
    QCOMPARE(timeout.size(), outcome == TimeoutSignal ? 1 : 0);
    if (!status.isEmpty())
        QCOMPARE(status.first(), (QList<QVariant>{outcome == StatusTrue, QString()}));
    QCOMPARE(UserInfo::getInstance()->getIpNums(), balance);
    if (!failsOnPurpose(answer))
        QVERIFY(
            f.backend.requestsTo(QStringLiteral("/api/get_ip_balance")).first().fields.isEmpty());
}

void TestAccountServices::flowBalance_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QJsonValue>("payload");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QList<double>>("flow"); // bought, left, used; {10, 11, 12} before
    const QList<double> before{10, 11, 12};
    const QJsonValue none;
    // Fractional values are truncated: 500.9 and 120.2 are stored as 500 and 120.
    QTest::newRow("all three") << "ok"
                               << QJsonValue(
                                      object("{'all_buy':500.9,'balance':120.2,'user_flow':380}"))
                               << StatusTrue << QList<double>{500, 120, 380};
    // A missing key leaves only that value as it was: the balance stays 11 while the other two
    // change.
    QTest::newRow("no balance") << "ok" << QJsonValue(object("{'all_buy':1,'user_flow':2}"))
                                << StatusTrue << QList<double>{1, 11, 2};
    // An empty object still counts as a success and changes nothing.
    QTest::newRow("empty payload") << "ok" << QJsonValue(QJsonObject()) << StatusTrue << before;
    // One value sent as text fails the whole answer, so none of the three change, not even
    // all_buy.
    QTest::newRow("text number") << "ok" << QJsonValue(object("{'all_buy':1,'balance':'5'}"))
                                 << StatusFalse << before;
    QTest::newRow("no payload") << "ok" << none << StatusFalse << before;
    QTest::newRow("refused") << "refused" << QJsonValue(object("{'balance':5}")) << StatusFalse
                             << before;
    QTest::newRow("not json") << "not json" << none << JsonError << before;
    // Nobody re-sends it, and a dialog may be waiting: the caller hears a failure.
    QTest::newRow("time-out") << "time-out" << QJsonValue(object("{'balance':5}")) << StatusFalse
                              << before;
    QTest::newRow("network error") << "network error" << none << StatusFalse << before;
}

void TestAccountServices::flowBalance()
{
    QFETCH(QString, answer);
    QFETCH(QJsonValue, payload);
    QFETCH(Outcome, outcome);
    QFETCH(QList<double>, flow);
    SignInFixture f;
    QVERIFY(f.ok);
    UserInfo *u = UserInfo::getInstance();
    u->setFlowAllBuy(10);
    u->setFlowBalance(11);
    u->setUserFlow(12);
    f.backend.queueAnswer(QStringLiteral("/api/get_flow_balance"), answerOf(answer, payload));
    QSignalSpy status(f.c.get(), &Controller::getUserFlowStatus);
    QSignalSpy json(f.c.get(), &Controller::jsonError);
    f.c->getUesrFlow();
    QTRY_VERIFY_WITH_TIMEOUT(status.size() + json.size() > 0, TestTime::ms(kWaitMs));
    f.settleQuiet();
    // Unlike the IP balance there is no time-out signal: every outcome except JsonError emits the
    // status signal exactly once.
    QCOMPARE(status.size(), outcome == JsonError ? 0 : 1);
    QCOMPARE(json.size(), outcome == JsonError ? 1 : 0);
    if (!status.isEmpty())
        QCOMPARE(status.first(), (QList<QVariant>{outcome == StatusTrue, QString()}));
    QCOMPARE((QList<double>{u->getFlowAllBuy(), u->getFlowBalance(), u->getUserFlow()}), flow);
}

void TestAccountServices::feedback_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QStringList>("typed"); // name, e-mail, detail
    QTest::addColumn<QStringList>("sent");
    const QString detail = QStringLiteral("Start failed:2:/opt/kiv/KivLocalProxy.exe");
    QTest::newRow("typed") << true
                           << QStringList{QStringLiteral("Amy"), QStringLiteral("a@b.c"), detail}
                           << QStringList{QStringLiteral("Amy"), QStringLiteral("a@b.c"), detail};
    // With empty fields and a signed-in user, the name and the e-mail are both filled with the
    // same account value.
    QTest::newRow("account's") << true << QStringList{QString(), QString(), detail}
                               << QStringList{QStringLiteral("amy.lee@kiv.test"),
                                              QStringLiteral("amy.lee@kiv.test"), detail};
    // When signed out, empty fields are sent empty.
    QTest::newRow("nobody") << false << QStringList{QString(), QString(), detail}
                            << QStringList{QString(), QString(), detail};
}

void TestAccountServices::feedback()
{
    QFETCH(bool, signedIn);
    QFETCH(QStringList, typed);
    QFETCH(QStringList, sent);
    SignInFixture f;
    QVERIFY(f.ok);
    if (signedIn) {
        QSignalSpy in(f.c.get(), &Controller::loginStatus);
        f.c->login(f.account->userName, f.account->password);
        QVERIFY(waitFor(in));
    }
    QSignalSpy spy(f.c.get(), &Controller::feedbackStatus);
    f.c->feedback(typed[0], typed[1], typed[2]);
    QVERIFY(waitFor(spy));
    QCOMPARE(spy.first(), (QList<QVariant>{true, QString()}));
    const RecordedRequest r = f.backend.requestsTo(QStringLiteral("/api/feedback")).first();
    // The field names and their order are fixed: name, email, content.
    QCOMPARE(r.fieldNames(), (QStringList{QStringLiteral("name"), QStringLiteral("email"),
                                          QStringLiteral("content")}));
    QCOMPARE((QStringList{QString::fromUtf8(r.field(QStringLiteral("name"))),
                          QString::fromUtf8(r.field(QStringLiteral("email"))),
                          QString::fromUtf8(r.field(QStringLiteral("content")))}),
             sent);

    // An envelope with code 1 makes the next feedback fail, so for this endpoint a nonzero code
    // counts as a failure.
    f.backend.queueAnswer(QStringLiteral("/api/feedback"), StandinAnswer::envelope(1));
    f.c->feedback(typed[0], typed[1], typed[2]);
    QVERIFY(waitFor(spy, 2));
    QCOMPARE(spy.last(), (QList<QVariant>{false, QString()}));
}

// The automatic report of an engine that could not be started goes out as the account's
// feedback request and arrives with the user's name, e-mail and the failure text.
void TestAccountServices::engineStartFailureReachesTheBackend()
{
    SignInFixture f;
    QVERIFY(f.ok);
    // The e-mail is set apart from the user name so the two fields can be told apart in the
    // report.
    f.account->email = QStringLiteral("amy@mail.kiv.test");
    QSignalSpy in(f.c.get(), &Controller::loginStatus);
    f.c->login(f.account->userName, f.account->password);
    QVERIFY(waitFor(in));
    QCOMPARE(in.first().value(0).toBool(), true);
    f.settleQuiet();

    // No engine in the program folder, in either form.
    EngineStandin::useOwnPorts(*f.c, 3);
    QVERIFY(!f.c->loadS5Dll());
    // The spy is created before the start so that the report sent when the start fails is not
    // missed.
    QSignalSpy reported(f.c.get(), &Controller::feedbackStatus);
    QVERIFY(!f.c->startProxyV2());
    const QString failure = f.c->getProxyStartErrorMessage();
    QVERIFY2(failure.startsWith(QLatin1String("Start failed:2:")), qPrintable(failure));
    QVERIFY(waitFor(reported));
    QCOMPARE(reported.first(), (QList<QVariant>{true, QString()}));

    const QList<RecordedRequest> sent = f.backend.requestsTo(QStringLiteral("/api/feedback"));
    // Exactly one report for one failed start.
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].fieldNames(), (QStringList{QStringLiteral("name"), QStringLiteral("email"),
                                                QStringLiteral("content")}));
    QCOMPARE(QString::fromUtf8(sent[0].field(QStringLiteral("name"))), f.account->userName);
    QCOMPARE(QString::fromUtf8(sent[0].field(QStringLiteral("email"))), f.account->email);
    QCOMPARE(QString::fromUtf8(sent[0].field(QStringLiteral("content"))), failure);
    // The session travels with it, as with every request of a signed-in user.
    QCOMPARE(QString::fromUtf8(sent[0].header("session-id")), f.account->sessionId);
    f.c->stopProxyV2();
}

void TestAccountServices::voucher_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("answer"); // "" uses the stand-in's own answer
    QTest::addColumn<bool>("status");
    QTest::addColumn<int>("ipNums");
    const QString good = QStringLiteral("CDK-7Q4M-99XZ");
    QTest::newRow("redeemed") << good << QString() << true << 50;
    QTest::newRow("unknown voucher") << QStringLiteral("CDK-0000-0000") << QString() << false << 0;
    // An envelope with code 0 and a credit of 50 still fails on this endpoint.
    QTest::newRow("code 0 is a failure") << good << "code 0" << false << 0;
    // A credit sent as the string "50" under a success code fails.
    QTest::newRow("credit as text") << good << "text credit" << false << 0;
    QTest::newRow("time-out") << good << "time-out" << false << 0;
    QTest::newRow("network error") << good << "network error" << false << 0;
}

void TestAccountServices::voucher()
{
    QFETCH(QString, code);
    QFETCH(QString, answer);
    QFETCH(bool, status);
    QFETCH(int, ipNums);
    SignInFixture f;
    QVERIFY(f.ok);
    // Collects log output during the test so it can be searched at the end.
    LogCapture log;
    const QString path = QStringLiteral("/user/exchange_ent_cdk_to_ip");
    if (answer == QLatin1String("code 0"))
        f.backend.queueAnswer(
            path, StandinAnswer::envelope(0, QString(), QStringLiteral("ret_data"), 50));
    else if (answer == QLatin1String("text credit"))
        f.backend.queueAnswer(path,
                              StandinAnswer::envelope(1, QString(), QStringLiteral("ret_data"),
                                                      QStringLiteral("50")));
    else if (!answer.isEmpty())
        f.backend.queueAnswer(path, answerOf(answer, 50, 1));
    QSignalSpy spy(f.c.get(), &Controller::exchangeCdkStatus);
    f.c->exchangeCDK(code);
    QVERIFY(waitFor(spy));
    f.settleQuiet();
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first(), (QList<QVariant>{status, ipNums}));
    if (!failsOnPurpose(answer)) {
        const RecordedRequest r = f.backend.requestsTo(path).first();
        QCOMPARE(r.fieldNames(), QStringList{QStringLiteral("cdk")});
        QCOMPARE(QString::fromUtf8(r.field(QStringLiteral("cdk"))), code);
    }
    // The log names the operation with the cdk:: marker but must never contain the voucher code
    // itself.
    QVERIFY(log.contains(QStringLiteral("cdk::")));
    QVERIFY(!log.contains(code));
}

void TestAccountServices::needBuy()
{
    SignInFixture f;
    UserInfo *u = UserInfo::getInstance();
    u->setIpNums(1);
    // One or more left means no purchase is needed; zero and negative balances both mean one is.
    QVERIFY(!f.c->checkIpIsNeedBuy());
    u->setIpNums(0);
    QVERIFY(f.c->checkIpIsNeedBuy());
    u->setIpNums(-1);
    QVERIFY(f.c->checkIpIsNeedBuy());
}

void TestAccountServices::identityPage()
{
    SignInFixture f;
    // Opens the identity page of the default site through the fixture's opener, which only records
    // URLs.
    f.c->realNameAuth();
    QCOMPARE(f.opener.opened, QList<QUrl>{QUrl(QStringLiteral(
                                  "https://www.kiv.test/center/identity-verification.html"))});
    // Only web pages reach the browser.
    f.c->setOfficalWebSit(QStringLiteral("file:///etc"));
    f.c->realNameAuth();
    // The count stays at one because the file URL was not passed on.
    QCOMPARE(f.opener.opened.size(), 1);
}

void TestAccountServices::delayedIpBalance()
{
    SignInFixture f;
    QVERIFY(f.ok);
    QSignalSpy spy(f.c.get(), &Controller::getUserIpNumsStatus);
    QElapsedTimer clock;
    clock.start();
    f.c->startRefreshIpBalanceTask();
    f.c->startRefreshIpBalanceTask(); // a second bind restarts the wait, one request
    // Waits for the single status signal that follows the timer firing.
    QVERIFY(waitFor(spy));
    const QTimer *task = f.timer("refreshIpBalanceTask");
    QVERIFY(task);
    // The timer is single-shot with a 3000 ms interval.
    QCOMPARE(task->interval(), 3000);
    QVERIFY(task->isSingleShot());
    // A coarse timer may fire up to 5% early; the answer itself comes quickly.
    QVERIFY(clock.elapsed() >= 3000 * 95 / 100);
    f.settleQuiet();
    // Two calls still produce only one request.
    QCOMPARE(f.requestsTo("/api/get_ip_balance"), 1);
}

QTEST_MAIN(TestAccountServices)
#include "tst_accountservices.moc"
