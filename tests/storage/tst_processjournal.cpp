// The file of the processes a run of the client started itself: written as each one starts
// and ends, and read at the next start, which ends what a crashed run left running.
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include "foreignsender.h"
#include "logcapture.h"
#include "platform/processcontrol.h"
#include "platform/programlauncher.h"
#include "platform/startedprocess.h"
#include "proctree.h"
#include "storage/processjournal.h"
#include "testenv.h"
#include "testtime.h"

using ProcTree::alive;

namespace {

constexpr int kWaitMs = 30000;

// A shell that a crashed run left: started detached (no parent-death signal ties it to
// this test), with a child of its own; both ids once they run.
struct Leftover
{
    qint64 tool = 0;
    qint64 child = 0;

    explicit Leftover(const QString &folder)
    {
        const QString out = folder + QStringLiteral("/child-pid");
        QFile::remove(out);
        if (!QProcess::startDetached(
                QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("sleep 60 & echo $! > '%1'; wait").arg(out)},
                QString(), &tool))
            return;
        child = ProcTree::pidWrittenTo(out, TestTime::ms(kWaitMs));
    }
    ~Leftover()
    {
        for (qint64 pid : {tool, child}) {
            if (pid > 0 && alive(pid))
                ::kill(pid_t(pid), SIGKILL);
        }
    }
};

QList<ProcessJournalFile::Entry> entriesIn(const QString &path, bool *parsed = nullptr)
{
    QFile f(path);
    QList<ProcessJournalFile::Entry> entries;
    const bool ok = f.open(QIODevice::ReadOnly) && ProcessJournalFile::parse(f.readAll(), &entries);
    if (parsed)
        *parsed = ok;
    return entries;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace

class TestProcessJournal : public QObject
{
    Q_OBJECT

    TestEnv m_env;
    QString path() const { return m_env.runtimeDir() + QStringLiteral("/journal.json"); }

private slots:
    void init()
    {
        QFile::remove(path());
        QFile::remove(path() + QStringLiteral(".damaged"));
    }
    void cleanup() { StartedProcess::setJournal(nullptr); }

    // Each record and each forgotten record is written through at once, the owner's only.
    void writesEveryStartAndEnd()
    {
        ProcessJournalFile journal(path());
        StartedProcess::setJournal(&journal);
        StartedProcess nsq(QStringLiteral("NSQ client"));
        StartedProcess driver(QStringLiteral("driver tool"));
        qint64 first = 0;
        qint64 second = 0;
        qint64 third = 0;
        for (qint64 *pid : {&first, &second, &third})
            QCOMPARE(ProgramLauncher::startTool(QStringLiteral("/bin/sleep"),
                                                {QStringLiteral("60")}, false, pid),
                     ProgramLauncher::kStarted);
        nsq.record(first);
        driver.record(second);

        bool parsed = false;
        QList<ProcessJournalFile::Entry> entries = entriesIn(path(), &parsed);
        QVERIFY(parsed);
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0).kind, QStringLiteral("NSQ client"));
        QCOMPARE(entries.at(0).process, ProcessControl::identify(first));
        QCOMPARE(entries.at(0).bootId, ProcessControl::bootId());
        QCOMPARE(entries.at(1).kind, QStringLiteral("driver tool"));
        QCOMPARE(QFileInfo(path()).permissions() & 0x0077, QFileDevice::Permissions());

        // A new start forgets the process recorded before.
        nsq.record(third);
        entries = entriesIn(path());
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(1).process, ProcessControl::identify(third));
        QCOMPARE(entries.at(0).kind, QStringLiteral("driver tool"));

        nsq.end();
        driver.end();
        QVERIFY(entriesIn(path(), &parsed).isEmpty());
        QVERIFY(parsed);
        ::kill(pid_t(first), SIGKILL);
        QTRY_VERIFY_WITH_TIMEOUT(!alive(first), TestTime::ms(kWaitMs));
    }

    void endsWhatAnEarlierRunLeft_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("ended");
        QTest::addColumn<QString>("logged"); // the one line the record or the file causes
        QTest::newRow("still running as itself") << "record" << true << "that an earlier run left";
        QTest::newRow("its id another program's now")
            << "other start" << false << "the id belongs to another program now";
        QTest::newRow("from another boot") << "other boot" << false << "before the last boot";
        QTest::newRow("not JSON") << "junk" << false << "does not parse";
        QTest::newRow("a record without its start") << "no start" << false << "does not parse";
        QTest::newRow("a record of pid 0") << "pid 0" << false << "does not parse";
        QTest::newRow("a file of another user")
            << "other owner" << false << "belongs to another user";
    }

    // What an earlier run recorded ends before anything starts, with its child; a record
    // that names another process now, or one of another boot, ends nothing; a file that
    // does not parse ends nothing and is set aside; one of another user ends nothing. Each is
    // logged once; the file is empty afterwards (or gone aside).
    void endsWhatAnEarlierRunLeft()
    {
        QFETCH(QString, file);
        QFETCH(bool, ended);
        QFETCH(QString, logged);
        Leftover left(m_env.root());
        QVERIFY2(left.tool > 0 && left.child > 0, "the leftover did not start");
        ProcessJournalFile::Entry e;
        e.kind = QStringLiteral("NSQ client");
        e.process = ProcessControl::identify(left.tool);
        e.bootId = ProcessControl::bootId();
        QVERIFY(e.process.pid > 0);
        if (file == QLatin1String("other start"))
            e.process.startTime += 1;
        if (file == QLatin1String("other boot"))
            e.bootId = QStringLiteral("00000000-0000-0000-0000-000000000000");
        QByteArray bytes = ProcessJournalFile::serialize({e});
        if (file == QLatin1String("junk"))
            bytes = "[{\"kind\":\"NSQ client\",\"pid\":" + QByteArray::number(left.tool);
        if (file == QLatin1String("no start"))
            bytes.replace("\"start\"", "\"begun\"");
        if (file == QLatin1String("pid 0"))
            bytes = ProcessJournalFile::serialize({e, {e.kind, {0, 1}, e.bootId}});
        QVERIFY(writeFile(path(), bytes));
        if (file == QLatin1String("other owner")) {
            const uid_t other = ForeignSender::otherUser();
            if (other == uid_t(-1))
                QSKIP("only root can give a file to another user");
            QVERIFY(::chown(QFile::encodeName(path()).constData(), other, gid_t(-1)) == 0);
        }

        LogCapture log;
        ProcessJournalFile journal(path());
        const int signalled = journal.endLeftovers();
        QCOMPARE(signalled, ended ? 2 : 0);
        QCOMPARE(log.count(logged), 1);
        QTRY_COMPARE_WITH_TIMEOUT(alive(left.tool), !ended, TestTime::ms(kWaitMs));
        QCOMPARE(alive(left.child), !ended);
        const bool damaged = logged == QLatin1String("does not parse");
        QCOMPARE(QFileInfo::exists(path() + QStringLiteral(".damaged")), damaged);
        if (damaged) {
            QFile aside(path() + QStringLiteral(".damaged"));
            QVERIFY(aside.open(QIODevice::ReadOnly));
            QCOMPARE(aside.readAll(), bytes);
            QVERIFY(!QFileInfo::exists(path()));
        } else {
            bool parsed = false;
            QVERIFY(entriesIn(path(), &parsed).isEmpty());
            QVERIFY(parsed);
        }
    }

    void noFileEndsNothing()
    {
        ProcessJournalFile journal(path());
        QCOMPARE(journal.endLeftovers(), 0);
        QVERIFY(!QFileInfo::exists(path()));
    }
};

QTEST_GUILESS_MAIN(TestProcessJournal)
#include "tst_processjournal.moc"
