/*
 * Keeps one started process as the record ProcessControl::identify gives, tells an optional
 * process-wide journal of each record and each forgotten one, and ends the process tree through
 * ProcessControl. After ending, it waits until the signalled processes are gone. The mutex guards
 * only the record; identify, the journal calls and the wait all run outside it. record() follows a
 * start, and end() must come before a new record() or the old process is left running.
 */
#include "platform/startedprocess.h"

#include <QElapsedTimer>
#include <QMutexLocker>
#include <QThread>

#include <atomic>

#include "core/base/logging.h"

namespace {

// A SIGKILLed process is gone within milliseconds; the wait for it is bounded all the same.
constexpr qint64 kGoneWaitMs = 1000;

// Atomic because record() and end() load it from any thread while setJournal() stores it.
std::atomic<StartedProcess::Journal *> g_journal{nullptr};

} // namespace

StartedProcess::Journal::~Journal() = default;

void StartedProcess::setJournal(Journal *journal)
{
    g_journal.store(journal);
}

StartedProcess::StartedProcess(const QString &what) : m_what(what) {}

void StartedProcess::record(qint64 pid)
{
    // Identified before the lock is taken; a pid already gone yields a record whose pid is 0,
    // which clears the record.
    const ProcessControl::Signalled process = ProcessControl::identify(pid);
    ProcessControl::Signalled previous;
    {
        QMutexLocker lock(&m_mutex);
        previous = m_process;
        m_process = process;
    }
    // Only a positive pid that identify could not find is warned about; 0 means nothing was
    // started.
    if (pid > 0 && !process.pid)
        qCWarning(lcPlatform).noquote() << m_what << pid << "ended before it was recorded";
    if (Journal *journal = g_journal.load()) {
        // The previous record is replaced without being ended, so the journal is told to drop it.
        if (previous.pid > 0)
            journal->forgotten(previous);
        if (process.pid > 0)
            journal->started(m_what, process);
    }
}

qint64 StartedProcess::pid() const
{
    QMutexLocker lock(&m_mutex);
    return m_process.pid;
}

bool StartedProcess::isRunning() const
{
    ProcessControl::Signalled process;
    {
        QMutexLocker lock(&m_mutex);
        process = m_process;
    }
    return process.pid > 0 && !ProcessControl::stillRunning({process}).isEmpty();
}

int StartedProcess::end()
{
    ProcessControl::Signalled process;
    {
        QMutexLocker lock(&m_mutex);
        process = m_process;
        // Cleared under the lock before signalling, so a second end() from another thread finds
        // nothing and returns 0.
        m_process = {};
    }
    if (process.pid <= 0)
        return 0;
    // The returned list holds every process signalled, the recorded one first counted among them;
    // it is empty when the process had already ended.
    const QList<ProcessControl::Signalled> signalled = ProcessControl::endTree(process);
    // Written down once it has been signalled: a crash from here on leaves nothing of it.
    if (Journal *journal = g_journal.load())
        journal->forgotten(process);
    QElapsedTimer waited;
    waited.start();
    // Polls every 5 ms until none of them runs, returning anyway after kGoneWaitMs.
    while (!ProcessControl::stillRunning(signalled).isEmpty() && waited.elapsed() < kGoneWaitMs)
        QThread::msleep(5);
    // For example, a tool with two children gives 3, which is logged as 2 descendants.
    const int ended = signalled.size();
    if (ended > 0)
        qCInfo(lcPlatform).noquote()
            << "ended" << m_what << process.pid << "with" << ended - 1 << "descendant(s)";
    else
        qCInfo(lcPlatform).noquote() << m_what << process.pid << "had ended already";
    return ended;
}
