/*
 * Records, in one JSON file per app and effective user, the processes this program started, so
 * that a later run can end those a crash left behind. started and forgotten change m_entries under
 * m_mutex and rewrite the whole file each time. endLeftovers reads the file, ends each listed
 * process from the current boot, waits briefly for them to go, and then writes this run's entries
 * over it. Each entry holds a kind, the pid with its start time, and the boot it belongs to.
 */
#include "storage/processjournal.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

#include "core/base/logging.h"
#include "storage/savefile.h"

namespace {

// A SIGKILLed process is gone within milliseconds; the wait for it is bounded all the same.
constexpr qint64 kGoneWaitMs = 1000;

bool wholeNumber(const QJsonValue &value, double max)
{
    // Whole numbers from 0 to max pass; a missing or non-number value reads as -1 and fails.
    const double d = value.toDouble(-1);
    return value.isDouble() && d >= 0 && d <= max && d == double(qint64(d));
}

} // namespace

QString ProcessJournalFile::pathIn(const QString &folder, const QString &appId)
{
    // The effective uid in the name gives each user a file of their own in a shared folder.
    return folder + QLatin1Char('/') + appId + QLatin1Char('-') + QString::number(::geteuid()) +
           QStringLiteral(".processes.json");
}

ProcessJournalFile::ProcessJournalFile(const QString &path)
    : m_path(path), m_bootId(ProcessControl::bootId())
{
}

QByteArray ProcessJournalFile::serialize(const QList<Entry> &entries)
{
    QJsonArray array;
    for (const Entry &e : entries) {
        // pid and start are stored as JSON numbers, which parse checks to be whole on the way
        // back.
        array.append(QJsonObject{{QStringLiteral("kind"), e.kind},
                                 {QStringLiteral("pid"), double(e.process.pid)},
                                 {QStringLiteral("start"), double(e.process.startTime)},
                                 {QStringLiteral("boot"), e.bootId}});
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

bool ProcessJournalFile::parse(const QByteArray &text, QList<Entry> *entries)
{
    // Cleared first, so on false the caller is left with an empty list.
    entries->clear();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return false;
    // Every record must be whole: a file that is partly readable ends nothing.
    QList<Entry> read;
    for (const QJsonValue &value : doc.array()) {
        const QJsonObject o = value.toObject();
        const QJsonValue pid = o.value(QLatin1String("pid"));
        const QJsonValue start = o.value(QLatin1String("start"));
        // A non-object element reads as an empty object, and its missing fields fail these checks
        // too; pid must be at least 1.
        if (!value.isObject() || !o.value(QLatin1String("kind")).isString() ||
            !o.value(QLatin1String("boot")).isString() || !wholeNumber(pid, 4194304) ||
            pid.toDouble() < 1 || !wholeNumber(start, 9007199254740991.0))
            return false;
        Entry e;
        e.kind = o.value(QLatin1String("kind")).toString();
        e.process = {qint64(pid.toDouble()), quint64(start.toDouble())};
        e.bootId = o.value(QLatin1String("boot")).toString();
        read.append(e);
    }
    *entries = read;
    return true;
}

int ProcessJournalFile::endLeftovers()
{
    // Where the runtime folder is the shared temporary one, another user could have put a
    // file here that names this user's processes.
    struct stat info;
    // lstat checks the path itself, so a link owned by another user is refused too; the file is
    // then replaced with this run's own entries.
    if (::lstat(QFile::encodeName(m_path).constData(), &info) == 0 && info.st_uid != ::geteuid()) {
        qCWarning(lcStorage).noquote()
            << m_path << "belongs to another user; the processes it names are left alone";
        QMutexLocker lock(&m_mutex);
        writeLocked();
        return 0;
    }
    QByteArray text;
    const SaveFile::ReadStatus status = SaveFile::readFile(m_path, SaveFile::kFileReadLimit, &text);
    // With nothing readable there is nothing to end, and the file is left as it is.
    if (status == SaveFile::ReadStatus::Missing || status == SaveFile::ReadStatus::NotOpened ||
        status == SaveFile::ReadStatus::NotRegular)
        return 0;
    QList<Entry> recorded;
    // An empty or whitespace-only file means no entries.
    if (status == SaveFile::ReadStatus::TooLarge ||
        (!text.trimmed().isEmpty() && !parse(text, &recorded))) {
        // What it listed cannot be trusted to name the right processes.
        SaveFile::setAside(m_path);
        return 0;
    }

    QList<ProcessControl::Signalled> signalled;
    for (const Entry &e : recorded) {
        // An empty boot id of this run lets every entry through; an entry from another boot names
        // a process that is gone, so it is skipped.
        if (!m_bootId.isEmpty() && e.bootId != m_bootId) {
            qCInfo(lcStorage).noquote()
                << e.kind << e.process.pid << "of an earlier run was started before the last boot";
            continue;
        }
        bool taken = false;
        const QList<ProcessControl::Signalled> ended =
            ProcessControl::endLeftover(e.process, &taken);
        if (taken)
            qCWarning(lcStorage).noquote()
                << e.kind << e.process.pid
                << "of an earlier run: the id belongs to another program now; left alone";
        else if (!ended.isEmpty())
            qCInfo(lcStorage).noquote() << "ended" << ended.size() << "process(es) of the" << e.kind
                                        << e.process.pid << "that an earlier run left";
        signalled += ended;
    }
    QElapsedTimer waited;
    waited.start();
    // Waits up to kGoneWaitMs, checking every 5 ms, for the signalled processes to go before the
    // file is rewritten.
    while (!ProcessControl::stillRunning(signalled).isEmpty() && waited.elapsed() < kGoneWaitMs)
        QThread::msleep(5);

    QMutexLocker lock(&m_mutex);
    writeLocked();
    // The count is of signalled processes, which may differ from the number of entries.
    return signalled.size();
}

void ProcessJournalFile::started(const QString &what, const ProcessControl::Signalled &process)
{
    QMutexLocker lock(&m_mutex);
    // Each start rewrites the whole file so it lists every recorded entry.
    m_entries.append({what, process, m_bootId});
    writeLocked();
}

void ProcessJournalFile::forgotten(const ProcessControl::Signalled &process)
{
    QMutexLocker lock(&m_mutex);
    const int before = m_entries.size();
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [&process](const Entry &e) { return e.process == process; }),
                    m_entries.end());
    // The file is rewritten only when an entry was actually removed.
    if (m_entries.size() != before)
        writeLocked();
}

void ProcessJournalFile::writeLocked()
{
    QString error;
    // A failed write is only logged; m_entries keeps the change, and the next write carries it.
    if (!SaveFile::write(m_path, serialize(m_entries), &error))
        qCWarning(lcStorage).noquote() << "cannot write" << m_path << ":" << error;
}
