/*
 * Turns SIGTERM and SIGINT into terminationRequested through a self-pipe. The handler writes the
 * signal number as one byte, and a QSocketNotifier on the read end calls readPipe on the object's
 * thread, which emits once per byte read.
 */
#include "platform/terminationsignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "core/base/logging.h"

namespace {

// Shared by every instance and never closed; the first constructor creates it.
int g_pipe[2] = {-1, -1};

void onTermination(int sig)
{
    // errno is saved and restored because write() may change it under the interrupted code.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(sig);
    // The write end is non-blocking, so with the pipe full the byte is dropped rather than hanging
    // the handler.
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent)
{
    // On failure no handler is installed, so the signals keep their default action.
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(lcPlatform) << "no termination pipe; SIGTERM ends the process at once";
        return;
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);

    struct sigaction sa = {};
    sa.sa_handler = onTermination;
    // SA_RESTART lets system calls interrupted by the signal resume instead of failing with EINTR.
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    // A late signal still lands in the pipe (kept open) and is simply never read.
}

void TerminationSignals::readPipe()
{
    unsigned char bytes[16];
    // At most 16 bytes per activation; the notifier fires again while bytes remain.
    const ssize_t n = ::read(g_pipe[0], bytes, sizeof(bytes));
    for (ssize_t i = 0; i < n; ++i) {
        qCInfo(lcPlatform) << "termination signal" << int(bytes[i]);
        emit terminationRequested(int(bytes[i]));
    }
}
