#include <QJsonArray>
#include <QJsonObject>
#include <QTcpServer>
#include <QTest>

#include <csignal>
#include <sys/wait.h>

#include "enginestandin.h"
#include "platform/programlauncher.h"
#include "runtime/enginearguments.h"
#include "runtime/engineports.h"
#include "testenv.h"

namespace {

// Fixed values shared by every test; debugIp is empty and debugPort 0, so their arguments appear
// with an empty or zero value rather than being left out.
EngineStartValues sample()
{
    EngineStartValues v;
    v.user = QStringLiteral("user@kiv.test");
    v.password = QStringLiteral("s3cret-pw");
    v.uuid = QStringLiteral("4C4C4544-0042");
    v.startPort = 40000;
    v.portNum = 100;
    v.apiPort = 1024;
    v.programPort = 19000;
    v.localIp = QStringLiteral("127.0.0.1");
    v.messagePort = 5000;
    v.debugIp = QString();
    v.debugPort = 0;
    v.ipBalance = 12;
    v.effectiveTime = 86400;
    return v;
}

} // namespace

class TstEngineArguments : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void orderAndValues();
    void logLeavesOutPassword();
    void hostileValuesStayInTheirArgument_data();
    void hostileValuesStayInTheirArgument();
};

void TstEngineArguments::initTestCase()
{
    EngineStandin::adoptOrphans();
}

void TstEngineArguments::orderAndValues()
{
    // Thirteen arguments, each one "-name=value"; an empty debugIp still yields "-debug_ip=" with
    // nothing after the equals sign.
    QCOMPARE(
        EngineArguments::build(sample()),
        QStringList({QStringLiteral("-api_port=1024"), QStringLiteral("-user=user@kiv.test"),
                     QStringLiteral("-pwd=s3cret-pw"), QStringLiteral("-proxy_port_start=40000"),
                     QStringLiteral("-proxy_port_num=100"), QStringLiteral("-program_port=19000"),
                     QStringLiteral("-uuid=4C4C4544-0042"), QStringLiteral("-inner_ip=127.0.0.1"),
                     QStringLiteral("-udp_port=5000"), QStringLiteral("-debug_ip="),
                     QStringLiteral("-debug_port=0"), QStringLiteral("-user_ip=12"),
                     QStringLiteral("-effective_time=86400")}));
}

void TstEngineArguments::logLeavesOutPassword()
{
    const QString text = EngineArguments::logText(sample());
    QVERIFY(!text.contains(QStringLiteral("s3cret-pw")));
    // The password argument stays in the log with its value emptied, so its neighbour follows it
    // after a single space.
    QVERIFY(text.contains(QStringLiteral(" -pwd= -proxy_port_start=40000")));
    QVERIFY(text.startsWith(QStringLiteral("-api_port=1024 -user=user@kiv.test")));
}

// Each row puts blanks, quotes, a leading hyphen, equals signs, backslashes, shell syntax or
// non-ASCII text into the three string fields. Several rows embed what looks like another
// argument, such as "-udp_port=9" or "-debug_port=7".
void TstEngineArguments::hostileValuesStayInTheirArgument_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("debugIp");
    QTest::newRow("blanks") << QStringLiteral("a b") << QStringLiteral("x -api_port=1")
                            << QStringLiteral("1.2.3.4 -udp_port=9");
    QTest::newRow("quotes") << QStringLiteral("\"a\" 'b'") << QStringLiteral("p\"w -user=evil\"")
                            << QStringLiteral("\"");
    QTest::newRow("leading hyphen") << QStringLiteral("-user=evil") << QStringLiteral("--help")
                                    << QStringLiteral("-debug_port=7");
    QTest::newRow("equals and backslash")
        << QStringLiteral("a=b") << QStringLiteral("\\\" -x=\\") << QStringLiteral("=");
    QTest::newRow("shell text") << QStringLiteral("$(id)`id`;|&") << QStringLiteral("%PATH% > out")
                                << QStringLiteral("*");
    QTest::newRow("non-ASCII") << QStringLiteral("用户 ü") << QStringLiteral("密码 x")
                               << QStringLiteral("é");
}

// Starts the stand-in executable with the values and reads back what it parsed.
void TstEngineArguments::hostileValuesStayInTheirArgument()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, debugIp);
    TestEnv env;
    QVERIFY(EngineStandin::install(env.programDir(), EngineStandin::Executable));
    EngineStandin standin(env.programDir());

    EngineStartValues v = sample();
    v.user = user;
    v.password = password;
    v.debugIp = debugIp;
    v.apiPort = EngineStandin::freeTcpPort();
    const QStringList args = EngineArguments::build(v);
    QCOMPARE(args.size(), 13);
    const QString exe = env.programDir() + QStringLiteral("/KivLocalProxy.exe");
    qint64 pid = 0;
    QVERIFY(ProgramLauncher::open(exe, args, false, &pid) > 32);
    QVERIFY(pid > 0);
    const bool started = standin.waitFor(QStringLiteral("start"));
    ::kill(pid_t(pid), SIGKILL);
    ::waitpid(pid_t(pid), nullptr, 0); // adopted: this process reaps it
    QVERIFY(started);

    QVERIFY(standin.records(QStringLiteral("error")).isEmpty());
    const QJsonObject start = standin.records(QStringLiteral("start")).constFirst();
    // Thirteen argv entries means no value was split into extra arguments or merged into a
    // neighbour.
    QCOMPARE(start.value(QStringLiteral("argv")).toArray().size(), 13);
    const QJsonObject values = start.value(QStringLiteral("values")).toObject();
    QCOMPARE(values.value(QStringLiteral("user")).toString(), user);
    QCOMPARE(values.value(QStringLiteral("pwd")).toString(), password);
    QCOMPARE(values.value(QStringLiteral("debug_ip")).toString(), debugIp);
    QCOMPARE(values.value(QStringLiteral("api_port")).toInt(), v.apiPort);
    // These stay at the sample's 5000 and 0 even for rows whose values contain "-udp_port=9" or
    // "-debug_port=7", showing the embedded text was not taken as an argument of its own.
    QCOMPARE(values.value(QStringLiteral("udp_port")).toInt(), 5000);
    QCOMPARE(values.value(QStringLiteral("debug_port")).toInt(), 0);
}

QTEST_GUILESS_MAIN(TstEngineArguments)
#include "tst_enginearguments.moc"
