#pragma once

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QWaitCondition>

#include <functional>
#include <vector>

// Writes files on a thread of its own (through SaveFile: whole, renamed into place,
// owner-only), so that the GUI thread only hands over what a file is to hold. A job makes
// its bytes on that thread too. The jobs are written in the order they were handed over;
// a job that has not started yet is replaced by a newer one for the same file, which takes
// its place in the order. The result of each job comes back on the owner's thread.
class ListFileWriter : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(ListFileWriter)

public:
    enum class Outcome
    {
        Written,
        Failed,   // with a short reason
        Replaced, // a newer job for the same file took its place before it started
    };
    using Encode = std::function<QByteArray()>;                 // on the writer's thread
    using Task = std::function<bool(QString *error)>;           // on the writer's thread
    using Done = std::function<void(Outcome, const QString &)>; // on the owner's thread

    explicit ListFileWriter(QObject *parent = nullptr);
    // Writes what was handed over first; the results of those jobs are not delivered.
    ~ListFileWriter() override;

    // Hands a write of `path` over. `done` (may be empty) gets whether the file now holds
    // the bytes, and a short reason when it does not.
    void submit(const QString &path, Encode encode, Done done = {});
    // Hands over a task that writes a file itself (true when it did): one of a series whose
    // every step counts, so it is never replaced and replaces no job.
    void submitTask(const QString &path, Task task, Done done = {});
    // Blocks until every job handed over is written, then delivers their results.
    void waitForDone();
    // Whether a job is queued or being written.
    bool isBusy() const;

private:
    struct Job
    {
        QString path;
        Encode encode;
        Done done;
        Task task; // instead of `encode`: never replaced
    };
    struct Result
    {
        Done done;
        Outcome outcome = Outcome::Failed;
        QString error;
    };
    void enqueue(Job job);
    void drain();
    void deliverResults();

    mutable QMutex m_mutex;
    QWaitCondition m_idle;
    std::vector<Job> m_queue;
    std::vector<Result> m_results;
    bool m_running = false;
    QThreadPool m_pool;
};
