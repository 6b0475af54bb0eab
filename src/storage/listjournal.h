#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <utility>
#include <vector>

class TextCipher;

// A list file whose save costs what changed since the save before. The file stays what it
// always was: one TextCipher token of the compact JSON array of the list's records, written
// whole (renamed into place) only now and then, which removes its change record. Between two
// whole writes each save appends one entry to the file's change record beside it (NAME +
// ".changes", made by the first save after the whole write): a line holding a token of the
// compact JSON array of what changed, `[id]` for a record dropped and `[id,{...}]` for a
// record put. The change record begins with a head line that names the file it belongs to
// (its size and its last bytes) and the ids of that file's records in their order. A
// reader replays the entries onto the file (replay); a change record of another file is left
// out whole, and an entry that does not read (one cut short by a kill) ends the replay there.
// Since every entry is synced before the save is reported, a kill loses at most the changes
// of the save that was being written.
//
// The file is written whole again when the change record would outgrow half of it (at least
// kMinChangesBytes), when a change replaces the list, or when the files on disk are not the
// ones this object wrote. A whole write that would not fit in the file's limit leaves out
// records that are not bound to a port, oldest first, in one pass; a bound one never.
//
// Records are kept by ids that the saver gives them, in ascending order, which is the order
// of the list for a list that keeps its order. One object per file, used from one thread at
// a time (the writer's).
class ListJournal
{
public:
    struct Record
    {
        QByteArray text;    // compact JSON
        bool bound = false; // bound to a port: never left out
        qint64 time = 0;    // of an unbound one: the oldest are left out first
    };
    struct Change
    {
        bool replace = false; // `puts` are the whole list
        std::vector<int> drops;
        std::vector<std::pair<int, Record>> puts;
        bool isEmpty() const { return !replace && drops.empty() && puts.empty(); }
    };

    static constexpr qint64 kMinChangesBytes = 256 * 1024;

    ListJournal(const QString &path, qint64 limit);

    // Writes a change; false with a short reason when the files may not hold it, and then
    // only a change that replaces the list is taken until one is written.
    bool write(const Change &change, const TextCipher &cipher, QString *error);
    bool needsReplace() const { return m_lost; }
    // How many records the last whole write left out to fit the limit (0 when none did).
    int leftOut() const { return m_leftOut; }
    // Whether the last write was a whole one.
    bool wroteWhole() const { return m_wroteWhole; }
    const QString &path() const { return m_path; }

    static QString changesPath(const QString &path);
    // The largest JSON text whose token fits in `limit` bytes.
    static qint64 textBudget(qint64 limit);

    // The JSON text of the list that the file and its change record make: `json` is the
    // file's deciphered text and `file` its bytes as read, `changes` the change record's bytes
    // as read. Gives `json` itself when the record is empty or belongs to another file, or when
    // `json` is not an array of the shape the writer writes. `applied` gets how many entries
    // were applied, `refused` whether an entry did not read (the rest was left out).
    static QByteArray replay(const QByteArray &file, const QByteArray &json,
                             const QByteArray &changes, const TextCipher &cipher,
                             int *applied = nullptr, bool *refused = nullptr);

private:
    bool writeWhole(const TextCipher &cipher, QString *error);
    bool filesAreOurs() const;
    static QByteArray stampOf(const QString &path);
    void apply(const Change &change);
    QByteArray head(const QByteArray &token) const;

    QString m_path;
    qint64 m_limit;
    std::map<int, Record> m_records;
    qint64 m_textBytes = 2; // the text of the whole array: "[", "]", the records and commas
    qint64 m_fileBytes = -1;
    qint64 m_changesBytes = -1; // 0: no change record since the whole write
    QByteArray m_head;          // the head line of the next change record
    QByteArray m_fileStamp;     // inode, size and time of each file as this object left it
    QByteArray m_changesStamp;
    int m_leftOut = 0;
    bool m_lost = true;
    bool m_wroteWhole = false;
};
