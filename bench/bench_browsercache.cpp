// The cache deletion of the browser tools against the GUI thread: a fake Chrome cache of
// 20,000 small files is deleted by onlyClearBrowserCache while a 10 ms timer ticks on the
// GUI thread. The tick gaps of each deletion are compared with those of a second without
// one, in interleaved rounds; the 99th percentiles (target: at most 2.0) and the largest
// gap are printed.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "../tests/support/teststate.h"
#include "benchsupport.h"
#include "platform/browsertable.h"
#include "runtime/browsertoolscontrol.h"
#include "runtime/programlist.h"

namespace {

// Stands in for the program list with hooks that do nothing; endProgramsThen calls `then` at once,
// as if the listed programs had already ended.
class NoPrograms : public ProgramList
{
public:
    void addAllProxyProgramToDriver() override {}
    void delAllProxyProgramToDriver() override {}
    void autoCloseFilterProgram() override {}
    void autoRunAppWhenProxyChangeFunc() override {}
    void cancelDeferredRun() override {}
    bool startProgramByName(const QString &, const QString &) override { return true; }
    bool judgeProcessExist(const QString &) override { return false; }
    void endProgramsThen(const QStringList &, std::function<void()> then) override
    {
        if (then)
            then();
    }
};

// Spreads `files` files over 100 subfolders named by two hex digits (00 to 63), file i going to
// folder i % 100, so 20,000 files give 200 per folder; false at the first failed folder, open or
// short write.
bool makeCache(const QString &folder, int files)
{
    for (int d = 0; d < 100; ++d) {
        const QString sub = folder + QStringLiteral("/%1").arg(d, 2, 16, QLatin1Char('0'));
        if (!QDir().mkpath(sub))
            return false;
        for (int i = d; i < files; i += 100) {
            QFile f(sub + QStringLiteral("/f_%1").arg(i));
            // 17 is the length of the written text, so a partial write counts as a failure.
            if (!f.open(QIODevice::WriteOnly) || f.write("cache entry bytes") != 17)
                return false;
        }
    }
    return true;
}

// Takes `v` by value so the caller's gaps stay unsorted; 0 for an empty list.
double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    // Rounds to the nearest rank: for 101 gaps and p = 0.99, 0.99 * 100 + 0.5 = 99.5 truncates to
    // index 99, the second largest.
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

// Gaps between ticks of a 10 ms timer, from `start` until `done` says stop (checked at
// each tick), at least `minMs` long.
std::vector<double> tickGaps(QCoreApplication &app, int minMs, const std::function<bool()> &done,
                             const std::function<void()> &start)
{
    std::vector<double> gaps;
    QElapsedTimer clock;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    // The first gap is measured from the clock's start, since `last` begins at 0.
    qint64 last = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        gaps.push_back(double(now - last) / 1e6);
        last = now;
        // `done` is asked only at a tick, so the loop ends at the first tick after both the
        // minimum time has passed and `done` holds.
        if (clock.elapsed() >= minMs && done())
            app.quit();
    });
    clock.start();
    timer.start(10);
    // Posted with a zero delay so `start` runs inside app.exec, after the timer and clock are
    // running.
    if (start)
        QTimer::singleShot(0, start);
    app.exec();
    return gaps;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    AppEnvironment env;
    env.programDir = root.path() + QStringLiteral("/program");
    env.documentsDir = root.path() + QStringLiteral("/Documents");
    QDir().mkpath(env.programDir);
    QDir().mkpath(env.documentsDir);
    TestState state(env);
    // Chrome is the listed program and the only browser whose cache is to be cleared.
    state.session.programNameList << QStringLiteral("chrome.exe");
    state.settings.clearChrome = true;
    state.settings.clearFirefox = false;
    NoPrograms programs;
    BrowserToolsControl tools(state.environment, state.settings, state.session, programs);
    const QString home = root.path() + QStringLiteral("/home");
    tools.setHome(home);
    const QString cache = BrowserTable::cacheFolder(BrowserKind::Chrome, home);
    bool failed = false;
    double largest = 0;
    qint64 deletionMs = 0;
    const Bench::Rounds rounds = Bench::interleaved(
        3, [&] { return percentile(tickGaps(app, 1000, [] { return true; }, {}), 0.99); },
        [&] {
            // Rebuilt every round, since the round before deleted it.
            if (!makeCache(cache, 20000)) {
                std::fprintf(stderr, "cannot make the fake cache in %s\n", qPrintable(cache));
                failed = true;
                return 0.0;
            }
            bool ended = false;
            bool ok = false;
            const QMetaObject::Connection done = QObject::connect(
                &tools, &BrowserToolsControl::browserCacheCleared, [&](bool result) {
                    ended = true;
                    ok = result;
                });
            QElapsedTimer deletion;
            const std::vector<double> busy = tickGaps(
                app, 0, [&] { return ended; },
                [&] {
                    deletion.start();
                    tools.onlyClearBrowserCache();
                });
            // The elapsed time is read after the loop returns, so it runs up to the tick that saw
            // the end.
            deletionMs = std::max(deletionMs, deletion.elapsed());
            // Without this, the next round's signal would also reach this round's lambda, whose
            // `ended` and `ok` no longer exist.
            QObject::disconnect(done);
            // A deletion counts only if it reported success and the cache folder is gone.
            if (!ok || QFileInfo::exists(cache)) {
                std::fprintf(stderr, "the cache was not deleted\n");
                failed = true;
            }
            if (!busy.empty())
                largest = std::max(largest, *std::max_element(busy.begin(), busy.end()));
            return percentile(busy, 0.99);
        });
    // 2 marks a round whose cache could not be made or was not deleted.
    if (failed)
        return 2;
    std::printf("deleting 20000 files took up to %lld ms; the largest tick gap %.2f ms\n",
                static_cast<long long>(deletionMs), largest);
    Bench::report("browser cache deletion, p99 tick gap", rounds, 2.0);
    return 0;
}
