#include <QtTest>

#include <csignal>
#include <unistd.h>

#include "platform/processcontrol.h"
#include "platform/programlauncher.h"
#include "proctree.h"
#include "testenv.h"
#include "testtime.h"

using ProcTree::alive;
using ProcTree::childrenOf;

// How long a test waits for a process to start or end (on a loaded machine).
constexpr int kWaitMs = 30000;

namespace {

// Fields 4 (parent) and 6 (session) of /proc/PID/stat; 0 when the process is gone.
qint64 statField(qint64 pid, int field)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = f.readAll();
    return line.mid(line.lastIndexOf(')') + 2).split(' ').value(field - 3).toLongLong();
}

} // namespace

class TestProcessControl : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_env.isValid());
        QCOMPARE(ProcessControl::scopePid(), QCoreApplication::applicationPid());
        m_bin = m_env.root() + QStringLiteral("/bin");
        QVERIFY(QDir().mkpath(m_bin));
    }

    // A copy of the shell under the image name, with two children: the whole tree ends.
    void killsTreeByCopiedImage()
    {
        const QString image = m_bin + QStringLiteral("/nsqclient.exe");
        QVERIFY(QFile::copy(QStringLiteral("/bin/sh"), image));
        QVERIFY(
            QFile::setPermissions(image, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QProcess tree;
        tree.start(image, {QStringLiteral("-c"), QStringLiteral("sleep 60 & sleep 60 & wait")});
        QVERIFY(tree.waitForStarted(TestTime::ms(30000)));
        QTRY_COMPARE_WITH_TIMEOUT(childrenOf(tree.processId()).size(), 2, TestTime::ms(kWaitMs));
        const QList<qint64> kids = childrenOf(tree.processId());

        // Other tests may run their own stand-ins under this name at the same time.
        QVERIFY(ProcessControl::pidsByImageName(QStringLiteral("nsqclient.exe"))
                    .contains(tree.processId()));
        // Image names compare without regard to case, as on Windows.
        QCOMPARE(ProcessControl::killByImageName(QStringLiteral("NSQClient.EXE")), 3);
        QVERIFY(tree.waitForFinished(TestTime::ms(5000)));
        QCOMPARE(tree.exitStatus(), QProcess::CrashExit);
        for (qint64 k : kids)
            QTRY_VERIFY_WITH_TIMEOUT(!alive(k), TestTime::ms(kWaitMs));
        QCOMPARE(ProcessControl::killByImageName(QStringLiteral("nsqclient.exe")), 0);
    }

    // A link to sleep is found by its argv[0]; the link's target keeps its own name.
    void findsLinkByArgv0()
    {
        const QString link = m_bin + QStringLiteral("/KIVdrivert.exe");
        QVERIFY(QFile::link(QStringLiteral("/bin/sleep"), link));
        QProcess p;
        p.start(link, {QStringLiteral("60")});
        QVERIFY(p.waitForStarted(TestTime::ms(30000)));
        QTRY_VERIFY_WITH_TIMEOUT(
            ProcessControl::imageNamesOf(p.processId()).contains(QStringLiteral("KIVdrivert.exe")),
            TestTime::ms(kWaitMs));
        QVERIFY(ProcessControl::imageNamesOf(p.processId()).contains(QStringLiteral("sleep")));
        QCOMPARE(ProcessControl::killByImageName(QStringLiteral("KIVdrivert.exe")), 1);
        QVERIFY(p.waitForFinished(TestTime::ms(5000)));
    }

    // A name longer than the kernel's 15-byte command name still matches. The name is
    // this run's own (with its process id): the engine's image name is also used by other
    // tests running beside it, the same test may run in another build at the same time,
    // and the count is of every process of this user.
    void longName()
    {
        const QString stem = QStringLiteral("KivLongImageProbe%1").arg(getpid());
        const QString name = stem + QStringLiteral(".exe");
        const QString image = m_bin + QLatin1Char('/') + name;
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), image));
        QVERIFY(
            QFile::setPermissions(image, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QProcess p;
        p.start(image, {QStringLiteral("60")});
        QVERIFY(p.waitForStarted(TestTime::ms(30000)));
        QTRY_COMPARE_WITH_TIMEOUT(ProcessControl::pidsByImageName(name),
                                  QList<qint64>{p.processId()}, TestTime::ms(kWaitMs));
        QCOMPARE(ProcessControl::pidsByImageName(stem).size(), 0);
        QCOMPARE(ProcessControl::killByImageName(name), 1);
        QVERIFY(p.waitForFinished(TestTime::ms(5000)));
    }

    // A name is matched as the process carries it: the blanks of its comm, a " (deleted)"
    // that is part of the file's own name and the end of an argv[0] beyond one page are
    // its name too, and a shorter name never matches it. Names carry this run's id, so
    // that twins in other builds never match.
    void namesAreTakenWhole_data()
    {
        QTest::addColumn<QString>("file");    // the copy of sleep that runs
        QTest::addColumn<QString>("argv0");   // empty: the file's path
        QTest::addColumn<bool>("removed");    // the file is deleted once it runs
        QTest::addColumn<QString>("matches"); // a name the process has
        QTest::addColumn<QString>("misses");  // a name it has not

        const QString id = QString::number(getpid() % 100000);
        QTest::newRow("blank before the name")
            << QStringLiteral(" slp") + id << QString() << false << QStringLiteral(" slp") + id
            << QStringLiteral("slp") + id;
        QTest::newRow("deleted in the file's name")
            << QStringLiteral("slq%1 (deleted)").arg(id) << QString() << false
            << QStringLiteral("slq%1 (deleted)").arg(id) << QStringLiteral("slq") + id;
        QTest::newRow("file deleted while it runs")
            << QStringLiteral("slr") + id << QString() << true << QStringLiteral("slr") + id
            << QStringLiteral("slr%1 (deleted)").arg(id);
        // An argv[0] whose first 8192 bytes end in another program's name.
        const QString tail = QStringLiteral("/sls%1.exe").arg(id);
        const QString longArgv0 = QLatin1Char('/') +
                                  QString(8192 - 1 - tail.size(), QLatin1Char('a')) + tail +
                                  QStringLiteral("TAIL");
        QTest::newRow("argv[0] beyond a page")
            << QStringLiteral("slt") + id << longArgv0 << false
            << QStringLiteral("sls%1.exeTAIL").arg(id) << QStringLiteral("sls%1.exe").arg(id);
    }
    void namesAreTakenWhole()
    {
        QFETCH(QString, file);
        QFETCH(QString, argv0);
        QFETCH(bool, removed);
        QFETCH(QString, matches);
        QFETCH(QString, misses);
        const QString image = m_bin + QLatin1Char('/') + file;
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), image));
        QVERIFY(
            QFile::setPermissions(image, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QProcess p;
        // exec -a gives the program the argv[0] of the row.
        p.start(QStringLiteral("/bin/bash"),
                {QStringLiteral("-c"), QStringLiteral("exec -a \"$0\" \"$1\" 60"),
                 argv0.isEmpty() ? image : argv0, image});
        QVERIFY(p.waitForStarted());
        QTRY_VERIFY2_WITH_TIMEOUT(ProcessControl::pidsByImageName(matches).contains(p.processId()),
                                  "the process runs under its name", TestTime::ms(kWaitMs));
        if (removed) {
            QVERIFY(QFile::remove(image));
            QVERIFY(ProcessControl::pidsByImageName(matches).contains(p.processId()));
        }
        const QStringList names = ProcessControl::imageNamesOf(p.processId());
        QVERIFY2(!ProcessControl::pidsByImageName(misses).contains(p.processId()),
                 qPrintable(names.join(QLatin1Char('|'))));
        QCOMPARE(ProcessControl::killByImageName(matches), 1);
        QVERIFY(p.waitForFinished(TestTime::ms(5000)));
        QFile::remove(image);
    }

    // Without a scope a kill by this image name would end this test's twins in other
    // builds running at the same time (same user): there only the look-up is checked.
    void neverTheCurrentProcess()
    {
        const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        QVERIFY(
            !ProcessControl::pidsByImageName(self).contains(QCoreApplication::applicationPid()));
        QCOMPARE(ProcessControl::killByImageName(self), 0);
        ProcessControl::setScopePid(0);
        QVERIFY(
            !ProcessControl::pidsByImageName(self).contains(QCoreApplication::applicationPid()));
        ProcessControl::setScopePid(-1);
        QCOMPARE(ProcessControl::killByImageName(QString()), 0);
    }

    // Outside the scope (here: a detached process, which is not a descendant of the
    // test) nothing is ended. The name is this run's own, as above.
    void scopeConfinesKills()
    {
        const QString name = QStringLiteral("scoped-sleeper-%1").arg(getpid());
        const QString image = m_bin + QLatin1Char('/') + name;
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), image));
        QVERIFY(
            QFile::setPermissions(image, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qint64 detached = 0;
        QVERIFY(QProcess::startDetached(image, {QStringLiteral("60")}, QString(), &detached));
        QTRY_COMPARE_WITH_TIMEOUT(ProcessControl::pidsByImageName(name), QList<qint64>{detached},
                                  TestTime::ms(kWaitMs));
        QCOMPARE(ProcessControl::killByImageName(name), 0);
        QVERIFY(alive(detached));
        ::kill(pid_t(detached), SIGKILL);
        QTRY_VERIFY_WITH_TIMEOUT(!alive(detached), TestTime::ms(kWaitMs));
    }

    // A process the client started is ended by its record, with its descendants, though
    // it was started detached and no kill scope reaches it; a record whose id now names
    // another process (another start time) ends nothing.
    void recordEndsTheTree_data()
    {
        QTest::addColumn<bool>("sameStart");
        QTest::newRow("the recorded process") << true;
        QTest::newRow("its id taken by another process") << false;
    }

    void recordEndsTheTree()
    {
        QFETCH(bool, sameStart);
        const QString image = m_bin + QStringLiteral("/recorded-%1").arg(getpid());
        QFile::remove(image);
        QVERIFY(QFile::copy(QStringLiteral("/bin/sh"), image));
        QVERIFY(
            QFile::setPermissions(image, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qint64 root = 0;
        QVERIFY(QProcess::startDetached(
            image, {QStringLiteral("-c"), QStringLiteral("sleep 60 & sleep 60 & wait")}, QString(),
            &root));
        QTRY_COMPARE_WITH_TIMEOUT(childrenOf(root).size(), 2, TestTime::ms(5000));
        const QList<qint64> kids = childrenOf(root);
        ProcessControl::Signalled record = ProcessControl::identify(root);
        QCOMPARE(record.pid, root);
        if (!sameStart)
            record.startTime += 1;

        const QList<ProcessControl::Signalled> ended = ProcessControl::endTree(record);
        QCOMPARE(ended.size(), sameStart ? 3 : 0);
        QTRY_COMPARE_WITH_TIMEOUT(alive(root), !sameStart, TestTime::ms(5000));
        for (qint64 k : kids)
            QTRY_COMPARE_WITH_TIMEOUT(alive(k), !sameStart, TestTime::ms(5000));
        if (!sameStart) {
            for (qint64 pid : QList<qint64>{root} + kids)
                ::kill(pid_t(pid), SIGKILL);
        }
        QTRY_COMPARE_WITH_TIMEOUT(ProcessControl::identify(root).pid, 0, TestTime::ms(5000));
    }

    // The client's tools are started by one thread kept for the run: a tool asked for by a
    // thread that then ends (as the driver tool's channel thread does) runs on, as a child
    // of this process in a session of its own; once it ends, nothing of it is left.
    void toolOutlivesTheThreadThatAskedForIt()
    {
        qint64 tool = 0;
        int result = 0;
        std::unique_ptr<QThread> asking(QThread::create([&] {
            result = ProgramLauncher::startTool(QStringLiteral("/bin/sleep"),
                                                {QStringLiteral("60")}, false, &tool);
        }));
        asking->start();
        QVERIFY(asking->wait(TestTime::ms(kWaitMs)));
        QCOMPARE(result, ProgramLauncher::kStarted);
        QVERIFY(tool > 0);
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return ProcessControl::imageNamesOf(tool).contains(
                             QStringLiteral("sleep"));
                     },
                     TestTime::ms(kWaitMs)),
                 "the tool did not start");
        QVERIFY2(alive(tool), "the tool ended with the thread that asked for it");
        QCOMPARE(statField(tool, 4), qint64(QCoreApplication::applicationPid()));
        QCOMPARE(statField(tool, 6), tool);

        ::kill(pid_t(tool), SIGKILL);
        // Its exit status is taken: not even a zombie stays.
        QTRY_VERIFY2_WITH_TIMEOUT(!QFileInfo::exists(QStringLiteral("/proc/%1").arg(tool)),
                                  "the ended tool was left a zombie", TestTime::ms(kWaitMs));
    }

    void toolStartFailures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("result");
        QTest::newRow("missing") << QStringLiteral("missing-tool")
                                 << ProgramLauncher::kFileNotFound;
        QTest::newRow("not executable")
            << QStringLiteral("plain-file") << ProgramLauncher::kAccessDenied;
    }

    void toolStartFailures()
    {
        QFETCH(QString, name);
        QFETCH(int, result);
        QFile plain(m_bin + QStringLiteral("/plain-file"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        qint64 pid = -1;
        QCOMPARE(ProgramLauncher::startTool(m_bin + QLatin1Char('/') + name, {}, false, &pid),
                 result);
        QCOMPARE(pid, qint64(0));
    }

    // What an earlier run of the client left, ended at the next start from its record: the
    // tool with all it started when it still runs (also a child that left its tree), what
    // it left in its session when a parent-death signal ended the tool with the crashed
    // run, and nothing when its id belongs to another process now.
    void leftoverOfAnEarlierRun_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("killTool");  // the tool ended with the crashed run
        QTest::addColumn<bool>("sameStart"); // false: the id is another process's now
        QTest::addColumn<int>("ended");
        QTest::newRow("running, with its child")
            << QStringLiteral("sleep 60 & echo $! > OUT; wait") << false << true << 2;
        QTest::newRow("running, with a child that left its tree")
            << QStringLiteral("(sleep 60 & echo $! > OUT); sleep 60") << false << true << 3;
        QTest::newRow("gone, its child left in its session")
            << QStringLiteral("sleep 60 & echo $! > OUT; wait") << true << true << 1;
        QTest::newRow("its id taken by another process")
            << QStringLiteral("sleep 60 & echo $! > OUT; wait") << false << false << 0;
    }

    void leftoverOfAnEarlierRun()
    {
        QFETCH(QString, script);
        QFETCH(bool, killTool);
        QFETCH(bool, sameStart);
        QFETCH(int, ended);
        const QString out =
            m_bin + QStringLiteral("/leftover-%1").arg(QLatin1String(QTest::currentDataTag()));
        QFile::remove(out);
        script.replace(QStringLiteral("OUT"), QLatin1Char('\'') + out + QLatin1Char('\''));
        qint64 tool = 0;
        QCOMPARE(ProgramLauncher::startTool(QStringLiteral("/bin/sh"),
                                            {QStringLiteral("-c"), script}, false, &tool),
                 ProgramLauncher::kStarted);
        const qint64 left = ProcTree::pidWrittenTo(out, TestTime::ms(kWaitMs));
        QVERIFY2(left > 0 && alive(left), "the tool's child did not start");
        ProcessControl::Signalled record = ProcessControl::identify(tool);
        QCOMPARE(record.pid, tool);
        if (!sameStart)
            record.startTime += 1;
        if (killTool) {
            ::kill(pid_t(tool), SIGKILL);
            QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(QStringLiteral("/proc/%1").arg(tool)),
                                     TestTime::ms(kWaitMs));
        }

        bool taken = false;
        QCOMPARE(ProcessControl::endLeftover(record, &taken).size(), ended);
        QCOMPARE(taken, !sameStart);
        QTRY_COMPARE_WITH_TIMEOUT(alive(left), !sameStart, TestTime::ms(kWaitMs));
        if (!sameStart) {
            QVERIFY(alive(tool));
            ::kill(pid_t(tool), SIGKILL);
            ::kill(pid_t(left), SIGKILL);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!alive(tool), TestTime::ms(kWaitMs));
    }

private:
    TestEnv m_env;
    QString m_bin;
};

QTEST_GUILESS_MAIN(TestProcessControl)
#include "tst_processcontrol.moc"
