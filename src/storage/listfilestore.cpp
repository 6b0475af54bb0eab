#include "storage/listfilestore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QtConcurrent>

#include <algorithm>
#include <cstring>

#include "binding/linesort.h"
#include "binding/porttable.h"
#include "core/base/appstate.h"
#include "core/base/clock.h"
#include "core/base/logging.h"
#include "core/base/workertracker.h"
#include "model/phoneinfo.h"
#include "model/portinfo.h"
#include "model/processinfo.h"
#include "model/proxyserverinfo.h"
#include "model/userinfo.h"
#include "storage/listfilehost.h"
#include "storage/savefile.h"
#include "storage/userfilename.h"

namespace {

constexpr qint64 kDaySeconds = 86400;

QLatin1String key(const char *name)
{
    return QLatin1String(name);
}

const QString kTodaySuffix = QStringLiteral("_todayList.json");
const QString kStaticSuffix = QStringLiteral("_staticList.json");
const QString kHistorySuffix = QStringLiteral("_autoProxyList.json");
const QString kPhoneSuffix = QStringLiteral("_phoneInfoList.json");
const QString kCoolingSuffix = QStringLiteral("_proxyIpCooling.json");
const QString kNoticeSuffix = QStringLiteral("_notice.json");
const QString kOldTodayList = QStringLiteral("todayList.json");
const QString kAreaCache = QStringLiteral("areaList.json");
const QString kAsnCache = QStringLiteral("kiv_isp.json");

// A path for a file name handed in by a caller (the user name + a suffix): only a plain
// name inside configDir.
bool isPlainFileName(const QString &fileName)
{
    return !fileName.isEmpty() && UserFileName::isUsable(fileName) &&
           fileName != QLatin1String(".") && fileName != QLatin1String("..");
}

QByteArray compact(const QJsonDocument &doc)
{
    return doc.toJson(QJsonDocument::Compact);
}

using ReadOutcome = ListFileStore::ReadOutcome;

// What a list file may hold, by its suffix.
qint64 limitFor(const QString &path)
{
    if (path.endsWith(kTodaySuffix) || path.endsWith(kStaticSuffix) ||
        path.endsWith(kHistorySuffix))
        return ListFileStore::kLineListLimit;
    if (path.endsWith(kCoolingSuffix))
        return ListFileStore::kCoolingListLimit;
    if (path.endsWith(kPhoneSuffix) || path.endsWith(QLatin1String("_progameList.json")))
        return ListFileStore::kSmallListLimit;
    if (path.endsWith(kNoticeSuffix))
        return SaveFile::kFileReadLimit;
    return SaveFile::kListReadLimit;
}

// The record of one cooling entry, as the list file holds it.
QByteArray coolingRecord(const ProxyIpCoolingItem &item)
{
    QJsonObject r;
    r.insert(key("ip"), item.ip);
    r.insert(key("bindTime"), double(item.bindTime));
    return compact(QJsonDocument(r));
}

// The stores by the mark they give the lines whose records they keep. GUI thread.
QHash<quint64, ListFileStore *> &storesByMark()
{
    static QHash<quint64, ListFileStore *> stores;
    return stores;
}
quint64 g_lastMark = 0;

// The file as it is now: a read done ahead is taken only for the same file.
QByteArray oneStamp(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return QByteArray();
    return QByteArray::number(info.size()) + ':' +
           QByteArray::number(info.metadataChangeTime().toMSecsSinceEpoch()) + ':' +
           QByteArray::number(info.lastModified().toMSecsSinceEpoch()) + ':' +
           QFile::encodeName(info.canonicalFilePath());
}

// With the change record beside it, which the reader replays.
QByteArray fileStamp(const QString &path)
{
    const QByteArray file = oneStamp(path);
    return file.isEmpty() ? file : file + '|' + oneStamp(ListJournal::changesPath(path));
}

// The steps of a read that touch nothing of the store, so that they run on any thread.
ReadOutcome readBytesFrom(const QString &path, QByteArray *bytes)
{
    bytes->clear();
    if (path.isEmpty())
        return ReadOutcome::Skipped;
    const SaveFile::ReadStatus status = SaveFile::readFile(path, limitFor(path), bytes);
    if (status == SaveFile::ReadStatus::TooLarge) {
        qCWarning(lcStorage) << "file too large, not read:" << path;
        SaveFile::setAside(path, SaveFile::AsideReason::TooLarge);
        return ReadOutcome::NotOpened;
    }
    return status == SaveFile::ReadStatus::Read ? ReadOutcome::Opened : ReadOutcome::NotOpened;
}

void setAsideUnparsed(const QString &path, const QByteArray &bytes, bool parsed)
{
    if (!parsed && !bytes.isEmpty()) {
        qCWarning(lcStorage) << "file does not parse:" << path;
        SaveFile::setAside(path);
    }
}

// The JSON text of a token file, with its change record replayed onto it (the lists whose
// saves write what changed).
QByteArray withChanges(const QString &path, const QByteArray &bytes, const QByteArray &json,
                       const TextCipher &cipher)
{
    QByteArray changes;
    if (SaveFile::readFile(ListJournal::changesPath(path), limitFor(path), &changes) !=
            SaveFile::ReadStatus::Read ||
        changes.isEmpty())
        return json;
    return ListJournal::replay(bytes, json, changes, cipher);
}

ReadOutcome readJsonFrom(const QString &path, const TextCipher *cipher, QJsonDocument *json,
                         bool changes = false)
{
    *json = QJsonDocument();
    QByteArray bytes;
    const ReadOutcome outcome = readBytesFrom(path, &bytes);
    if (outcome != ReadOutcome::Opened || bytes.isEmpty())
        return outcome;
    QByteArray text = cipher ? cipher->decrypt(bytes.trimmed()) : bytes;
    if (cipher && changes)
        text = withChanges(path, bytes, text, *cipher);
    *json = QJsonDocument::fromJson(text);
    setAsideUnparsed(path, bytes, !json->isNull());
    return ReadOutcome::Opened;
}

// Whether the text holds "lineInfo" (a plain JSON today list then): a search of the whole
// file at every read, so the C library's, which is several times faster on a large text.
bool holdsLineInfo(const QByteArray &bytes)
{
    static const char kMark[] = "lineInfo";
    return ::memmem(bytes.constData(), size_t(bytes.size()), kMark, sizeof kMark - 1) != nullptr;
}

ReadOutcome readLinesFrom(const QString &path, LineRecord::Kind kind, qint64 now,
                          const TextCipher &cipher, const LineRecord::CountryNames &names,
                          QList<ProxyServerInfo *> *lines, bool *isArray)
{
    *isArray = false;
    QByteArray bytes;
    const ReadOutcome outcome = readBytesFrom(path, &bytes);
    if (outcome != ReadOutcome::Opened || bytes.isEmpty())
        return outcome;
    // A today text that holds "lineInfo" is plain JSON.
    const bool plain = kind == LineRecord::Kind::Today && holdsLineInfo(bytes);
    // One generator per read, seeded with the time of the read.
    std::mt19937 generator(static_cast<std::mt19937::result_type>(now));
    const QByteArray json =
        plain ? bytes : withChanges(path, bytes, cipher.decrypt(bytes.trimmed()), cipher);
    const LineRecord::Decoded decoded =
        LineRecord::decodeList(json, true, cipher, kind, names, generator, lines);
    setAsideUnparsed(path, bytes, decoded != LineRecord::Decoded::Unparsed);
    *isArray = decoded == LineRecord::Decoded::List;
    return ReadOutcome::Opened;
}

QList<ProxyIpCoolingItem> coolingItems(const QJsonArray &array)
{
    QList<ProxyIpCoolingItem> items;
    items.reserve(array.size());
    for (const QJsonValue &element : array) {
        const QJsonObject r = element.toObject();
        ProxyIpCoolingItem item;
        item.ip = LineRecord::textValue(r, key("ip"));
        const QJsonValue bindTime = r.value(key("bindTime"));
        item.bindTime = ProxyServerInfo::secondsFromJson(bindTime.toDouble());
        items.append(item);
    }
    return items;
}

// Latest bind first: the today reader's sort, and the history reader's stable one.
void sortByBindTime(QList<QObject *> &lines, LineRecord::Kind kind)
{
    if (kind == LineRecord::Kind::Today) {
        LineSort::todaySortByBindTime(lines);
        return;
    }
    std::stable_sort(lines.begin(), lines.end(), [](QObject *a, QObject *b) {
        auto *la = qobject_cast<ProxyServerInfo *>(a);
        auto *lb = qobject_cast<ProxyServerInfo *>(b);
        return la && lb && la->getBindTime() > lb->getBindTime();
    });
}

// The reader rules of each line list that need nothing but the line, the time and the
// binding lifetime, so that a read ahead applies them off the GUI thread.
// Today: whether the line is kept (sets qIsExpired, qIpType, and unbinds the program port).
bool keepTodayLine(ProxyServerInfo &line, qint64 now, qint64 effectiveTime, int programPort)
{
    line.setIpType(0);
    const qint64 age = now - line.getBindTime();
    bool kept = false;
    if (line.getAuthType() == 1) {
        line.setIsExpired(false);
        kept = true;
    } else if (line.getAuthType() == 0 && age < kDaySeconds) {
        line.setIsExpired(age >= effectiveTime);
        kept = true;
    }
    if (kept && line.getBindPort() == programPort && line.getBindPort() != 0)
        line.setBindPort(0);
    return kept;
}

// History: a day of binds, each billed by IP count.
bool keepHistoryLine(ProxyServerInfo &line, qint64 now, qint64 effectiveTime)
{
    const qint64 age = now - line.getBindTime();
    if (age >= kDaySeconds)
        return false;
    line.setIsExpired(age >= effectiveTime);
    return true;
}

// Static: every line is kept, with its expiry and days left.
void ruleStaticLine(ProxyServerInfo &line, qint64 now)
{
    const qint64 left = qint64(line.getExpireTime()) - now;
    line.setIsExpired(line.getExpireTime() <= now);
    const qint64 days = left / kDaySeconds;
    line.setDaysRemaining(days >= 1 ? int(days + 1) : 0);
}

// A port held by two bound lines stays with the later bind time (the earlier line in the
// list of a tie); the other line is unbound.
void settleSharedPorts(const QList<QObject *> &lines)
{
    // The bound lines by port, in list order within a port.
    std::vector<std::pair<int, ProxyServerInfo *>> bound;
    for (QObject *object : lines) {
        auto *line = qobject_cast<ProxyServerInfo *>(object);
        if (line && line->getBindPort() != 0)
            bound.emplace_back(line->getBindPort(), line);
    }
    std::stable_sort(bound.begin(), bound.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (size_t first = 0; first < bound.size();) {
        size_t end = first + 1;
        ProxyServerInfo *kept = bound[first].second;
        for (; end < bound.size() && bound[end].first == bound[first].first; ++end) {
            if (bound[end].second->getBindTime() > kept->getBindTime())
                kept = bound[end].second;
        }
        for (size_t i = first; i < end; ++i) {
            ProxyServerInfo *line = bound[i].second;
            if (line == kept)
                continue;
            qCInfo(lcStorage) << "two lines on port" << line->getBindPort() << "; unbinding"
                              << line->getIp();
            line->setBindPort(0);
        }
        first = end;
    }
}

// What makes the phones of a phone list: the ports a phone without one of its own takes
// (one after the other from `firstPort`), the time and binding lifetime its line is kept by.
struct PhoneRules
{
    int firstPort = 0;
    qint64 now = 0;
    qint64 effectiveTime = 0;
    LineRecord::CountryNames names;
};

// The phones of a phone list's array; `skipped` gets how many elements were no phone.
QList<QObject *> phonesFrom(const QJsonArray &array, const PhoneRules &rules, int *skipped)
{
    QList<QObject *> phones;
    std::mt19937 generator(static_cast<std::mt19937::result_type>(rules.now));
    int nextPort = rules.firstPort;
    // Only a record that names its phone is one: anything else in the array would become a
    // phone without an id, with a port of its own, and go back into the file.
    *skipped = 0;
    for (int i = 0; i < array.size(); ++i) {
        const QJsonObject r = array.at(i).toObject();
        if (!array.at(i).isObject() || LineRecord::textValue(r, key("uuid")).isEmpty()) {
            ++*skipped;
            continue;
        }
        auto *phone = new PhoneInfo;
        phone->setName(LineRecord::textValue(r, key("name")));
        phone->setAuthTime(LineRecord::intValue(r, key("auth_time")));
        phone->setUuid(LineRecord::textValue(r, key("uuid")));
        phone->setNickName(LineRecord::textValue(r, key("nickName")));
        const int port = LineRecord::intValue(r, key("port"));
        // A port no socket can have takes its position's default, as a missing one does.
        phone->setPort(port >= 1 && port <= 65535 ? port : nextPort);
        ++nextPort;
        if (r.contains(key("id"))) {
            auto *line = new ProxyServerInfo;
            line->setPing(ProxyServerInfo::displayPing(generator));
            LineRecord::fromJson(*line, r, LineRecord::Kind::Phone, i, rules.names);
            if (rules.now - line->getBindTime() < rules.effectiveTime)
                phone->setLineInfo(line);
            else
                delete line;
        }
        phone->setIsLan(false);
        phone->setIsOnline(false);
        phone->setIsAutoChange(LineRecord::boolValue(r, key("isAutoChange")));
        phones.append(phone);
    }
    return phones;
}

// The kinds of files a sign-in reads ahead.
enum class AheadKind
{
    None,
    Lines,
    Cooling,
    Phones,
    Token,
};

AheadKind aheadKindOf(const QString &fileName, LineRecord::Kind *kind)
{
    if (fileName.endsWith(kTodaySuffix)) {
        *kind = LineRecord::Kind::Today;
        return AheadKind::Lines;
    }
    if (fileName.endsWith(kStaticSuffix)) {
        *kind = LineRecord::Kind::Static;
        return AheadKind::Lines;
    }
    if (fileName.endsWith(kHistorySuffix)) {
        *kind = LineRecord::Kind::History;
        return AheadKind::Lines;
    }
    if (fileName.endsWith(kCoolingSuffix))
        return AheadKind::Cooling;
    if (fileName.endsWith(kPhoneSuffix))
        return AheadKind::Phones;
    if (fileName.endsWith(QLatin1String("_progameList.json")))
        return AheadKind::Token;
    return AheadKind::None;
}

} // namespace

ListFileStore::ListFileStore(const Environment &environment, const Settings &settings,
                             SessionFlags &session, const EngineFlags &engineFlags,
                             const TextCipher &cipher, UserInfo &user, ListFileHost &host,
                             Clock &clock, QObject *parent)
    : QObject(parent), m_environment(environment), m_settings(settings), m_session(session),
      m_engineFlags(engineFlags), m_cipher(cipher), m_user(user), m_host(host), m_clock(clock)
{
    m_readPool.setMaxThreadCount(1);
    m_mark = ++g_lastMark;
    storesByMark().insert(m_mark, this);
    ProxyServerInfo::setRecordWatch(&ListFileStore::recordWatch);
    m_saveTimer.setSingleShot(true);
    connect(&m_saveTimer, &QTimer::timeout, this, &ListFileStore::writePendingSaves);
}

ListFileStore::~ListFileStore()
{
    // Shut-down has waited for the pool; a task still running only reads its own copies.
    if (m_asnWatcher)
        m_asnWatcher->waitForFinished();
    m_readPool.waitForDone();
    dropPrepared();
    // The writes handed over still run (the writer waits for them); the lines keep a mark
    // that no store answers to.
    storesByMark().remove(m_mark);
}

void ListFileStore::recordWatch(quint64 mark, ProxyServerInfo *line, bool destroyed)
{
    ListFileStore *store = storesByMark().value(mark);
    if (!store)
        return;
    if (!destroyed) {
        store->m_noted.insert(line);
        return;
    }
    store->m_noted.remove(line);
    store->m_todayChanges.noteDestroyed(line);
    store->m_staticChanges.noteDestroyed(line);
    store->m_historyChanges.noteDestroyed(line);
}

void ListFileStore::takeNotedLines()
{
    for (ProxyServerInfo *line : qAsConst(m_noted)) {
        line->clearRecordNoted();
        m_todayChanges.noteChanged(line);
        m_staticChanges.noteChanged(line);
        m_historyChanges.noteChanged(line);
    }
    m_noted.clear();
}

ListChanges &ListFileStore::changesOf(SavedList list)
{
    switch (list) {
    case StaticSave:
        return m_staticChanges;
    case HistorySave:
        return m_historyChanges;
    default:
        return m_todayChanges;
    }
}

void ListFileStore::resetChanges(SavedList list)
{
    if (list == CoolingSave)
        m_coolingReplace = true;
    else
        changesOf(list).reset();
}

// ---- common ------------------------------------------------------------------------------

QString ListFileStore::userPath(const QString &suffix) const
{
    const QString name = m_user.getUserName();
    const QString path = UserFileName::pathOrSuffix(m_environment.configDir, name, suffix);
    if (path.isEmpty())
        qCWarning(lcStorage) << "user name cannot name a file; skipped:" << suffix;
    return path;
}

LineRecord::CountryNames ListFileStore::countryNames(LineRecord::Kind kind) const
{
    LineRecord::CountryNames names;
    if (kind != LineRecord::Kind::Static) {
        names.en = &m_host.countryNameMapEn();
        names.cn = &m_host.countryNameMapCn();
    }
    return names;
}

ListFileStore::ReadOutcome ListFileStore::readJson(const QString &path, bool cipher,
                                                   QJsonDocument *json, bool changes)
{
    Prepared prepared;
    if (takePrepared(path, &prepared)) {
        *json = prepared.json;
        return prepared.outcome;
    }
    return readJsonFrom(path, cipher ? &m_cipher : nullptr, json, changes);
}

ListFileStore::ReadOutcome ListFileStore::readLines(const QString &path, LineRecord::Kind kind,
                                                    qint64 now, QList<ProxyServerInfo *> *lines,
                                                    bool *isArray, bool *sorted, bool *ruled,
                                                    bool *hadLines, Prepared *ahead)
{
    if (sorted)
        *sorted = false;
    if (ruled)
        *ruled = false;
    Prepared prepared;
    if (takePrepared(path, &prepared)) {
        *lines = prepared.lines;
        *isArray = prepared.isArray;
        if (sorted)
            *sorted = prepared.sorted;
        if (ruled)
            *ruled = prepared.ruled;
        if (hadLines)
            *hadLines = prepared.hadLines;
        if (ahead)
            *ahead = prepared;
        return prepared.outcome;
    }
    const ReadOutcome outcome =
        readLinesFrom(path, kind, now, m_cipher, countryNames(kind), lines, isArray);
    if (hadLines)
        *hadLines = !lines->isEmpty();
    return outcome;
}

// ---- reads ahead -------------------------------------------------------------------------

void ListFileStore::prepareRead(const QString &fileName, std::function<void()> then)
{
    LineRecord::Kind kind = LineRecord::Kind::Today;
    const AheadKind ahead = aheadKindOf(fileName, &kind);
    const QString path = isPlainFileName(fileName)
                             ? m_environment.configDir + QLatin1Char('/') + fileName
                             : QString();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || info.size() <= kReadAheadSize) {
        if (then)
            then();
        return;
    }
    // A line or cooling list this small takes less on the GUI thread than the hand-over
    // to another costs; the programs and phones are parsed on the reader thread, as each
    // of their elements costs the GUI thread work of its own.
    const bool onThread = ahead == AheadKind::Token || ahead == AheadKind::Phones ||
                          ((ahead == AheadKind::Lines || ahead == AheadKind::Cooling) &&
                           info.size() > kReadOnThreadSize);
    if (!onThread) {
        // Read on the GUI thread, after the timers and window events that are due: a
        // queued call would run before them, and a zero timer of its own runs with them
        // (QTimer::singleShot(0) would be a queued call).
        auto *turn = new QTimer(this);
        turn->setSingleShot(true);
        connect(turn, &QTimer::timeout, this, [turn, then = std::move(then)] {
            turn->deleteLater();
            if (then)
                then();
        });
        turn->start(0);
        return;
    }
    // Copies of what the read needs: it runs on a thread of its own.
    const TextCipher cipher = m_cipher;
    LineRecord::CountryNames names;
    QMap<QString, QString> en;
    QMap<QString, QString> cn;
    if (kind != LineRecord::Kind::Static || ahead == AheadKind::Phones) {
        en = m_host.countryNameMapEn();
        cn = m_host.countryNameMapCn();
    }
    const qint64 now = m_clock.nowSeconds();
    PhoneRules phoneRules;
    phoneRules.firstPort = m_settings.portNum + m_settings.startPort + 1000;
    phoneRules.now = now;
    phoneRules.effectiveTime = m_session.effectiveTime;
    const qint64 effectiveTime = m_session.effectiveTime;
    const int programPort = m_engineFlags.portForProgrameProxy;
    const qint64 coolingLimit = qint64(m_settings.coolingHour) * 3600;
    const quint64 mark = m_mark;
    const ListFileHost::TodayListWork todayWork =
        ahead == AheadKind::Lines && kind == LineRecord::Kind::Today
            ? m_host.todayListWork()
            : ListFileHost::TodayListWork();
    QThread *gui = thread();
    const QFuture<Prepared> future = QtConcurrent::run(&m_readPool, [=]() mutable {
        Prepared p;
        p.stamp = fileStamp(path);
        switch (ahead) {
        case AheadKind::Lines:
            if (kind != LineRecord::Kind::Static) {
                names.en = &en;
                names.cn = &cn;
            }
            p.outcome = readLinesFrom(path, kind, now, cipher, names, &p.lines, &p.isArray);
            p.hadLines = !p.lines.isEmpty();
            {
                // The rules of the reader that need only the line, here rather than on the
                // GUI thread; the reader then only links the bound ones.
                QList<ProxyServerInfo *> kept;
                kept.reserve(p.lines.size());
                for (ProxyServerInfo *line : qAsConst(p.lines)) {
                    bool keep = true;
                    if (kind == LineRecord::Kind::Today)
                        keep = keepTodayLine(*line, now, effectiveTime, programPort);
                    else if (kind == LineRecord::Kind::History)
                        keep = keepHistoryLine(*line, now, effectiveTime);
                    else
                        ruleStaticLine(*line, now);
                    if (keep)
                        kept.append(line);
                    else
                        delete line;
                }
                p.lines = kept;
                p.ruled = true;
            }
            if (kind != LineRecord::Kind::Static) {
                // The readers' own order, so that they need not sort what comes alone.
                QList<QObject *> objects(p.lines.begin(), p.lines.end());
                sortByBindTime(objects, kind);
                for (int i = 0; i < objects.size(); ++i)
                    p.lines[i] = static_cast<ProxyServerInfo *>(objects.at(i));
                p.sorted = true;
            }
            // What the reader does over the whole list when it reads alone, so that it takes
            // the list as it is: settled ports, the bound lines, the changes of the next save
            // (which marks the lines: their fields are not set again here) and the index.
            p.objects = QList<QObject *>(p.lines.begin(), p.lines.end());
            if (kind == LineRecord::Kind::Today) {
                settleSharedPorts(p.objects);
                for (QObject *object : qAsConst(p.objects)) {
                    if (static_cast<ProxyServerInfo *>(object)->getBindPort() != 0)
                        p.bound.append(object);
                }
            }
            p.changes = std::make_shared<ListChanges>(
                ListChanges::ahead(kind == LineRecord::Kind::Static, p.objects, mark));
            if (todayWork)
                p.index = todayWork(p.objects);
            for (ProxyServerInfo *line : qAsConst(p.lines))
                line->moveToThread(gui);
            break;
        case AheadKind::Cooling:
            p.outcome = readJsonFrom(path, &cipher, &p.json, true);
            if (p.json.isArray())
                p.cooling = coolingItems(p.json.array());
            p.json = QJsonDocument(); // the items are what the reader takes
            p.coolingRead = p.cooling.size();
            p.cooling.erase(std::remove_if(p.cooling.begin(), p.cooling.end(),
                                           [now, coolingLimit](const ProxyIpCoolingItem &item) {
                                               return now - item.bindTime >= coolingLimit;
                                           }),
                            p.cooling.end());
            p.coolingIps.reserve(p.cooling.size());
            for (const ProxyIpCoolingItem &item : qAsConst(p.cooling))
                p.coolingIps.insert(item.ip);
            p.pruned = true;
            break;
        case AheadKind::Phones:
            p.outcome = readJsonFrom(path, &cipher, &p.json);
            if (p.json.isArray()) {
                // Phones are objects of their own, each with its own cost on the GUI thread.
                phoneRules.names.en = &en;
                phoneRules.names.cn = &cn;
                p.phones = phonesFrom(p.json.array(), phoneRules, &p.skippedPhones);
                for (QObject *phone : qAsConst(p.phones)) {
                    phone->moveToThread(gui);
                    if (QObject *line = static_cast<PhoneInfo *>(phone)->getLineInfo())
                        line->moveToThread(gui);
                }
                p.phonesMade = true;
            }
            break;
        case AheadKind::Token:
            p.outcome = readJsonFrom(path, &cipher, &p.json);
            break;
        case AheadKind::None:
            break;
        }
        return p;
    });
    WorkerTracker::instance().track(QStringLiteral("list file read-ahead"), future);
    auto *watcher = new QFutureWatcher<Prepared>(this);
    connect(watcher, &QFutureWatcher<Prepared>::finished, this,
            [this, watcher, path, then = std::move(then)] {
                watcher->deleteLater();
                Prepared earlier;
                if (takePrepared(path, &earlier))
                    deletePrepared(earlier);
                m_prepared.insert(path, watcher->result());
                if (then)
                    then();
            });
    watcher->setFuture(future);
}

bool ListFileStore::takePrepared(const QString &path, Prepared *prepared)
{
    const auto found = m_prepared.find(path);
    if (found == m_prepared.end())
        return false;
    Prepared p = found.value();
    m_prepared.erase(found);
    if (p.stamp != fileStamp(path)) {
        // Written again since it was read: read as it is now.
        deletePrepared(p);
        return false;
    }
    *prepared = p;
    return true;
}

void ListFileStore::dropPrepared()
{
    for (const Prepared &p : qAsConst(m_prepared))
        deletePrepared(p);
    m_prepared.clear();
}

void ListFileStore::deletePrepared(const Prepared &p)
{
    qDeleteAll(p.lines);
    for (QObject *phone : p.phones) {
        delete static_cast<PhoneInfo *>(phone)->getLineInfo();
        delete phone;
    }
}

bool ListFileStore::writeFile(const QString &path, const QByteArray &bytes,
                              const QString &failureText)
{
    if (path.isEmpty())
        return false;
    QString error;
    if (SaveFile::write(path, bytes, &error))
        return true;
    qCWarning(lcStorage) << "write failed:" << path << error;
    if (!failureText.isEmpty())
        emit proxyClientMessage(failureText + error);
    return false;
}

QByteArray ListFileStore::tokenOf(const QJsonDocument &doc) const
{
    return m_cipher.encrypt(compact(doc));
}

// ---- today list --------------------------------------------------------------------------

bool ListFileStore::isLinkable(const ProxyServerInfo &line, qint64 now) const
{
    if (line.getBindPort() == 0)
        return false;
    if (line.getAuthType() == 1)
        return true;
    return line.getAuthType() == 0 && now - line.getBindTime() < m_session.effectiveTime;
}

void ListFileStore::linkTodayLines(const QList<QObject *> &lines, qint64 now, bool settled)
{
    if (!settled)
        settleSharedPorts(lines);
    // The line each port ends with, then each entry set once to that: an entry that stays
    // used changes only its line, and an entry that ends as it was is not touched (each
    // change is a signal to every watcher of the entry). The table is in port order.
    std::vector<std::pair<int, ProxyServerInfo *>> links;
    links.reserve(size_t(lines.size()));
    for (QObject *object : lines) {
        auto *line = qobject_cast<ProxyServerInfo *>(object);
        if (!line || !isLinkable(*line, now))
            continue;
        const int port = line->getBindPort();
        if (port > 0 && port <= 65535)
            links.emplace_back(port, line);
    }
    // Settled, a port has one line; stable, so that the line order stays for the ports
    // the table has no entry for yet.
    std::stable_sort(links.begin(), links.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    PortTable &ports = m_host.portTable();
    std::vector<bool> linked(links.size(), false);
    size_t next = 0;
    for (QObject *object : ports.entries()) {
        auto *entry = static_cast<PortInfo *>(object);
        while (next < links.size() && links[next].first < entry->getPort())
            ++next;
        ProxyServerInfo *line = nullptr;
        if (next < links.size() && links[next].first == entry->getPort()) {
            line = links[next].second;
            linked[next] = true;
        }
        if (entry->getUsed() != (line != nullptr))
            entry->setUsed(line != nullptr);
        if (entry->getLineInfo() != line)
            entry->setLineInfo(line);
    }
    for (size_t i = 0; i < links.size(); ++i) {
        if (linked[i])
            continue;
        PortInfo *entry = ports.ensureEntry(links[i].first);
        entry->setUsed(true);
        entry->setLineInfo(links[i].second);
    }
}

bool ListFileStore::readTodayListFile(const QString &fileName)
{
    // Each read empties the list unless the take-over asked for exactly one appending read.
    QList<QObject *> today;
    const bool appending = !m_session.clearTodayListOnRead;
    if (appending)
        today = m_host.todayList();
    m_session.clearTodayListOnRead = true;
    m_host.setTodayList(today);
    resetChanges(TodaySave);
    m_host.setTodayListHeldByStop(false);

    if (!isPlainFileName(fileName)) {
        qCWarning(lcStorage) << "file name not usable; skipped:" << fileName;
        return false;
    }
    const qint64 now = m_clock.nowSeconds();
    QList<ProxyServerInfo *> read;
    bool isArray = false;
    bool sorted = false;
    bool ruled = false;
    bool hadLines = false;
    Prepared ahead;
    if (readLines(m_environment.configDir + QLatin1Char('/') + fileName, LineRecord::Kind::Today,
                  now, &read, &isArray, &sorted, &ruled, &hadLines, &ahead) != ReadOutcome::Opened)
        return false;
    // Lines read ahead come sorted; the kept ones stay in that order.
    const bool alone = today.isEmpty();
    sorted = sorted && alone;
    if (!isArray)
        return true;
    if (alone && ruled && ahead.changes) {
        // Read alone: the list, its bound lines, the changes of its next save and its index
        // were made on the reader thread; what is left here is the port table.
        if (hadLines)
            linkTodayLines(ahead.bound, now, true);
        qCInfo(lcStorage) << "proxyTodayServerInfoList size=" << ahead.objects.size();
        m_host.setTodayListMadeAhead(ahead.objects, ahead.index);
        m_todayChanges.adopt(std::move(*ahead.changes));
        m_host.recountBindPorts();
        return true;
    }
    // The lines read ahead had the rules applied on the reader thread.
    QList<QObject *> bound;
    today.reserve(today.size() + read.size());
    for (ProxyServerInfo *line : read) {
        if (!ruled && !keepTodayLine(*line, now, m_session.effectiveTime,
                                     m_engineFlags.portForProgrameProxy)) {
            delete line; // nothing else has seen it
            continue;
        }
        today.append(line);
        if (line->getBindPort() != 0)
            bound.append(line);
    }
    // The lines kept from an earlier read are linked again with the new ones: the table
    // is linked anew as a whole. Only the bound ones take a port.
    if (hadLines)
        linkTodayLines(alone ? bound : today, now);
    qCInfo(lcStorage) << "proxyTodayServerInfoList size=" << today.size();
    if (!sorted)
        LineSort::todaySortByBindTime(today);
    m_host.setTodayList(today);
    m_host.recountBindPorts();
    return true;
}

bool ListFileStore::saveTodayList()
{
    if (m_host.isTodayListHeldByStop()) {
        qCInfo(lcStorage) << "saveTodayList: held by the engine stop; not written";
        return true;
    }
    const QString path = userPath(kTodaySuffix);
    if (path.isEmpty())
        return false;
    // What waits for the burst is written now.
    if (m_pending[TodaySave].path == path)
        m_pending[TodaySave].waiting = false;
    return writeList(TodaySave, path, true);
}

bool ListFileStore::saveTodayListSoon()
{
    if (m_host.isTodayListHeldByStop()) {
        qCInfo(lcStorage) << "saveTodayList: held by the engine stop; not written";
        return true;
    }
    requestSave(TodaySave, kTodaySuffix);
    return !m_writeFailed[TodaySave];
}

void ListFileStore::saveStaticListSoon()
{
    if (m_host.isStaticListHeldByStop()) {
        qCInfo(lcStorage) << "saveStaticList: held by the engine stop; not written";
        return;
    }
    requestSave(StaticSave, kStaticSuffix);
}

void ListFileStore::saveProxyIpCoolingListSoon()
{
    requestSave(CoolingSave, kCoolingSuffix);
}

void ListFileStore::requestSave(SavedList list, const QString &suffix)
{
    const QString path = userPath(suffix);
    if (path.isEmpty())
        return;
    PendingSave &pending = m_pending[list];
    // A save still waiting for another user's file goes there first.
    if (pending.waiting && pending.path != path)
        writePendingSaves();
    const bool first = std::none_of(std::begin(m_pending), std::end(m_pending),
                                    [](const PendingSave &p) { return p.waiting; });
    if (first)
        m_burst.start();
    pending.waiting = true;
    pending.path = path;
    const qint64 left = m_boundMs - m_burst.elapsed();
    if (left <= 0) {
        m_saveTimer.stop();
        writePendingSaves();
        return;
    }
    m_saveTimer.start(int(qMin<qint64>(m_quietMs, left)));
}

bool ListFileStore::isHeldByStop(SavedList list) const
{
    switch (list) {
    case TodaySave:
        return m_host.isTodayListHeldByStop();
    case StaticSave:
        return m_host.isStaticListHeldByStop();
    default:
        return false;
    }
}

void ListFileStore::writePendingSaves()
{
    m_saveTimer.stop();
    for (int list = 0; list < kSavedLists; ++list) {
        PendingSave &pending = m_pending[list];
        if (!pending.waiting)
            continue;
        pending.waiting = false;
        if (isHeldByStop(SavedList(list))) {
            qCInfo(lcStorage) << "coalesced save held by the engine stop; not written:"
                              << pending.path;
            continue;
        }
        writeList(SavedList(list), pending.path, false);
    }
}

void ListFileStore::flushListSaves()
{
    writePendingSaves();
    m_writer.waitForDone();
}

bool ListFileStore::hasPendingSaves() const
{
    return m_writer.isBusy() || std::any_of(std::begin(m_pending), std::end(m_pending),
                                            [](const PendingSave &p) { return p.waiting; });
}

void ListFileStore::setSaveDelays(int quietMs, int boundMs)
{
    m_quietMs = qMax(0, quietMs);
    m_boundMs = qMax(m_quietMs, boundMs);
}

bool ListFileStore::writeList(SavedList list, const QString &path, bool wait)
{
    // What changed since the last save is found and its values taken here, on the GUI
    // thread; the records, the cipher and the files are made on the writer's.
    std::shared_ptr<ListJournal> &journal = m_journals[list];
    if (!journal || journal->path() != path) {
        // A journal of its own for the file: it starts from a whole write.
        journal = std::make_shared<ListJournal>(path, limitFor(path));
        if (list == CoolingSave || !changesOf(list).startsWhole())
            resetChanges(list);
    }
    takeNotedLines();
    const TextCipher cipher = m_cipher;
    ListFileWriter::Task task;
    QList<QObject *> lines;
    if (list == CoolingSave) {
        ListFileHost::CoolingChanges changes = m_host.takeCoolingChanges();
        const bool replace = m_coolingReplace || changes.whole;
        const QList<ProxyIpCoolingItem> items = replace ? m_host.coolingList() : changes.appended;
        if (!replace && items.isEmpty())
            return !m_writeFailed[list];
        const int first = replace ? 0 : m_nextCoolingId;
        m_nextCoolingId = first + items.size();
        m_coolingReplace = false;
        task = [journal, cipher, items, first, replace](QString *error) {
            ListJournal::Change change;
            change.replace = replace;
            change.puts.reserve(size_t(items.size()));
            for (int i = 0; i < items.size(); ++i) {
                const ProxyIpCoolingItem &item = items.at(i);
                change.puts.emplace_back(
                    first + i, ListJournal::Record{coolingRecord(item), false, item.bindTime});
            }
            return journal->write(change, cipher, error);
        };
    } else {
        LineRecord::Kind kind = LineRecord::Kind::Today;
        switch (list) {
        case TodaySave:
            lines = m_host.todayList();
            break;
        case StaticSave:
            kind = LineRecord::Kind::Static;
            lines = m_host.staticList();
            break;
        default:
            kind = LineRecord::Kind::History;
            lines = m_host.autoProxyHistory();
            break;
        }
        ListChanges::Taken taken = changesOf(list).take(lines, m_mark);
        if (taken.isEmpty()) {
            if (list == TodaySave && !m_writeFailed[list])
                deleteOldTodayListWhenSaved(lines);
            return !m_writeFailed[list];
        }
        task = [journal, cipher, kind, taken = std::move(taken)](QString *error) {
            for (const ListChanges::Taken *step = &taken; step; step = step->then.get()) {
                ListJournal::Change change;
                change.replace = step->replace;
                change.drops = step->drops;
                change.puts.reserve(step->putIds.size());
                for (int i = 0; i < int(step->putIds.size()); ++i) {
                    const int port = step->values.bindPort(i);
                    change.puts.emplace_back(step->putIds[size_t(i)],
                                             ListJournal::Record{step->values.recordText(i, kind),
                                                                 port != 0,
                                                                 qint64(step->values.bindTime(i))});
                }
                if (!journal->write(change, cipher, error))
                    return false;
            }
            return true;
        };
    }
    auto written = std::make_shared<bool>(false);
    QPointer<ListFileStore> self(this);
    m_writer.submitTask(
        path, std::move(task),
        [self, written, list, lines](ListFileWriter::Outcome outcome, const QString &error) {
            if (!self)
                return;
            *written = outcome == ListFileWriter::Outcome::Written;
            self->m_writeFailed[list] = !*written;
            if (!*written) {
                // What the files hold is no longer known: the next save writes it whole.
                self->resetChanges(list);
                emit self->proxyClientMessage(QStringLiteral("file save error:") + error);
            } else if (list == TodaySave) {
                self->deleteOldTodayListWhenSaved(lines);
            }
        });
    if (!wait)
        return true;
    m_writer.waitForDone();
    return *written;
}

bool ListFileStore::migrateOldTodayList()
{
    if (!readTodayListFile(kOldTodayList))
        return false;
    m_session.clearTodayListOnRead = false;
    const QList<QObject *> today = m_host.todayList();
    const int n = today.size();
    qCInfo(lcStorage) << "todaylist size:" << n;
    for (int i = 0; i < n; ++i) {
        auto *line = qobject_cast<ProxyServerInfo *>(today.at(i));
        if (!line)
            continue;
        line->setId(i - n);
        qCInfo(lcStorage) << "Ip==" << line->getIp();
        m_migratedLines.append(line);
    }
    m_oldTodayListPending = true;
    return true;
}

void ListFileStore::deleteOldTodayListWhenSaved(const QList<QObject *> &written)
{
    if (!m_oldTodayListPending || m_user.getUserName().isEmpty())
        return;
    for (const QPointer<QObject> &line : m_migratedLines) {
        if (line && !written.contains(line.data()))
            return;
    }
    QFile::remove(m_environment.configDir + QLatin1Char('/') + kOldTodayList);
    qCInfo(lcStorage) << "old today list taken over; removed";
    m_oldTodayListPending = false;
    m_migratedLines.clear();
}

// ---- static list and rotation history ----------------------------------------------------

bool ListFileStore::readStaticListFile()
{
    resetChanges(StaticSave);
    m_host.setStaticList({});
    m_host.setStaticListHeldByStop(false);
    const qint64 now = m_clock.nowSeconds();
    QList<ProxyServerInfo *> read;
    bool isArray = false;
    bool sorted = false;
    bool ruled = false;
    Prepared ahead;
    if (readLines(userPath(kStaticSuffix), LineRecord::Kind::Static, now, &read, &isArray, &sorted,
                  &ruled, nullptr, &ahead) != ReadOutcome::Opened)
        return false;
    if (!isArray)
        return true;
    if (ruled && ahead.changes) {
        m_host.setStaticList(ahead.objects);
        m_staticChanges.adopt(std::move(*ahead.changes));
        return true;
    }
    QList<QObject *> lines;
    lines.reserve(read.size());
    for (ProxyServerInfo *line : read) {
        if (!ruled)
            ruleStaticLine(*line, now);
        lines.append(line);
    }
    m_host.setStaticList(lines);
    return true;
}

bool ListFileStore::saveStaticList()
{
    if (m_host.isStaticListHeldByStop()) {
        qCInfo(lcStorage) << "saveStaticList: held by the engine stop; not written";
        return true;
    }
    const QString path = userPath(kStaticSuffix);
    if (path.isEmpty())
        return false;
    if (m_pending[StaticSave].path == path)
        m_pending[StaticSave].waiting = false;
    return writeList(StaticSave, path, true);
}

bool ListFileStore::readAutoProxyListFile()
{
    resetChanges(HistorySave);
    const qint64 now = m_clock.nowSeconds();
    QList<ProxyServerInfo *> read;
    bool isArray = false;
    bool sorted = false;
    bool ruled = false;
    Prepared ahead;
    if (readLines(userPath(kHistorySuffix), LineRecord::Kind::History, now, &read, &isArray,
                  &sorted, &ruled, nullptr, &ahead) != ReadOutcome::Opened)
        return false;
    if (!isArray)
        return true;
    QList<QObject *> history = m_host.autoProxyHistory();
    if (history.isEmpty() && ruled && sorted && ahead.changes) {
        // Read alone: the list and the changes of its next save were made on the reader
        // thread.
        qCInfo(lcStorage) << "proxyServerInfoListAutoHistory size=" << ahead.objects.size();
        m_host.setAutoProxyHistory(ahead.objects);
        m_historyChanges.adopt(std::move(*ahead.changes));
        return true;
    }
    sorted = sorted && history.isEmpty();
    history.reserve(history.size() + read.size());
    for (ProxyServerInfo *line : read) {
        if (!ruled && !keepHistoryLine(*line, now, m_session.effectiveTime)) {
            delete line;
            continue;
        }
        history.append(line);
    }
    qCInfo(lcStorage) << "proxyServerInfoListAutoHistory size=" << history.size();
    if (!sorted)
        sortByBindTime(history, LineRecord::Kind::History);
    m_host.setAutoProxyHistory(history);
    return true;
}

bool ListFileStore::saveAutoProxyList()
{
    const QString path = userPath(kHistorySuffix);
    if (path.isEmpty())
        return false;
    return writeList(HistorySave, path, true);
}

// ---- phones ------------------------------------------------------------------------------

bool ListFileStore::readPhoneInfoListFile()
{
    const QString path = userPath(kPhoneSuffix);
    if (path.isEmpty())
        return false;
    m_phoneListRead = true;
    m_phoneListReadFor = m_user.getUserName();
    QList<QObject *> phones;
    int skipped = 0;
    Prepared prepared;
    if (takePrepared(path, &prepared) && (prepared.phonesMade || !prepared.json.isArray())) {
        if (prepared.outcome != ReadOutcome::Opened)
            return false;
        phones = prepared.phones;
        skipped = prepared.skippedPhones;
    } else {
        deletePrepared(prepared);
        QJsonDocument json;
        if (readJsonFrom(path, &m_cipher, &json) != ReadOutcome::Opened)
            return false;
        if (!json.isArray())
            return true;
        PhoneRules rules;
        rules.firstPort = m_settings.portNum + m_settings.startPort + 1000;
        rules.now = m_clock.nowSeconds();
        rules.effectiveTime = m_session.effectiveTime;
        rules.names = countryNames(LineRecord::Kind::Phone);
        phones = phonesFrom(json.array(), rules, &skipped);
    }
    m_session.phoneInfoList.append(phones);
    // One line for the list: a full list of phones would write thousands.
    qCInfo(lcStorage).noquote() << QStringLiteral("device port: %1 phones read").arg(phones.size());
    if (skipped > 0)
        qCWarning(lcStorage) << "phone list:" << skipped
                             << "elements skipped (not a phone record with a uuid)";
    return true;
}

bool ListFileStore::savePhoneInfoList()
{
    // Only the list read for the signed-in user goes to that user's file: a list never
    // read (no sign-in in this run) would wipe the stored phones.
    if (!m_phoneListRead || m_phoneListReadFor != m_user.getUserName()) {
        qCInfo(lcStorage) << "savePhoneInfoList: no phone list read for this user; not written";
        return false;
    }
    return writePhoneList(m_phoneListReadFor);
}

void ListFileStore::savePhoneInfoListOfReadUser()
{
    if (!m_phoneListRead)
        return;
    writePhoneList(m_phoneListReadFor);
    m_phoneListRead = false;
    m_phoneListReadFor.clear();
}

bool ListFileStore::writePhoneList(const QString &userName)
{
    const QString path =
        UserFileName::pathOrSuffix(m_environment.configDir, userName, kPhoneSuffix);
    if (path.isEmpty())
        return false;
    QJsonArray array;
    for (QObject *object : qAsConst(m_session.phoneInfoList)) {
        auto *phone = qobject_cast<PhoneInfo *>(object);
        if (!phone)
            continue;
        QJsonObject r;
        r.insert(key("name"), phone->getName());
        r.insert(key("auth_time"), phone->getAuthTime());
        r.insert(key("uuid"), phone->getUuid());
        r.insert(key("nickName"), phone->getNickName());
        if (auto *line = qobject_cast<ProxyServerInfo *>(phone->getLineInfo())) {
            qCInfo(lcStorage) << "savePhoneInfoList --> save line info";
            const QJsonObject lineKeys = LineRecord::toJson(*line, LineRecord::Kind::Phone);
            for (auto it = lineKeys.begin(); it != lineKeys.end(); ++it)
                r.insert(it.key(), it.value());
        }
        qCInfo(lcStorage) << "savePhoneInfoList port:" << phone->getPort();
        r.insert(key("port"), phone->getPort());
        r.insert(key("isAutoChange"), phone->getIsAutoChange());
        array.append(r);
    }
    // The phone list fails without a message.
    return writeFile(path, tokenOf(QJsonDocument(array)), QString());
}

// ---- programs ----------------------------------------------------------------------------

bool ListFileStore::readProgramListFile(const QString &fileName)
{
    const QString path = m_environment.configDir + QLatin1Char('/') + fileName;
    qCInfo(lcStorage) << "readProgramList:" << path;
    auto addEntry = [this] {
        auto *add = new ProcessInfo;
        add->setId(-1);
        m_session.processInfoList.append(add);
    };
    QJsonDocument json;
    const ReadOutcome outcome =
        isPlainFileName(fileName) ? readJson(path, true, &json) : ReadOutcome::Skipped;
    m_session.processInfoList.clear();
    if (outcome != ReadOutcome::Opened) {
        if (outcome == ReadOutcome::Skipped)
            qCWarning(lcStorage) << "file name not usable; skipped:" << fileName;
        addEntry();
        return false;
    }
    if (json.isArray()) {
        const QJsonArray array = json.array();
        for (const QJsonValue &element : array) {
            const QJsonObject r = element.toObject();
            auto *program = new ProcessInfo;
            program->setId(LineRecord::intValue(r, key("id")));
            program->setName(LineRecord::textValue(r, key("name")));
            program->setPath(LineRecord::textValue(r, key("path")));
            program->setParm(LineRecord::textValue(r, key("parm")));
            program->setImage(QUrl(LineRecord::textValue(r, key("image"))));
            m_session.programNameList.append(program->getName());
            m_session.processInfoList.append(program);
        }
    }
    addEntry();
    return true;
}

bool ListFileStore::saveProgramList(const QString &fileName)
{
    if (!isPlainFileName(fileName)) {
        qCWarning(lcStorage) << "file name not usable; skipped:" << fileName;
        return false;
    }
    QJsonArray array;
    for (QObject *object : qAsConst(m_session.processInfoList)) {
        auto *program = qobject_cast<ProcessInfo *>(object);
        if (!program || program->getId() < 0)
            continue;
        QJsonObject r;
        r.insert(key("id"), program->getId());
        r.insert(key("image"), program->getImage().toString());
        r.insert(key("name"), program->getName());
        r.insert(key("parm"), program->getParm());
        r.insert(key("path"), program->getPath());
        array.append(r);
    }
    QDir().mkpath(m_environment.configDir);
    return writeFile(m_environment.configDir + QLatin1Char('/') + fileName,
                     tokenOf(QJsonDocument(array)), QStringLiteral("文件保存失败"));
}

// ---- cooling list and notices ------------------------------------------------------------

bool ListFileStore::readProxyIpCoolingFile()
{
    resetChanges(CoolingSave);
    const QString path = userPath(kCoolingSuffix);
    QList<ProxyIpCoolingItem> items = m_host.coolingList();
    const qint64 now = m_clock.nowSeconds();
    const qint64 limit = qint64(m_settings.coolingHour) * 3600;
    const auto tooOld = [now, limit](const ProxyIpCoolingItem &item) {
        return now - item.bindTime >= limit;
    };
    Prepared prepared;
    if (takePrepared(path, &prepared)) {
        if (prepared.outcome != ReadOutcome::Opened)
            return false;
        if (items.isEmpty() && prepared.pruned &&
            std::none_of(prepared.cooling.cbegin(), prepared.cooling.cend(), tooOld)) {
            // Read alone and pruned on the reader thread, with the set of its IPs; nothing
            // aged past the limit since.
            qCInfo(lcStorage) << "proxyIpCoolingList size:" << prepared.coolingRead;
            m_host.setCoolingListMadeAhead(prepared.cooling, std::move(prepared.coolingIps));
            return true;
        }
        items += prepared.cooling;
    } else {
        QJsonDocument json;
        if (readJson(path, true, &json, true) != ReadOutcome::Opened)
            return false;
        if (json.isArray())
            items += coolingItems(json.array());
    }
    qCInfo(lcStorage) << "proxyIpCoolingList size:" << items.size();
    items.erase(std::remove_if(items.begin(), items.end(), tooOld), items.end());
    m_host.setCoolingList(items);
    return true;
}

bool ListFileStore::saveProxyIpCoolingList()
{
    const QString path = userPath(kCoolingSuffix);
    if (path.isEmpty())
        return false;
    if (m_pending[CoolingSave].path == path)
        m_pending[CoolingSave].waiting = false;
    return writeList(CoolingSave, path, true);
}

bool ListFileStore::readReadNoticeFile()
{
    const QString path = userPath(kNoticeSuffix);
    QByteArray bytes;
    if (readBytesFrom(path, &bytes) != ReadOutcome::Opened)
        return false;
    // The size only: what a file holds is never written to the log.
    qCInfo(lcStorage) << "data:" << bytes.size() << "bytes";
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    setAsideUnparsed(path, bytes, !doc.isNull());
    // Only a text is a list of ids; a value of another type leaves the ids as they are.
    const QJsonValue ids = doc.object().value(key("readNoticeId"));
    if (ids.isString())
        m_session.readNoticeId = ids.toString();
    else if (!ids.isUndefined())
        qCWarning(lcStorage) << "readNoticeId is not a text; ignored";
    return true;
}

bool ListFileStore::saveReadNoticeToFile()
{
    QJsonObject o;
    o.insert(key("readNoticeId"), m_session.readNoticeId);
    const QByteArray text = compact(QJsonDocument(o));
    qCInfo(lcStorage) << "saveReadNoticeToFile:" << text.size() << "bytes";
    QDir().mkpath(m_environment.configDir);
    return writeFile(userPath(kNoticeSuffix), text, QStringLiteral("save file error:"));
}

// ---- caches ------------------------------------------------------------------------------

bool ListFileStore::readAreaList()
{
    qCInfo(lcStorage) << "readAreaList----->";
    QJsonDocument json;
    if (readJson(m_environment.configDir + QLatin1Char('/') + kAreaCache, true, &json) !=
        ReadOutcome::Opened) {
        qCInfo(lcStorage) << "readAreaList failed";
        return false;
    }
    if (json.isObject()) {
        qCInfo(lcStorage) << "readAreaList success";
        m_host.applyCachedAreaList(json.object());
    } else {
        qCInfo(lcStorage) << "readAreaList doc ";
    }
    return true;
}

bool ListFileStore::saveAreaList(const QJsonObject &reply)
{
    const bool ok =
        writeFile(m_environment.configDir + QLatin1Char('/') + kAreaCache,
                  tokenOf(QJsonDocument(reply)), QStringLiteral("saveAreaList failed:"));
    if (ok)
        qCInfo(lcStorage) << "saveAreaList success!";
    else
        qCWarning(lcStorage) << "文件保存失败";
    return ok;
}

bool ListFileStore::saveASNInfo(const QJsonObject &reply)
{
    qCInfo(lcStorage) << "saveASNInfo!";
    const bool ok = writeFile(m_environment.configDir + QLatin1Char('/') + kAsnCache,
                              tokenOf(QJsonDocument(reply)), QStringLiteral("saveASNInfo failed:"));
    if (ok)
        qCInfo(lcStorage) << "saveASNInfo success";
    else
        qCWarning(lcStorage) << "文件保存失败";
    return ok;
}

QJsonObject ListFileStore::readASNInfoV3(const QString &configDir, const TextCipher &cipher,
                                         bool *opened)
{
    qCInfo(lcStorage) << "readASNInfoV3 JSON --->>>>";
    const QString path = configDir + QLatin1Char('/') + kAsnCache;
    QByteArray bytes;
    const bool read =
        SaveFile::readFile(path, SaveFile::kListReadLimit, &bytes) == SaveFile::ReadStatus::Read;
    if (opened)
        *opened = read;
    if (!read) {
        qCInfo(lcStorage) << "readAsnList failed";
        return {};
    }
    const QJsonDocument doc = QJsonDocument::fromJson(cipher.decrypt(bytes.trimmed()));
    if (!doc.isObject()) {
        qCInfo(lcStorage) << "readAsnList doc ";
        return {};
    }
    qCInfo(lcStorage) << "readAsnList success";
    return doc.object();
}

void ListFileStore::readASNInfoByThread()
{
    if (m_asnWatcher && !m_asnWatcher->isFinished())
        return;
    if (!m_asnWatcher) {
        m_asnWatcher = new QFutureWatcher<QJsonObject>(this);
        connect(m_asnWatcher, &QFutureWatcher<QJsonObject>::finished, this,
                [this] { applyAsnCache(m_asnWatcher->result()); });
    }
    const QString dir = m_environment.configDir;
    const TextCipher cipher = m_cipher; // a copy of its own for the pool thread
    const QFuture<QJsonObject> future =
        QtConcurrent::run([dir, cipher] { return readASNInfoV3(dir, cipher); });
    WorkerTracker::instance().track(QStringLiteral("readASNInfoV3"), future);
    m_asnWatcher->setFuture(future);
}

bool ListFileStore::readASNInfoV3()
{
    bool opened = false;
    applyAsnCache(readASNInfoV3(m_environment.configDir, m_cipher, &opened));
    return opened;
}

bool ListFileStore::isAsnCacheReadRunning() const
{
    return m_asnWatcher && !m_asnWatcher->isFinished();
}

void ListFileStore::applyAsnCache(const QJsonObject &reply)
{
    if (reply.isEmpty())
        return;
    m_host.applyCachedAsnList(reply);
}
