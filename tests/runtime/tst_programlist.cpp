// The program list through the Controller with its own owner: adding (what is refused,
// links, icons), removing, launch options and the driver commands against the stand-in
// driver tool; starting and ending the listed programs with the stand-in program
// (tests/standins/program), which records its arguments and can ignore SIGTERM.
#include <QtTest>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <csignal>
#include <memory>

#include "core/base/appstate.h"
#include "core/controller.h"
#include "enginestandin.h"
#include "jsonlines.h"
#include "logcapture.h"
#include "model/processinfo.h"
#include "model/userinfo.h"
#include "platform/dnsflush.h"
#include "platform/elevatedlauncher.h"
#include "platform/programlauncher.h"
#include "proctree.h"
#include "programlistowner.h"
#include "recordingparts.h"
#include "runtime/programlistcontrol.h"
#include "testenv.h"
#include "testtime.h"

namespace {

// Upper bound for each wait, scaled by TestTime::ms.
constexpr int kWaitMs = 15000;

QString builtTool()
{
    // The path is fixed at build time from KIV_STANDIN_DRIVER_DIR; initTestCase fails early if the
    // file is missing.
    return QStringLiteral(KIV_STANDIN_DRIVER_DIR "/KIVdrivert.exe");
}

QString builtProgram()
{
    return QStringLiteral(KIV_STANDIN_PROGRAM_DIR "/kivstandinprogram");
}

// A copy of the stand-in program (or an empty file) under `name` in `dir`.
QString placeProgram(const QString &dir, const QString &name, bool executable = true,
                     bool standin = true)
{
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name;
    // The old file is removed first because QFile::copy does not overwrite an existing file.
    QFile::remove(path);
    if (standin) {
        QFile::copy(builtProgram(), path);
    } else {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("data");
    }
    // Permissions are owner-only; without ExeOwner the file is a plain, non-executable file, as
    // the refused-add and refused-start rows need.
    QFile::Permissions perms = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        perms |= QFile::ExeOwner;
    QFile::setPermissions(path, perms);
    return path;
}

QString fileUrl(const QString &path)
{
    return QUrl::fromLocalFile(path).toString();
}

// Builds a Controller from recording parts and points the helper programs at record files in the
// test root. It copies the driver tool to where the controller expects it and hooks the DNS flush
// and the elevated start. The destructor undoes this.
struct Fixture
{
    Fixture()
    {
        driverRecord = env.root() + QStringLiteral("/driver.jsonl");
        programRecord = env.root() + QStringLiteral("/program.jsonl");
        // The child programs read these variables. An empty KIV_PROGRAM_IGNORE_TERM makes programs
        // obey SIGTERM unless a test sets it before a start.
        qputenv("KIV_DRIVER_RECORD", driverRecord.toUtf8());
        qputenv("KIV_DRIVER_MODE", QByteArray());
        qputenv("KIV_PROGRAM_RECORD", programRecord.toUtf8());
        qputenv("KIV_PROGRAM_IGNORE_TERM", QByteArray());
        AppEnvironment app = env.appEnvironment();
        app.deployment.localIp = QStringLiteral("127.0.0.1");
        ControllerParts p = parts.parts();
        p.programProxy = nullptr; // the driver tool's own owner
        p.programList = nullptr;  // the owner under test
        c = std::make_unique<Controller>(app, p);
        // The driver tool listens on a free port, so parallel runs do not clash.
        c->setPortForProgrameProxy(EngineStandin::freeTcpPort());
        c->createPortInfoList();
        bin = env.root() + QStringLiteral("/bin");
        // ok records whether the tool is in place; only the tests that start the driver check it.
        ok = QDir().mkpath(c->getDirverPath()) &&
             QFile::copy(builtTool(), c->getDirverPath() + QStringLiteral("/KIVdrivert.exe"));
        // The comma operator records the call, then returns true, so tests can count flushes
        // without flushing anything.
        DnsFlush::setFlusher([this] { return parts.log.record("dnsFlush"), true; });
        ElevatedLauncher::setStarter(
            [this](const QString &program, const QStringList &args, bool visible, qint64 *pid) {
                // Starts the tool for real and keeps its pid, so the destructor can kill it.
                const int r = ProgramLauncher::open(program, args, visible, pid);
                if (pid)
                    toolPid = *pid;
                return r;
            });
    }
    ~Fixture()
    {
        // The controller goes first, and the hooks are cleared after it, so no hook can reach this
        // dead fixture. Then any recorded process still alive is killed.
        c.reset();
        ElevatedLauncher::setStarter({});
        DnsFlush::setFlusher({});
        if (toolPid > 0 && ProcTree::alive(toolPid))
            ::kill(pid_t(toolPid), SIGKILL);
        for (const QJsonObject &o : JsonLines::read(programRecord)) {
            const qint64 pid = o.value(QStringLiteral("pid")).toVariant().toLongLong();
            if (ProcTree::alive(pid))
                ::kill(pid_t(pid), SIGKILL);
        }
    }

    QStringList driverCommands() const
    {
        QStringList out;
        // Takes the text of each record JsonLines::read returns for "command", in file order.
        for (const QJsonObject &o : JsonLines::read(driverRecord, QStringLiteral("command")))
            out << o.value(QStringLiteral("text")).toString();
        return out;
    }
    // The commands after the rule commands the tool gets when it says where it listens.
    QStringList listCommands() const
    {
        QStringList out;
        for (const QString &cmd : driverCommands()) {
            // Only ADD and DELETE commands concern the program list; other commands are dropped.
            if (cmd.startsWith(QLatin1String("ADD ")) || cmd.startsWith(QLatin1String("DELETE ")))
                out << cmd;
        }
        return out;
    }
    bool startDriver()
    {
        c->startProgramProxyThread();
        // The driver counts as up once two commands are recorded.
        return QTest::qWaitFor([this] { return driverCommands().size() >= 2; },
                               TestTime::ms(kWaitMs));
    }
    // Adds a program that is surely accepted and waits for its command: every command
    // asked for before it has arrived by then.
    bool settle()
    {
        // A new name each call, because adding a name already listed does nothing.
        ++sentinels;
        const QString name = QStringLiteral("sentinel%1.exe").arg(sentinels);
        c->addPrograme(fileUrl(placeProgram(bin, name, false, false)));
        return QTest::qWaitFor(
            [&] { return listCommands().contains(QStringLiteral("ADD ") + name); },
            TestTime::ms(kWaitMs));
    }
    QStringList names()
    {
        // The list ends with the add tile, whose name is empty.
        QStringList out;
        for (QObject *o : c->getProcessInfoList())
            out << qobject_cast<ProcessInfo *>(o)->getName();
        return out;
    }
    ProcessInfo *entry(const QString &name)
    {
        for (QObject *o : c->getProcessInfoList()) {
            auto *p = qobject_cast<ProcessInfo *>(o);
            if (p->getName() == name)
                return p;
        }
        return nullptr;
    }
    // Counts only the recorded saveProgramList calls, whatever file they name.
    int saves() const { return parts.log.calls.filter(QStringLiteral("saveProgramList:")).size(); }
    // The start records (a SIGTERM's record has an "event").
    QList<QJsonObject> starts() const
    {
        QList<QJsonObject> out;
        for (const QJsonObject &o : JsonLines::read(programRecord))
            if (!o.contains(QStringLiteral("event")))
                out << o;
        return out;
    }
    QList<qint64> terminated() const
    {
        QList<qint64> out;
        // The pids of the records JsonLines::read returns for "term", one per SIGTERM a program
        // received.
        for (const QJsonObject &o : JsonLines::read(programRecord, QStringLiteral("term")))
            out << o.value(QStringLiteral("pid")).toVariant().toLongLong();
        return out;
    }

    TestEnv env;
    RecordingParts parts;
    std::unique_ptr<Controller> c;
    QString driverRecord;
    QString programRecord;
    QString bin;
    bool ok = false;
    qint64 toolPid = 0;
    int sentinels = 0;
};

} // namespace

class TestProgramList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        EngineStandin::adoptOrphans();
        QVERIFY2(QFileInfo::exists(builtTool()), qPrintable(builtTool()));
        QVERIFY2(QFileInfo::exists(builtProgram()), qPrintable(builtProgram()));
        // The user name becomes part of the saved list's file name, alice_progameList.json.
        UserInfo::getInstance()->setUserName(QStringLiteral("alice"));
    }

    // What one URL adds, with the driver tool running: the entry before the add tile, its
    // icon, the save and "ADD "; or nothing at all.
    void addOne_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("added"); // empty: refused
        // The icon's expected file name under program_image; empty when refused.
        QTest::addColumn<QString>("icon");
        // A plain file is accepted by its .exe name; without that suffix it needs the executable
        // bit, as tool2 and notes show.
        QTest::newRow("tool.exe") << "plain"
                                  << "tool.exe"
                                  << "tool.exe"
                                  << "tool.png";
        QTest::newRow("executable tool2") << "exec"
                                          << "tool2"
                                          << "tool2"
                                          << "tool2.png";
        QTest::newRow("notes, not executable") << "plain"
                                               << "notes"
                                               << ""
                                               << "";
        QTest::newRow(".txt") << "plain"
                              << "readme.txt"
                              << ""
                              << "";
        // The client's own names are refused whatever their case, and KivLocalProxy.exe is refused
        // even when executable.
        QTest::newRow("KivProxy.exe") << "plain"
                                      << "KivProxy.exe"
                                      << ""
                                      << "";
        QTest::newRow("kivproxy.exe") << "plain"
                                      << "kivproxy.exe"
                                      << ""
                                      << "";
        QTest::newRow("KivLocalProxy.exe") << "exec"
                                           << "KivLocalProxy.exe"
                                           << ""
                                           << "";
        QTest::newRow("missing file") << "missing"
                                      << "gone.exe"
                                      << ""
                                      << "";
        QTest::newRow("a folder") << "folder"
                                  << "dir.exe"
                                  << ""
                                  << "";
        QTest::newRow("non-file URL") << "http"
                                      << "web.exe"
                                      << ""
                                      << "";
        // Names holding * or a backslash are refused.
        QTest::newRow("name with *") << "plain"
                                     << "st*r.exe"
                                     << ""
                                     << "";
        QTest::newRow("name with \\") << "plain"
                                      << "back\\slash.exe"
                                      << ""
                                      << "";
    }

    void addOne()
    {
        QFETCH(QString, kind);
        QFETCH(QString, file);
        QFETCH(QString, added);
        QFETCH(QString, icon);
        // A fresh fixture per row, so no entry, save or command carries over.
        Fixture f;
        QVERIFY(f.ok);
        QVERIFY(f.startDriver());
        QString url;
        const QString path = f.bin + QLatin1Char('/') + file;
        if (kind == QLatin1String("plain"))
            url = fileUrl(placeProgram(f.bin, file, false, false));
        else if (kind == QLatin1String("exec"))
            url = fileUrl(placeProgram(f.bin, file));
        else if (kind == QLatin1String("missing"))
            url = fileUrl(path);
        else if (kind == QLatin1String("folder"))
            url = (QDir().mkpath(path), fileUrl(path));
        else
            url = QStringLiteral("http://127.0.0.1/") + file;

        f.c->addPrograme(url);
        if (added.isEmpty()) {
            // A refused URL leaves only the tile, saves nothing and adds no name.
            QCOMPARE(f.names(), QStringList{QString()});
            QCOMPARE(f.saves(), 0);
            QVERIFY(f.c->getProgramNameList().isEmpty());
            // settle proves no ADD was sent for the refused file: the only list command is the
            // sentinel's.
            QVERIFY(f.settle());
            QCOMPARE(f.listCommands(), QStringList{QStringLiteral("ADD sentinel1.exe")});
            return;
        }
        QCOMPARE(f.names(), (QStringList{added, QString()}));
        ProcessInfo *p = f.entry(added);
        // The first entry gets id 1.
        QCOMPARE(p->getId(), 1);
        QCOMPARE(p->getPath(), path);
        QCOMPARE(p->getParm(), QString());
        const QString iconPath = f.c->getConfigDir() + QStringLiteral("/program_image/") + icon;
        QCOMPARE(p->getImage(), QUrl::fromLocalFile(iconPath));
        QCOMPARE(p->getImage().toString(), QStringLiteral("file://") + iconPath);
        QCOMPARE(QImage(iconPath).size(), QSize(28, 28));
        QCOMPARE(f.c->getProgramNameList(), QStringList{added});
        // Exactly one save, named after the user.
        QCOMPARE(f.parts.log.calls.filter(QStringLiteral("saveProgramList:")),
                 QStringList{QStringLiteral("saveProgramList:alice_progameList.json")});
        QTRY_COMPARE_WITH_TIMEOUT(f.listCommands(), QStringList{QStringLiteral("ADD ") + added},
                                  TestTime::ms(kWaitMs));
        // The tile stays last and qId counts the entries before the insertion.
        f.c->addPrograme(fileUrl(placeProgram(f.bin, QStringLiteral("second.exe"), false, false)));
        QCOMPARE(f.names(), (QStringList{added, QStringLiteral("second.exe"), QString()}));
        QCOMPARE(f.entry(QStringLiteral("second.exe"))->getId(), 2);
    }

    // The rules between entries: repeats, links, icon names, removals, options, the
    // whole list to the driver tool.
    void listRules()
    {
        Fixture f;
        QVERIFY(f.ok);
        QVERIFY(f.startDriver());
        const QString tool = placeProgram(f.bin, QStringLiteral("tool.exe"), false, false);
        f.c->addPrograme(fileUrl(tool));
        const int saves = f.saves();
        // Adding an already listed path changes neither the list nor the save count.
        f.c->addPrograme(fileUrl(tool)); // again: nothing
        QCOMPARE(f.names(), (QStringList{QStringLiteral("tool.exe"), QString()}));
        QCOMPARE(f.saves(), saves);

        // A link whose target under " (x86)" is missing stands for the target without it.
        const QString real = placeProgram(f.env.root() + QStringLiteral("/Program Files/App"),
                                          QStringLiteral("app.exe"), false, false);
        const QString link = f.bin + QStringLiteral("/App.lnk");
        QVERIFY(
            QFile::link(f.env.root() + QStringLiteral("/Program Files (x86)/App/app.exe"), link));
        f.c->addPrograme(fileUrl(link));
        QVERIFY(f.entry(QStringLiteral("app.exe")));
        QCOMPARE(f.entry(QStringLiteral("app.exe"))->getPath(), real);

        // app.exe and app.helper.exe share a base name, not an icon; tool.exe keeps tool.png.
        f.c->addPrograme(
            fileUrl(placeProgram(f.bin, QStringLiteral("app.helper.exe"), false, false)));
        const QUrl appIcon = f.entry(QStringLiteral("app.exe"))->getImage();
        const QUrl helperIcon = f.entry(QStringLiteral("app.helper.exe"))->getImage();
        QCOMPARE(QFileInfo(appIcon.toLocalFile()).fileName(), QStringLiteral("app.png"));
        QVERIFY(appIcon != helperIcon);
        // The helper's icon falls back to "app-" plus eight hex digits, because app.png is already
        // taken; iconFileNames shows these are the start of the SHA-256 of the full name.
        QVERIFY(QRegularExpression(QStringLiteral("^app-[0-9a-f]{8}\\.png$"))
                    .match(QFileInfo(helperIcon.toLocalFile()).fileName())
                    .hasMatch());
        QVERIFY(QFileInfo::exists(appIcon.toLocalFile()));
        QVERIFY(QFileInfo::exists(helperIcon.toLocalFile()));
        QCOMPARE(
            QFileInfo(f.entry(QStringLiteral("tool.exe"))->getImage().toLocalFile()).fileName(),
            QStringLiteral("tool.png"));
        // Waits until every earlier ADD has arrived, so before is complete.
        QVERIFY(f.settle());
        const QStringList before = f.listCommands();

        // An unlisted removal sends and saves nothing; setLaunchOptions unlisted saves.
        int s = f.saves();
        f.c->delPrograme(QStringLiteral("nothere.exe"));
        QCOMPARE(f.saves(), s);
        // An unlisted name still returns true and is saved.
        QVERIFY(f.c->setLaunchOptions(QStringLiteral("nothere.exe"), QStringLiteral("-x")));
        QCOMPARE(f.saves(), s + 1);
        QVERIFY(f.c->setLaunchOptions(QStringLiteral("tool.exe"), QStringLiteral("-y")));
        QCOMPARE(f.entry(QStringLiteral("tool.exe"))->getParm(), QStringLiteral("-y"));

        // A listed removal: the entry, its name, a save and "DELETE ".
        f.c->delPrograme(QStringLiteral("app.exe"));
        QVERIFY(!f.entry(QStringLiteral("app.exe")));
        QVERIFY(!f.c->getProgramNameList().contains(QStringLiteral("app.exe")));
        // One save for each setLaunchOptions and one for the removal: s + 3.
        QCOMPARE(f.saves(), s + 3);
        QTRY_COMPARE_WITH_TIMEOUT(f.listCommands().mid(before.size()),
                                  QStringList{QStringLiteral("DELETE app.exe")},
                                  TestTime::ms(kWaitMs));

        // The whole list: the flush first, then one "ADD " per program, none for the tile.
        f.c->delPrograme(QStringLiteral("app.helper.exe"));
        f.c->delPrograme(QStringLiteral("sentinel1.exe"));
        // Three DELETEs, for app.exe, app.helper.exe and sentinel1.exe.
        QTRY_COMPARE_WITH_TIMEOUT(f.listCommands().size(), before.size() + 3,
                                  TestTime::ms(kWaitMs));
        const int flushes = f.parts.log.count(QStringLiteral("dnsFlush"));
        const int commands = f.listCommands().size();
        // Only tool.exe is left, so one flush and a single ADD follow.
        f.c->addAllProxyProgramToDriver();
        QCOMPARE(f.parts.log.count(QStringLiteral("dnsFlush")), flushes + 1);
        QTRY_COMPARE_WITH_TIMEOUT(f.listCommands().mid(commands),
                                  QStringList{QStringLiteral("ADD tool.exe")},
                                  TestTime::ms(kWaitMs));
        f.c->addPrograme(fileUrl(placeProgram(f.bin, QStringLiteral("tool3.exe"), false, false)));
        // Two more commands: the ADD tool.exe just sent and the ADD tool3.exe of this add.
        QTRY_COMPARE_WITH_TIMEOUT(f.listCommands().size(), commands + 2, TestTime::ms(kWaitMs));
        // The whole list is now tool.exe and tool3.exe, in list order.
        f.c->addAllProxyProgramToDriver();
        QTRY_COMPARE_WITH_TIMEOUT(
            f.listCommands().mid(commands + 2),
            (QStringList{QStringLiteral("ADD tool.exe"), QStringLiteral("ADD tool3.exe")}),
            TestTime::ms(kWaitMs));
        // The same list is removed in the same order.
        f.c->delAllProxyProgramToDriver();
        QTRY_COMPARE_WITH_TIMEOUT(
            f.listCommands().mid(commands + 4),
            (QStringList{QStringLiteral("DELETE tool.exe"), QStringLiteral("DELETE tool3.exe")}),
            TestTime::ms(kWaitMs));
    }

    // The options split once by the rules of QProcess::splitCommand, no shell between.
    void startArguments_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("parm");
        QTest::addColumn<QStringList>("args");
        QTest::newRow("quoted blank")
            << "prog"
            << "--a \"b c\"" << QStringList{QStringLiteral("--a"), QStringLiteral("b c")};
        // An unclosed quote runs to the end of the text.
        QTest::newRow("unbalanced quote")
            << "prog"
            << "--a \"b c" << QStringList{QStringLiteral("--a"), QStringLiteral("b c")};
        // Shell characters reach the program as literal arguments.
        QTest::newRow("shell characters")
            << "prog"
            << "; touch x && echo $HOME"
            << QStringList{QStringLiteral(";"),  QStringLiteral("touch"), QStringLiteral("x"),
                           QStringLiteral("&&"), QStringLiteral("echo"),  QStringLiteral("$HOME")};
        // Blanks and & in the program's own name still give no arguments when the options are
        // empty.
        QTest::newRow("path with blanks and &") << "my prog & co"
                                                << "" << QStringList();
    }

    void startArguments()
    {
        QFETCH(QString, file);
        QFETCH(QString, parm);
        QFETCH(QStringList, args);
        Fixture f;
        // Executable program copies, so the start itself succeeds.
        const QString path = placeProgram(f.bin, file);
        QVERIFY(f.c->startProgramByName(path, parm));
        QTRY_COMPARE_WITH_TIMEOUT(f.starts().size(), 1, TestTime::ms(kWaitMs));
        QCOMPARE(f.starts().first().value(QStringLiteral("args")).toVariant().toStringList(), args);
        QCOMPARE(f.starts().first().value(QStringLiteral("name")).toString(), file);
        // The process check ignores case, so the upper-case name is found too.
        QVERIFY(f.c->judgeProcessExist(file));
        QVERIFY(f.c->judgeProcessExist(file.toUpper()));
    }

    void startRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing file") << "missing";
        QTest::newRow("not executable") << "plain";
        QTest::newRow("folder") << "folder";
    }

    void startRefused()
    {
        QFETCH(QString, kind);
        Fixture f;
        QString path = f.bin + QStringLiteral("/x");
        if (kind == QLatin1String("plain"))
            path = placeProgram(f.bin, QStringLiteral("x"), false);
        else if (kind == QLatin1String("folder"))
            QDir().mkpath(path);
        // Each kind is refused, and no process named x appears.
        QVERIFY(!f.c->startProgramByName(path, QString()));
        QVERIFY(!f.c->judgeProcessExist(QStringLiteral("x")));
    }

    // The listed programs start with their options; browsers go to the browser tools.
    void runListed()
    {
        Fixture f;
        const QString prog = placeProgram(f.bin, QStringLiteral("worker"));
        const QString fox = placeProgram(f.bin, QStringLiteral("firefox"));
        placeProgram(f.bin, QStringLiteral("google-chrome"));
        f.c->addPrograme(fileUrl(prog));
        f.c->addPrograme(fileUrl(fox));
        f.c->addPrograme(fileUrl(f.bin + QStringLiteral("/google-chrome")));
        f.c->setLaunchOptions(QStringLiteral("worker"), QStringLiteral("-n \"one two\""));
        f.c->setLaunchOptions(QStringLiteral("firefox"), QStringLiteral("-P x"));
        // Clears the log so that only the calls of this run are compared.
        f.parts.log.calls.clear();
        f.c->autoRunAppWhenProxyChangeFunc();
        // firefox goes to the browser call with its path and options joined by |; google-chrome's
        // call takes no options. Only worker starts directly, with its options split into two
        // arguments.
        QCOMPARE(f.parts.log.calls, (QStringList{QStringLiteral("startFixefoxProgram:") + fox +
                                                     QStringLiteral("|-P x"),
                                                 QStringLiteral("startChromeProgram")}));
        QTRY_COMPARE_WITH_TIMEOUT(f.starts().size(), 1, TestTime::ms(kWaitMs));
        QCOMPARE(f.starts().first().value(QStringLiteral("args")).toVariant().toStringList(),
                 (QStringList{QStringLiteral("-n"), QStringLiteral("one two")}));
    }

    // Closing: SIGTERM, SIGKILL after 3 s to the same processes only; the client's own
    // tools are never ended by name; a start asked for meanwhile follows the end.
    void closeListed()
    {
        Fixture f;
        const QString soft = placeProgram(f.bin, QStringLiteral("soft"));
        const QString hard = placeProgram(f.bin, QStringLiteral("hard"));
        const QString engine = placeProgram(f.bin, QStringLiteral("KivLocalProxy.exe"));
        f.c->addPrograme(fileUrl(soft));
        f.c->addPrograme(fileUrl(hard));
        QVERIFY(f.c->startProgramByName(soft, QString()));
        // Set only before hard and the engine start, so those two ignore SIGTERM while soft obeys
        // it.
        qputenv("KIV_PROGRAM_IGNORE_TERM", "1");
        QVERIFY(f.c->startProgramByName(hard, QString()));
        QVERIFY(f.c->startProgramByName(engine, QString()));
        QTRY_COMPARE_WITH_TIMEOUT(f.starts().size(), 3, TestTime::ms(kWaitMs));
        auto pidOf = [&f](int i) {
            return f.starts().at(i).value(QStringLiteral("pid")).toVariant().toLongLong();
        };
        // The pids come from the start records in the order the three started.
        const qint64 softPid = pidOf(0), hardPid = pidOf(1), enginePid = pidOf(2);

        QElapsedTimer clock;
        clock.start();
        const qint64 closedAt = QDateTime::currentMSecsSinceEpoch();
        // Returns true for this start of the closing.
        QVERIFY(f.c->autoCloseFilterProgram());
        // SIGTERM ends a program that listens to it.
        QTRY_VERIFY_WITH_TIMEOUT(f.terminated().contains(softPid), TestTime::ms(kWaitMs));
        QTRY_VERIFY_WITH_TIMEOUT(!ProcTree::alive(softPid), TestTime::ms(kWaitMs));
        // hard ignores SIGTERM, so it is still alive after soft is gone.
        QVERIFY(ProcTree::alive(hardPid));
        // Started again within the 3 s: not one of the processes asked to end.
        QVERIFY(f.c->startProgramByName(hard, QString()));
        QTRY_COMPARE_WITH_TIMEOUT(f.starts().size(), 4, TestTime::ms(kWaitMs));
        const qint64 againPid = pidOf(3);
        // The listed programs' start waits for the end under way.
        qputenv("KIV_PROGRAM_IGNORE_TERM", QByteArray());
        // The start is held back while the end runs, so no new start record appears yet.
        f.c->autoRunAppWhenProxyChangeFunc();
        QCOMPARE(f.starts().size(), 4);
        QTRY_VERIFY_WITH_TIMEOUT(!ProcTree::alive(hardPid), TestTime::ms(kWaitMs));
        // hard ends only at the SIGKILL, about 3 s after the closing; 2900 ms leaves a small
        // margin.
        QVERIFY2(clock.elapsed() >= 2900, "SIGKILL only after 3 s");
        // soft and hard start again, two more records, each no earlier than the SIGKILL.
        QTRY_COMPARE_WITH_TIMEOUT(f.starts().size(), 6, TestTime::ms(kWaitMs));
        for (int i = 4; i < 6; ++i)
            QVERIFY(f.starts().at(i).value(QStringLiteral("ms")).toVariant().toLongLong() >=
                    closedAt + 2900);
        // againPid was not among the processes asked to end, and the engine's name is never ended
        // by name, so both survive.
        QVERIFY(ProcTree::alive(againPid));
        QVERIFY(ProcTree::alive(enginePid));
    }

    // endProgramsThen: names that are no plain file names or name the client's tools are
    // left alone; `then` runs after the end, on this thread, also when nothing ran.
    void endProgramsThen()
    {
        // Uses ProgramListOwner, with no Controller in between.
        ProgramListOwner f;
        ProgramListControl &owner = f.owner;
        const QString bin = f.env.root() + QStringLiteral("/bin");
        const QString record = f.env.root() + QStringLiteral("/program.jsonl");
        qputenv("KIV_PROGRAM_RECORD", record.toUtf8());
        qputenv("KIV_PROGRAM_IGNORE_TERM", QByteArray());
        QStringList names{QStringLiteral("KIVdrivert.exe"), QStringLiteral("nsqclient.exe"),
                          QStringLiteral("kivproxy.exe"), QStringLiteral("pl*in")};
        // Each client tool name and "pl*in" is started as a running program.
        for (const QString &n : names)
            ProgramLauncher::open(placeProgram(bin, n), {}, false);
        const QString plain = placeProgram(bin, QStringLiteral("plain"));
        ProgramLauncher::open(plain, {}, false);
        // Four named programs plus plain make five start records.
        QTRY_COMPARE_WITH_TIMEOUT(JsonLines::read(record).size(), 5, TestTime::ms(kWaitMs));
        QList<qint64> pids;
        for (const QJsonObject &o : JsonLines::read(record))
            pids << o.value(QStringLiteral("pid")).toVariant().toLongLong();
        qint64 plainPid = 0;
        for (const QJsonObject &o : JsonLines::read(record))
            if (o.value(QStringLiteral("name")).toString() == QLatin1String("plain"))
                plainPid = o.value(QStringLiteral("pid")).toVariant().toLongLong();

        bool done = false;
        // "*" and "pl*in" are no plain file names and the rest name the client's tools, so only
        // plain should end.
        owner.endProgramsThen(names + QStringList{QStringLiteral("*"), QStringLiteral("plain")},
                              [&] { done = !ProcTree::alive(plainPid); });
        // then has not run yet: it runs later on this thread.
        QVERIFY(!done);
        QTRY_VERIFY_WITH_TIMEOUT(done, TestTime::ms(kWaitMs));
        // Every other process must still be alive; each is killed after the check to clean up.
        for (qint64 pid : pids) {
            if (pid == plainPid)
                continue;
            const bool alive = ProcTree::alive(pid);
            ::kill(pid_t(pid), SIGKILL);
            QVERIFY(alive);
        }
        bool empty = false;
        // then runs even when nothing matches, also later rather than inside the call.
        owner.endProgramsThen({QStringLiteral("nothing-runs-under-this")}, [&] { empty = true; });
        QVERIFY(!empty);
        QTRY_VERIFY_WITH_TIMEOUT(empty, TestTime::ms(kWaitMs));
    }

    // A start of the listed programs asked for while ended ones are still exiting follows
    // their end, unless it was cancelled meanwhile (the rotation's stop).
    void waitingStartFollowsTheEnd_data()
    {
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("follows the end") << false;
        QTest::newRow("cancelled") << true;
    }

    void waitingStartFollowsTheEnd()
    {
        QFETCH(bool, cancelled);
        ProgramListOwner f;
        ProgramListControl &owner = f.owner;
        const QString record = f.env.root() + QStringLiteral("/program.jsonl");
        qputenv("KIV_PROGRAM_RECORD", record.toUtf8());
        const QString hard = placeProgram(f.env.root() + QStringLiteral("/bin"),
                                          QStringLiteral("hard-%1").arg(cancelled));
        owner.addPrograme(fileUrl(hard));
        // Set only for this start, then cleared, so the program started afterwards obeys SIGTERM.
        qputenv("KIV_PROGRAM_IGNORE_TERM", "1");
        QVERIFY(owner.startProgramByName(hard, QString()));
        QTRY_COMPARE_WITH_TIMEOUT(JsonLines::read(record).size(), 1, TestTime::ms(kWaitMs));
        const qint64 pid =
            JsonLines::read(record).first().value(QStringLiteral("pid")).toVariant().toLongLong();
        qputenv("KIV_PROGRAM_IGNORE_TERM", QByteArray());

        QSignalSpy ended(&owner, &ProgramListControl::programsEnded);
        LogCapture logs;
        // The end starts first, so the start asked for next has to wait for it.
        owner.autoCloseFilterProgram();
        owner.autoRunAppWhenProxyChangeFunc();
        // Nothing starts while the end is under way.
        QCOMPARE(logs.count(QStringLiteral("startProgramByName success")), 0);
        if (cancelled)
            owner.cancelDeferredRun();
        // programsEnded is emitted once the ended program is gone.
        QVERIFY(ended.wait(TestTime::ms(kWaitMs)));
        QVERIFY(!ProcTree::alive(pid));
        // The start runs before the end is announced.
        QCOMPARE(logs.count(QStringLiteral("startProgramByName success")), cancelled ? 0 : 1);
        const auto starts = [&record] {
            int n = 0;
            for (const QJsonObject &o : JsonLines::read(record))
                n += o.contains(QStringLiteral("event")) ? 0 : 1;
            return n;
        };
        // The first start, plus the restart unless it was cancelled.
        QTRY_COMPARE_WITH_TIMEOUT(starts(), cancelled ? 1 : 2, TestTime::ms(kWaitMs));
        // Kills whatever is still running, including the restarted program.
        for (const QJsonObject &o : JsonLines::read(record)) {
            const qint64 started = o.value(QStringLiteral("pid")).toVariant().toLongLong();
            if (ProcTree::alive(started))
                ::kill(pid_t(started), SIGKILL);
        }
    }

    // The pool task of Stop Proxy: the same rule, without the GUI thread waiting.
    void closeOnPoolTask()
    {
        Fixture f;
        const QString hard = placeProgram(f.bin, QStringLiteral("hard"));
        f.c->addPrograme(fileUrl(hard));
        qputenv("KIV_PROGRAM_IGNORE_TERM", "1");
        QVERIFY(f.c->startProgramByName(hard, QString()));
        QTRY_COMPARE_WITH_TIMEOUT(f.starts().size(), 1, TestTime::ms(kWaitMs));
        const qint64 pid = f.starts().first().value(QStringLiteral("pid")).toVariant().toLongLong();
        QElapsedTimer clock;
        clock.start();
        // The closing runs on a pool task, so this call returns before the program ends.
        f.c->autoCloseFilterProgramThread();
        // The program ignores SIGTERM, so it ends only at the kill after the delay: alive
        // here means the call came back without waiting for that end.
        QVERIFY2(ProcTree::alive(pid), "the GUI thread waited for the program's end");
        QTRY_VERIFY_WITH_TIMEOUT(!ProcTree::alive(pid), TestTime::ms(kWaitMs));
        // The kill still comes only after the delay of about 3 s.
        QVERIFY(clock.elapsed() >= 2900);
    }

    // A script runs as its interpreter: its own name is only in /proc/N/comm.
    void scriptFoundByComm()
    {
        Fixture f;
        QDir().mkpath(f.bin);
        const QString script = f.bin + QStringLiteral("/tool.sh");
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nsleep 60\n");
        file.close();
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcess p;
        p.start(script, {});
        // A longer wait, since the script starts its interpreter.
        QVERIFY(p.waitForStarted(TestTime::ms(30000)));
        QTRY_VERIFY_WITH_TIMEOUT(f.c->judgeProcessExist(QStringLiteral("tool.sh")),
                                 TestTime::ms(kWaitMs));
        QVERIFY(f.c->judgeProcessExist(QStringLiteral("TOOL.SH")));
        LogCapture log;
        f.c->killProcess(QStringLiteral("tool.sh"));
        // killProcess logs the command it runs and its result.
        QVERIFY(log.contains(QStringLiteral("cmd: kill tool.sh")));
        QVERIFY(log.contains(QStringLiteral("kill process success")));
        QVERIFY(p.waitForFinished(TestTime::ms(5000)));
        // The script has already ended, so a second kill reports failure.
        f.c->killProcess(QStringLiteral("tool.sh"));
        QVERIFY(log.contains(QStringLiteral("kill process failed")));
        QVERIFY(!f.c->judgeProcessExist(QStringLiteral("tool.sh")));
    }

    void iconFileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("icon");
        // The first eight hex digits of the SHA-256 of the full program name.
        const QString hash = QString::fromLatin1(
            QCryptographicHash::hash("app.helper.exe", QCryptographicHash::Sha256).toHex().left(8));
        QTest::newRow("free") << "tool.exe" << QStringList() << "tool.png";
        // The icon is named after the text before the first dot, so app.helper.exe gives app.png.
        QTest::newRow("first dot") << "app.helper.exe" << QStringList() << "app.png";
        // When that name is taken, the name gets "-" plus the hash.
        QTest::newRow("taken") << "app.helper.exe" << QStringList{QStringLiteral("app.png")}
                               << QStringLiteral("app-") + hash + QStringLiteral(".png");
        // Without a dot the whole name is used, and tool.png being taken does not affect tool2.
        QTest::newRow("no extension")
            << "tool2" << QStringList{QStringLiteral("tool.png")} << "tool2.png";
    }

    void iconFileNames()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, taken);
        QFETCH(QString, icon);
        QCOMPARE(ProgramListControl::iconFileName(name, taken), icon);
    }
};

// QTEST_MAIN creates a QApplication, unlike the widget-free main of the icon test.
QTEST_MAIN(TestProgramList)
#include "tst_programlist.moc"
