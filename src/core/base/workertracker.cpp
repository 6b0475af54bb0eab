/*
 * Keeps one process-wide list of named tasks, each with a predicate that says whether it has
 * ended. Registering a task first drops the ones that have ended, then appends the new one.
 * Waiting polls every 10 ms: each pass drops the ended tasks and collects the names of the rest,
 * until none remain or the deadline passes. One mutex guards the list in every method.
 */
#include "core/base/workertracker.h"

#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>

WorkerTracker &WorkerTracker::instance()
{
    static WorkerTracker tracker;
    return tracker;
}

void WorkerTracker::track(const QString &name, std::function<bool()> isFinished)
{
    QMutexLocker lock(&m_mutex);
    // Tasks that have ended are forgotten here too: a task per list-file write would
    // otherwise pile up for the whole run.
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [](const Entry &e) { return e.isFinished(); }),
                    m_entries.end());
    m_entries.push_back({name, std::move(isFinished)});
}

int WorkerTracker::count() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_entries.size());
}

QStringList WorkerTracker::waitForAll(int timeoutMs)
{
    // With a timeout of 0 the deadline has already passed, so the loop makes exactly one pass and
    // reports what is still running.
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        QStringList running;
        {
            QMutexLocker lock(&m_mutex);
            for (auto it = m_entries.begin(); it != m_entries.end();) {
                // The predicate runs with m_mutex held, so it must not call back into the tracker,
                // since QMutex is not recursive.
                if (it->isFinished()) {
                    it = m_entries.erase(it);
                } else {
                    running.append(it->name);
                    ++it;
                }
            }
        }
        // The check comes after a full pass, so even an expired deadline returns an up-to-date
        // list of names.
        if (running.isEmpty() || deadline.hasExpired())
            return running;
        // The lock is released during the sleep, so other threads can still register tasks while
        // shut-down waits.
        QThread::msleep(10);
    }
}
