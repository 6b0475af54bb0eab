/*
 * Tests the static helpers of PortSessionForm through Qt's data-driven rows: building an area
 * name, picking a region, packing and unpacking a request tag, ordering a bind request's fields,
 * deciding whether a bind can be paid for, and reading the engine's JSON answer. Each _data method
 * declares columns and adds rows, and QtTest then runs the method of the same name once per row.
 * That method fetches the columns by name and compares the helper's result with the expected
 * value. No state is shared, so each row builds all of its own inputs.
 */
#include <QtTest>

#include "binding/portsessionform.h"

// This declaration lets Answer serve as a test column type; without it, addColumn<A> and QFETCH of
// an Answer would not compile.
Q_DECLARE_METATYPE(PortSessionForm::Answer)

class TestPortSessionForm : public QObject
{
    Q_OBJECT

private slots:
    void area_data();
    void area();
    void region_data();
    void region();
    void tag();
    void fieldsInOrder_data();
    void fieldsInOrder();
    void canPay_data();
    void canPay();
    void interpret_data();
    void interpret();
};

void TestPortSessionForm::area_data()
{
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("area");
    // An empty city or state is replaced by "random", so ("US", "", "Texas") gives
    // "US-random-Texas".
    QTest::newRow("both") << "Dallas"
                          << "Texas"
                          << "US-Dallas-Texas";
    QTest::newRow("no city") << ""
                             << "Texas"
                             << "US-random-Texas";
    QTest::newRow("no state") << "Dallas"
                              << ""
                              << "US-Dallas-random";
    QTest::newRow("neither") << ""
                             << ""
                             << "US-random-random";
}

void TestPortSessionForm::area()
{
    QFETCH(QString, city);
    QFETCH(QString, state);
    QFETCH(QString, area);
    QCOMPARE(PortSessionForm::area(QStringLiteral("US"), city, state), area);
}

void TestPortSessionForm::region_data()
{
    QTest::addColumn<int>("select");
    QTest::addColumn<QString>("region");
    // Selections 1 to 3 force SG, DE and US. A selection of 0, or any value out of that range such
    // as 4 or -1, keeps the line's own region, which region() below passes in as "HK".
    QTest::newRow("0 keeps the line's") << 0 << "HK";
    QTest::newRow("1") << 1 << "SG";
    QTest::newRow("2") << 2 << "DE";
    QTest::newRow("3") << 3 << "US";
    QTest::newRow("4 keeps the line's") << 4 << "HK";
    QTest::newRow("-1 keeps the line's") << -1 << "HK";
}

void TestPortSessionForm::region()
{
    QFETCH(int, select);
    QFETCH(QString, region);
    QCOMPARE(PortSessionForm::region(select, QStringLiteral("HK")), region);
}

void TestPortSessionForm::tag()
{
    const QString t = PortSessionForm::requestTag(40001, true, QStringLiteral("1.2.3.4"));
    QCOMPARE(t, QStringLiteral("40001:1:1.2.3.4"));
    QCOMPARE(PortSessionForm::requestTag(19000, false, QStringLiteral("1.2.3.4")),
             QStringLiteral("19000:0:1.2.3.4"));
    QCOMPARE(PortSessionForm::tagIp(t), QStringLiteral("1.2.3.4"));
    QCOMPARE(PortSessionForm::tagPort(t), 40001);
    // Anything but three parts names no line.
    QCOMPARE(PortSessionForm::tagIp(QStringLiteral("40001:1")), QString());
    QCOMPARE(PortSessionForm::tagIp(QStringLiteral("a:b:c:d")), QString());
    // A tag without a numeric port part yields port 0.
    QCOMPARE(PortSessionForm::tagPort(QStringLiteral("all")), 0);
}

void TestPortSessionForm::fieldsInOrder_data()
{
    QTest::addColumn<bool>("byIp");
    QTest::addColumn<int>("select");
    QTest::addColumn<QString>("checkType");
    QTest::addColumn<QString>("region");
    // check_type is "0" when billing is by IP count and "1" when it is by traffic. Selection 0
    // keeps the session's HK, while selection 2 forces DE.
    QTest::newRow("by IP count") << true << 0 << "0"
                                 << "HK";
    QTest::newRow("by traffic, forced region") << false << 2 << "1"
                                               << "DE";
}

void TestPortSessionForm::fieldsInOrder()
{
    QFETCH(bool, byIp);
    QFETCH(int, select);
    QFETCH(QString, checkType);
    QFETCH(QString, region);

    PortSessionForm::Session s;
    s.poolType = QStringLiteral("pool");
    s.operatorType = QStringLiteral("op");
    s.sessionId = QStringLiteral("sid");
    s.ip = QStringLiteral("1.2.3.4");
    s.port = 40001;
    s.server = QStringLiteral("SERVERTOKEN");
    s.sn = QStringLiteral("SNTOKEN");
    s.area = QStringLiteral("US-Dallas-Texas");
    s.region = QStringLiteral("HK");
    s.isAuthByIp = byIp;
    // The pairs compare in order, so the field order is checked as well as the values. user_type,
    // flow_limit and expired_time are the same in both rows, whatever the session holds.
    const QList<QPair<QString, QString>> expected{
        {QStringLiteral("user_session"), QStringLiteral("USERTOKEN")},
        {QStringLiteral("area"), QStringLiteral("US-Dallas-Texas")},
        {QStringLiteral("session_id"), QStringLiteral("sid")},
        {QStringLiteral("port"), QStringLiteral("40001")},
        {QStringLiteral("sn"), QStringLiteral("SNTOKEN")},
        {QStringLiteral("server"), QStringLiteral("SERVERTOKEN")},
        {QStringLiteral("client_ip"), QStringLiteral("1.2.3.4")},
        {QStringLiteral("region"), region},
        {QStringLiteral("user_type"), QStringLiteral("1")},
        {QStringLiteral("flow_limit"), QStringLiteral("1024000")},
        {QStringLiteral("expired_time"), QStringLiteral("1667690228")},
        {QStringLiteral("check_type"), checkType},
        {QStringLiteral("pool_tag"), QStringLiteral("pool")},
        {QStringLiteral("operator"), QStringLiteral("op")},
    };
    // The user token given here becomes user_session, the first field in the list.
    QCOMPARE(PortSessionForm::fields(s, QStringLiteral("USERTOKEN"), select), expected);
}

void TestPortSessionForm::canPay_data()
{
    QTest::addColumn<bool>("charge");
    QTest::addColumn<bool>("byIp");
    QTest::addColumn<int>("ipNums");
    QTest::addColumn<double>("flow");
    QTest::addColumn<bool>("pays");
    // Without a charge, the bind can always be paid for. With a charge, IP-count billing needs
    // ipNums above 0 and ignores flow, while traffic billing needs flow above 0 and ignores
    // ipNums.
    QTest::newRow("no charge, nothing left") << false << true << 0 << 0.0 << true;
    QTest::newRow("by IP, none") << true << true << 0 << 5.0 << false;
    QTest::newRow("by IP, negative") << true << true << -1 << 5.0 << false;
    QTest::newRow("by IP, one") << true << true << 1 << 0.0 << true;
    QTest::newRow("by traffic, none; IPs not looked at") << true << false << 9 << 0.0 << false;
    QTest::newRow("by traffic, some") << true << false << 0 << 1.0 << true;
}

void TestPortSessionForm::canPay()
{
    QFETCH(bool, charge);
    QFETCH(bool, byIp);
    QFETCH(int, ipNums);
    QFETCH(double, flow);
    QFETCH(bool, pays);
    QCOMPARE(PortSessionForm::canPay(charge, byIp, ipNums, flow), pays);
}

void TestPortSessionForm::interpret_data()
{
    using A = PortSessionForm::Answer;
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<A>("answer");
    QTest::addColumn<QString>("msg");
    // Code 0 means Success. A non-zero code is AuthenticationFailed only when msg contains the
    // lowercase "authentication failed"; otherwise it is Failed. A code that is missing, a string
    // or a fraction gives Malformed, and so does a msg that is not a string. msg is reported only
    // when it is a string, and is empty otherwise.
    QTest::newRow("success") << QByteArray(R"({"code":0,"msg":"ok"})") << A::Success << "ok";
    QTest::newRow("success without msg") << QByteArray(R"({"code":0})") << A::Success << "";
    QTest::newRow("auth failed inside a text")
        << QByteArray(R"({"code":3,"msg":"user authentication failed: x"})")
        << A::AuthenticationFailed << "user authentication failed: x";
    QTest::newRow("other letter case is another failure")
        << QByteArray(R"({"code":3,"msg":"Authentication Failed"})") << A::Failed
        << "Authentication Failed";
    QTest::newRow("other code") << QByteArray(R"({"code":5,"msg":"busy"})") << A::Failed << "busy";
    QTest::newRow("code as text") << QByteArray(R"({"code":"0","msg":"ok"})") << A::Malformed
                                  << "ok";
    QTest::newRow("fractional code") << QByteArray(R"({"code":0.5})") << A::Malformed << "";
    QTest::newRow("no code") << QByteArray(R"({"msg":"ok"})") << A::Malformed << "ok";
    QTest::newRow("msg not a text") << QByteArray(R"({"code":0,"msg":7})") << A::Malformed << "";
    QTest::newRow("empty") << QByteArray("{}") << A::Malformed << "";
}

void TestPortSessionForm::interpret()
{
    QFETCH(QByteArray, json);
    QFETCH(PortSessionForm::Answer, answer);
    QFETCH(QString, msg);
    QString got;
    // Each row's text is parsed into an object. got receives the message even when the answer is
    // Malformed.
    QCOMPARE(PortSessionForm::interpret(QJsonDocument::fromJson(json).object(), &got), answer);
    QCOMPARE(got, msg);
}

// This macro builds a main that runs the tests with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestPortSessionForm)
#include "tst_portsessionform.moc"
