#pragma once

#include <QMutex>
#include <QString>

#include "platform/processcontrol.h"

// A process the client started itself (the engine executable, the NSQ client, the driver
// tool), kept by its owner from the start to the stop that ends it. The record is the id
// with its start time, so that an id another program has taken since is never ended in
// its place; ending it reaches the process's descendants and does not depend on the kill
// scope, which limits only the kills by image name of processes the client did not start.
// Thread-safe.
class StartedProcess
{
public:
    // Where the program also writes every record down, so that its next start can end what
    // a crash left running: told of each record and of each record forgotten. Calls come
    // from any thread.
    class Journal
    {
    public:
        virtual ~Journal();
        virtual void started(const QString &what, const ProcessControl::Signalled &process) = 0;
        virtual void forgotten(const ProcessControl::Signalled &process) = 0;
    };
    // The program installs its journal once, before anything is started, and removes it
    // (nullptr) before the journal goes; without one, records stay in memory.
    static void setJournal(Journal *journal);

    // `what` names the process in the log and in the journal.
    explicit StartedProcess(const QString &what);

    // The process just started; 0 (nothing started) or a process already gone records
    // nothing. A process recorded before is forgotten, not ended: end() it first.
    void record(qint64 pid);
    qint64 pid() const;
    // The recorded process still runs as itself.
    bool isRunning() const;
    // Ends the recorded process and its descendants (SIGKILL) when it still runs as
    // itself, and forgets the record. Like the Windows tool's forced kill it returns once
    // they have gone (at most about a second), so that their ports are free again.
    // Returns how many processes were signalled.
    int end();

private:
    QString m_what;
    mutable QMutex m_mutex;
    ProcessControl::Signalled m_process;
};
