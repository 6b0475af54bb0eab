// The browser and system tools: the time-zone table and changes, the user agents given to
// Chrome and Firefox, the cache deletion with its restart, delDir's limits, the system
// tool runner, the autostart entry and the updater's start. Each test has a home of its
// own with fake browser trees; the time zone, the program starts and the elevation are
// fakes, and the end-to-end cases start the stand-in program under browser names.
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/controller.h"
#include "logcapture.h"
#include "model/processinfo.h"
#include "model/useragentinfo.h"
#include "platform/autostartfile.h"
#include "platform/browsertable.h"
#include "platform/elevatedlauncher.h"
#include "platform/processcontrol.h"
#include "platform/programlauncher.h"
#include "proctree.h"
#include "recordingparts.h"
#include "runtime/browsertoolscontrol.h"
#include "service/countrynames.h"
#include "testenv.h"
#include "teststate.h"
#include "testtime.h"

namespace {

// Upper bound for every wait in these cases, always passed through TestTime::ms before use. A
// passing wait returns as soon as its condition holds, so the bound is only reached when a case
// fails.
constexpr int kWaitMs = 15000;

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A ProgramList that records starts and lets a test say which programs run and when the
// ending of programs is over.
class FakePrograms : public ProgramList
{
public:
    // Each start is kept as path and options joined by a bar, for example
    // "/opt/chrome|-disable-async-dns --disable-ipv6", so a case can compare every start it
    // expects with one list.
    QStringList starts;    // "path|options"
    // judgeProcessExist matches these without regard to case, so "chrome.exe" here also answers a
    // query for "CHROME.EXE".
    QStringList running;   // image names judgeProcessExist reports
    QStringList ended;     // names handed to endProgramsThen
    // While true, the ending never completes on its own. A case can then look at the state between
    // the request to end a browser and the end itself, and release it with finishEnding().
    bool holdEnds = false; // keep `then` until finishEnding()
    // Set only while holdEnds is true. A second held ending overwrites the first continuation, so
    // each case holds at most one.
    std::function<void()> pendingThen;
    // The answer every startProgramByName gives. The start is recorded whatever this value is.
    bool startResult = true;

    // The browser tools under test never need these in these cases, so they do nothing.
    void addAllProxyProgramToDriver() override {}
    void delAllProxyProgramToDriver() override {}
    void autoCloseFilterProgram() override {}
    void autoRunAppWhenProxyChangeFunc() override {}
    void cancelDeferredRun() override {}
    // The start is recorded before the answer is returned, so a start that reports failure still
    // shows up in `starts`.
    bool startProgramByName(const QString &name, const QString &runParamStr) override
    {
        starts << name + QLatin1Char('|') + runParamStr;
        return startResult;
    }
    bool judgeProcessExist(const QString &name) override
    {
        return running.contains(name, Qt::CaseInsensitive);
    }
    // The names are recorded whether or not the continuation is held. With holdEnds false, `then`
    // runs inside this call, so the tools see the ending finish before endProgramsThen returns.
    void endProgramsThen(const QStringList &names, std::function<void()> then) override
    {
        ended << names;
        if (holdEnds)
            pendingThen = std::move(then);
        else if (then)
            then();
    }
    // The continuation is moved out and the member cleared before it is called. A `then` that asks
    // for another held ending therefore keeps that new continuation instead of losing it. With
    // nothing held, the call does nothing.
    void finishEnding()
    {
        auto then = std::move(pendingThen);
        pendingThen = nullptr;
        if (then)
            then();
    }
};

// The owner over shared values of its own, with the fake program list and a home of the
// test's own.
struct Fixture
{
    // `state` is built from env.appEnvironment(), so `env` must be constructed first. The member
    // order below (env declared before state) guarantees this.
    Fixture() : state(env.appEnvironment())
    {
        // The tools are built over the state's environment, settings and session and over the fake
        // program list. The cases then change f.state.settings after construction and expect the
        // tools to act on the new values.
        tools = std::make_unique<BrowserToolsControl>(state.environment, state.settings,
                                                      state.session, programs);
        // Points every browser folder lookup (caches, Firefox profiles) at the test's own home
        // instead of the real user's.
        tools->setHome(env.home());
    }
    // The tools go first, so nothing that was built over the session is left while its entries are
    // deleted.
    ~Fixture()
    {
        tools.reset();
        // The session's lists hold raw pointers that list() and addUserAgent() created with new.
        // Nothing else in the fixture frees them.
        qDeleteAll(state.session.processInfoList);
        qDeleteAll(state.session.userAgentList);
    }

    // Appends to both the entry list and the name list, so the two stay the same length and in the
    // same order. The entry is returned so that a case can spy on its signals, such as
    // parmChanged.
    ProcessInfo *list(const QString &name, const QString &path, const QString &parm = QString())
    {
        auto *entry = new ProcessInfo;
        entry->setName(name);
        entry->setPath(path);
        entry->setParm(parm);
        state.session.processInfoList << entry;
        state.session.programNameList << name;
        return entry;
    }
    // The tag chooses the browser the agent is for: "chrome" or "firefox" in these cases.
    void addUserAgent(const QString &tag, const QString &useragent)
    {
        auto *info = new UseragentInfo;
        info->setTag(tag);
        info->setUseragent(useragent);
        state.session.userAgentList << info;
    }
    // Sets all four clear settings at once, so a browser a case does not name is explicitly off
    // instead of keeping its default. IE and Edge are off unless asked for.
    void onlyBrowsers(bool chrome, bool firefox, bool ie = false, bool edge = false)
    {
        state.settings.clearChrome = chrome;
        state.settings.clearFirefox = firefox;
        state.settings.clearIE = ie;
        state.settings.clearEdge = edge;
    }
    // Asks BrowserTable for the folder the same way the tools do, so the test fills and checks
    // exactly the folder the deletion targets.
    QString chromeCache() const
    {
        return BrowserTable::cacheFolder(BrowserKind::Chrome, env.home());
    }
    // A cache with a few files and a sub-folder.
    QString fillChromeCache()
    {
        // Files at two depths, so a deletion that does not recurse into index-dir would leave
        // something behind. writeFile creates the folders.
        const QString folder = chromeCache();
        writeFile(folder + QStringLiteral("/data_0"), "x");
        writeFile(folder + QStringLiteral("/index-dir/the-real-index"), "y");
        return folder;
    }

    // The order is needed: env before state (state reads env), and programs before tools (tools
    // are built over programs).
    TestEnv env;
    TestState state;
    FakePrograms programs;
    std::unique_ptr<BrowserToolsControl> tools;
};

// The program's own starts through ProgramLauncher's detached start, and the ending of programs
// (SIGTERM, SIGKILL for the same ids after the grace time) over this test's own children:
// enough of the program list's interface to run the stand-in program end to end.
class StandinPrograms : public ProgramList
{
public:
    int graceMs = 3000;

    void addAllProxyProgramToDriver() override {}
    void delAllProxyProgramToDriver() override {}
    void autoCloseFilterProgram() override {}
    void autoRunAppWhenProxyChangeFunc() override {}
    void cancelDeferredRun() override {}
    // The options are split with QProcess::splitCommand, so a quoted user agent reaches the
    // program as one argument. Any code above kFailed counts as started.
    bool startProgramByName(const QString &name, const QString &runParamStr) override
    {
        return ProgramLauncher::open(name, QProcess::splitCommand(runParamStr), false) >
               ProgramLauncher::kFailed;
    }
    // Looks only at this test's own children, through ours(), and not at every process on the
    // machine.
    bool judgeProcessExist(const QString &name) override { return !ours(name).isEmpty(); }
    void endProgramsThen(const QStringList &names, std::function<void()> then) override
    {
        // Each id is kept with the name it matched, so the final killTree gets both.
        QList<QPair<qint64, QString>> pids;
        for (const QString &name : names) {
            // SIGTERM goes first to every matching process. The timer below then gives them
            // graceMs to end on their own.
            for (qint64 pid : ours(name)) {
                ::kill(pid_t(pid), SIGTERM);
                pids.append({pid, name});
            }
        }
        // The timer lives on the heap and removes itself when it is done. Polling every 20 ms
        // keeps the event loop turning while the ending is in progress, instead of blocking it.
        auto *timer = new QTimer;
        // Shared, so every copy of the lambda measures the grace time from the same start.
        auto started = std::make_shared<QElapsedTimer>();
        started->start();
        QObject::connect(timer, &QTimer::timeout, [timer, started, pids, then, this] {
            // Collects children that already ended before their ids are checked.
            reap();
            bool left = false;
            for (const auto &p : pids)
                left = left || ProcTree::alive(p.first);
            // Keeps waiting while any id is alive and the grace time has not run out. Example:
            // with graceMs 3000 and one process still alive at 1000 ms, the tick returns; the
            // first tick at or after 3000 ms goes on.
            if (left && started->elapsed() < graceMs)
                return;
            // Whatever outlived the grace time is ended together with its tree.
            for (const auto &p : pids) {
                if (ProcTree::alive(p.first))
                    ProcessControl::killTree(p.first, p.second);
            }
            // deleteLater only takes effect after this slot returns, so the timer is still valid
            // for the stop that follows. The stop keeps any further tick from running `then` a
            // second time.
            timer->deleteLater();
            timer->stop();
            // Runs once, after every id has ended or been killed. With no matching process, the
            // first tick (after about 20 ms) runs it.
            if (then)
                then();
        });
        timer->start(20);
    }

    // This test's own processes of the image name (detached starts come back to it as
    // the subreaper). Only this test's children are looked at: reading the names of every
    // process of the machine, as the program's own scan does, waits on each busy one.
    static QList<qint64> ours(const QString &name)
    {
        // Collects ended children first, so an ended process is not counted as still running.
        reap();
        QList<qint64> out;
        // Detached starts would normally be adopted elsewhere. Only the subreaper flag set in
        // initTestCase makes them show up among this process's children.
        for (qint64 pid : ProcTree::childrenOf(QCoreApplication::applicationPid())) {
            // Image names are compared without regard to case, so a query for "FIREFOX-ESR" finds
            // "firefox-esr".
            if (ProcTree::alive(pid) &&
                ProcessControl::imageNamesOf(pid).contains(name, Qt::CaseInsensitive))
                out << pid;
        }
        return out;
    }
    static void reap()
    {
        // WNOHANG collects every ended child without blocking. The loop stops when no ended child
        // is left (0) or there are no children at all (-1).
        while (::waitpid(-1, nullptr, WNOHANG) > 0) {
        }
    }
};

QString standinProgram()
{
    return QStringLiteral(KIV_STANDIN_PROGRAM_DIR "/kivstandinprogram");
}

// The stand-in's start records, oldest first.
QList<QJsonObject> startRecords(const QString &file)
{
    // The file holds one JSON object per line. Lines that do not parse, including the empty line
    // after the last newline, give empty objects and are skipped.
    QList<QJsonObject> out;
    for (const QByteArray &line : readFile(file).split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (!o.isEmpty() && !o.contains(QStringLiteral("event"))) // not a "term" line
            out << o;
    }
    return out;
}

// Any argument that is not a string becomes an empty string, so a malformed record shows up as a
// mismatch in the comparison rather than a crash.
QStringList argsOf(const QJsonObject &record)
{
    QStringList out;
    for (const QJsonValue &v : record.value(QStringLiteral("args")).toArray())
        out << v.toString();
    return out;
}

} // namespace

// QtTest runs these private slots in the order they are declared. Each `_data` slot feeds the rows
// of the slot of the same name without the suffix.
class TestBrowserTools : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first case.
    void initTestCase();
    // Runs after every case and after every data row, so each row starts with no children left
    // over.
    void cleanup();

    // ---- time zone ----
    void timeZoneEdges_data();
    void timeZoneEdges();
    void timeZoneTableBadInput_data();
    void timeZoneTableBadInput();
    void shippedTableKnowsEveryCountry();
    void resetLocalTimeZone_data();
    void resetLocalTimeZone();
    void controllerForwardsTimeZone();

    // ---- user agents and starts ----
    void chromeUserAgentsInARow();
    void chromeStartOptions_data();
    void chromeStartOptions();
    void unsafeUserAgentsAreNotApplied_data();
    void unsafeUserAgentsAreNotApplied();
    void firefoxPrefsInEveryReleaseProfile();

    // ---- caches ----
    void clearSettingsAndListing_data();
    void clearSettingsAndListing();
    void restartWaitsForTheEndingAndTheDeletion();
    void startsWaitForARunningDeletion();
    void failedDeletionIsReported();
    void delDirLimits_data();
    void delDirLimits();
    void cacheFolderBehindALinkIsRefused();
    void firefoxCacheIsTheFirstReleaseProfile();

    // ---- system tools ----
    void doCmdCleaning_data();
    void doCmdCleaning();
    void doCmdFailures_data();
    void doCmdFailures();
    void autostartEntry();
    void autostartEntryStartsOddPaths_data();
    void autostartEntryStartsOddPaths();
    void autostartFailures();
    void updaterStart_data();
    void updaterStart();

    // ---- end to end with the stand-in program ----
    void standinGetsTheUserAgentAsOneArgument();
    void standinRestartAfterDeletion();
    void standinUnderALinuxName();
};

// The subreaper flag stays set for the whole run. Every later use of childrenOf and ours() depends
// on it.
void TestBrowserTools::initTestCase()
{
    // Detached starts of the stand-in come back to this process, so it sees and ends
    // only its own.
    QVERIFY(::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0);
}

// Whatever a case started and left running ends with it.
void TestBrowserTools::cleanup()
{
    // Clears the elevated starter a case may have set. updaterStart's starter captures that case's
    // locals by reference, so it must not stay set after the case.
    ElevatedLauncher::setStarter({});
    // Ended children are collected first, then every child still present is sent SIGKILL.
    StandinPrograms::reap();
    for (qint64 pid : ProcTree::childrenOf(QCoreApplication::applicationPid()))
        ::kill(pid_t(pid), SIGKILL);
    // QTRY evaluates the lambda again on each retry. Each try collects the children that have
    // ended, until none is left.
    QTRY_VERIFY_WITH_TIMEOUT(
        [] {
            StandinPrograms::reap();
            return ProcTree::childrenOf(QCoreApplication::applicationPid()).isEmpty();
        }(),
        TestTime::ms(kWaitMs));
}

// ---- time zone ---------------------------------------------------------------------------

void TestBrowserTools::timeZoneEdges_data()
{
    // Each row gives: the code passed to changeTimeZone, whether the fake zone layer refuses
    // changes, the expected return, the zone changes expected to be tried, and the number of
    // timeZoneChanged signals.
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("failSets");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QStringList>("sets");
    QTest::addColumn<int>("signalCount");

    // Also the settings' own zone the case sets up; every row that cannot change the zone expects
    // this back.
    const QString own = QStringLiteral("W. Europe Standard Time");
    const QString us = QStringLiteral("Eastern Standard Time");
    // An empty code returns "default" and tries no change at all.
    QTest::newRow("empty code: default, nothing run")
        << QString() << false << QStringLiteral("default") << QStringList() << 0;
    // A lowercase code still finds the "US" entry of the table written below.
    QTest::newRow("us") << QStringLiteral("us") << false << us << QStringList{us} << 1;
    // Only the part before the hyphen is looked up, so a region code maps to its country's zone.
    QTest::newRow("US-NY") << QStringLiteral("US-NY") << false << us << QStringList{us} << 1;
    // "ZZ" is not in the table.
    QTest::newRow("missing code: own zone, nothing run")
        << QStringLiteral("ZZ") << false << own << QStringList() << 0;
    // In the table "NT" maps to a number, not text, so it counts as having no zone.
    QTest::newRow("non-text value: own zone, nothing run")
        << QStringLiteral("NT") << false << own << QStringList() << 0;
    // The change is tried, so it appears in `sets`, but it fails: the own zone comes back and no
    // signal is sent.
    QTest::newRow("zone layer refuses: own zone, no signal")
        << QStringLiteral("US") << true << own << QStringList{us} << 0;
}

void TestBrowserTools::timeZoneEdges()
{
    QFETCH(QString, code);
    QFETCH(bool, failSets);
    QFETCH(QString, result);
    QFETCH(QStringList, sets);
    QFETCH(int, signalCount);

    Fixture f;
    f.state.settings.timeZoneName = QStringLiteral("W. Europe Standard Time");
    // The tools read their table from timezone.txt in the program folder. The table below has a
    // good entry and one whose value is not text.
    QVERIFY(writeFile(f.env.programDir() + QStringLiteral("/timezone.txt"),
                      R"({"US": "Eastern Standard Time", "NT": 5})"));
    QVERIFY(f.tools->readTimeZoneInfo());
    // Set after the table is read, so only the zone change itself meets the refusal.
    f.env.timeZone().failSets = failSets;
    QSignalSpy changed(f.tools.get(), &BrowserToolsControl::timeZoneChanged);

    QCOMPARE(f.tools->changeTimeZone(code), result);
    QCOMPARE(f.env.timeZone().setCalls, sets);
    QCOMPARE(changed.count(), signalCount);
}

void TestBrowserTools::timeZoneTableBadInput_data()
{
    // Each row says whether the file exists, what it holds, what readTimeZoneInfo should return,
    // and what "us" maps to afterwards.
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QString>("usZone"); // after a good table was read first

    // A missing file makes the read return false, and the table read before it stays in use.
    QTest::newRow("missing: the last table stays")
        << false << QByteArray() << false << QStringLiteral("Eastern Standard Time");
    // A file that opens but does not parse as an object of text values leaves the table empty,
    // even though the read returns true.
    QTest::newRow("not JSON: empty zones") << true << QByteArray("{\"US\": ") << true << QString();
    QTest::newRow("an array: empty zones") << true << QByteArray("[\"US\"]") << true << QString();
    QTest::newRow("non-text values: empty zones")
        << true << QByteArray(R"({"US": 1, "GB": null})") << true << QString();
}

void TestBrowserTools::timeZoneTableBadInput()
{
    QFETCH(bool, present);
    QFETCH(QByteArray, content);
    QFETCH(bool, opened);
    QFETCH(QString, usZone);

    Fixture f;
    const QString path = f.env.programDir() + QStringLiteral("/timezone.txt");
    // A good table is read first, so each row shows whether the bad input replaces it or leaves it
    // in place.
    QVERIFY(writeFile(path, R"({"US": "Eastern Standard Time"})"));
    QVERIFY(f.tools->readTimeZoneInfo());
    if (present)
        QVERIFY(writeFile(path, content));
    else
        QVERIFY(QFile::remove(path));

    // The return value follows whether the file opened, not whether its content was usable.
    QCOMPARE(f.tools->readTimeZoneInfo(), opened);
    QCOMPARE(f.tools->chooseTimeZoneByCountryCode(QStringLiteral("us")), usZone);
    // "GB" never maps: it is absent from the good table and null in the bad one.
    QCOMPARE(f.tools->chooseTimeZoneByCountryCode(QStringLiteral("GB")), QString());
}

// The table the program ships: a zone QTimeZone knows for every country of the catalogue.
void TestBrowserTools::shippedTableKnowsEveryCountry()
{
    // The shipped table in the source tree, read directly and not through the tools.
    const QString path = TestEnv::sourceDir() + QStringLiteral("/resources/timezone.txt");
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(readFile(path), &error);
    QVERIFY2(doc.isObject(), qPrintable(error.errorString()));
    const QJsonObject table = doc.object();
    QStringList missing;
    // Every country of the English catalogue must have an entry.
    for (const CountryNames::Row &row : CountryNames::englishRows()) {
        const QJsonValue zone = table.value(QLatin1String(row.code));
        // An entry counts as missing when it is not text or when QTimeZone has no IANA zone for it
        // as a Windows zone id.
        if (!zone.isString() ||
            QTimeZone::windowsIdToDefaultIanaId(zone.toString().toUtf8()).isEmpty())
            missing << QLatin1String(row.code);
    }
    // Every missing code is listed in the failure message, not only the first.
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
}

void TestBrowserTools::resetLocalTimeZone_data()
{
    QTest::addColumn<QString>("own");
    QTest::addColumn<bool>("failSets");
    QTest::addColumn<bool>("result");

    // A known zone with a working zone layer is restored and reported.
    QTest::newRow("restored") << QStringLiteral("Tokyo Standard Time") << false << true;
    QTest::newRow("the zone layer refuses")
        << QStringLiteral("Tokyo Standard Time") << true << false;
    // A timeZoneName from "proxy.json" that names no zone: nothing is run.
    QTest::newRow("unknown zone from the file") << QStringLiteral("\" /x \"") << false << false;
}

void TestBrowserTools::resetLocalTimeZone()
{
    QFETCH(QString, own);
    QFETCH(bool, failSets);
    QFETCH(bool, result);

    Fixture f;
    // The settings' own zone is what resetLocalTimeZone tries to restore.
    f.state.settings.timeZoneName = own;
    f.env.timeZone().failSets = failSets;
    // Kept so that a failed reset can be shown to leave the current zone unchanged.
    const QString before = f.env.timeZone().current;
    QSignalSpy changed(f.tools.get(), &BrowserToolsControl::timeZoneChanged);

    // The signal and the new current zone both follow the return value: one signal and the own
    // zone on success, neither on failure.
    QCOMPARE(f.tools->resetLocalTimeZone(), result);
    QCOMPARE(changed.count(), result ? 1 : 0);
    QCOMPARE(f.env.timeZone().current, result ? own : before);
}

// The Controller's operations reach the owner and its signal.
void TestBrowserTools::controllerForwardsTimeZone()
{
    // A Controller with no browser tools of its own in its parts. The calls below still reach a
    // table and the fake zone layer.
    TestEnv env;
    RecordingParts parts;
    ControllerParts p = parts.parts();
    p.browserTools = nullptr;
    Controller c(env.appEnvironment(), p);
    // The table is written after the Controller exists; nothing is read until readTimeZoneInfo is
    // called.
    QVERIFY(writeFile(env.programDir() + QStringLiteral("/timezone.txt"),
                      R"({"JP": "Tokyo Standard Time"})"));
    QSignalSpy changed(&c, &Controller::timeZoneChanged);

    QVERIFY(c.readTimeZoneInfo());
    // "jp-13" is cut at the hyphen and found without regard to case.
    QCOMPARE(c.chooseTimeZoneByCountryCode(QStringLiteral("jp-13")),
             QStringLiteral("Tokyo Standard Time"));
    QCOMPARE(c.changeTimeZone(QStringLiteral("JP")), QStringLiteral("Tokyo Standard Time"));
    QCOMPARE(changed.count(), 1);
    // The change reached the test environment's fake zone.
    QCOMPARE(env.timeZone().current, QStringLiteral("Tokyo Standard Time"));
}

// ---- user agents and starts --------------------------------------------------------------

void TestBrowserTools::chromeUserAgentsInARow()
{
    // An entry with options of the user's own, which every apply must keep in front.
    Fixture f;
    ProcessInfo *chrome = f.list(QStringLiteral("chrome.exe"), QStringLiteral("/opt/chrome"),
                                 QStringLiteral("--incognito --lang=de"));
    QSignalSpy status(f.tools.get(), &BrowserToolsControl::changeUseragentStatus);
    QSignalSpy parm(chrome, &ProcessInfo::parmChanged);

    // Two applies in a row. The second must replace the first user agent instead of adding
    // another.
    QVERIFY(f.tools->applyChromeUserAgent(QStringLiteral("UA one (X11)")));
    QVERIFY(f.tools->applyChromeUserAgent(QStringLiteral("UA two (X11)")));

    // The switches appear once and only the second user agent is present, so reapplying does not
    // add to the options again.
    QCOMPARE(chrome->getParm(), QStringLiteral("--incognito --lang=de -disable-async-dns "
                                               "--disable-ipv6 -user-agent=\"UA two (X11)\""));
    // One parmChanged and one status signal per apply. The status carries the tag and the agent
    // text.
    QCOMPARE(parm.count(), 2);
    QCOMPARE(status.count(), 2);
    QCOMPARE(status.last(),
             (QVariantList{QStringLiteral("chrome"), QStringLiteral("UA two (X11)")}));
    // The options split into the user's, the switches and one user-agent argument.
    QCOMPARE(QProcess::splitCommand(chrome->getParm()),
             (QStringList{QStringLiteral("--incognito"), QStringLiteral("--lang=de"),
                          QStringLiteral("-disable-async-dns"), QStringLiteral("--disable-ipv6"),
                          QStringLiteral("-user-agent=UA two (X11)")}));
}

void TestBrowserTools::chromeStartOptions_data()
{
    // Each row gives the entry's options, whether user agents change automatically, the agents to
    // list, and the options the start is expected to use.
    QTest::addColumn<QString>("parm");
    QTest::addColumn<bool>("autoChange");
    QTest::addColumn<QStringList>("agents"); // "tag:text"
    QTest::addColumn<QString>("started");    // the options started with

    // The switches are appended to every Chrome start, with or without options of the user's own.
    const QString sw = QStringLiteral("-disable-async-dns --disable-ipv6");
    // With automatic change off, the listed Chrome agent is not added.
    QTest::newRow("--incognito, autoChangeUseragent off")
        << QStringLiteral("--incognito") << false << QStringList{QStringLiteral("chrome:Chrome UA")}
        << QStringLiteral("--incognito ") + sw;
    // With no options of the user's own, the start carries only the switches, with no leading
    // space.
    QTest::newRow("no options") << QString() << false << QStringList() << sw;
    QTest::newRow("a Chrome user agent")
        << QStringLiteral("--incognito") << true << QStringList{QStringLiteral("chrome:Chrome UA")}
        << QStringLiteral("--incognito ") + sw + QStringLiteral(" -user-agent=\"Chrome UA\"");
    // A Firefox agent alone gives Chrome no user agent.
    QTest::newRow("only Firefox user agents: none")
        << QString() << true << QStringList{QStringLiteral("firefox:Firefox UA")} << sw;
}

void TestBrowserTools::chromeStartOptions()
{
    QFETCH(QString, parm);
    QFETCH(bool, autoChange);
    QFETCH(QStringList, agents);
    QFETCH(QString, started);

    Fixture f;
    f.state.settings.autoChangeUseragent = autoChange;
    // "tag:text" is split at the first colon; section with no end index keeps the rest, so agent
    // text may itself contain colons.
    for (const QString &a : agents)
        f.addUserAgent(a.section(QLatin1Char(':'), 0, 0), a.section(QLatin1Char(':'), 1));
    // Three entries, of which only the one for chrome.exe is expected to start. Neither notepad
    // nor the later google-chrome entry is started.
    f.list(QStringLiteral("notepad"), QStringLiteral("/opt/notepad"));
    f.list(QStringLiteral("chrome.exe"), QStringLiteral("/opt/chrome"), parm);
    f.list(QStringLiteral("google-chrome"), QStringLiteral("/opt/second"));
    QSignalSpy status(f.tools.get(), &BrowserToolsControl::changeUseragentStatus);

    QVERIFY(f.tools->startChromeProgram());
    QCOMPARE(f.programs.starts, QStringList{QStringLiteral("/opt/chrome|") + started});
    // A status signal comes only with a start that carried a user agent.
    QCOMPARE(status.count(), started.contains(QLatin1String("-user-agent=")) ? 1 : 0);
}

void TestBrowserTools::unsafeUserAgentsAreNotApplied_data()
{
    // Each row is an agent holding a character that could end a quoted argument or a prefs line: a
    // quote, a backslash, a line break, a tab, or a Unicode line separator.
    QTest::addColumn<QString>("useragent");
    QTest::newRow("double quote") << QStringLiteral("A\" --load-extension=/tmp/x \"");
    QTest::newRow("backslash") << QStringLiteral("A\\");
    QTest::newRow("line break") << QStringLiteral("A\nuser_pref(\"x\", 1);");
    QTest::newRow("control character") << QStringLiteral("A\tB");
    QTest::newRow("line separator") << QString(QStringLiteral("A") + QChar(0x2028));
}

void TestBrowserTools::unsafeUserAgentsAreNotApplied()
{
    QFETCH(QString, useragent);

    Fixture f;
    // Collects log output so the refusal's message can be checked.
    LogCapture log;
    f.state.settings.autoChangeUseragent = true;
    f.addUserAgent(QStringLiteral("chrome"), useragent);
    f.addUserAgent(QStringLiteral("firefox"), useragent);
    f.list(QStringLiteral("chrome.exe"), QStringLiteral("/opt/chrome"));
    // A release profile's prefs.js with known content, to show that the refused agent is never
    // written to it.
    const QString prefs =
        f.env.home() + QStringLiteral("/.mozilla/firefox/a.default-release/prefs.js");
    QVERIFY(writeFile(prefs, "// prefs\n"));
    QSignalSpy status(f.tools.get(), &BrowserToolsControl::changeUseragentStatus);

    // Applying such an agent directly is refused.
    QVERIFY(!f.tools->applyChromeUserAgent(useragent));
    // Both starts still happen, only without the agent: Chrome gets just the switches and Firefox
    // its empty options.
    QVERIFY(f.tools->startChromeProgram());
    QVERIFY(f.tools->startFixefoxProgram(QStringLiteral("/opt/firefox"), QString()));

    QCOMPARE(f.programs.starts,
             (QStringList{QStringLiteral("/opt/chrome|-disable-async-dns --disable-ipv6"),
                          QStringLiteral("/opt/firefox|")}));
    // prefs.js is byte for byte as it was.
    QCOMPARE(readFile(prefs), QByteArray("// prefs\n"));
    QCOMPARE(status.count(), 0);
    // The refusal is only visible in the log; no status signal is sent.
    QVERIFY(log.contains(QStringLiteral("user agent not applied")));
}

void TestBrowserTools::firefoxPrefsInEveryReleaseProfile()
{
    Fixture f;
    f.state.settings.autoChangeUseragent = true;
    f.addUserAgent(QStringLiteral("chrome"), QStringLiteral("Chrome UA"));
    f.addUserAgent(QStringLiteral("firefox"),
                   QStringLiteral("Mozilla/5.0 (X11; rv:115.0) Firefox/115.0"));
    // Four profiles: two whose names end in release and have a prefs.js, one that does not end in
    // release, and one release profile without a prefs.js.
    const QString root = f.env.home() + QStringLiteral("/.mozilla/firefox/");
    QVERIFY(writeFile(root + QStringLiteral("a1.default-release/prefs.js"), "// one\n"));
    // No trailing newline here. The expected result shows the line appended directly after "//
    // two", with no newline added.
    QVERIFY(writeFile(root + QStringLiteral("b2.dev-edition-release/prefs.js"), "// two"));
    QVERIFY(writeFile(root + QStringLiteral("c3.default/prefs.js"), "// not release\n"));
    // A release profile without prefs.js is not given one.
    QVERIFY(QDir().mkpath(root + QStringLiteral("d4.default-release"))); // no prefs.js
    QSignalSpy status(f.tools.get(), &BrowserToolsControl::changeUseragentStatus);

    QVERIFY(f.tools->startFixefoxProgram(QStringLiteral("/opt/firefox"), QStringLiteral("-P x")));

    // The prefs line the tools append, with the agent as a quoted string value.
    const QByteArray line = "user_pref(\"general.useragent.override\", \"Mozilla/5.0 (X11; "
                            "rv:115.0) Firefox/115.0\");";
    QCOMPARE(readFile(root + QStringLiteral("a1.default-release/prefs.js")), "// one\n" + line);
    QCOMPARE(readFile(root + QStringLiteral("b2.dev-edition-release/prefs.js")), "// two" + line);
    QCOMPARE(readFile(root + QStringLiteral("c3.default/prefs.js")),
             QByteArray("// not release\n"));
    QVERIFY(!QFile::exists(root + QStringLiteral("d4.default-release/prefs.js")));
    // One status signal per prefs.js written: two. Each carries the tag "firefox".
    QCOMPARE(status.count(), 2);
    for (const QVariantList &args : status)
        QCOMPARE(args.value(0).toString(), QStringLiteral("firefox"));
    // Firefox starts once, with its options exactly as given.
    QCOMPARE(f.programs.starts, QStringList{QStringLiteral("/opt/firefox|-P x")});
}

// ---- caches ------------------------------------------------------------------------------

void TestBrowserTools::clearSettingsAndListing_data()
{
    // Each row gives: which clear settings are on, whether chrome.exe is listed, which clearing
    // method is called, the expected return, whether the Chrome cache is gone, and the number of
    // browserCacheCleared signals.
    QTest::addColumn<bool>("chromeOn");
    QTest::addColumn<bool>("firefoxOn");
    QTest::addColumn<bool>("ieOn");
    QTest::addColumn<bool>("chromeListed");
    QTest::addColumn<bool>("only"); // onlyClearBrowserCache instead of clearBrowserCache
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<int>("ended"); // browserCacheCleared(true) signals

    // With no setting on, clearBrowserCache returns false and does nothing. The "only" form
    // returns true and still signals (see the last row).
    QTest::newRow("no setting on: false, nothing")
        << false << false << false << true << false << false << false << 0;
    // A browser that is on but not listed keeps its cache, yet the clearing reports success.
    QTest::newRow("chrome on, unlisted: nothing deleted, true")
        << true << false << false << false << false << true << false << 1;
    QTest::newRow("chrome on and listed")
        << true << false << false << true << false << true << true << 1;
    // IE is on and listed but has no cache folder here. The clearing still succeeds and logs the
    // missing folder.
    QTest::newRow("only IE on (none here): true")
        << false << false << true << true << false << true << false << 1;
    QTest::newRow("only: chrome unlisted")
        << true << true << false << false << true << true << false << 1;
    QTest::newRow("only: chrome listed")
        << true << false << false << true << true << true << true << 1;
    QTest::newRow("only: no setting on")
        << false << false << false << true << true << true << false << 1;
}

void TestBrowserTools::clearSettingsAndListing()
{
    QFETCH(bool, chromeOn);
    QFETCH(bool, firefoxOn);
    QFETCH(bool, ieOn);
    QFETCH(bool, chromeListed);
    QFETCH(bool, only);
    QFETCH(bool, result);
    QFETCH(bool, deleted);
    QFETCH(int, ended);

    Fixture f;
    LogCapture log;
    // In the row "only: chrome unlisted" Firefox is on too, but no Firefox entry is listed.
    f.onlyBrowsers(chromeOn, firefoxOn, ieOn);
    if (chromeListed)
        f.list(QStringLiteral("chrome.exe"), QStringLiteral("/opt/chrome"));
    // IE is always listed, so the IE row tests a listed browser whose cache folder does not exist.
    f.list(QStringLiteral("iexplore.exe"), QStringLiteral("/opt/ie"));
    const QString cache = f.fillChromeCache();
    QSignalSpy cleared(f.tools.get(), &BrowserToolsControl::browserCacheCleared);
    QSignalSpy messages(f.tools.get(), &BrowserToolsControl::proxyClientMessage);

    // The clearing method follows the row. Its return comes at once, while the deletion finishes
    // later.
    QCOMPARE(only ? f.tools->onlyClearBrowserCache() : f.tools->clearBrowserCache(), result);
    // The signal can come after the call returns, so the case waits for it. After the wait the
    // exact count is checked, so a second signal would also fail.
    if (ended > 0)
        QTRY_COMPARE_WITH_TIMEOUT(cleared.count(), ended, TestTime::ms(kWaitMs));
    QCOMPARE(cleared.count(), ended);
    if (ended > 0)
        QCOMPARE(cleared.first().value(0).toBool(), true);
    // Each successful clearing also sends one message with the success text.
    QCOMPARE(messages.count(), ended);
    if (ended > 0)
        QCOMPARE(messages.first().value(0).toString(),
                 QStringLiteral("Browser cache cleared successfully"));
    // The folder's absence must match the row: deleted only where Chrome is both on and listed.
    QCOMPARE(!QFileInfo::exists(cache), deleted);
    QVERIFY(!f.tools->isDeletionRunning());
    QCOMPARE(f.programs.starts, QStringList()); // autoRunApp is off
    // The "only" path names each browser it clears in the log.
    if (only && deleted)
        QVERIFY(log.contains(QStringLiteral("clear chrome.exe")));
    if (ieOn)
        QVERIFY(log.contains(QStringLiteral("no cache folder of IE.exe")));
}

// With autoRunApp: the running browser is ended, the cache deleted only after that, and
// the browsers start again only after the deletion, with a fresh user agent for Chrome.
void TestBrowserTools::restartWaitsForTheEndingAndTheDeletion()
{
    Fixture f;
    // Both Chrome and Firefox are on, and autoRunApp makes the cleared browsers start again.
    f.onlyBrowsers(true, true);
    f.state.settings.autoRunApp = true;
    f.state.settings.autoChangeUseragent = true;
    f.addUserAgent(QStringLiteral("chrome"), QStringLiteral("Chrome UA"));
    f.list(QStringLiteral("chrome.exe"), QStringLiteral("/opt/chrome"),
           QStringLiteral("--incognito"));
    f.list(QStringLiteral("firefox-esr"), QStringLiteral("/opt/firefox"), QStringLiteral("-P x"));
    // Chrome counts as running, so it must be ended before its cache is touched.
    f.programs.running = QStringList{QStringLiteral("chrome.exe")};
    // The ending is held open, so the case can check that nothing is deleted meanwhile.
    f.programs.holdEnds = true;
    const QString cache = f.fillChromeCache();
    QSignalSpy cleared(f.tools.get(), &BrowserToolsControl::browserCacheCleared);

    QVERIFY(f.tools->clearBrowserCache());
    QCOMPARE(f.programs.ended, QStringList{QStringLiteral("chrome.exe")});
    QVERIFY2(QFileInfo::exists(cache), "nothing is deleted before the browser ended");
    // No deletion starts until the ending completes.
    QVERIFY(!f.tools->isDeletionRunning());

    // Releasing the ending starts the deletion. The restarts still wait for the deletion.
    f.programs.finishEnding();
    QVERIFY(f.tools->isDeletionRunning());
    QVERIFY(f.programs.starts.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(cleared.count(), 1, TestTime::ms(kWaitMs));
    QCOMPARE(cleared.first().value(0).toBool(), true);
    QVERIFY(!QFileInfo::exists(cache));
    // Both entries start again in list order: Chrome with its options, the switches and a fresh
    // user agent, and Firefox with its own options.
    QCOMPARE(f.programs.starts,
             (QStringList{QStringLiteral("/opt/chrome|--incognito -disable-async-dns "
                                         "--disable-ipv6 -user-agent=\"Chrome UA\""),
                          QStringLiteral("/opt/firefox|-P x")}));
}

// A start of a listed browser while a deletion runs goes on once it has ended, without
// holding the GUI thread.
void TestBrowserTools::startsWaitForARunningDeletion()
{
    Fixture f;
    f.onlyBrowsers(true, false);
    f.list(QStringLiteral("chrome.exe"), QStringLiteral("/opt/chrome"));
    // (The task ends on the GUI thread, so it runs until the event loop turns.)
    const QString cache = f.chromeCache();
    // Twenty files give the deletion something to do.
    for (int i = 0; i < 20; ++i)
        QVERIFY(writeFile(cache + QStringLiteral("/f%1").arg(i), "x"));
    QSignalSpy cleared(f.tools.get(), &BrowserToolsControl::browserCacheCleared);
    // Records whether the cleared signal comes before or after the callback queued below.
    QStringList order;
    QObject::connect(f.tools.get(), &BrowserToolsControl::browserCacheCleared,
                     [&order] { order << QStringLiteral("cleared"); });

    QVERIFY(f.tools->onlyClearBrowserCache());
    // Right after the call the deletion still counts as running, so each start below has to wait
    // for it.
    QVERIFY(f.tools->isDeletionRunning());
    // Both starts report true at once but start nothing yet.
    QVERIFY(f.tools->startChromeProgram());
    QVERIFY(f.tools->startFixefoxProgram(QStringLiteral("/opt/firefox"), QString()));
    // What the program list's own starts wait on.
    f.tools->afterCacheDeletion([&order] { order << QStringLiteral("after"); });
    QVERIFY(f.programs.starts.isEmpty());
    QVERIFY(order.isEmpty());

    // Both starts happen once the deletion is over, without the case blocking the event loop.
    QTRY_COMPARE_WITH_TIMEOUT(f.programs.starts.size(), 2, TestTime::ms(kWaitMs));
    // The cleared signal comes before the queued callback runs.
    QCOMPARE(order, (QStringList{QStringLiteral("cleared"), QStringLiteral("after")}));
    QVERIFY(!QFileInfo::exists(cache));
    // Chrome keeps its place first and starts with only the switches, because no user agent is
    // listed.
    QCOMPARE(f.programs.starts.first(),
             QStringLiteral("/opt/chrome|-disable-async-dns --disable-ipv6"));
}

// A cache folder that cannot be removed whole (a hidden entry stays in it): false, no
// success message, the browser named in the log.
void TestBrowserTools::failedDeletionIsReported()
{
    Fixture f;
    LogCapture log;
    f.onlyBrowsers(true, false);
    f.list(QStringLiteral("chrome.exe"), QStringLiteral("/opt/chrome"));
    const QString cache = f.fillChromeCache();
    // A hidden file the deletion leaves in place, so the folder cannot be removed whole.
    QVERIFY(writeFile(cache + QStringLiteral("/.lock"), "held"));
    QSignalSpy cleared(f.tools.get(), &BrowserToolsControl::browserCacheCleared);
    QSignalSpy messages(f.tools.get(), &BrowserToolsControl::proxyClientMessage);

    // The call itself returns true. The failure comes later, through the signal with false.
    QVERIFY(f.tools->clearBrowserCache());
    QTRY_COMPARE_WITH_TIMEOUT(cleared.count(), 1, TestTime::ms(kWaitMs));
    QCOMPARE(cleared.first().value(0).toBool(), false);
    QCOMPARE(messages.count(), 0);
    QVERIFY(log.contains(QStringLiteral("clear chrome.exe failed")));
    // The hidden entry stays while ordinary content goes, so the deletion removes what it can.
    QVERIFY(QFileInfo::exists(cache + QStringLiteral("/.lock")));
    QVERIFY(!QFileInfo::exists(cache + QStringLiteral("/data_0")));
}

void TestBrowserTools::delDirLimits_data()
{
    // `kind` chooses the setup below. `result` is what delDir must return.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("result");
    // An empty path is refused, while a missing folder counts as already deleted.
    QTest::newRow("empty path") << QStringLiteral("empty") << false;
    QTest::newRow("missing folder") << QStringLiteral("missing") << true;
    QTest::newRow("files and folders") << QStringLiteral("plain") << true;
    QTest::newRow("hidden entries stay") << QStringLiteral("hidden") << false;
    // Links inside the folder are removed as links; their targets outside are untouched.
    QTest::newRow("a link to a folder outside") << QStringLiteral("link") << true;
    // A folder that is itself a link is refused whole.
    QTest::newRow("the folder itself a link") << QStringLiteral("rootlink") << false;
}

void TestBrowserTools::delDirLimits()
{
    QFETCH(QString, kind);
    QFETCH(bool, result);

    TestEnv env;
    // A tree outside the cache that every row checks afterwards. No row may delete anything in it.
    const QString outside = env.root() + QStringLiteral("/outside");
    QVERIFY(writeFile(outside + QStringLiteral("/keep.txt"), "keep"));
    QVERIFY(writeFile(outside + QStringLiteral("/sub/keep2.txt"), "keep"));
    const QString cache = env.root() + QStringLiteral("/cache");
    QVERIFY(writeFile(cache + QStringLiteral("/a"), "a"));
    QVERIFY(writeFile(cache + QStringLiteral("/sub/b"), "b"));
    QString path = cache;
    if (kind == QLatin1String("empty"))
        path.clear();
    else if (kind == QLatin1String("missing"))
        path = env.root() + QStringLiteral("/nothing");
    else if (kind == QLatin1String("hidden")) {
        QVERIFY(writeFile(cache + QStringLiteral("/.hidden"), "h"));
        QVERIFY(writeFile(cache + QStringLiteral("/.hiddendir/c"), "c"));
    } else if (kind == QLatin1String("link")) {
        // One link to a folder outside and one to a file outside, both placed inside the cache.
        QVERIFY(QFile::link(outside, cache + QStringLiteral("/sub/out")));
        QVERIFY(QFile::link(outside + QStringLiteral("/keep.txt"), cache + QStringLiteral("/f")));
    } else if (kind == QLatin1String("rootlink")) {
        // Here the path handed to delDir is itself a link to the outside tree.
        path = env.root() + QStringLiteral("/cachelink");
        QVERIFY(QFile::link(outside, path));
    }

    QCOMPARE(CacheDeletion::delDir(path), result);
    // What lies outside is whole, whatever the case.
    QCOMPARE(readFile(outside + QStringLiteral("/keep.txt")), QByteArray("keep"));
    QCOMPARE(readFile(outside + QStringLiteral("/sub/keep2.txt")), QByteArray("keep"));
    // exists() follows links, so the isSymLink check also catches a dangling link left under the
    // cache's name.
    if (kind == QLatin1String("plain") || kind == QLatin1String("link"))
        QVERIFY(!QFileInfo::exists(cache) && !QFileInfo(cache).isSymLink());
    // Hidden files and folders stay with their content, while plain files and folders around them
    // are gone.
    if (kind == QLatin1String("hidden")) {
        QVERIFY(QFileInfo::exists(cache + QStringLiteral("/.hidden")));
        QVERIFY(QFileInfo::exists(cache + QStringLiteral("/.hiddendir/c")));
        QVERIFY(!QFileInfo::exists(cache + QStringLiteral("/a")));
        QVERIFY(!QFileInfo::exists(cache + QStringLiteral("/sub")));
    }
}

// A link on the way to a cache folder (Default pointing elsewhere) is not followed.
void TestBrowserTools::cacheFolderBehindALinkIsRefused()
{
    Fixture f;
    f.onlyBrowsers(true, false);
    f.list(QStringLiteral("chrome.exe"), QStringLiteral("/opt/chrome"));
    const QString elsewhere = f.env.root() + QStringLiteral("/elsewhere");
    // The precious file sits where Chrome's cache would be if the Default folder were followed
    // through the link.
    QVERIFY(writeFile(elsewhere + QStringLiteral("/Cache/Cache_Data/precious"), "p"));
    QVERIFY(QDir().mkpath(f.env.home() + QStringLiteral("/.cache/google-chrome")));
    // Default is a link to the folder outside.
    QVERIFY(QFile::link(elsewhere, f.env.home() + QStringLiteral("/.cache/google-chrome/Default")));
    QSignalSpy cleared(f.tools.get(), &BrowserToolsControl::browserCacheCleared);

    // The call returns true, but the clearing reports false, and the file behind the link
    // survives.
    QVERIFY(f.tools->onlyClearBrowserCache());
    QTRY_COMPARE_WITH_TIMEOUT(cleared.count(), 1, TestTime::ms(kWaitMs));
    QCOMPARE(cleared.first().value(0).toBool(), false);
    QCOMPARE(readFile(elsewhere + QStringLiteral("/Cache/Cache_Data/precious")), QByteArray("p"));
}

void TestBrowserTools::firefoxCacheIsTheFirstReleaseProfile()
{
    TestEnv env;
    const QString root = env.home() + QStringLiteral("/.cache/mozilla/firefox/");
    // With no profile folders at all, there is no Firefox cache folder.
    QCOMPARE(BrowserTable::cacheFolder(BrowserKind::Firefox, env.home()), QString());
    // One profile not named release, one release profile with cache2, and one release profile
    // without it. The expected result is the cache2 folder of the m profile.
    QVERIFY(QDir().mkpath(root + QStringLiteral("x.default")));
    QVERIFY(QDir().mkpath(root + QStringLiteral("m.default-release/cache2")));
    QVERIFY(QDir().mkpath(root + QStringLiteral("z.other-release")));
    QCOMPARE(BrowserTable::cacheFolder(BrowserKind::Firefox, env.home()),
             root + QStringLiteral("m.default-release/cache2"));
    // Edge and IE have no cache folder here.
    QCOMPARE(BrowserTable::cacheFolder(BrowserKind::Edge, env.home()), QString());
    QCOMPARE(BrowserTable::cacheFolder(BrowserKind::InternetExplorer, env.home()), QString());
}

// ---- system tools ------------------------------------------------------------------------

void TestBrowserTools::doCmdCleaning_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("output");

    // Per the row's name the command's last word is dropped from the output regardless of case.
    // Both FLUSHDNS and flushdns go, and the blanks close up, leaving "Zone done,".
    QTest::newRow("the last word goes, ignoring case")
        << QStringLiteral("printf \"Zone FLUSHDNS done, flushdns\\n\" flushdns")
        << QStringLiteral("Zone done,");
    // Carriage returns are removed, runs of newlines, tabs and spaces become single spaces, and
    // the ends are trimmed: "a b c".
    QTest::newRow("carriage returns and blank runs")
        << QStringLiteral("printf \"a\\r\\n\\n  b\\t\\tc  \\r\\n\"") << QStringLiteral("a b c");
    // The quoted words reach printf as one argument, so they are printed once, followed by one
    // bar.
    QTest::newRow("quoted argument stays one")
        << QStringLiteral("printf \"%s|\" \"two words\"") << QStringLiteral("two words|");
    // No output gives an empty string while the run still counts as successful.
    QTest::newRow("nothing printed") << QStringLiteral("true") << QString();
}

void TestBrowserTools::doCmdCleaning()
{
    QFETCH(QString, command);
    QFETCH(QString, output);

    Fixture f;
    // Starts false, so only doCmd can make the check below pass.
    bool ok = false;
    QCOMPARE(f.tools->doCmd(command, &ok), output);
    QVERIFY(ok);
}

void TestBrowserTools::doCmdFailures_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("says");
    // The tool's time limit: short where the limit is the failure; elsewhere far above a
    // start on a loaded machine, so that the failure is the tool's own.
    QTest::addColumn<int>("limitMs");

    // Far longer than the bound below at any time scale a test run uses.
    QTest::newRow("killed at the limit")
        << QStringLiteral("sleep 300") << QStringLiteral("killed") << 300;
    // A program that cannot be started: the message names the program path.
    QTest::newRow("did not start") << QStringLiteral("/nonexistent/tool /g")
                                   << QStringLiteral("/nonexistent/tool") << TestTime::ms(10000);
    // A non-zero exit is reported with its code.
    QTest::newRow("failed with a code")
        << QStringLiteral("false") << QStringLiteral("code 1") << TestTime::ms(10000);
    // A command of blanks only is rejected before anything is run.
    QTest::newRow("no command") << QStringLiteral("   ") << QStringLiteral("no command")
                                << TestTime::ms(10000);
}

void TestBrowserTools::doCmdFailures()
{
    QFETCH(QString, command);
    QFETCH(QString, says);
    QFETCH(int, limitMs);

    Fixture f;
    // Each row sets its own limit, so only the sleep row is ended by the limit.
    f.tools->setToolTimeLimit(limitMs);
    QElapsedTimer timer;
    timer.start();
    // Starts true, so doCmd has to clear it for each failure.
    bool ok = true;
    const QString text = f.tools->doCmd(command, &ok);
    QVERIFY(!ok);
    QVERIFY2(text.contains(says), qPrintable(text));
    // The sleep would take 300 seconds. Finishing well under the bound shows the 300 ms limit
    // ended it.
    QVERIFY2(timer.elapsed() < TestTime::ms(10000), "the limit ends a sleeping tool");
}

void TestBrowserTools::autostartEntry()
{
    Fixture f;
    // A path with a space and quotes, to check how the Exec line quotes it.
    f.tools->setAutostartExecutable(QStringLiteral("/opt/kiv proxy/KivProxy \"2\""));
    const QString file = f.state.environment.startupDir + QStringLiteral("/KIV S5 Proxy.desktop");
    // The entry lives under the test's own home, never the real one.
    QVERIFY(file.startsWith(f.env.home()));
    // A fresh home: the setting's default says on, but no entry exists, and the switch
    // shows what is on disk.
    QVERIFY(f.state.settings.isAutoStart);
    // Reading the switch looks at the disk and also sets the setting to match, so the default "on"
    // turns false.
    QVERIFY(!f.tools->getIsAutoStart());
    QVERIFY(!f.state.settings.isAutoStart);
    QVERIFY(QDir().mkpath(f.state.environment.startupDir));
    // Any file at the entry's path counts as an entry, even one holding only the header.
    QVERIFY(writeFile(file, "[Desktop Entry]\n"));
    QVERIFY(f.tools->getIsAutoStart());
    QVERIFY(QFile::remove(file));

    QVERIFY(f.tools->createAutoStartLink());
    QVERIFY(f.state.settings.isAutoStart);
    // The whole path sits in double quotes, and each inner quote is written with two backslashes
    // before it. The next case shows such a line starts the exact program.
    QCOMPARE(readFile(file), QByteArray("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=KIV S5 Proxy\n"
                                        "Exec=\"/opt/kiv proxy/KivProxy \\\\\"2\\\\\"\"\n"
                                        "X-GNOME-Autostart-enabled=true\n"));

    // Deleting clears the setting and the file.
    QVERIFY(f.tools->deleteAutoStartLink());
    QVERIFY(!f.state.settings.isAutoStart);
    QVERIFY(!QFileInfo::exists(file));
    QVERIFY2(f.tools->deleteAutoStartLink(), "no entry left counts as deleted");
}

void TestBrowserTools::autostartEntryStartsOddPaths_data()
{
    QTest::addColumn<QString>("name"); // of the program, in a folder of the test's own
    // Each row's name holds characters that could break an entry line or mean something to a
    // shell.
    QTest::newRow("line break") << QStringLiteral("Kiv\nX-Injected=1\nProxy");
    QTest::newRow("tab and carriage return") << QStringLiteral("Kiv\tPro\rxy");
    QTest::newRow("quotes, dollar and backquote") << QStringLiteral("Kiv \"2\" $HOME `id` 'x'");
    QTest::newRow("backslashes") << QStringLiteral("Kiv\\nProxy\\");
    QTest::newRow("separators") << QStringLiteral("Kiv;#x=y [a] ~");
}

// The entry a desktop's launcher reads starts exactly the client, whatever its path holds:
// the system's own reader (gio) runs it, and the program records the path it was started
// by. No character of the path adds a line or a key to the entry.
void TestBrowserTools::autostartEntryStartsOddPaths()
{
    QFETCH(QString, name);
    // The desktop's own reader is needed to launch the entry; the case fails if it is missing.
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    QVERIFY2(!gio.isEmpty(), "gio (Debian package libglib2.0-bin) reads the entry");
    Fixture f;
    const QString record = f.env.root() + QStringLiteral("/started");
    // The program's file name is the row's odd name, inside a folder of the test's own.
    const QString program = f.env.root() + QStringLiteral("/bin/") + name;
    // The script writes the path it was run by ($0) into the record file, so the case can compare
    // it with the real path.
    QVERIFY(writeFile(program, "#!/bin/sh\nprintf '%s' \"$0\" > '" + record.toUtf8() + "'\n"));
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    f.tools->setAutostartExecutable(program);

    QVERIFY(f.tools->createAutoStartLink());
    const QString entry = AutostartFile::path(f.state.environment.startupDir);
    // Takes each line's text before its first '='. The expected list has five lines and an empty
    // string for the part after the final newline, so any added line would show up as an extra
    // key.
    QStringList keys;
    for (const QByteArray &line : readFile(entry).split('\n'))
        keys << QString::fromUtf8(line.split('=').first());
    const QStringList expected{QStringLiteral("[Desktop Entry]"),
                               QStringLiteral("Type"),
                               QStringLiteral("Name"),
                               QStringLiteral("Exec"),
                               QStringLiteral("X-GNOME-Autostart-enabled"),
                               QString()};
    QCOMPARE(keys, expected);

    QProcess launch;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // HOME is the test's home, so gio resolves the entry in the same home the tools wrote it to.
    environment.insert(QStringLiteral("HOME"), f.env.home());
    launch.setProcessEnvironment(environment);
    launch.start(gio, {QStringLiteral("launch"), entry});
    QVERIFY(launch.waitForFinished(TestTime::ms(kWaitMs)));
    QCOMPARE(launch.exitCode(), 0);
    // The program ran under its exact path, odd characters included.
    QTRY_COMPARE_WITH_TIMEOUT(QString::fromUtf8(readFile(record)), program, TestTime::ms(kWaitMs));
}

// The folder cannot be made (a file stands in its way): false, isAutoStart false; an entry
// that cannot be deleted (a folder under its name) keeps isAutoStart true.
void TestBrowserTools::autostartFailures()
{
    Fixture f;
    // A file where a folder on the way should be, so the autostart folder cannot be made.
    QVERIFY(writeFile(f.env.root() + QStringLiteral("/blocker"), "file"));
    f.state.environment.startupDir = f.env.root() + QStringLiteral("/blocker/autostart");
    // Preset to true, to show that the failure writes false.
    f.state.settings.isAutoStart = true;
    QVERIFY(!f.tools->createAutoStartLink());
    QVERIFY(!f.state.settings.isAutoStart);

    // A path that no entry can hold (a control character other than a line break, a tab
    // or a carriage return) writes none.
    f.state.environment.startupDir = f.env.root() + QStringLiteral("/odd");
    // A path with a control character that no entry can hold.
    f.tools->setAutostartExecutable(f.env.root() + QStringLiteral("/Kiv\x01Proxy"));
    QVERIFY(!f.tools->createAutoStartLink());
    QVERIFY(!f.state.settings.isAutoStart);
    QVERIFY(!QFileInfo::exists(AutostartFile::path(f.state.environment.startupDir)));

    f.state.environment.startupDir = f.env.root() + QStringLiteral("/start");
    // Makes a non-empty folder under the entry's file name, so removing the entry fails.
    QVERIFY(
        QDir().mkpath(f.state.environment.startupDir + QStringLiteral("/KIV S5 Proxy.desktop/x")));
    f.state.settings.isAutoStart = true;
    // The failed deletion leaves the setting true, matching what is on disk.
    QVERIFY(!f.tools->deleteAutoStartLink());
    QVERIFY(f.state.settings.isAutoStart);
}

void TestBrowserTools::updaterStart_data()
{
    // Each row gives the code the fake starter returns, the expected result, and the log line
    // expected.
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("log");
    // Only kStarted counts as success.
    QTest::newRow("started") << ProgramLauncher::kStarted << true
                             << QStringLiteral("Program launched successfully!");
    // Any other code fails, and the log line carries the code.
    QTest::newRow("missing") << ProgramLauncher::kFileNotFound << false
                             << QStringLiteral("Failed to launch program. Error code: 2");
}

void TestBrowserTools::updaterStart()
{
    QFETCH(int, code);
    QFETCH(bool, result);
    QFETCH(QString, log);

    Fixture f;
    LogCapture capture;
    QStringList starts;
    // The fake starter records the program, its arguments and whether it is shown, then returns
    // the row's code. It captures `starts` and `code` by reference, and cleanup clears it
    // afterwards.
    ElevatedLauncher::setStarter(
        [&](const QString &program, const QStringList &args, bool visible, qint64 *) {
            starts << program + QLatin1Char('|') + args.join(QLatin1Char(' ')) +
                          (visible ? QStringLiteral("|shown") : QString());
            return code;
        });
    QCOMPARE(f.tools->runProgrameByUpdateExe(), result);
    // The updater in the program folder, started with no arguments and shown.
    QCOMPARE(starts, QStringList{f.env.programDir() + QStringLiteral("/kivUpdate.exe||shown")});
    QVERIFY(capture.contains(log));
}

// ---- end to end --------------------------------------------------------------------------

// Chrome and Firefox started through the program list's interface: the stand-in copied as
// "chrome.exe" gets the user's option, the switches and the user agent as one argument;
// the copy as "firefox.exe" its own options (its user agent went to prefs.js); the
// updater copy starts through the elevated launcher's seam.
void TestBrowserTools::standinGetsTheUserAgentAsOneArgument()
{
    Fixture f;
    const QString record = f.env.root() + QStringLiteral("/starts.jsonl");
    qputenv("KIV_PROGRAM_RECORD", record.toUtf8());
    // The real start and end path over this test's own children, used in place of the fixture's
    // fake.
    StandinPrograms programs;
    // A second set of tools over the same state but with the real program list; the fixture's
    // tools are not used here.
    BrowserToolsControl tools(f.state.environment, f.state.settings, f.state.session, programs);
    tools.setHome(f.env.home());
    const QString chrome = f.env.root() + QStringLiteral("/bin/chrome.exe");
    QVERIFY(QDir().mkpath(f.env.root() + QStringLiteral("/bin")));
    QVERIFY(QFile::copy(standinProgram(), chrome));
    const QString updater = f.env.programDir() + QStringLiteral("/kivUpdate.exe");
    // Put where runProgrameByUpdateExe looks for the updater.
    QVERIFY(QFile::copy(standinProgram(), updater));
    f.state.settings.autoChangeUseragent = true;
    const QString ua = QStringLiteral("Mozilla/5.0 (X11; Linux x86_64) Chrome/120.0 Safari/537.36");
    f.addUserAgent(QStringLiteral("chrome"), ua);
    f.list(QStringLiteral("chrome.exe"), chrome, QStringLiteral("--incognito"));
    const QString firefox = f.env.root() + QStringLiteral("/bin/firefox.exe");
    QVERIFY(QFile::copy(standinProgram(), firefox));
    const QString firefoxUa =
        QStringLiteral("Mozilla/5.0 (X11; Linux x86_64; rv:115.0) Firefox/115.0");
    f.addUserAgent(QStringLiteral("firefox"), firefoxUa);
    const QString prefs =
        f.env.home() + QStringLiteral("/.mozilla/firefox/p.default-release/prefs.js");
    // A prefs.js that already holds a line, to show the agent line is appended after it.
    QVERIFY(writeFile(prefs, "user_pref(\"a\", 1);\n"));
    // The elevated start goes straight to ProgramLauncher::open, so the updater copy really runs.
    ElevatedLauncher::setStarter(
        [](const QString &program, const QStringList &args, bool visible, qint64 *pid) {
            return ProgramLauncher::open(program, args, visible, pid);
        });

    QVERIFY(tools.startChromeProgram());
    QVERIFY(tools.runProgrameByUpdateExe());
    QVERIFY(tools.startFixefoxProgram(firefox, QStringLiteral("-P \"my profile\"")));
    // The three starts are detached, so the case waits until all three have recorded themselves.
    QTRY_COMPARE_WITH_TIMEOUT(startRecords(record).size(), 3, TestTime::ms(kWaitMs));
    QList<QJsonObject> records = startRecords(record);
    // Detached starts can record in any order. Sorting by name gives chrome.exe, firefox.exe,
    // kivUpdate.exe.
    std::sort(records.begin(), records.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(QStringLiteral("name")).toString() <
               b.value(QStringLiteral("name")).toString();
    });
    QCOMPARE(records.at(0).value(QStringLiteral("name")).toString(), QStringLiteral("chrome.exe"));
    // The user agent arrives as one argument with its spaces intact.
    QCOMPARE(argsOf(records.at(0)),
             (QStringList{QStringLiteral("--incognito"), QStringLiteral("-disable-async-dns"),
                          QStringLiteral("--disable-ipv6"), QStringLiteral("-user-agent=") + ua}));
    QCOMPARE(records.at(1).value(QStringLiteral("name")).toString(), QStringLiteral("firefox.exe"));
    // The quoted profile name arrives as one argument; no user agent is added to Firefox's
    // arguments.
    QCOMPARE(argsOf(records.at(1)),
             (QStringList{QStringLiteral("-P"), QStringLiteral("my profile")}));
    QCOMPARE(readFile(prefs), "user_pref(\"a\", 1);\nuser_pref(\"general.useragent.override\", \"" +
                                  firefoxUa.toUtf8() + "\");");
    QCOMPARE(records.at(2).value(QStringLiteral("name")).toString(),
             QStringLiteral("kivUpdate.exe"));
    // The updater gets no arguments.
    QCOMPARE(argsOf(records.at(2)), QStringList());
}

// Clearing with autoRunApp ends the running stand-in (it ignores SIGTERM, so only the
// SIGKILL after the grace time ends it) and starts it again only after the deletion.
void TestBrowserTools::standinRestartAfterDeletion()
{
    Fixture f;
    const QString record = f.env.root() + QStringLiteral("/starts.jsonl");
    qputenv("KIV_PROGRAM_RECORD", record.toUtf8());
    qputenv("KIV_PROGRAM_IGNORE_TERM", "1");
    StandinPrograms programs;
    // The ending completes about half a second after SIGTERM, by SIGKILL.
    programs.graceMs = 500;
    BrowserToolsControl tools(f.state.environment, f.state.settings, f.state.session, programs);
    tools.setHome(f.env.home());
    const QString chrome = f.env.root() + QStringLiteral("/bin/chrome.exe");
    QVERIFY(QDir().mkpath(f.env.root() + QStringLiteral("/bin")));
    QVERIFY(QFile::copy(standinProgram(), chrome));
    f.list(QStringLiteral("chrome.exe"), chrome);
    f.onlyBrowsers(true, false);
    f.state.settings.autoRunApp = true;
    const QString cache = f.fillChromeCache();

    // Started straight through the program list, so Chrome is running before the clearing.
    QVERIFY(programs.startProgramByName(chrome, QString()));
    QTRY_COMPARE_WITH_TIMEOUT(StandinPrograms::ours(QStringLiteral("chrome.exe")).size(), 1,
                              TestTime::ms(kWaitMs));
    // Kept, to show later that the restarted process is a different one.
    const qint64 first = StandinPrograms::ours(QStringLiteral("chrome.exe")).first();
    QSignalSpy cleared(&tools, &BrowserToolsControl::browserCacheCleared);
    bool cacheGoneAtRestart = false;
    int startsAtClear = -1;
    // Runs when the clearing is reported. It notes how many starts are recorded and whether the
    // cache is gone at that moment.
    QObject::connect(&tools, &BrowserToolsControl::browserCacheCleared, [&] {
        startsAtClear = startRecords(record).size();
        cacheGoneAtRestart = !QFileInfo::exists(cache);
    });

    QVERIFY(tools.clearBrowserCache());
    // Right after the call the cache is still there, because the ending has not completed.
    QVERIFY2(QFileInfo::exists(cache), "the cache waits for the browser to end");
    QTRY_COMPARE_WITH_TIMEOUT(cleared.count(), 1, TestTime::ms(kWaitMs));
    // The first process was ended by SIGKILL before the cache went.
    QVERIFY(!ProcTree::alive(first));
    QVERIFY(cacheGoneAtRestart);
    // Only the first start is on record when the clearing is reported, so the restart comes after
    // the deletion.
    QCOMPARE(startsAtClear, 1);
    QTRY_COMPARE_WITH_TIMEOUT(startRecords(record).size(), 2, TestTime::ms(kWaitMs));
    QTRY_COMPARE_WITH_TIMEOUT(StandinPrograms::ours(QStringLiteral("chrome.exe")).size(), 1,
                              TestTime::ms(kWaitMs));
    // Exactly one chrome.exe runs again, under a new id.
    QVERIFY(StandinPrograms::ours(QStringLiteral("chrome.exe")).first() != first);
    qunsetenv("KIV_PROGRAM_IGNORE_TERM");
}

// A browser listed under its Linux name is found, ended and started again.
void TestBrowserTools::standinUnderALinuxName()
{
    Fixture f;
    const QString record = f.env.root() + QStringLiteral("/starts.jsonl");
    qputenv("KIV_PROGRAM_RECORD", record.toUtf8());
    StandinPrograms programs;
    BrowserToolsControl tools(f.state.environment, f.state.settings, f.state.session, programs);
    tools.setHome(f.env.home());
    // Listed under its Linux name rather than an .exe name.
    const QString firefox = f.env.root() + QStringLiteral("/bin/firefox-esr");
    QVERIFY(QDir().mkpath(f.env.root() + QStringLiteral("/bin")));
    QVERIFY(QFile::copy(standinProgram(), firefox));
    f.list(QStringLiteral("firefox-esr"), firefox, QStringLiteral("-P default"));
    f.onlyBrowsers(false, true);
    f.state.settings.autoRunApp = true;
    // A profile whose name ends in release, so its cache2 folder is the one cleared.
    const QString cache =
        f.env.home() + QStringLiteral("/.cache/mozilla/firefox/p.default-esr-release/cache2");
    QVERIFY(writeFile(cache + QStringLiteral("/entries/1"), "x"));
    QVERIFY(programs.startProgramByName(firefox, QString()));
    QTRY_COMPARE_WITH_TIMEOUT(StandinPrograms::ours(QStringLiteral("firefox-esr")).size(), 1,
                              TestTime::ms(kWaitMs));
    // Found even when asked for in upper case.
    QVERIFY(programs.judgeProcessExist(QStringLiteral("FIREFOX-ESR")));
    QSignalSpy cleared(&tools, &BrowserToolsControl::browserCacheCleared);

    QVERIFY(tools.clearBrowserCache());
    QTRY_COMPARE_WITH_TIMEOUT(cleared.count(), 1, TestTime::ms(kWaitMs));
    QCOMPARE(cleared.first().value(0).toBool(), true);
    QVERIFY(!QFileInfo::exists(cache));
    QTRY_COMPARE_WITH_TIMEOUT(startRecords(record).size(), 2, TestTime::ms(kWaitMs));
    // The restart uses the listed options, split into two arguments.
    QCOMPARE(argsOf(startRecords(record).last()),
             (QStringList{QStringLiteral("-P"), QStringLiteral("default")}));
}

// A core application without a GUI. The moc include below is needed because the test class with
// Q_OBJECT is declared in this file.
QTEST_GUILESS_MAIN(TestBrowserTools)
#include "tst_browsertools.moc"
