// The client's cold start up to the splash's first frame, as the CPU time of all its
// threads, against a bare Qt Quick window of the splash's shape that draws the splash's
// own two pictures (the box with its shadow and the animation), started the same way.
// Both run as processes of their own on the display this benchmark is given, with the
// scene graph the graphics stack gives them; a frame counts when Qt's render loop reports
// it (QSG_RENDER_TIMING), after the window's first exposure. Each process is stopped at that
// moment, measured, and ended by its pid. The client runs with a home and a runtime folder of its
// own, against backend addresses on 127.0.0.1 at a port of the range it is given (nothing answers
// there).
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include "benchsupport.h"

namespace {

constexpr int kRounds = 8;
constexpr double kTarget = 1.2;
constexpr int kFrameWaitMs = 60000;

// CPU time of a process (every thread, those that ended included), in milliseconds, from
// the process's CPU-time clock (nanoseconds; /proc's counts are in ticks of 10 ms).
double cpuMsOf(qint64 pid)
{
    clockid_t clock = 0;
    timespec t{};
    if (::clock_getcpuclockid(pid_t(pid), &clock) != 0 || ::clock_gettime(clock, &t) != 0)
        return -1;
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Whether the render loop has reported the window's first frame. The threaded loop draws
// the first frame while the GUI thread waits in the window's exposure and then reports the
// frame "prepared" (a pass of its render thread before that, with no window ready yet,
// draws nothing); the basic and software loops draw on the GUI thread and report the frame
// "rendered".
bool hasFirstFrame(const QByteArray &output)
{
    return output.contains("Frame prepared with 'threaded' renderloop") ||
           output.contains("Frame rendered with 'basic' renderloop") ||
           output.contains("Frame rendered with 'software' renderloop");
}

// Starts `program`, waits for its first rendered frame and returns the CPU time it had
// used by then; the process is stopped there and ended by its pid. -1 on a failure.
double cpuToFirstFrame(const QString &program, const QProcessEnvironment &env,
                       double *wallMs = nullptr)
{
    QProcess process;
    process.setProgram(program);
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start();
    if (!process.waitForStarted(10000)) {
        std::fprintf(stderr, "cannot start %s\n", qPrintable(program));
        return -1;
    }
    const qint64 pid = process.processId();
    const double started = Bench::nowMs();
    double cpu = -1;
    QByteArray output;
    const double until = Bench::nowMs() + kFrameWaitMs;
    while (cpu < 0 && Bench::nowMs() < until && process.state() == QProcess::Running) {
        process.waitForReadyRead(100);
        output += process.readAll();
        if (hasFirstFrame(output)) {
            ::kill(pid_t(pid), SIGSTOP);
            if (wallMs)
                *wallMs = Bench::nowMs() - started;
            cpu = cpuMsOf(pid);
            ::kill(pid_t(pid), SIGCONT);
        }
    }
    if (cpu < 0)
        std::fprintf(stderr, "%s showed no frame:\n%s\n", qPrintable(program),
                     output.right(2000).constData());
    process.terminate(); // SIGTERM: the client ends as on "Quit"
    if (!process.waitForFinished(15000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    return cpu;
}

bool link(const QString &from, const QString &to)
{
    return QFile::exists(to) || QFile::link(from, to);
}

} // namespace

int main(int argc, char **argv)
{
    Bench::init();
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_coldstart needs a display (scripts/bench.sh gives it one)\n");
        return 2;
    }
    Bench::PortRange ports = Bench::PortRange::fromEnvironment(62500, 62599);
    const int backendPort = ports.take();

    QTemporaryDir root;
    const QString programDir = root.filePath(QStringLiteral("program"));
    const QString home = root.filePath(QStringLiteral("home"));
    const QString runtime = root.filePath(QStringLiteral("runtime"));
    for (const QString &dir : {programDir, home, runtime})
        QDir().mkpath(dir);
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString built = QStringLiteral(KIV_BENCH_PROGRAM_DIR);
    for (const char *name : {"config", "timezone.txt", "country_image"}) {
        const QString n = QLatin1String(name);
        if (!link(built + QLatin1Char('/') + n, programDir + QLatin1Char('/') + n)) {
            std::fprintf(stderr, "cannot link %s into the program folder\n", name);
            return 2;
        }
    }
    const QString host = QStringLiteral("https://127.0.0.1:%1").arg(backendPort);
    QFile deployment(programDir + QStringLiteral("/deployment.json"));
    if (!deployment.open(QIODevice::WriteOnly))
        return 2;
    deployment.write(
        QJsonDocument(QJsonObject{{QStringLiteral("accountHost"), host},
                                  {QStringLiteral("catalogueHostSocks"), host},
                                  {QStringLiteral("catalogueHostHttp"), host},
                                  {QStringLiteral("localIp"), QStringLiteral("127.0.0.1")},
                                  {QStringLiteral("killScope"), QStringLiteral("ownTree")}})
            .toJson());
    deployment.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("QT_QUICK_BACKEND"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("KIV_PROGRAM_DIR"), programDir);
    env.insert(QStringLiteral("QSG_RENDER_TIMING"), QStringLiteral("1"));
    // The software loop reports its frames only through the category.
    env.insert(QStringLiteral("QT_LOGGING_RULES"),
               QStringLiteral("qt.scenegraph.time.renderloop=true"));

    const QString client = QStringLiteral(KIV_BENCH_CLIENT);
    const QString window = QStringLiteral(KIV_BENCH_WINDOW);
    // The first start of the client makes its configuration folder; every round after it
    // is the start of a returning user. Both programs are in the page cache after these.
    if (cpuToFirstFrame(client, env) < 0 || cpuToFirstFrame(window, env) < 0)
        return 1;
    bool failed = false;
    Bench::Rounds wall;
    // One start of `program`: its CPU time, and its time on the clock kept in `walls`.
    const auto start = [&](const QString &program, std::vector<double> &walls) {
        double w = 0;
        const double ms = cpuToFirstFrame(program, env, &w);
        walls.push_back(w);
        failed = failed || ms < 0;
        return ms;
    };
    const Bench::Rounds rounds = Bench::interleaved(
        kRounds, [&] { return start(window, wall.floor); },
        [&] { return start(client, wall.path); });
    Bench::endChildProcesses();
    if (failed)
        return 1;
    std::printf("time on the clock to the first frame: client median %.0f ms, bare window %.0f ms "
                "(not a goal; the clock of a loaded machine)\n",
                Bench::stats(wall.path).median, Bench::stats(wall.floor).median);
    Bench::report("cold start to the splash's first frame (CPU of all threads)", rounds, kTarget,
                  "ms CPU");
    return 0;
}
