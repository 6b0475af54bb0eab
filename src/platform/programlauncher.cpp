#include "platform/programlauncher.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/base/logging.h"

namespace {

ProgramLauncher::Launcher &installedLauncher()
{
    static ProgramLauncher::Launcher launcher;
    return launcher;
}

// What a start can tell before anything is started: 0 when the file can be run.
int checkProgram(const QString &program)
{
    const QFileInfo info(program);
    if (!info.exists())
        return ProgramLauncher::kFileNotFound;
    if (!info.isFile() || !info.isExecutable())
        return ProgramLauncher::kAccessDenied;
    return 0;
}

int startDetached(const QString &program, const QStringList &arguments, bool visible,
                  qint64 *pidOut)
{
    if (const int refused = checkProgram(program))
        return refused;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    if (!visible) {
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
    }
    qint64 pid = 0;
    if (!process.startDetached(&pid)) {
        qCWarning(lcPlatform) << "could not start" << program;
        return ProgramLauncher::kFailed;
    }
    if (pidOut)
        *pidOut = pid;
    return ProgramLauncher::kStarted;
}

// One start of a tool, handed to the launcher thread; the caller waits for `done`.
struct ToolStart
{
    QByteArray program;
    QList<QByteArray> argv; // argv[0] first
    bool visible = false;
    int result = ProgramLauncher::kFailed;
    qint64 pid = 0;
    bool done = false;
};

// In the child, between fork and exec: only calls that are safe there in a process with
// threads. A failure is told through `errorPipe` (closed by the exec on success).
[[noreturn]] void execTool(const ToolStart &start, char *const *argv, pid_t parent, int devNull,
                           int errorPipe)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The client ended before the signal was set: nothing would end this tool.
    if (::getppid() != parent)
        ::_exit(127);
    // Out of the client's session and process group, as a detached start is: a Ctrl-C in
    // the client's terminal is for the client, which ends its tools in order.
    ::setsid();
    // A fresh process's signals: nothing blocked, nothing ignored (the client ignores
    // SIGPIPE, and an exec keeps what is ignored).
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig = 1; sig < NSIG; ++sig) {
        struct sigaction current = {};
        if (::sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) {
            struct sigaction fresh = {};
            fresh.sa_handler = SIG_DFL;
            ::sigaction(sig, &fresh, nullptr);
        }
    }
    ::dup2(devNull, STDIN_FILENO);
    if (!start.visible) {
        ::dup2(devNull, STDOUT_FILENO);
        ::dup2(devNull, STDERR_FILENO);
    }
    ::execv(start.program.constData(), argv);
    const int error = errno;
    [[maybe_unused]] const ssize_t n = ::write(errorPipe, &error, sizeof error);
    ::_exit(127);
}

// On the launcher thread: the parent-death signal of the child refers to this thread.
void spawn(ToolStart &start)
{
    std::vector<char *> argv;
    for (QByteArray &a : start.argv)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    int errorPipe[2] = {-1, -1};
    if (devNull < 0 || ::pipe2(errorPipe, O_CLOEXEC) != 0) {
        qCWarning(lcPlatform) << "could not start" << start.program << ":" << std::strerror(errno);
        if (devNull >= 0)
            ::close(devNull);
        return;
    }
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0)
        execTool(start, argv.data(), parent, devNull, errorPipe[1]);
    const int forkError = errno;
    ::close(errorPipe[1]);
    ::close(devNull);
    if (child < 0) {
        ::close(errorPipe[0]);
        qCWarning(lcPlatform) << "could not start" << start.program << ":"
                              << std::strerror(forkError);
        return;
    }
    int execError = 0;
    ssize_t n = 0;
    do
        n = ::read(errorPipe[0], &execError, sizeof execError);
    while (n < 0 && errno == EINTR);
    ::close(errorPipe[0]);
    if (n > 0) {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        qCWarning(lcPlatform) << "could not start" << start.program << ":"
                              << std::strerror(execError);
        start.result = execError == ENOENT                         ? ProgramLauncher::kFileNotFound
                       : execError == EACCES || execError == EPERM ? ProgramLauncher::kAccessDenied
                                                                   : ProgramLauncher::kFailed;
        return;
    }
    // Takes the exit status whenever the tool ends, so that no ended tool stays a zombie.
    std::thread([child] {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    start.pid = child;
    start.result = ProgramLauncher::kStarted;
}

// The thread that starts every tool, from its first use to the end of the process. It is
// never ended: when it ends, the system ends every tool it started.
class ToolLauncherThread
{
public:
    static ToolLauncherThread &instance()
    {
        // Never destroyed: the thread may still wait on it while the process exits.
        static ToolLauncherThread *launcher = new ToolLauncherThread;
        return *launcher;
    }

    void run(ToolStart &start)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_waiting.push_back(&start);
        m_wake.notify_all();
        m_finished.wait(lock, [&start] { return start.done; });
    }

private:
    ToolLauncherThread()
    {
        std::thread([this] { loop(); }).detach();
    }

    void loop()
    {
        ::pthread_setname_np(::pthread_self(), "tool launcher");
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return !m_waiting.empty(); });
            ToolStart *start = m_waiting.front();
            m_waiting.pop_front();
            lock.unlock();
            spawn(*start);
            lock.lock();
            start->done = true;
            m_finished.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_finished;
    std::deque<ToolStart *> m_waiting;
};

int startTied(const QString &program, const QStringList &arguments, bool visible, qint64 *pidOut)
{
    if (const int refused = checkProgram(program))
        return refused;
    ToolStart start;
    start.program = QFile::encodeName(program);
    start.argv.append(start.program);
    for (const QString &a : arguments)
        start.argv.append(QFile::encodeName(a));
    start.visible = visible;
    ToolLauncherThread::instance().run(start);
    if (pidOut)
        *pidOut = start.pid;
    return start.result;
}

// The installed launcher, else `real`.
int launchWith(int (*real)(const QString &, const QStringList &, bool, qint64 *),
               const QString &program, const QStringList &arguments, bool visible, qint64 *pid)
{
    if (pid)
        *pid = 0;
    if (const ProgramLauncher::Launcher &launcher = installedLauncher())
        return launcher(program, arguments, visible, pid);
    return real(program, arguments, visible, pid);
}

} // namespace

int ProgramLauncher::open(const QString &program, const QStringList &arguments, bool visible,
                          qint64 *pid)
{
    return launchWith(&startDetached, program, arguments, visible, pid);
}

int ProgramLauncher::startTool(const QString &program, const QStringList &arguments, bool visible,
                               qint64 *pid)
{
    return launchWith(&startTied, program, arguments, visible, pid);
}

void ProgramLauncher::setLauncher(Launcher launcher)
{
    installedLauncher() = std::move(launcher);
}
