// The run command's record of what it started (scripts/run-processes.sh, which
// scripts/run.sh sources), run here by bash as the run command runs it. A "previous run"
// starts the stand-in backend and, in a session of its own as the run command starts the
// client, a client that starts a server without detaching (as the engine library starts
// its SOCKS5 servers) and a program of the user's detached (as the Program Proxy page
// starts it: a session of its own). Then the client is killed and the run leaves without
// its clean-up, as a closed terminal or a kill -9 leaves them. The next run's clean-up
// ends what that run started, and leaves the user's program running.
//
// The stand-in program stands for each of them: it records its start with its role as
// argument and a "term" event when SIGTERM reaches it.
#include <QtTest>

#include <QProcess>

#include <csignal>

#include "jsonlines.h"
#include "proctree.h"
#include "testenv.h"
#include "testtime.h"

namespace {

QString standinProgram()
{
    return QStringLiteral(KIV_STANDIN_PROGRAM_DIR "/kivstandinprogram");
}

QString processScript()
{
    return TestEnv::sourceDir() + QStringLiteral("/scripts/run-processes.sh");
}

// The previous run: what it starts, recorded as the run command records it. The client
// is the session leader the run recorded; it execs into the stand-in after starting the
// other two.
const char kPreviousRun[] = R"(set -euo pipefail
source "$1"
record=$2
program=$3
echo -n >"$record"
run_record "$record" run $$
"$program" backend &
run_record "$record" backend $!
setsid bash -c '"$0" engine-server & setsid -f "$0" user-program; exec "$0" client' \
    "$program" &
run_record "$record" client $!
)";

} // namespace

class TestRunRecord : public QObject
{
    Q_OBJECT

    TestEnv m_env;
    QList<qint64> m_started;

    QString programRecord() const { return m_env.root() + QStringLiteral("/programs.jsonl"); }
    QString runRecord() const { return m_env.root() + QStringLiteral("/run-pids"); }

    // role -> pid of the stand-ins started so far.
    QHash<QString, qint64> started() const
    {
        QHash<QString, qint64> roles;
        for (const QJsonObject &line : JsonLines::read(programRecord())) {
            const QJsonArray args = line.value(QStringLiteral("args")).toArray();
            if (!args.isEmpty())
                roles.insert(args.first().toString(),
                             line.value(QStringLiteral("pid")).toVariant().toLongLong());
        }
        return roles;
    }

    bool terminated(qint64 pid) const
    {
        for (const QJsonObject &line : JsonLines::read(programRecord(), QStringLiteral("term"))) {
            if (line.value(QStringLiteral("pid")).toVariant().toLongLong() == pid)
                return true;
        }
        return false;
    }

    bool runBash(const QString &script, const QStringList &arguments, QByteArray *output = nullptr)
    {
        QProcess bash;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KIV_PROGRAM_RECORD"), programRecord());
        bash.setProcessEnvironment(environment);
        bash.start(QStringLiteral("bash"),
                   QStringList{QStringLiteral("-c"), script, QStringLiteral("bash")} + arguments);
        if (!bash.waitForFinished(TestTime::ms(30000)))
            return false;
        if (output)
            *output = bash.readAllStandardOutput();
        return bash.exitStatus() == QProcess::NormalExit && bash.exitCode() == 0;
    }

    // The clean-up the next run makes before it starts anything; true when it ended
    // something.
    bool endRecorded()
    {
        QByteArray said;
        runBash(QStringLiteral("source \"$1\"; run_end_recorded \"$2\" && echo ended || true"),
                {processScript(), runRecord()}, &said);
        return said.trimmed() == "ended";
    }

    // Starts the stand-in in a session of its own (led by it) with a member started after
    // it, as a program of this machine's that the record must not reach.
    QHash<QString, qint64> startForeignSession()
    {
        if (!runBash(QStringLiteral("setsid -f bash -c '\"$0\" member & exec \"$0\" leader' "
                                    "\"$1\""),
                     {standinProgram()}))
            return {};
        QHash<QString, qint64> roles;
        const bool both = QTest::qWaitFor(
            [&] {
                roles = started();
                return roles.contains(QStringLiteral("leader")) &&
                       roles.contains(QStringLiteral("member"));
            },
            TestTime::ms(10000));
        if (both)
            m_started << roles.value(QStringLiteral("leader"))
                      << roles.value(QStringLiteral("member"));
        return both ? roles : QHash<QString, qint64>();
    }

private slots:
    void init()
    {
        QFile::remove(programRecord());
        QFile::remove(runRecord());
    }

    void cleanup()
    {
        for (const qint64 pid : qAsConst(m_started)) {
            if (ProcTree::alive(pid))
                ::kill(pid_t(pid), SIGKILL);
        }
        m_started.clear();
    }

    void previousRunIsEndedAndTheUsersProgramIsLeft()
    {
        QVERIFY(runBash(QString::fromLatin1(kPreviousRun),
                        {processScript(), runRecord(), standinProgram()}));
        const QStringList roles{QStringLiteral("backend"), QStringLiteral("engine-server"),
                                QStringLiteral("user-program"), QStringLiteral("client")};
        QHash<QString, qint64> pids;
        const auto allStarted = [&] {
            pids = started();
            for (const QString &role : roles) {
                if (!pids.contains(role))
                    return false;
            }
            return true;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(allStarted(), "the previous run's processes have started",
                                  TestTime::ms(10000));
        m_started = pids.values();
        // The terminal closed: the client is killed and the run leaves no clean-up.
        ::kill(pid_t(pids.value(QStringLiteral("client"))), SIGKILL);
        QTRY_VERIFY2_WITH_TIMEOUT(!ProcTree::alive(pids.value(QStringLiteral("client"))),
                                  "the client has died", TestTime::ms(10000));

        QVERIFY(endRecorded());
        for (const QString &role : {QStringLiteral("backend"), QStringLiteral("engine-server")}) {
            const qint64 pid = pids.value(role);
            QVERIFY2(terminated(pid), qPrintable(role + QStringLiteral(" was asked to end")));
            QTRY_VERIFY2_WITH_TIMEOUT(!ProcTree::alive(pid),
                                      qPrintable(role + QStringLiteral(" has ended")),
                                      TestTime::ms(10000));
        }
        const qint64 program = pids.value(QStringLiteral("user-program"));
        QVERIFY2(ProcTree::alive(program), "the user's program still runs");
        QVERIFY2(!terminated(program), "the user's program was never asked to end");
        // Nothing is left for a later run: the same record ends nothing more.
        QVERIFY(!endRecorded());
        QVERIFY(ProcTree::alive(program));
    }

    // A record whose pid is another process now (another start time) ends nothing: not
    // that process, nor, for the client, the session that this pid leads.
    void pidTakenAgainIsLeftAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("backend") << QStringLiteral("backend");
        QTest::newRow("client and its session") << QStringLiteral("client");
    }

    void pidTakenAgainIsLeftAlone()
    {
        QFETCH(QString, kind);
        const QHash<QString, qint64> foreign = startForeignSession();
        QVERIFY2(!foreign.isEmpty(), "a session of this machine's has started");
        QFile record(runRecord());
        QVERIFY(record.open(QIODevice::WriteOnly));
        record.write(QStringLiteral("%1 %2 1\n")
                         .arg(kind)
                         .arg(foreign.value(QStringLiteral("leader")))
                         .toUtf8());
        record.close();

        QVERIFY(!endRecorded());
        for (const qint64 pid : foreign) {
            QVERIFY(ProcTree::alive(pid));
            QVERIFY(!terminated(pid));
        }
    }
};

QTEST_GUILESS_MAIN(TestRunRecord)
#include "tst_runrecord.moc"
