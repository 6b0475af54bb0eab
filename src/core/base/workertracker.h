#pragma once

#include <QFuture>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// The worker tasks of the run, by name, so that shut-down can wait for them for a
// bounded time and say which one did not stop. A task registers itself when it is
// started; its own stop flag makes it end.
class WorkerTracker
{
public:
    static WorkerTracker &instance();

    // Also forgets the tasks that have finished since.
    void track(const QString &name, std::function<bool()> isFinished);
    template <typename T> void track(const QString &name, const QFuture<T> &future)
    {
        track(name, [future] { return future.isFinished(); });
    }

    // Waits until every tracked task has finished or `timeoutMs` has passed, and
    // returns the names of those still running. Finished tasks are forgotten.
    QStringList waitForAll(int timeoutMs);

    int count() const;

private:
    struct Entry
    {
        QString name;
        std::function<bool()> isFinished;
    };
    mutable QMutex m_mutex;
    std::vector<Entry> m_entries;
};
