/*
 * Runs file writes one after another on one pooled thread and reports each outcome back through a
 * queued call on the object's thread. submit and submitTask add a job under the mutex, and enqueue
 * starts a drain loop when none is running. drain takes jobs from the front until the queue is
 * empty, then clears m_running and wakes waitForDone. Each finished job leaves a Result in
 * m_results; deliverResults swaps them out under the lock and calls the callbacks outside it.
 */
#include "storage/listfilewriter.h"

#include <QtConcurrent>

#include <algorithm>

#include "core/base/logging.h"
#include "core/base/workertracker.h"
#include "storage/savefile.h"

ListFileWriter::ListFileWriter(QObject *parent) : QObject(parent)
{
    // One thread: the order of the jobs is the order of the writes.
    m_pool.setMaxThreadCount(1);
}

ListFileWriter::~ListFileWriter()
{
    m_pool.waitForDone();
}

void ListFileWriter::submit(const QString &path, Encode encode, Done done)
{
    // The replaced job's callback is called only after the lock is released and the new job is
    // queued, so that callback may itself call submit without blocking on the mutex.
    Done replaced;
    {
        QMutexLocker lock(&m_mutex);
        const auto queued = std::find_if(m_queue.begin(), m_queue.end(), [&path](const Job &job) {
            // Only encode jobs still waiting are replaced: the job drain is working on has already
            // left m_queue, and task jobs are skipped.
            return job.path == path && !job.task;
        });
        if (queued != m_queue.end()) {
            replaced = std::move(queued->done);
            m_queue.erase(queued);
        }
    }
    enqueue(Job{path, std::move(encode), std::move(done), Task()});
    if (replaced)
        replaced(Outcome::Replaced, QString());
}

void ListFileWriter::submitTask(const QString &path, Task task, Done done)
{
    enqueue(Job{path, Encode(), std::move(done), std::move(task)});
}

void ListFileWriter::enqueue(Job job)
{
    QMutexLocker lock(&m_mutex);
    m_queue.push_back(std::move(job));
    // m_running stays true until drain finds the queue empty, so jobs added while it runs are
    // picked up by the same loop rather than by a second one.
    if (!m_running) {
        m_running = true;
        const QFuture<void> future = QtConcurrent::run(&m_pool, [this] { drain(); });
        WorkerTracker::instance().track(QStringLiteral("list file writer"), future);
    }
}

void ListFileWriter::drain()
{
    for (;;) {
        Job job;
        {
            QMutexLocker lock(&m_mutex);
            if (m_queue.empty()) {
                m_running = false;
                m_idle.wakeAll();
                return;
            }
            job = std::move(m_queue.front());
            m_queue.erase(m_queue.begin());
        }
        QString error;
        const bool ok =
            job.task ? job.task(&error) : SaveFile::write(job.path, job.encode(), &error);
        if (!ok)
            qCWarning(lcStorage) << "write failed:" << job.path << error;
        {
            QMutexLocker lock(&m_mutex);
            m_results.push_back(
                Result{std::move(job.done), ok ? Outcome::Written : Outcome::Failed, error});
        }
        // One queued call delivers every result gathered so far, so a later queued call may find
        // m_results already empty.
        QMetaObject::invokeMethod(this, &ListFileWriter::deliverResults, Qt::QueuedConnection);
    }
}

void ListFileWriter::waitForDone()
{
    {
        QMutexLocker lock(&m_mutex);
        while (m_running)
            m_idle.wait(&m_mutex);
    }
    // While this thread was blocked its queued calls could not run, so the results are delivered
    // here directly.
    deliverResults();
}

bool ListFileWriter::isBusy() const
{
    QMutexLocker lock(&m_mutex);
    return m_running;
}

void ListFileWriter::deliverResults()
{
    std::vector<Result> results;
    {
        QMutexLocker lock(&m_mutex);
        results.swap(m_results);
    }
    for (const Result &r : results) {
        if (r.done)
            r.done(r.outcome, r.error);
    }
}
