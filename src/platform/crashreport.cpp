/*
 * Installs handlers for five fatal signals that write a plain-text report into a folder fixed at
 * install time and then let the signal end the process. install() prepares every global the
 * handler reads: the encoded folder path, the UTC offset, an alternate stack and a warmed-up
 * unwinder. onFatalSignal builds the file name from the clock and that offset in fixed buffers,
 * writes the header through Text and writeAll, and then writes the backtrace.
 */
#include "platform/crashreport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t kPathMax = 4096;

// Everything the handler reads is prepared before it can run.
char g_folder[kPathMax];
size_t g_folderLen = 0;
long g_utcOffset = 0; // seconds east of UTC when installed
QString g_folderText;

// A small fixed buffer the handler fills without allocating.
struct Text
{
    char data[512];
    size_t len = 0;
    void add(const char *s)
    {
        // Stops silently at 512 bytes, so an overlong text is cut short rather than overflowing
        // the buffer.
        while (*s && len < sizeof(data))
            data[len++] = *s++;
    }
    void addUnsigned(unsigned long long v, unsigned base = 10, int minDigits = 1)
    {
        char digits[32];
        int n = 0;
        // Digits come out lowest first and are emitted in reverse. With minDigits 2, month 3 is
        // stored as "3","0" and written as "03".
        do {
            digits[n++] = "0123456789abcdef"[v % base];
            v /= base;
        } while (v && n < 32);
        while (n < minDigits && n < 32)
            digits[n++] = '0';
        while (n > 0 && len < sizeof(data))
            data[len++] = digits[--n];
    }
    void addSigned(long long v)
    {
        if (v < 0) {
            add("-");
            // Negating v+1 first keeps the most negative value in range. For example, v = -5 gives
            // 4, plus 1 is 5, which is printed after the minus sign.
            addUnsigned(static_cast<unsigned long long>(-(v + 1)) + 1);
        } else {
            addUnsigned(static_cast<unsigned long long>(v));
        }
    }
};

void writeAll(int fd, const char *p, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        // Stops at the first write that returns zero or an error, so the report is left short
        // rather than retried.
        if (w <= 0)
            return;
        p += w;
        n -= size_t(w);
    }
}

// Civil date from days since 1970-01-01 (Howard Hinnant's algorithm); no locale, no locks.
void civilFromDays(long long z, int &y, unsigned &m, unsigned &d)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long yy = (long long)yoe + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    // Traced for z = 0: era is 4, doe 135080, yoe 369, doy 306 and mp 10, so d = 1, m = 1, and y =
    // 1969 + 1 because m <= 2.
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = int(yy + (m <= 2));
}

const char *signalName(int sig)
{
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

void onFatalSignal(int sig, siginfo_t *info, void *)
{
    const int savedErrno = errno;
    struct timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    const long long local = (long long)now.tv_sec + g_utcOffset;
    long long days = local / 86400;
    long long secs = local % 86400;
    // Division truncates toward zero, so a time before the epoch needs this step: local = -10
    // gives days 0 and secs -10, which become day -1 and 86390 seconds.
    if (secs < 0) {
        secs += 86400;
        days -= 1;
    }
    int year = 0;
    unsigned month = 0, day = 0;
    civilFromDays(days, year, month, day);

    Text stamp;
    stamp.addUnsigned(unsigned(year), 10, 4);
    stamp.addUnsigned(month, 10, 2);
    stamp.addUnsigned(day, 10, 2);
    // secs = 3725 gives hour 01, minute 02 and second 05, so the stamp ends in "010205".
    stamp.addUnsigned(unsigned(secs / 3600), 10, 2);
    stamp.addUnsigned(unsigned(secs / 60 % 60), 10, 2);
    stamp.addUnsigned(unsigned(secs % 60), 10, 2);

    char path[kPathMax + 64];
    size_t n = 0;
    memcpy(path, g_folder, g_folderLen);
    n = g_folderLen;
    path[n++] = '/';
    memcpy(path + n, stamp.data, stamp.len);
    n += stamp.len;
    // Copying five bytes also copies the terminating NUL. The 64 spare bytes past the folder hold
    // the slash, the stamp and this suffix.
    memcpy(path + n, ".dmp", 5);

    // O_NOFOLLOW refuses a symbolic link placed at the report's name, and O_TRUNC overwrites a
    // report written in the same second.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        Text head;
        head.add("KIV S5 Proxy crash report\nsignal: ");
        head.addSigned(sig);
        head.add(" (");
        head.add(signalName(sig));
        head.add(")\ncode: ");
        head.addSigned(info ? info->si_code : 0);
        head.add("\naddress: 0x");
        head.addUnsigned(info ? reinterpret_cast<unsigned long long>(info->si_addr) : 0, 16);
        head.add("\npid: ");
        head.addSigned(getpid());
        head.add("\ntime: ");
        writeAll(fd, head.data, head.len);
        writeAll(fd, stamp.data, stamp.len);
        writeAll(fd, "\nbacktrace:\n", 12);
        void *frames[64];
        const int count = backtrace(frames, 64);
        backtrace_symbols_fd(frames, count, fd);
        ::close(fd);
    }
    errno = savedErrno;
    // SA_RESETHAND restored the default action: the signal ends the process once the
    // handler returns (a fault simply happens again).
    raise(sig);
}

long currentUtcOffset()
{
    const time_t t = time(nullptr);
    struct tm lt = {};
    localtime_r(&t, &lt);
    return lt.tm_gmtoff;
}

} // namespace

QString CrashReport::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/kiv-s5-proxy/crash");
}

QString CrashReport::folder()
{
    return g_folderText;
}

bool CrashReport::install(const QString &folderArg)
{
    const QString dir = QDir::cleanPath(folderArg.isEmpty() ? defaultFolder() : folderArg);
    bool ok = QDir().mkpath(dir);
    const QByteArray encoded = QFile::encodeName(dir);
    // Owner only: a report names the program's addresses and libraries.
    ok = ok && ::chmod(encoded.constData(), 0700) == 0;
    // A folder too long for the fixed buffer leaves the previous globals unchanged and makes
    // install() return false.
    if (size_t(encoded.size()) < kPathMax) {
        memcpy(g_folder, encoded.constData(), size_t(encoded.size()));
        g_folderLen = size_t(encoded.size());
        g_folderText = dir;
    } else {
        ok = false;
    }
    tzset();
    g_utcOffset = currentUtcOffset();

    // The first backtrace() loads the unwinder, which allocates; do it here, not in the handler.
    void *warm[4];
    backtrace(warm, 4);

    static char *altStack = nullptr;
    // Allocated once and kept; later calls to install() reuse it.
    if (!altStack) {
        const size_t size = 64 * 1024 + size_t(SIGSTKSZ);
        altStack = new char[size];
        stack_t ss = {};
        ss.ss_sp = altStack;
        ss.ss_size = size;
        sigaltstack(&ss, nullptr);
    }

    struct sigaction sa = {};
    sa.sa_sigaction = onFatalSignal;
    // SA_RESETHAND restores the default action before the handler runs, so it runs at most once
    // per signal. SA_ONSTACK lets it run even when the fault came from an exhausted stack.
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    for (int sig : kSignals)
        sigaction(sig, &sa, nullptr);
    return ok;
}
