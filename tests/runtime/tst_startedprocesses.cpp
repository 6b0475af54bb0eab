// What the client starts itself, each started as its owner starts it: the engine
// executable, the NSQ client and the driver tool, each with a child of its own. Every one
// ends, with its descendants, at the stops its owner names, by its record: the kill scope
// here reaches no process, so no kill by image name can end them; a process of the same
// image name that the client did not start is left alone. Nothing here adopts orphans, as
// on a desktop.
#include <QtTest>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <csignal>
#include <limits>
#include <memory>

#include "core/controller.h"
#include "enginestandin.h"
#include "faketransport.h"
#include "jsonlines.h"
#include "model/userinfo.h"
#include "nsqstandin.h"
#include "platform/dnsflush.h"
#include "platform/elevatedlauncher.h"
#include "platform/processcontrol.h"
#include "platform/programlauncher.h"
#include "proctree.h"
#include "recordingparts.h"
#include "testenv.h"
#include "testports.h"
#include "testtime.h"

namespace {

constexpr int kWaitMs = 15000;

enum class Kind
{
    Engine,
    Nsq,
    Driver
};

enum class Stop
{
    EngineStop, // stopProxyV2: the switch turned off, a sign-out
    SwitchOff,  // the switch's stop branch: stopProgramProxy(true), then stopProxyV2
    ShutDown,   // "Quit", a close request, SIGTERM: stopProgramProxy(false), stopProxyV2
    StartAgain, // a second engine start / a new sign-in's NSQ client
    ClientEnds  // the Controller is destroyed
};

QString imageName(Kind kind)
{
    switch (kind) {
    case Kind::Engine:
        return QStringLiteral("KivLocalProxy.exe");
    case Kind::Nsq:
        return QStringLiteral("nsqclient.exe");
    case Kind::Driver:
        break;
    }
    return QStringLiteral("KIVdrivert.exe");
}

qint64 pidOf(const QJsonObject &record, const char *key = "pid")
{
    return record.value(QLatin1String(key)).toVariant().toLongLong();
}

struct Fixture
{
    explicit Fixture(Kind kind) : kind(kind)
    {
        driverRecord = env.root() + QStringLiteral("/driver.jsonl");
        qputenv("KIV_DRIVER_RECORD", driverRecord.toUtf8());
        qputenv("KIV_DRIVER_MODE", "child");
        ControllerParts p = parts.parts();
        p.transport = &transport;
        p.phoneRelay = nullptr;   // the phone owner, which starts the NSQ client
        p.programProxy = nullptr; // the driver tool's owner
        AppEnvironment app = env.appEnvironment();
        app.deployment.localIp = QStringLiteral("127.0.0.1");
        c = std::make_unique<Controller>(app, p);
        c->initTimer();
        DnsFlush::setFlusher([] { return true; });
        ElevatedLauncher::setStarter(
            [](const QString &program, const QStringList &args, bool visible, qint64 *pid) {
                return ProgramLauncher::startTool(program, args, visible, pid);
            });
        // A scope no process is inside (no pid is that large): kills by image name end
        // nothing, so what ends a process here is its record.
        ProcessControl::setScopePid(std::numeric_limits<int>::max());
        UserInfo *u = UserInfo::getInstance();
        u->setUserName(QStringLiteral("started@kiv.test"));
        u->setPassword(QStringLiteral("pw"));
    }
    ~Fixture()
    {
        c.reset();
        ProcessControl::setScopePid(-1);
        ElevatedLauncher::setStarter({});
        DnsFlush::setFlusher({});
        UserInfo::getInstance()->setUserName(QString());
        // Whatever a failed case left: all of it was started here.
        for (qint64 pid : everyProcess()) {
            if (ProcTree::alive(pid))
                ::kill(pid_t(pid), SIGKILL);
        }
        if (bystander > 0)
            ::kill(pid_t(bystander), SIGKILL);
    }

    // Starts the process of this kind (the `n`-th start) and waits until it and its child
    // run; false when they did not come up.
    bool start(int n)
    {
        switch (kind) {
        case Kind::Engine: {
            if (n == 1) {
                if (!EngineStandin::install(env.programDir(), EngineStandin::Executable))
                    return false;
                EngineStandin::useOwnPorts(*c, 1);
                c->createPortInfoList();
            }
            EngineStandin engine(env.programDir());
            if (!c->startProxyV2() || !engine.waitFor(QStringLiteral("start"), n, kWaitMs))
                return false;
            const QJsonObject values = engine.records(QStringLiteral("start"))
                                           .at(n - 1)
                                           .value(QStringLiteral("values"))
                                           .toObject();
            const int api = values.value(QStringLiteral("api_port")).toInt();
            // One SOCKS5 server of its own, as a bind makes it: its child.
            if (!QTest::qWaitFor([api] { return EngineStandin::canConnect(api); },
                                 TestTime::ms(kWaitMs)) ||
                EngineStandin::control(
                    api, QStringLiteral("/api/set_static_port_session"),
                    {{QStringLiteral("port"), QString::number(c->getStartPort())}})
                        .value(QStringLiteral("code"))
                        .toInt(-1) != 0 ||
                !engine.waitFor(QStringLiteral("socks"), n, kWaitMs))
                return false;
            return true;
        }
        case Kind::Nsq: {
            if (n == 1) {
                NsqStandin::Switches switches;
                switches.child = true;
                const int first = TestPorts::take(4);
                c->setNsqPortRange(quint16(first), quint16(first + 4));
                c->computeDeviceCode(UserInfo::getInstance()->getUserName());
                if (!NsqStandin::install(env.programDir(), switches))
                    return false;
            }
            NsqStandin nsq(env.programDir());
            return c->startNSQClient() && nsq.waitForStarts(n, kWaitMs) &&
                   QTest::qWaitFor([&] { return nsq.records(QStringLiteral("child")).size() >= n; },
                                   TestTime::ms(kWaitMs));
        }
        case Kind::Driver:
            if (!QDir().mkpath(c->getDirverPath()) ||
                !QFile::copy(QStringLiteral(KIV_STANDIN_DRIVER_DIR "/KIVdrivert.exe"),
                             c->getDirverPath() + QStringLiteral("/KIVdrivert.exe")))
                return false;
            c->setPortForProgrameProxy(EngineStandin::freeTcpPort());
            c->createPortInfoList();
            c->startProgramProxyThread();
            return QTest::qWaitFor(
                [this] {
                    return !JsonLines::read(driverRecord, QStringLiteral("listening")).isEmpty() &&
                           !JsonLines::read(driverRecord, QStringLiteral("child")).isEmpty();
                },
                TestTime::ms(kWaitMs));
        }
        return false;
    }

    // Each start's process with its child, in the order of starting.
    QList<QList<qint64>> starts() const
    {
        QList<QList<qint64>> out;
        switch (kind) {
        case Kind::Engine: {
            const EngineStandin engine(env.programDir());
            const QList<QJsonObject> engines = engine.records(QStringLiteral("start"));
            const QList<QJsonObject> socks = engine.records(QStringLiteral("socks"));
            for (int i = 0; i < engines.size(); ++i)
                out.append({pidOf(engines.at(i)), i < socks.size() ? pidOf(socks.at(i)) : 0});
            break;
        }
        case Kind::Nsq: {
            const NsqStandin nsq(env.programDir());
            const QList<QJsonObject> started = nsq.records(QStringLiteral("started"));
            const QList<QJsonObject> children = nsq.records(QStringLiteral("child"));
            for (int i = 0; i < started.size(); ++i)
                out.append({pidOf(started.at(i)),
                            i < children.size() ? pidOf(children.at(i), "child") : 0});
            break;
        }
        case Kind::Driver: {
            const QList<QJsonObject> started =
                JsonLines::read(driverRecord, QStringLiteral("start"));
            const QList<QJsonObject> children =
                JsonLines::read(driverRecord, QStringLiteral("child"));
            for (int i = 0; i < started.size(); ++i)
                out.append({pidOf(started.at(i)),
                            i < children.size() ? pidOf(children.at(i), "child") : 0});
            break;
        }
        }
        return out;
    }
    QList<qint64> everyProcess() const
    {
        QList<qint64> all;
        for (const QList<qint64> &s : starts())
            all += s;
        all.removeAll(0);
        return all;
    }

    // A process of the same image name that the client did not start (a copy of sleep,
    // started detached, so no kill scope of this test reaches it either).
    bool startBystander()
    {
        const QString dir = env.root() + QStringLiteral("/elsewhere");
        const QString image = dir + QLatin1Char('/') + imageName(kind);
        return QDir().mkpath(dir) && QFile::copy(QStringLiteral("/bin/sleep"), image) &&
               QFile::setPermissions(image,
                                     QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) &&
               QProcess::startDetached(image, {QStringLiteral("600")}, QString(), &bystander) &&
               QTest::qWaitFor([this] { return ProcTree::alive(bystander); },
                               TestTime::ms(kWaitMs));
    }

    Kind kind;
    TestEnv env;
    RecordingParts parts;
    FakeTransport transport;
    std::unique_ptr<Controller> c;
    QString driverRecord;
    qint64 bystander = 0;
};

QString describe(const QList<qint64> &pids)
{
    QStringList out;
    for (qint64 pid : pids)
        out << QString::number(pid) +
                   (ProcTree::alive(pid) ? QStringLiteral(" (running)") : QString());
    return out.join(QStringLiteral(", "));
}

} // namespace

class TestStartedProcesses : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(QFileInfo::exists(QStringLiteral(KIV_STANDIN_DRIVER_DIR "/KIVdrivert.exe")));
    }

    void endsAtItsStop_data()
    {
        QTest::addColumn<int>("kindValue");
        QTest::addColumn<int>("stopValue");
        QTest::newRow("engine executable, engine stop")
            << int(Kind::Engine) << int(Stop::EngineStop);
        QTest::newRow("engine executable, shut-down") << int(Kind::Engine) << int(Stop::ShutDown);
        QTest::newRow("engine executable, a second start")
            << int(Kind::Engine) << int(Stop::StartAgain);
        QTest::newRow("engine executable, the client ends")
            << int(Kind::Engine) << int(Stop::ClientEnds);
        QTest::newRow("NSQ client, engine stop") << int(Kind::Nsq) << int(Stop::EngineStop);
        QTest::newRow("NSQ client, shut-down") << int(Kind::Nsq) << int(Stop::ShutDown);
        QTest::newRow("NSQ client, a new sign-in") << int(Kind::Nsq) << int(Stop::StartAgain);
        QTest::newRow("NSQ client, the client ends") << int(Kind::Nsq) << int(Stop::ClientEnds);
        QTest::newRow("driver tool, switch off") << int(Kind::Driver) << int(Stop::SwitchOff);
        QTest::newRow("driver tool, shut-down") << int(Kind::Driver) << int(Stop::ShutDown);
        QTest::newRow("driver tool, the client ends") << int(Kind::Driver) << int(Stop::ClientEnds);
    }

    void endsAtItsStop()
    {
        QFETCH(int, kindValue);
        QFETCH(int, stopValue);
        const auto kind = Kind(kindValue);
        const auto stop = Stop(stopValue);
        Fixture f(kind);
        QVERIFY(f.start(1));
        const QList<qint64> first = f.starts().value(0);
        QCOMPARE(first.size(), 2);
        for (qint64 pid : first)
            QVERIFY2(pid > 0 && ProcTree::alive(pid), qPrintable(describe(first)));
        // A child of this test, which its parent-death signal ties to it, whatever thread
        // asked for the start.
        QVERIFY(ProcTree::childrenOf(QCoreApplication::applicationPid()).contains(first.at(0)));
        QVERIFY(f.startBystander());

        switch (stop) {
        case Stop::EngineStop:
            f.c->stopProxyV2();
            break;
        case Stop::SwitchOff:
            f.c->stopProgramProxy(true);
            f.c->stopProxyV2();
            break;
        case Stop::ShutDown:
            f.c->stopProgramProxy(false);
            f.c->stopProxyV2();
            break;
        case Stop::StartAgain:
            QVERIFY(f.start(2));
            break;
        case Stop::ClientEnds:
            f.c.reset();
            break;
        }
        for (qint64 pid : first)
            QTRY_VERIFY2_WITH_TIMEOUT(!ProcTree::alive(pid), qPrintable(describe(first)),
                                      TestTime::ms(kWaitMs));
        if (stop == Stop::StartAgain) {
            const QList<qint64> second = f.starts().value(1);
            QCOMPARE(second.size(), 2);
            for (qint64 pid : second)
                QVERIFY2(ProcTree::alive(pid), qPrintable(describe(second)));
        }
        QVERIFY(ProcTree::alive(f.bystander));
    }
};

QTEST_GUILESS_MAIN(TestStartedProcesses)
#include "tst_startedprocesses.moc"
