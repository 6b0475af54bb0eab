/*
 * Keeps a list file as one enciphered token plus an appended change record, and rebuilds the list
 * from the two when it is read. write turns a Change into one entry and applies it to m_records.
 * It then either appends the enciphered entry to the change record or falls back to writeWhole,
 * which trims to the limit, writes the token, removes the old record and prepares the head of the
 * next one. The stamps of both files decide whether an append is allowed. The static replay checks
 * a head against the file's size and tail, pairs the file's elements with the head's ids, applies
 * the entries in order and joins the result in id order.
 */
#include "storage/listjournal.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <climits>

#include <sys/stat.h>

#include "core/base/jsonscanner.h"
#include "core/base/logging.h"
#include "storage/savefile.h"
#include "storage/textcipher.h"

namespace {

// The last bytes of a file that its change record names it by: they hold the token's
// salt and time, which differ from token to token.
constexpr int kTailLength = 24;

qint64 base64Size(qint64 n)
{
    // Padded Base64 length: every started group of 3 bytes becomes 4 characters, so 1 to 3 bytes
    // give 4 and 4 bytes give 8.
    return (n + 2) / 3 * 4;
}

qint64 tokenSize(qint64 textBytes)
{
    // The text is Base64-encoded, time and salt are added, and that body is Base64-encoded again;
    // here the result is only reported in a warning.
    return base64Size(base64Size(textBytes) + TextCipher::kTimeLength + TextCipher::kSaltLength);
}

// A piece of JSON text: the bytes of a parsed text that outlives it, or bytes of its own.
struct Piece
{
    // With own null, p and n point into the file's parsed text; a record put by an entry keeps its
    // bytes in own, because the deciphered entry text does not outlive applyEntry.
    const char *p = nullptr;
    int n = 0;
    QByteArray own;
};

// The elements of a JSON array, as they stand in the bytes; false when `json` is not an
// array of values the scanner reads.
bool splitArray(const QByteArray &json, std::vector<Piece> *elements)
{
    JsonScan::Scanner s(json);
    if (!s.eat('['))
        return false;
    if (!s.eat(']')) {
        do {
            // Whitespace is skipped before the start is taken, and the end is where value()
            // stopped, so each element's bytes carry no surrounding spaces.
            s.ws();
            const char *start = s.p;
            if (!s.value(1))
                return false;
            elements->push_back(Piece{start, int(s.p - start), QByteArray()});
        } while (s.eat(','));
        if (!s.eat(']'))
            return false;
    }
    // Bytes after the closing bracket make the text unusable for replay.
    return s.atEnd();
}

// The whole number at the cursor.
bool readId(JsonScan::Scanner &s, int *id)
{
    JsonScan::Span number;
    if (!s.number(&number))
        return false;
    *id = JsonScan::intOf(number, -1);
    // Any negative result is refused, so an id read here is always 0 or more.
    return *id >= 0;
}

// One entry of a change record applied to `records`; false (and nothing applied) when it
// does not read.
bool applyEntry(const QByteArray &text, std::map<int, Piece> *records)
{
    // Puts and drops are gathered first and applied only after the whole entry has parsed, so an
    // entry that fails halfway leaves records untouched.
    std::vector<std::pair<int, Piece>> puts;
    std::vector<int> drops;
    JsonScan::Scanner s(text);
    if (!s.eat('['))
        return false;
    if (!s.eat(']')) {
        do {
            int id = -1;
            if (!s.eat('[') || !readId(s, &id))
                return false;
            if (s.eat(',')) {
                s.ws();
                const char *start = s.p;
                if (!s.at('{') || !s.value(2))
                    return false;
                // The bytes are copied into own because `text` is a deciphered temporary.
                puts.emplace_back(id, Piece{nullptr, 0, QByteArray(start, int(s.p - start))});
            } else {
                drops.push_back(id);
            }
            if (!s.eat(']'))
                return false;
        } while (s.eat(','));
        if (!s.eat(']'))
            return false;
    }
    if (!s.atEnd())
        return false;
    // Drops go before puts, as in apply, so an id both dropped and put in one entry ends up put.
    for (int id : drops)
        records->erase(id);
    for (auto &put : puts)
        (*records)[put.first] = std::move(put.second);
    return true;
}

// The ids of a head: runs of [first, count].
bool readHead(const QByteArray &text, qint64 *size, QByteArray *tail, std::vector<int> *ids)
{
    // Keys may come in any order and unknown keys are skipped; the head counts only when ids, a
    // size that parses as a whole number, and a tail were all seen.
    JsonScan::Scanner s(text);
    if (!s.eat('{'))
        return false;
    bool sawIds = false, sawSize = false, sawTail = false;
    do {
        JsonScan::Span key;
        if (!s.string(&key) || !s.eat(':'))
            return false;
        if (key.is("ids")) {
            if (!s.eat('['))
                return false;
            if (!s.eat(']')) {
                do {
                    int first = -1;
                    int count = -1;
                    if (!s.eat('[') || !readId(s, &first) || !s.eat(',') || !readId(s, &count) ||
                        !s.eat(']'))
                        return false;
                    // A run [5,3] adds ids 5, 6 and 7; a count of 0 adds none.
                    for (int i = 0; i < count; ++i)
                        ids->push_back(first + i);
                } while (s.eat(','));
                if (!s.eat(']'))
                    return false;
            }
            sawIds = true;
        } else if (key.is("size")) {
            JsonScan::Span number;
            if (!s.number(&number))
                return false;
            *size = QByteArray(number.p, number.n).toLongLong(&sawSize);
        } else if (key.is("tail")) {
            JsonScan::Span value;
            // The tail is compared byte for byte with the file's last bytes, so an escaped string
            // is refused rather than unescaped.
            if (!s.string(&value) || value.escaped)
                return false;
            *tail = QByteArray(value.p, value.n);
            sawTail = true;
        } else if (!s.value(1)) {
            return false;
        }
    } while (s.eat(','));
    return s.eat('}') && s.atEnd() && sawIds && sawSize && sawTail;
}

} // namespace

ListJournal::ListJournal(const QString &path, qint64 limit) : m_path(path), m_limit(limit) {}

QString ListJournal::changesPath(const QString &path)
{
    return path + QStringLiteral(".changes");
}

qint64 ListJournal::textBudget(qint64 limit)
{
    // The largest text whose token is at most `limit`: the token is Base64 of the body and
    // the 26 bytes of time and salt, the body as long as the text's Base64.
    const qint64 body = limit / 4 * 3 - TextCipher::kTimeLength - TextCipher::kSaltLength;
    // For a limit of 1000: 750 bytes of body, 724 after time and salt, and 724 / 4 * 3 = 543 bytes
    // of text, whose Base64 is exactly 724.
    return body < 4 ? 0 : body / 4 * 3;
}

QByteArray ListJournal::stampOf(const QString &path)
{
    // An empty stamp stands for a path that stat cannot read or that is not a regular file.
    // Otherwise inode, size and modification time to the nanosecond are joined, so a rewrite or a
    // different file renamed into place changes it.
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return QByteArray();
    return QByteArray::number(qulonglong(st.st_ino)) + ':' +
           QByteArray::number(qlonglong(st.st_size)) + ':' +
           QByteArray::number(qlonglong(st.st_mtim.tv_sec)) + '.' +
           QByteArray::number(qlonglong(st.st_mtim.tv_nsec));
}

bool ListJournal::filesAreOurs() const
{
    // Written by this object and by nobody since: the same inodes, sizes and times.
    if (m_fileStamp.isEmpty() || stampOf(m_path) != m_fileStamp)
        return false;
    const QString changes = changesPath(m_path);
    // With no record written since the whole write, any record on disk is someone else's;
    // otherwise its stamp must match the one taken after the last write to it.
    return m_changesBytes == 0 ? !QFileInfo::exists(changes) : stampOf(changes) == m_changesStamp;
}

void ListJournal::apply(const Change &change)
{
    if (change.replace) {
        m_records.clear();
        // An empty array's text is its two brackets.
        m_textBytes = 2;
    }
    const auto drop = [this](int id) {
        const auto found = m_records.find(id);
        if (found == m_records.end())
            return;
        // Each record is counted as its text plus one separator byte.
        m_textBytes -= found->second.text.size() + 1;
        m_records.erase(found);
    };
    for (int id : change.drops)
        drop(id);
    for (const auto &put : change.puts) {
        // Appending past the highest id uses a hint; any other id may already exist, so its old
        // size is taken off first.
        if (!m_records.empty() && put.first > m_records.rbegin()->first) {
            // A new id, the highest so far (a whole list comes in ascending ids).
            m_records.emplace_hint(m_records.end(), put.first, put.second);
        } else {
            drop(put.first);
            m_records[put.first] = put.second;
        }
        m_textBytes += put.second.text.size() + 1;
    }
}

QByteArray ListJournal::head(const QByteArray &token) const
{
    QByteArray text = "{\"ids\":[";
    bool first = true;
    // Consecutive ids are folded into runs: ids 3, 4, 5 and 9 give [[3,3],[9,1]].
    for (auto it = m_records.begin(); it != m_records.end();) {
        const int start = it->first;
        int count = 0;
        while (it != m_records.end() && it->first == start + count) {
            ++count;
            ++it;
        }
        if (!first)
            text += ',';
        first = false;
        text += '[' + QByteArray::number(start) + ',' + QByteArray::number(count) + ']';
    }
    // The head names the token by its length and last kTailLength bytes, which replay compares
    // with the file as read.
    text += "],\"size\":" + QByteArray::number(token.size()) + ",\"tail\":\"" +
            token.right(kTailLength) + "\"}";
    return text;
}

bool ListJournal::write(const Change &change, const TextCipher &cipher, QString *error)
{
    // Reset on each call so that wroteWhole reports only this write.
    m_wroteWhole = false;
    // m_lost starts true, so an object's first write must replace the list; after a failure the
    // disk may not match m_records, and an entry would replay onto the wrong base.
    if (m_lost && !change.replace) {
        if (error)
            *error = QStringLiteral("the list's earlier save failed; it is written whole next");
        return false;
    }
    // An empty change writes nothing while the files are still ours; if they are not, it goes on
    // and writes the list whole.
    if (change.isEmpty() && filesAreOurs())
        return true;
    // What the entry adds to the change record.
    QByteArray entry;
    if (!change.replace) {
        entry.reserve(int(change.puts.size()) * 512 + int(change.drops.size()) * 8 + 2);
        entry += '[';
        // Drops are written before puts, in the order applyEntry applies them, so a replay reaches
        // the same records as apply.
        for (int id : change.drops) {
            if (entry.size() > 1)
                entry += ',';
            entry += '[' + QByteArray::number(id) + ']';
        }
        for (const auto &put : change.puts) {
            if (entry.size() > 1)
                entry += ',';
            entry += '[' + QByteArray::number(put.first) + ',' + put.second.text + ']';
        }
        entry += ']';
    }
    // The change is applied before choosing how to write it, so writeWhole writes the list with
    // this change in it.
    apply(change);
    if (change.replace || !filesAreOurs())
        return writeWhole(cipher, error);
    QByteArray line = cipher.encrypt(entry);
    line += '\n';
    const bool first = m_changesBytes == 0;
    // The record may reach half the file's token or kMinChangesBytes, whichever is more: 1 MB for
    // a 2 MB file, 256 KB for a 100 KB one. The first entry also counts the head it carries.
    if ((first ? m_head.size() : m_changesBytes) + line.size() >
        qMax(kMinChangesBytes, m_fileBytes / 2))
        return writeWhole(cipher, error);
    QString why;
    // The first entry after a whole write makes the record, its head first.
    const bool ok = first ? SaveFile::write(changesPath(m_path), m_head + line, &why)
                          : SaveFile::append(changesPath(m_path), line, &why);
    if (!ok) {
        // After a failed write the record's contents are unknown, so only a replace is taken from
        // here on.
        m_lost = true;
        if (error)
            *error = why;
        return false;
    }
    m_changesBytes += (first ? m_head.size() : 0) + line.size();
    // The new stamp lets filesAreOurs recognise the grown record next time.
    m_changesStamp = stampOf(changesPath(m_path));
    if (first)
        m_head.clear();
    return true;
}

bool ListJournal::writeWhole(const TextCipher &cipher, QString *error)
{
    // m_lost is set first so that any return before the end leaves the journal needing a replace.
    m_wroteWhole = true;
    m_lost = true;
    m_leftOut = 0;
    // Over the limit: the unbound records, oldest first, until the rest fits.
    const qint64 budget = m_limit < 0 ? -1 : textBudget(m_limit);
    if (budget >= 0 && m_textBytes > budget) {
        std::vector<std::pair<qint64, int>> unbound;
        for (const auto &record : m_records) {
            if (!record.second.bound)
                unbound.emplace_back(record.second.time, record.first);
        }
        // Pairs sort by time and then by id, so among records of equal time the lower id is left
        // out first.
        std::sort(unbound.begin(), unbound.end());
        for (const auto &candidate : unbound) {
            if (m_textBytes <= budget)
                break;
            const auto found = m_records.find(candidate.second);
            m_textBytes -= found->second.text.size() + 1;
            m_records.erase(found);
            ++m_leftOut;
        }
        if (m_leftOut > 0)
            qCWarning(lcStorage).noquote()
                << QStringLiteral("list too large for its file; %1 entries no longer bound "
                                  "are not written, the oldest first: %2")
                       .arg(m_leftOut)
                       .arg(m_path);
        // Bound records are never left out, so the text may still exceed the budget; the file is
        // written all the same.
        if (m_textBytes > budget)
            qCWarning(lcStorage).noquote()
                << QStringLiteral("the bound entries alone are larger than the file may "
                                  "hold (%1 bytes of %2); written whole: %3")
                       .arg(tokenSize(m_textBytes))
                       .arg(m_limit)
                       .arg(m_path);
    }
    QByteArray text;
    // The reservation is capped to what an int size can hold.
    text.reserve(int(qMin<qint64>(m_textBytes, INT_MAX - 1)));
    text += '[';
    for (const auto &record : m_records) {
        if (text.size() > 1)
            text += ',';
        text += record.second.text;
    }
    text += ']';
    const QByteArray token = cipher.encrypt(text);
    QString why;
    if (!SaveFile::write(m_path, token, &why)) {
        if (error)
            *error = why;
        return false;
    }
    // Size and stamp of the new file feed the record's growth limit and filesAreOurs.
    m_fileBytes = token.size();
    m_fileStamp = stampOf(m_path);
    // The file is written: the change record of the file before goes (it no longer names
    // this file, so a reader would leave it out anyway), and the head of the next one waits
    // for the next change.
    m_head = cipher.encrypt(head(token));
    m_head += '\n';
    const QString changes = changesPath(m_path);
    // If the old record cannot be removed, m_lost stays set and the next write must replace the
    // list again.
    if (QFileInfo::exists(changes) && !QFile::remove(changes)) {
        if (error)
            *error = QStringLiteral("cannot remove ") + changes;
        return false;
    }
    m_changesBytes = 0;
    m_lost = false;
    return true;
}

QByteArray ListJournal::replay(const QByteArray &file, const QByteArray &json,
                               const QByteArray &changes, const TextCipher &cipher, int *applied,
                               bool *refused)
{
    if (applied)
        *applied = 0;
    if (refused)
        *refused = false;
    // Without a head line ending in a line break there is nothing to replay.
    const int headEnd = changes.indexOf('\n');
    if (headEnd < 0)
        return json;
    qint64 size = -1;
    QByteArray tail;
    std::vector<int> ids;
    // The head must decipher, read, and name the file by exactly its size and last kTailLength
    // bytes.
    if (!readHead(cipher.decrypt(changes.left(headEnd)), &size, &tail, &ids) ||
        size != file.size() || tail != file.right(kTailLength)) {
        qCInfo(lcStorage) << "change record of another file; left out";
        return json;
    }
    std::vector<Piece> elements;
    // Elements are paired with the head's ids by position, so their counts must match.
    if (!splitArray(json, &elements) || elements.size() != ids.size()) {
        qCWarning(lcStorage) << "list file does not match its change record; record left out";
        return json;
    }
    std::map<int, Piece> records;
    for (size_t i = 0; i < ids.size(); ++i)
        records[ids[i]] = elements[i];
    int count = 0;
    for (int at = headEnd + 1; at < changes.size();) {
        const int end = changes.indexOf('\n', at);
        // An entry without its line break was cut short.
        if (end < 0 || !applyEntry(cipher.decrypt(changes.mid(at, end - at)), &records)) {
            qCWarning(lcStorage) << "change record entry" << count + 1
                                 << "does not read; the rest is left out";
            if (refused)
                *refused = true;
            break;
        }
        ++count;
        // Entries are applied in file order, so a later entry overrides an earlier one for the
        // same id.
        at = end + 1;
    }
    if (applied)
        *applied = count;
    // The length is counted first so merged is reserved once: 2 for the brackets and one separator
    // per record, e.g. records of 10 and 20 bytes give 34, one more than the 33 written.
    qint64 length = 2;
    for (const auto &record : records)
        length += (record.second.own.isNull() ? record.second.n : record.second.own.size()) + 1;
    QByteArray merged;
    merged.reserve(int(qMin<qint64>(length, INT_MAX - 1)));
    merged += '[';
    for (const auto &record : records) {
        if (merged.size() > 1)
            merged += ',';
        if (record.second.own.isNull())
            merged.append(record.second.p, record.second.n);
        else
            merged += record.second.own;
    }
    merged += ']';
    return merged;
}
