#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>

#include "platform/startedprocess.h"

// The file of the processes this run of the client started itself (the engine
// executable, the NSQ client, the driver tool): each one's id, start time, boot and kind,
// written when it starts and again when it is ended (the owner's only, 0600). It lives in
// the client's runtime folder beside the single-instance lock, so only the one instance
// of the user's session writes it. After a crash it still lists what that run left
// running, and the next start ends those first.
class ProcessJournalFile : public StartedProcess::Journal
{
public:
    // One record of the file.
    struct Entry
    {
        QString kind;
        ProcessControl::Signalled process;
        QString bootId;
    };

    // The file of the application `appId` for this user in `folder`.
    static QString pathIn(const QString &folder, const QString &appId);

    explicit ProcessJournalFile(const QString &path);

    QString path() const { return m_path; }

    // At start, before anything is started: every recorded process of this boot that still
    // runs as itself ends with its descendants, and what is left of one that has gone (see
    // ProcessControl::endLeftover); a record whose id another program holds now is left
    // alone. Each such record is logged once; the file is emptied then. A file that does not
    // parse is set aside (NAME.damaged) and ends nothing; one of another user ends nothing
    // and is replaced where it can be. Waits (about a second at most)
    // until what was signalled has gone, so that the ports it held are free again.
    // Returns how many processes were signalled.
    int endLeftovers();

    void started(const QString &what, const ProcessControl::Signalled &process) override;
    void forgotten(const ProcessControl::Signalled &process) override;

    // The file's text and its reading; false when it is not such a text.
    static QByteArray serialize(const QList<Entry> &entries);
    static bool parse(const QByteArray &text, QList<Entry> *entries);

private:
    void writeLocked();

    const QString m_path;
    const QString m_bootId;
    QMutex m_mutex;
    QList<Entry> m_entries;
};
