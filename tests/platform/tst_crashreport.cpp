/*
 * Runs this same binary again as a child that installs the crash handler and then dies in one of
 * five ways, and checks the report the handler leaves behind. main picks the role: with exactly
 * "--crash-child", a folder and a kind it installs the handler for that folder and crashes;
 * otherwise it runs the Qt tests. Each test starts the child through setUpChild, waits for it to
 * end, then reads the single file in the folder for its name, time stamp, permissions and
 * contents.
 */
#include <QtTest>

#include <csignal>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/crashreport.h"
#include "testenv.h"
#include "testtime.h"

namespace {

// The child half: install the handler, then fail in the requested way.
[[noreturn]] void crash(const QByteArray &how)
{
    if (how == "segv") {
        // A real fault: a write to a page without access.
        void *page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        *static_cast<volatile int *>(page) = 1;
    } else if (how == "abort") {
        abort();
    } else if (how == "fpe") {
        raise(SIGFPE);
    } else if (how == "bus") {
        raise(SIGBUS);
    } else if (how == "ill") {
        raise(SIGILL);
    }
    // Reached only for an unknown kind or if a raised signal returns; a normal exit with code 3
    // then fails the CrashExit check in report.
    _exit(3);
}

} // namespace

class TestCrashReport : public QObject
{
    Q_OBJECT
private slots:
    // Each row pairs a way of failing with the signal number and the name the report must print
    // for it.
    void report_data()
    {
        QTest::addColumn<QByteArray>("how");
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("name");
        QTest::newRow("segv") << QByteArray("segv") << int(SIGSEGV) << QStringLiteral("SIGSEGV");
        QTest::newRow("abort") << QByteArray("abort") << int(SIGABRT) << QStringLiteral("SIGABRT");
        QTest::newRow("fpe") << QByteArray("fpe") << int(SIGFPE) << QStringLiteral("SIGFPE");
        QTest::newRow("bus") << QByteArray("bus") << int(SIGBUS) << QStringLiteral("SIGBUS");
        QTest::newRow("ill") << QByteArray("ill") << int(SIGILL) << QStringLiteral("SIGILL");
    }
    // The child dies of its signal and leaves one report named by local date and time
    // in the private folder.
    void report()
    {
        QFETCH(QByteArray, how);
        QFETCH(int, signal);
        QFETCH(QString, name);
        TestEnv env;
        const QString folder = env.root() + QStringLiteral("/reports/crash");
        // The name holds whole seconds only, so the window gets a second of slack on each side of
        // the child's run.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        QProcess child;
        setUpChild(child, {QStringLiteral("--crash-child"), folder, QString::fromLatin1(how)});
        child.start();
        QVERIFY(child.waitForStarted(TestTime::ms(30000)));
        // Read while the child still runs; the report must carry this pid.
        const qint64 pid = child.processId();
        QVERIFY(child.waitForFinished(TestTime::ms(20000)));
        const QDateTime after = QDateTime::currentDateTime().addSecs(1);
        // CrashExit means the child was ended by a signal, not by a normal exit after writing the
        // report.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files);
        QCOMPARE(files.size(), 1);
        const QFileInfo report = files.first();
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{14}\\.dmp$"))
                     .match(report.fileName())
                     .hasMatch(),
                 qPrintable(report.fileName()));
        const QDateTime stamp =
            QDateTime::fromString(report.fileName().left(14), QStringLiteral("yyyyMMddHHmmss"));
        QVERIFY(stamp.isValid());
        // Before is cut to whole seconds: 10:00:04.700 becomes 10:00:04.000, so a name stamped
        // 10:00:04 still lies inside the window.
        QVERIFY2(stamp >= before.addMSecs(-before.time().msec()) && stamp <= after,
                 qPrintable(report.fileName()));
        // The folder is private to the user and the report readable only by them.
        QCOMPARE(modeOf(folder), 0700);
        QCOMPARE(modeOf(report.filePath()), 0600);

        QFile f(report.filePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        QVERIFY2(
            text.contains(QStringLiteral("signal: %1 (%2)\n").arg(signal).arg(name).toLatin1()),
            text.constData());
        QVERIFY(text.contains("pid: " + QByteArray::number(pid) + '\n'));
        QVERIFY(text.contains("backtrace:\n"));
    }

    // The name follows the local time of the process, not UTC.
    void localTimeName()
    {
        TestEnv env;
        const QString folder = env.root() + QStringLiteral("/tz/crash");
        QProcess child;
        setUpChild(child, {QStringLiteral("--crash-child"), folder, QStringLiteral("abort")});
        QProcessEnvironment e = child.processEnvironment();
        e.insert(QStringLiteral("TZ"), QStringLiteral("XYZ-9")); // nine hours east of UTC
        child.setProcessEnvironment(e);
        // The expected window is UTC moved nine hours on; the stamp from the name is then read as
        // UTC, so UTC 01:00:00 must give a name of 10:00:00.
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(9 * 3600 - 1);
        child.start();
        QVERIFY(child.waitForFinished(TestTime::ms(20000)));
        const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(9 * 3600 + 1);
        const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files);
        QCOMPARE(files.size(), 1);
        QDateTime stamp = QDateTime::fromString(files.first().fileName().left(14),
                                                QStringLiteral("yyyyMMddHHmmss"));
        stamp.setTimeSpec(Qt::UTC);
        QVERIFY2(stamp >= before.addMSecs(-before.time().msec()) && stamp <= after,
                 qPrintable(files.first().fileName()));
    }

    void defaultFolderIsPerUser()
    {
        TestEnv env;
        QCOMPARE(CrashReport::defaultFolder(),
                 env.home() + QStringLiteral("/.local/share/kiv-s5-proxy/crash"));
    }

private:
    static void setUpChild(QProcess &p, const QStringList &args)
    {
        p.setProgram(QCoreApplication::applicationFilePath());
        p.setArguments(args);
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        // The sanitizer's own handlers would report the fault instead of ours.
        e.insert(QStringLiteral("ASAN_OPTIONS"),
                 QStringLiteral("handle_segv=0:handle_sigbus=0:handle_abort=0:handle_sigfpe=0:"
                                "handle_sigill=0:detect_leaks=0"));
        p.setProcessEnvironment(e);
    }
    static int modeOf(const QString &path)
    {
        // Zeroed first, so a failed stat gives mode 0 and a failing comparison instead of stray
        // bits.
        struct stat st = {};
        ::stat(QFile::encodeName(path).constData(), &st);
        // The mask drops the file type and keeps the permission and special bits.
        return int(st.st_mode & 07777);
    }
};

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--crash-child") == 0) {
        CrashReport::install(QString::fromLocal8Bit(argv[2]));
        crash(argv[3]);
    }
    // The application object is made only in the test role; the child crashes without one.
    QCoreApplication app(argc, argv);
    TestCrashReport test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_crashreport.moc"
