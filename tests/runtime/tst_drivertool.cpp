// The driver tool and its channel against the stand-in tool (tests/standins/driver), through
// the Controller with the program's own owner: the command line the tool gets, the state
// messages, the rule commands, the stop and the faults of the channel. The elevation and
// the DNS flush are fakes that record into the same call log as the other parts.
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSemaphore>
#include <QUdpSocket>

#include <arpa/inet.h>
#include <atomic>
#include <csignal>
#include <memory>

#include "binding/porttable.h"
#include "core/controller.h"
#include "enginestandin.h"
#include "faketransport.h"
#include "jsonlines.h"
#include "logcapture.h"
#include "model/portinfo.h"
#include "model/proxyserverinfo.h"
#include "platform/dnsflush.h"
#include "platform/elevatedlauncher.h"
#include "platform/programlauncher.h"
#include "proctree.h"
#include "recordingparts.h"
#include "runtime/programproxycontrol.h"
#include "testenv.h"
#include "testtime.h"

namespace {

constexpr int kWaitMs = 15000;

QString builtTool()
{
    return QStringLiteral(KIV_STANDIN_DRIVER_DIR "/KIVdrivert.exe");
}

struct Fixture
{
    explicit Fixture(const QString &mode = QString())
    {
        record = env.root() + QStringLiteral("/driver.jsonl");
        qputenv("KIV_DRIVER_RECORD", record.toUtf8());
        qputenv("KIV_DRIVER_MODE", mode.toUtf8());
        AppEnvironment app = env.appEnvironment();
        app.deployment.localIp = QStringLiteral("127.0.0.1");
        ControllerParts p = parts.parts();
        p.programProxy = nullptr; // the program's own owner
        p.transport = &transport; // an engine start posts nothing anywhere
        c = std::make_unique<Controller>(app, p);
        c->setPortForProgrameProxy(EngineStandin::freeTcpPort());
        c->createPortInfoList();
        ok = QDir().mkpath(c->getDirverPath()) &&
             QFile::copy(builtTool(), c->getDirverPath() + QStringLiteral("/KIVdrivert.exe"));
        DnsFlush::setFlusher([this] { return parts.log.record("dnsFlush"), true; });
        ElevatedLauncher::setStarter(
            [this](const QString &program, const QStringList &args, bool visible, qint64 *pid) {
                elevatedStarts.fetch_add(1);
                if (beforeStart)
                    beforeStart();
                const int r = ProgramLauncher::open(program, args, visible, pid);
                if (pid)
                    toolPid.store(*pid);
                return r;
            });
    }
    ~Fixture()
    {
        c.reset();
        ElevatedLauncher::setStarter({});
        DnsFlush::setFlusher({});
        ProgramProxyControl::setChannelBindAddress(INADDR_LOOPBACK);
        const qint64 pid = toolPid.load();
        if (pid > 0 && ProcTree::alive(pid))
            ::kill(pid_t(pid), SIGKILL);
    }

    QList<QJsonObject> records(const QString &event) const
    {
        return JsonLines::read(record, event);
    }
    QStringList commands(const QString &event = QStringLiteral("command")) const
    {
        QStringList out;
        for (const QJsonObject &o : records(event))
            out << o.value(QStringLiteral("text")).toString();
        return out;
    }
    QStringList args() const
    {
        const QList<QJsonObject> starts = records(QStringLiteral("start"));
        QStringList out;
        if (!starts.isEmpty())
            for (const QJsonValue &v : starts.last().value(QStringLiteral("args")).toArray())
                out << v.toString();
        return out;
    }
    int channelPort() const { return args().value(6).toInt(); }

    // Starts the channel and waits until the tool said where it listens (the rule
    // commands of proxyModel 1 arrived) and the launcher noted the tool's pid.
    bool startAndListen()
    {
        const qint64 before = toolPid.load();
        c->startProgramProxyThread();
        return QTest::qWaitFor(
            [this, before] { return commands().size() >= 2 && toolPid.load() != before; },
            TestTime::ms(kWaitMs));
    }

    // From a port of this test's own: another local process.
    void sendToChannel(const QByteArray &bytes) const
    {
        QUdpSocket s;
        s.writeDatagram(bytes, QHostAddress::LocalHost, quint16(channelPort()));
    }
    // From the tool's own port (the stand-in says what it is asked to).
    bool sayFromTool(const QByteArray &bytes) const
    {
        return c->sendMessageToDriver(QStringLiteral("ECHO64 ") +
                                      QString::fromLatin1(bytes.toBase64()));
    }
    int listenings() const { return records(QStringLiteral("listening")).size(); }

    TestEnv env;
    RecordingParts parts;
    FakeTransport transport;
    std::unique_ptr<Controller> c;
    QString record;
    bool ok = false;
    std::atomic<int> elevatedStarts{0};
    std::atomic<qint64> toolPid{0};
    std::function<void()> beforeStart;
};

} // namespace

class TestDriverTool : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        EngineStandin::adoptOrphans();
        QVERIFY2(QFileInfo::exists(builtTool()), qPrintable(builtTool()));
    }

    // The 18 arguments as the tool decodes them; argument 10 lists the tool the test
    // started before.
    void commandLine_data()
    {
        QTest::addColumn<bool>("earlierTool");
        QTest::newRow("no earlier tool") << false;
        QTest::newRow("an earlier tool") << true;
    }

    void commandLine()
    {
        QFETCH(bool, earlierTool);
        Fixture f(QStringLiteral("noListenPort"));
        QVERIFY(f.ok);
        QProcess earlier;
        if (earlierTool) {
            // 17 arguments: it records its start and waits until it is ended.
            earlier.start(f.c->getDirverPath() + QStringLiteral("/KIVdrivert.exe"),
                          QVector<QString>(17).toList() << QStringLiteral("x"));
            QVERIFY(earlier.waitForStarted(TestTime::ms(30000)));
            QTRY_VERIFY_WITH_TIMEOUT(!f.records(QStringLiteral("start")).isEmpty(),
                                     TestTime::ms(kWaitMs));
        }
        QSignalSpy status(f.c.get(), &Controller::programProxyStatus);
        f.c->startProgramProxyThread();
        QVERIFY(status.wait(TestTime::ms(kWaitMs)));
        QCOMPARE(status.first().at(0).toString(), QStringLiteral("Start program success!"));
        const QList<QJsonObject> starts = f.records(QStringLiteral("start"));
        const QJsonObject last = starts.last();
        QCOMPARE(last.value(QStringLiteral("count")).toInt(), 18);
        const QStringList a = f.args();
        const QJsonArray raw = last.value(QStringLiteral("raw")).toArray();
        for (int n : {2, 3, 5})
            QVERIFY(raw.at(n - 1).toString().isEmpty());
        QCOMPARE(a.at(3),
                 QStringLiteral("127.0.0.1:") + QString::number(f.c->getPortForProgrameProxy()));
        for (int n : {6, 12, 15, 18}) {
            QVERIFY(!raw.at(n - 1).toString().isEmpty());
            QCOMPARE(a.at(n - 1), QString());
        }
        QVERIFY(f.channelPort() > 0);
        const QStringList ids = a.at(9).split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (earlierTool) {
            QVERIFY2(ids.contains(QString::number(earlier.processId())), qPrintable(a.at(9)));
            earlier.kill();
            earlier.waitForFinished(TestTime::ms(30000));
        } else {
            // Tools of tests running beside this one may be listed; none of this test's.
            for (const QString &id : ids)
                QVERIFY(!ProcTree::childrenOf(QCoreApplication::applicationPid())
                             .contains(id.toLongLong()));
        }
        QVERIFY(f.c->getIsDriverRun());
        QCOMPARE(f.elevatedStarts.load(), 1);
    }

    // "listenPort" gets the current rule at once; later rule changes follow it.
    void rulesAndStates()
    {
        Fixture f;
        QVERIFY(f.ok);
        QSignalSpy status(f.c.get(), &Controller::programProxyStatus);
        QVERIFY(f.startAndListen());
        QCOMPARE(f.commands(), (QStringList{QStringLiteral("InitProcessProxyflag0"),
                                            QStringLiteral("AppStart false")}));
        f.c->changeProxyModel(2);
        QTRY_COMPARE_WITH_TIMEOUT(f.commands().size(), 6, TestTime::ms(kWaitMs));
        QCOMPARE(f.commands().mid(2), (QStringList{QStringLiteral("InitProcessProxyflag0"),
                                                   QStringLiteral("AppAD chrome.exe"),
                                                   QStringLiteral("ChangeProWB false"),
                                                   QStringLiteral("AppStart true")}));
        f.c->changeProxyModel(7); // no such rule: neither stored nor sent
        QCOMPARE(f.c->getProxyModel(), 2);
        f.c->changeProxyModel(0);
        QTRY_COMPARE_WITH_TIMEOUT(f.commands().size(), 7, TestTime::ms(kWaitMs));
        QCOMPARE(f.commands().last(), QStringLiteral("InitProcessProxyflag1"));

        // The state table, with what a broken sender may send in between.
        const struct
        {
            QByteArray datagram;
            const char *status; // nullptr: none
        } rows[] = {
            {"{\"state\":\"addProcessOK\"}", "Add program success!"},
            {"not json", nullptr},
            {QByteArray(2000, 'x'), nullptr},
            {"{\"state\":\"delProcess\"}", "Delete program success!"},
            {"{\"state\":\"somethingElse\"}", nullptr},
            {QByteArray("{\"state\":\"runOK\"}\0garbage", 26), "Start program success!"},
        };
        QStringList expected{QStringLiteral("Start program success!")};
        for (const auto &row : rows) {
            QVERIFY(f.sayFromTool(row.datagram));
            if (row.status)
                expected << QLatin1String(row.status);
        }
        QTRY_COMPARE_WITH_TIMEOUT(status.size(), expected.size(), TestTime::ms(kWaitMs));
        QStringList texts;
        for (const QList<QVariant> &s : qAsConst(status))
            texts << s.at(0).toString();
        QCOMPARE(texts, expected);

        // "exitOK" as the answer to "Exit" ends the loop and nothing else.
        const qint64 pid = f.toolPid.load();
        QVERIFY(f.c->sendMessageToDriver(QStringLiteral("Exit")));
        QTRY_VERIFY_WITH_TIMEOUT(!f.c->getIsDriverRun(), TestTime::ms(kWaitMs));
        QTRY_VERIFY_WITH_TIMEOUT(!ProcTree::alive(pid), TestTime::ms(kWaitMs));
        f.c->changeProxyModel(1);
        QCOMPARE(f.c->getProxyModel(), 1);
        QCOMPARE(f.commands().size(), 8);
        QCOMPARE(f.commands().last(), QStringLiteral("Exit"));
    }

    // The channel answers only to the tool it launched: an "exitOK" from another local
    // process, or one the tool sends unasked while it runs, ends nothing; the tool goes on
    // taking commands.
    void channelObeysOnlyItsTool_data()
    {
        QTest::addColumn<bool>("fromTool");
        QTest::newRow("exitOK from another process") << false;
        QTest::newRow("exitOK from the tool, unasked") << true;
    }

    void channelObeysOnlyItsTool()
    {
        QFETCH(bool, fromTool);
        Fixture f;
        QVERIFY(f.ok);
        QVERIFY(f.startAndListen());
        QSignalSpy status(f.c.get(), &Controller::programProxyStatus);
        const QByteArray exitOk("{\"state\":\"exitOK\"}");
        if (fromTool)
            QVERIFY(f.sayFromTool(exitOk));
        else
            f.sendToChannel(exitOk);
        // Said after it: when it arrives, the exitOK was handled.
        QVERIFY(f.sayFromTool("{\"state\":\"addProcessOK\"}"));
        QTRY_COMPARE_WITH_TIMEOUT(status.size(), 1, TestTime::ms(kWaitMs));
        QCOMPARE(status.first().at(0).toString(), QStringLiteral("Add program success!"));
        QVERIFY(f.c->getIsDriverRun());
        f.c->changeProxyModel(0);
        QTRY_COMPARE_WITH_TIMEOUT(f.commands().value(2), QStringLiteral("InitProcessProxyflag1"),
                                  TestTime::ms(kWaitMs));
        // The stop still reaches it: "Exit" goes to the tool, which then ends (the kill
        // that follows may come before the tool has read it).
        const qint64 pid = f.toolPid.load();
        LogCapture log;
        f.c->stopProgramProxy(false);
        QTRY_VERIFY_WITH_TIMEOUT(!ProcTree::alive(pid), TestTime::ms(kWaitMs));
        QVERIFY2(log.messages().contains(QStringLiteral("sendMessageToDriver : Exit")),
                 qPrintable(log.messages().join(QLatin1Char('\n'))));
    }

    // A "listenPort" from another process before the tool's own cannot take the commands:
    // the tool's, which comes later, gets them.
    void foreignListenPortIsIgnored()
    {
        Fixture f(QStringLiteral("slowStart:1500"));
        QVERIFY(f.ok);
        QUdpSocket decoy;
        QVERIFY(decoy.bind(QHostAddress::LocalHost, 0));
        f.c->startProgramProxyThread();
        QTRY_VERIFY_WITH_TIMEOUT(f.channelPort() > 0, TestTime::ms(kWaitMs));
        f.sendToChannel("{\"state\":\"listenPort\",\"Port\":\"" +
                        QByteArray::number(decoy.localPort()) + "\"}");
        QTRY_COMPARE_WITH_TIMEOUT(f.commands(),
                                  (QStringList{QStringLiteral("InitProcessProxyflag0"),
                                               QStringLiteral("AppStart false")}),
                                  TestTime::ms(kWaitMs));
        f.c->changeProxyModel(0);
        QTRY_COMPARE_WITH_TIMEOUT(f.commands().size(), 3, TestTime::ms(kWaitMs));
        QVERIFY(!decoy.hasPendingDatagrams());
    }

    void ruleWhileNotRunningIsOnlyStored()
    {
        Fixture f;
        f.c->changeProxyModel(2);
        QCOMPARE(f.c->getProxyModel(), 2);
        QCOMPARE(f.elevatedStarts.load(), 0);
        QVERIFY(!f.c->getIsDriverRun());
    }

    // Only the first usable "listenPort" of a launch counts: a second one (or one with a
    // Port that is no port) cannot redirect the commands.
    void listenPortCountsOnce_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("a second listenPort") << QStringLiteral("secondListenPort");
        QTest::newRow("abc and 70000 first") << QStringLiteral("badListenPort");
    }

    void listenPortCountsOnce()
    {
        QFETCH(QString, mode);
        Fixture f(mode);
        QVERIFY(f.ok);
        QVERIFY(f.startAndListen());
        f.c->changeProxyModel(0);
        QTRY_COMPARE_WITH_TIMEOUT(f.commands().size(), 3, TestTime::ms(kWaitMs));
        QCOMPARE(f.commands().last(), QStringLiteral("InitProcessProxyflag1"));
        QCOMPARE(f.commands(QStringLiteral("decoy")), QStringList());
    }

    // Before the tool says where it listens, a command goes nowhere and says so.
    void noCommandBeforeListenPort()
    {
        Fixture f(QStringLiteral("noListenPort"));
        QVERIFY(f.ok);
        QSignalSpy status(f.c.get(), &Controller::programProxyStatus);
        f.c->startProgramProxyThread();
        QVERIFY(status.wait(TestTime::ms(kWaitMs)));
        f.c->changeProxyModel(2);
        f.c->stopProgramProxy(false);
        const qint64 pid = f.toolPid.load();
        QTRY_VERIFY_WITH_TIMEOUT(!ProcTree::alive(pid), TestTime::ms(kWaitMs));
        QCOMPARE(f.commands(), QStringList());
    }

    // The stop: the flush, "Exit" before the kill, the user's time zone, then the program
    // port freed on the engine (true) or locally with the two lists saved (false).
    void stop_data()
    {
        QTest::addColumn<bool>("operType");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("proxy switch")
            << true
            << QStringList{QStringLiteral("dnsFlush"), QStringLiteral("resetLocalTimeZone"),
                           QStringLiteral("freeOneProxyPort:")};
        QTest::newRow("closing") << false
                                 << QStringList{QStringLiteral("dnsFlush"),
                                                QStringLiteral("resetLocalTimeZone"),
                                                QStringLiteral("saveTodayList"),
                                                QStringLiteral("saveStaticList")};
    }

    void stop()
    {
        QFETCH(bool, operType);
        QFETCH(QStringList, calls);
        Fixture f(QStringLiteral("ignoreExit"));
        QVERIFY(f.ok);
        const int programPort = f.c->getPortForProgrameProxy();
        if (operType)
            calls.last() += QString::number(programPort);
        // The program port holds a line: the local free takes it back.
        PortInfo *entry = f.c->getPortTable().entry(programPort);
        QVERIFY(entry);
        ProxyServerInfo line;
        line.setBindPort(programPort);
        entry->setUsed(true);
        entry->setLineInfo(&line);
        QVERIFY(f.startAndListen());
        const qint64 pid = f.toolPid.load();
        f.parts.log.calls.clear();
        LogCapture log;
        f.c->stopProgramProxy(operType);
        QCOMPARE(f.parts.log.calls, calls);
        QVERIFY(!f.c->getIsDriverRun());
        // "Exit" went to the tool before the kill; the tool ignores it, so only the kill
        // ended it. (The kill follows at once: the tool may not even have read it.)
        QTRY_VERIFY_WITH_TIMEOUT(!ProcTree::alive(pid), TestTime::ms(kWaitMs));
        const QStringList said = log.messages();
        const auto at = [&said](const QString &text) {
            for (int i = 0; i < said.size(); ++i)
                if (said.at(i).contains(text))
                    return i;
            return -1;
        };
        const int exitAt = at(QStringLiteral("sendMessageToDriver : Exit"));
        QVERIFY2(exitAt >= 0, qPrintable(said.join(QLatin1Char('\n'))));
        QVERIFY(exitAt < at(QStringLiteral("ended driver tool")));
        QCOMPARE(entry->getUsed(), operType);
        QCOMPARE(line.getBindPort(), operType ? programPort : 0);
        entry->setLineInfo(nullptr);

        // Stopped, a second stop does nothing.
        f.parts.log.calls.clear();
        f.c->stopProgramProxy(operType);
        QCOMPARE(f.parts.log.calls, QStringList());
    }

    // Without a channel the tool is not launched and nothing counts as running.
    void failedBindLaunchesNothing()
    {
        Fixture f;
        QVERIFY(f.ok);
        ProgramProxyControl::setChannelBindAddress(0xC0000201); // 192.0.2.1, not ours
        f.c->startProgramProxyThread();
        QTRY_VERIFY_WITH_TIMEOUT(!f.c->getIsDriverRun(), TestTime::ms(kWaitMs));
        QCOMPARE(f.elevatedStarts.load(), 0);
        // Nothing is left that refuses the next start.
        ProgramProxyControl::setChannelBindAddress(INADDR_LOOPBACK);
        QVERIFY(f.startAndListen());
        QCOMPARE(f.elevatedStarts.load(), 1);
    }

    // A stop while the launch still waits (the user has not answered the elevation yet)
    // ends the tool that starts afterwards.
    void stopDuringLaunchEndsTheTool()
    {
        Fixture f;
        QVERIFY(f.ok);
        QSemaphore entered;
        QSemaphore stopped;
        f.beforeStart = [&] {
            entered.release();
            stopped.tryAcquire(1, kWaitMs);
        };
        f.c->startProgramProxyThread();
        QVERIFY(entered.tryAcquire(1, kWaitMs));
        f.c->stopProgramProxy(false);
        stopped.release();
        QTRY_VERIFY_WITH_TIMEOUT(f.toolPid.load() > 0, TestTime::ms(kWaitMs));
        QTRY_VERIFY_WITH_TIMEOUT(!ProcTree::alive(f.toolPid.load()), TestTime::ms(kWaitMs));
        QVERIFY(!f.c->getIsDriverRun());
    }

    // Every engine start copies the driver files that changed, with this processor's
    // folder ("win64" on x86_64); switched off, nothing is copied.
    void driverFiles_data()
    {
        QTest::addColumn<bool>("programFun");
        QTest::newRow("per-program proxying on") << true;
        QTest::newRow("switched off") << false;
    }

    void driverFiles()
    {
        QFETCH(bool, programFun);
        TestEnv env;
        RecordingParts parts;
        FakeTransport transport;
        ControllerParts p = parts.parts();
        p.programProxy = nullptr;
        p.transport = &transport;
        Controller c(env.appEnvironment(), p);
        c.setIsOpenProgramFun(programFun);
        const QString source = env.programDir() + QStringLiteral("/kivdriver");
        const auto put = [](const QString &path, const QByteArray &bytes) {
            QDir().mkpath(QFileInfo(path).path());
            QFile f(path);
            return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
        };
        QVERIFY(put(source + QStringLiteral("/KIVdrivert.exe"), "tool"));
        QVERIFY(put(source + QStringLiteral("/npf/npf.sys"), "npf"));
        QVERIFY(put(source + QStringLiteral("/win64/wd64.dll"), "64"));
        QVERIFY(put(source + QStringLiteral("/win32/wd32.dll"), "32"));
        QVERIFY(!c.startProxyV2()); // no engine here: only the copy happens
        const QString driver = c.getDirverPath();
        QCOMPARE(QFileInfo::exists(driver + QStringLiteral("/KIVdrivert.exe")), programFun);
        QCOMPARE(QFileInfo::exists(c.getConfigDir() + QStringLiteral("/npf/npf.sys")), programFun);
        const bool is64 = QSysInfo::currentCpuArchitecture() == QLatin1String("x86_64");
        QCOMPARE(QFileInfo::exists(driver + QStringLiteral("/wd64.dll")), programFun && is64);
        QVERIFY(!QFileInfo::exists(driver + QStringLiteral("/wd32.dll")));
    }

    // The engine start (the switch turned on) starts the tool that the main window asked
    // for when it does not run: on a first run its files were not in place before that
    // start copied them; after the switch was turned off, the stop had ended it.
    void engineStartStartsTheTool_data()
    {
        QTest::addColumn<bool>("filesMissing");
        QTest::newRow("its files come with the engine start") << true;
        QTest::newRow("the switch turned it off") << false;
    }

    void engineStartStartsTheTool()
    {
        QFETCH(bool, filesMissing);
        Fixture f;
        QVERIFY(f.ok);
        qint64 first = 0;
        if (filesMissing) {
            QVERIFY(QFile::remove(f.c->getDirverPath() + QStringLiteral("/KIVdrivert.exe")));
            const QString source = f.env.programDir() + QStringLiteral("/kivdriver");
            QVERIFY(QDir().mkpath(source));
            QVERIFY(QFile::copy(builtTool(), source + QStringLiteral("/KIVdrivert.exe")));
            // Nothing to launch yet, and nothing that counts as running.
            f.c->startProgramProxyThread();
            QVERIFY(!f.c->getIsDriverRun());
            QCOMPARE(f.elevatedStarts.load(), 0);
            f.c->stopProgramProxy(false);
            QVERIFY(!f.parts.log.calls.contains(QStringLiteral("dnsFlush")));
        } else {
            QVERIFY(f.startAndListen());
            first = f.toolPid.load();
            f.c->stopProgramProxy(true);
            QTRY_VERIFY_WITH_TIMEOUT(!ProcTree::alive(first), TestTime::ms(kWaitMs));
        }
        const int listenedBefore = f.listenings();
        QVERIFY(!f.c->startProxyV2()); // no engine here: the driver part of the start
        QTRY_COMPARE_WITH_TIMEOUT(f.listenings(), listenedBefore + 1, TestTime::ms(kWaitMs));
        QCOMPARE(f.elevatedStarts.load(), filesMissing ? 1 : 2);
        QVERIFY(f.c->getIsDriverRun());
        // The launcher notes the new pid once the start returned, which can be after the
        // tool already spoke.
        QTRY_VERIFY_WITH_TIMEOUT(f.toolPid.load() != first, TestTime::ms(kWaitMs));
        QVERIFY(ProcTree::alive(f.toolPid.load()));
        // Running, it is not started a second time.
        QVERIFY(!f.c->startProxyV2());
        QCOMPARE(f.elevatedStarts.load(), filesMissing ? 1 : 2);
    }
};

QTEST_GUILESS_MAIN(TestDriverTool)
#include "tst_drivertool.moc"
