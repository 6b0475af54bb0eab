/*
 * Builds the today list and the extraction lines from the backend's list replies, updates matching
 * auto-proxy history lines, and sends and handles the engine's port frees. getTodayList posts one
 * request per type, with the type as its tag. dealGetTodayListV2 routes types 0 and 3 to
 * dealTodayReply and types 1 and 4 to dealExtractionReply, then relinks phones and ends m_lines'
 * generation, keeping only the held lines. RowReader turns each reply row into a line and decides
 * whether its session belongs to this device. The free methods post to the engine, and their deal
 * methods apply the local free, schedule saves and recheck invalid ports.
 */
#include "binding/todaylists.h"
#include "binding/linesort.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonValue>
#include <QMap>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <random>

#include "binding/linesort.h"
#include "binding/localbinding.h"
#include "binding/portbindings.h"
#include "core/base/appstate.h"
#include "core/base/clock.h"
#include "core/base/logging.h"
#include "model/phoneinfo.h"
#include "model/proxyserverinfo.h"
#include "model/userinfo.h"
#include "service/cataloguelines.h"
#include "service/endpoints.h"
#include "service/heldlines.h"
#include "service/linesessionid.h"
#include "service/servicedata.h"
#include "service/transport.h"
#include "storage/listfiles.h"
#include "storage/textcipher.h"

namespace {

// Seconds in a day: rows and lines bound a day or more ago are dropped.
constexpr qint64 kOneDay = 86400;
// The bind type given to a history line that a today reply matched.
constexpr int kBindTypeFromHistory = 2;
// A traffic-billed today reply is looked at up to this many rows.
constexpr int kTrafficTodayRows = 1000;

int codeOf(const QJsonObject &reply)
{
    const QJsonValue code = reply.value(QLatin1String("code"));
    // A missing or mistyped code is no success.
    return code.isDouble() ? code.toInt(-1) : -1;
}

QString msgOf(const QJsonObject &reply)
{
    return reply.value(QLatin1String("msg")).toString();
}

ProxyServerInfo *lineOf(QObject *object)
{
    return qobject_cast<ProxyServerInfo *>(object);
}

// Fills `wanted` (IPs to null) with the first line of each of its IPs in the list, in one
// walk that builds nothing per line: a list may hold the whole port range, a reply a few.
void findFirstByIp(const QList<QObject *> &lines, QHash<QString, ProxyServerInfo *> *wanted)
{
    // left counts the IPs still unmatched, and the walk stops once it reaches 0: two wanted IPs
    // found at the 3rd and 5th lines end it at the 5th. A later line with an already matched IP is
    // ignored because its slot is no longer null.
    int left = wanted->size();
    for (auto it = lines.constBegin(); left > 0 && it != lines.constEnd(); ++it) {
        ProxyServerInfo *line = lineOf(*it);
        if (!line)
            continue;
        const auto found = wanted->find(line->getIp());
        if (found != wanted->end() && !found.value()) {
            found.value() = line;
            --left;
        }
    }
}

// Whether the lines of the list stand by bind time, the newest first.
bool isNewestFirst(const QList<QObject *> &lines)
{
    // Each line is compared with the previous valid line, and equal times keep their order. Bind
    // times of 300, 200, 200, 0 pass, while 0 followed by 100 fails; an empty list passes.
    const ProxyServerInfo *before = nullptr;
    for (QObject *object : lines) {
        const ProxyServerInfo *line = lineOf(object);
        if (!line)
            continue;
        if (before && line->getBindTime() > before->getBindTime())
            return false;
        before = line;
    }
    return true;
}

// The ports of a free answer's "data": a comma-separated text (or one number). Items
// that are not port numbers are left out with a log line.
QStringList listedPorts(const QJsonValue &data)
{
    QStringList items;
    // A numeric "data" is read as one port.
    if (data.isDouble())
        items.append(QString::number(data.toInt()));
    else if (data.isString())
        items = data.toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    else if (!data.isUndefined() && !data.isNull())
        qCWarning(lcBinding) << "free_port answer: data is no text of ports";
    QStringList ports;
    for (const QString &item : qAsConst(items)) {
        bool ok = false;
        const int port = item.trimmed().toInt(&ok);
        // Items are trimmed and checked against 1..65535, and written back in normal form. For
        // "8001, x,70000" only "8001" is kept; " 08001" becomes "8001".
        if (!ok || port <= 0 || port > 65535) {
            qCWarning(lcBinding) << "free_port answer: not a port:" << item.left(16);
            continue;
        }
        ports.append(QString::number(port));
    }
    return ports;
}

} // namespace

TodayLists::TodayLists(const Shared &shared, UserInfo &user, Transport &transport, Clock &clock,
                       ListFiles &listFiles, CatalogueLines &catalogue, PortBindings &bindings,
                       TodayListHost &host, const Peers &peers, QObject *parent)
    : QObject(parent), m_shared(shared), m_user(user), m_transport(transport), m_clock(clock),
      m_listFiles(listFiles), m_serviceData(peers.serviceData), m_catalogue(catalogue),
      m_bindings(bindings), m_host(host), m_static(peers.staticLines),
      m_favorites(peers.favoriteLines)
{
}

TodayLists::~TodayLists() = default;

// ---- today and extraction lists -------------------------------------------------------------

void TodayLists::getTodayList(const QString &type)
{
    // Types 0 and 1 use the V2 path and types 3 and 4 the other path; any other type sends
    // nothing.
    QString path;
    if (type == QLatin1String("0") || type == QLatin1String("1"))
        path = QLatin1String(Api::getTodayInfoV2);
    else if (type == QLatin1String("3") || type == QLatin1String("4"))
        path = QLatin1String(Api::getTodayInfo);
    else
        return;
    const QString userName =
        QString::fromLatin1(m_shared.cipher.encrypt(m_user.getUserName().toUtf8()));
    // The tag is the type itself, which dealGetTodayListV2 uses to route the reply.
    m_transport.postForm(m_shared.hosts.webDomain + path,
                         {{QStringLiteral("username"), userName}, {QStringLiteral("type"), type}},
                         type);
}

void TodayLists::dealGetTodayListV2(const QJsonObject &obj, const QString &requestTag)
{
    if (requestTag == QLatin1String("0") || requestTag == QLatin1String("3"))
        dealTodayReply(obj, requestTag.toInt());
    else if (requestTag == QLatin1String("1") || requestTag == QLatin1String("4"))
        dealExtractionReply(obj, requestTag.toInt());
    else
        qCWarning(lcBinding) << "today list reply of no known type:" << requestTag.left(8);
    // Runs after every reply, whether it was routed, failed or unknown.
    relinkPhones();
    releaseUnheldLines();
}

namespace {

// Builds the lines of a today or extraction reply.
class RowReader
{
public:
    RowReader(const TodayLists::Shared &shared, const CatalogueLines &catalogue, qint64 now,
              int type)
        : m_shared(shared), m_catalogue(catalogue), m_now(now), m_type(type)
    {
    }

    // The age of a row in seconds.
    qint64 age(const QJsonObject &row) const { return m_now - bindTime(row); }
    static int bindTime(const QJsonObject &row)
    {
        return ProxyServerInfo::secondsFromJson(row.value(QLatin1String("bind_time")).toDouble());
    }
    QString plainSn(const QJsonObject &row) const
    {
        return QString::fromUtf8(
            m_shared.cipher.decrypt(row.value(QLatin1String("sn")).toString().toLatin1()));
    }

    // thisDevice: the row's session id is this device's own.
    ProxyServerInfo *line(const QJsonObject &row, int index, bool todayType, bool *thisDevice)
    {
        auto *line = new ProxyServerInfo();
        // The id is the row's index in the reply, counting skipped rows, so ids can have gaps.
        line->setId(index);
        // Seeded at the first line: most replies (an empty list) need none.
        if (!m_generator)
            m_generator.emplace(static_cast<std::mt19937::result_type>(m_now));
        line->setPing(ProxyServerInfo::displayPing(*m_generator));
        const QString country = row.value(QLatin1String("country")).toString();
        line->setCountry(country);
        line->setCountryEn(m_catalogue.getCountryNameMapEn().value(country));
        line->setCountryCn(m_catalogue.getCountryNameMapCn().value(country));
        line->setState(row.value(QLatin1String("state")).toString());
        line->setCity(row.value(QLatin1String("city")).toString());
        line->setZip(row.value(QLatin1String("postal")).toString());
        line->setIsp(row.value(QLatin1String("isp")).toString());
        line->setIso(row.value(QLatin1String("iso")).toString());
        // The server address is stored enciphered; addTodayList deciphers it before sending.
        line->setProxyIp(QString::fromLatin1(
            m_shared.cipher.encrypt(row.value(QLatin1String("server")).toString().toUtf8())));
        const QString sn = row.value(QLatin1String("sn")).toString();
        line->setSn(sn);
        line->setOnLine(row.value(QLatin1String("status")).toString() == QLatin1String("Online"));
        const QString ip = row.value(QLatin1String("ip")).toString();
        line->setIp(ip);
        line->setHideIp(ProxyServerInfo::maskedIp(ip));
        if (row.contains(QLatin1String("server_region")))
            line->setRegion(row.value(QLatin1String("server_region")).toString());
        line->setBindType(m_type);
        if (todayType)
            line->setAuthType(m_type == 3 ? 1 : 0);
        line->setBindPort(0);
        line->setBindTime(0);
        // The session id comes from the row's sn and this device's uuid; a match with the row's
        // session_id means this device made the binding.
        line->setSessionId(LineSessionId::of(m_shared.cipher, sn, m_shared.identity.uuid));
        *thisDevice = line->getSessionId() == row.value(QLatin1String("session_id")).toString();
        if (*thisDevice) {
            line->setBindTime(bindTime(row));
            line->setIsExpired(age(row) >= m_shared.session.effectiveTime);
            line->setIsFromOtherDevice(false);
        } else {
            // A line from another device keeps a bind time of 0 and always counts as expired.
            line->setIsExpired(true);
            line->setIsFromOtherDevice(true);
        }
        return line;
    }

private:
    const TodayLists::Shared &m_shared;
    const CatalogueLines &m_catalogue;
    qint64 m_now;
    int m_type;
    std::optional<std::mt19937> m_generator;
};

// The rows of a reply; false when "ret_data" is no array.
bool rowsOf(const QJsonObject &reply, QJsonArray *rows)
{
    const QJsonValue data = reply.value(QLatin1String("ret_data"));
    if (!data.isArray()) {
        qCWarning(lcBinding) << "today list reply without ret_data";
        return false;
    }
    *rows = data.toArray();
    return true;
}

} // namespace

void TodayLists::dealExtractionReply(const QJsonObject &obj, int type)
{
    QJsonArray rows;
    // On failure the extraction lines stay as they were, and unlike a failed today reply no
    // invalid-port check runs.
    if (codeOf(obj) != 0 || !rowsOf(obj, &rows)) {
        emit getApiTodayListStatus(false, msgOf(obj));
        return;
    }
    const qint64 now = m_clock.nowSeconds();
    RowReader reader(m_shared, m_catalogue, now, type);
    // Each extraction type replaces its own lines only: the other type's reply of the
    // same refresh keeps its lines, whichever comes first.
    QList<QObject *> extraction;
    // Only lines of another type are carried over; lines of this type are rebuilt from the rows.
    for (QObject *object : m_host.extractionLines()) {
        ProxyServerInfo *line = lineOf(object);
        if (line && line->getBindType() != type)
            extraction.append(object);
    }
    for (int i = 0; i < rows.size(); ++i) {
        if (!rows.at(i).isObject()) {
            qCWarning(lcBinding) << "extraction list row" << i << "is no object";
            continue;
        }
        const QJsonObject row = rows.at(i).toObject();
        // Rows a day old or older are skipped before any line is made for them.
        if (reader.age(row) >= kOneDay)
            continue;
        bool thisDevice = false;
        ProxyServerInfo *line = reader.line(row, i, false, &thisDevice);
        // Every line made here goes to m_lines, listed or not; releaseUnheldLines later ends that
        // generation.
        m_lines.keep(line);
        const qint64 bindTime = line->getBindTime();
        // Only lines of this device whose age reached effectiveTime are left out. Lines of other
        // devices have a bind time of 0 and always pass.
        if (bindTime != 0 && now - bindTime >= m_shared.session.effectiveTime)
            continue;
        extraction.append(line);
    }
    m_host.setExtractionLines(extraction);
    emit getApiTodayListStatus(true, QStringLiteral("Refresh api todaylist success"));
}

void TodayLists::dealTodayReply(const QJsonObject &obj, int type)
{
    QJsonArray rows;
    if (codeOf(obj) != 0 || !rowsOf(obj, &rows)) {
        emit getTodayListStatus(false, msgOf(obj));
        m_bindings.checkInvalidBindPort();
        return;
    }
    const qint64 now = m_clock.nowSeconds();
    RowReader reader(m_shared, m_catalogue, now, type);

    // By deciphered sn: a row of this device wins, else the first row of the sn.
    struct Entry
    {
        ProxyServerInfo *line = nullptr;
        bool thisDevice = false;
    };
    QMap<QString, Entry> bySn;
    // For type 3, rows past the cap are never read, so a reply of 1500 rows uses only its first
    // 1000.
    const int rowCount = type == 3 ? qMin(rows.size(), kTrafficTodayRows) : rows.size();
    for (int i = 0; i < rowCount; ++i) {
        if (!rows.at(i).isObject()) {
            qCWarning(lcBinding) << "today list row" << i << "is no object";
            continue;
        }
        const QJsonObject row = rows.at(i).toObject();
        // Rows with bind_type 1 never enter the today list.
        if (reader.age(row) >= kOneDay || row.value(QLatin1String("bind_type")).toInt() == 1)
            continue;
        Entry entry;
        entry.line = reader.line(row, i, true, &entry.thisDevice);
        m_lines.keep(entry.line);
        // Lines are keyed by the deciphered sn. A later row of this device replaces an earlier row
        // of the same sn, while a later row of another device does not.
        const QString key = reader.plainSn(row);
        auto found = bySn.find(key);
        if (found == bySn.end())
            bySn.insert(key, entry);
        else if (entry.thisDevice)
            *found = entry;
    }

    QList<QObject *> today = m_host.todayList();
    QHash<QString, ProxyServerInfo *> todayByIp;
    // Every IP starts unmatched (null) in both maps.
    for (const Entry &entry : qAsConst(bySn))
        todayByIp.insert(entry.line->getIp(), nullptr);
    // Copied before the fill, so the history lookup starts from the same unmatched IPs.
    QHash<QString, ProxyServerInfo *> historyByIp = todayByIp;
    findFirstByIp(today, &todayByIp);
    findFirstByIp(m_host.autoProxyHistory(), &historyByIp);
    for (const Entry &entry : qAsConst(bySn)) {
        ProxyServerInfo *fresh = entry.line;
        const QString ip = fresh->getIp();
        ProxyServerInfo *listed = todayByIp.value(ip);
        if (listed) {
            listed->setId(fresh->getId());
            listed->setPing(fresh->getPing());
            // Expiry and online state are copied only when the session ids agree, so a listed
            // binding of this device is not overwritten by another device's session.
            if (listed->getSessionId() == fresh->getSessionId()) {
                listed->setIsExpired(fresh->getIsExpired());
                listed->setOnLine(fresh->getOnLine());
            }
            listed->setBindType(type);
        }
        // A line found in the history is updated there and is never added to the today list, even
        // when the today list lacks it.
        if (ProxyServerInfo *history = historyByIp.value(ip)) {
            history->setId(fresh->getId());
            history->setPing(fresh->getPing());
            history->setIsExpired(fresh->getIsExpired());
            history->setOnLine(fresh->getOnLine());
            history->setBindType(kBindTypeFromHistory);
            continue;
        }
        // After an append the IP maps to the new line, so a second sn with the same IP updates
        // that line instead of being added again.
        if (!listed) {
            today.append(fresh);
            todayByIp.insert(ip, fresh);
        }
    }

    // A list that keeps its lines and its order stays the list it was (its indexes and
    // the record of its save see that at once).
    const auto dayOld = [now](QObject *object) {
        ProxyServerInfo *line = lineOf(object);
        return line && line->getBindTime() != 0 && now - line->getBindTime() >= kOneDay;
    };
    QList<QObject *> kept;
    // A copy is made only when some line is a day old; lines with a bind time of 0 never are.
    if (std::any_of(today.constBegin(), today.constEnd(), dayOld)) {
        kept.reserve(today.size());
        for (QObject *object : qAsConst(today)) {
            if (!dayOld(object))
                kept.append(object);
        }
    } else {
        kept = today;
    }
    // Sorted only when out of order, so a list that is already newest-first keeps its order.
    if (!isNewestFirst(kept))
        LineSort::todaySortByBindTime(kept);
    m_host.setTodayList(kept);
    m_host.setTodayListHeldByStop(false);
    m_listFiles.saveTodayListSoon();
    emit getTodayListStatus(true, QStringLiteral("Refresh todaylist success"));
    m_bindings.checkInvalidBindPort();
}

void TodayLists::relinkPhones()
{
    // The first phone bound to a line of the IP follows the today line of that IP.
    QHash<QString, PhoneInfo *> phoneByIp;
    // Only the first phone whose line has a given IP is kept for that IP.
    for (QObject *object : m_shared.session.phoneInfoList) {
        auto *phone = qobject_cast<PhoneInfo *>(object);
        ProxyServerInfo *line = phone ? lineOf(phone->getLineInfo()) : nullptr;
        if (line && !phoneByIp.contains(line->getIp()))
            phoneByIp.insert(line->getIp(), phone);
    }
    if (phoneByIp.isEmpty())
        return;
    // When several today lines share an IP, the phone ends on the last of them in list order.
    for (QObject *object : m_host.todayList()) {
        ProxyServerInfo *line = lineOf(object);
        if (!line)
            continue;
        if (PhoneInfo *phone = phoneByIp.value(line->getIp()))
            phone->setLineInfo(line);
    }
}

void TodayLists::releaseUnheldLines()
{
    HeldLines held;
    // The auto-proxy line and the lines PortBindings holds are kept when the generation ends.
    held.add(m_shared.engineFlags.autoProxyLine);
    m_bindings.collectHeldLines(held);
    m_lines.endGeneration(held);
}

QList<QObject *> TodayLists::getTodayProxyServerInfo(int maxCount, bool byIp) const
{
    const int authType = byIp ? 0 : 1;
    QList<QObject *> found;
    for (QObject *object : m_host.todayList()) {
        // Stops at maxCount matches, in list order; a maxCount of 0 or less gives an empty list.
        if (found.size() >= maxCount)
            break;
        ProxyServerInfo *line = lineOf(object);
        if (line && line->getAuthType() == authType)
            found.append(object);
    }
    return found;
}

void TodayLists::delTodayList(const QString &sn, const QString &ip)
{
    QList<QObject *> kept;
    for (QObject *object : m_host.todayList()) {
        ProxyServerInfo *line = lineOf(object);
        // Every line with both this IP and this sn is removed.
        if (line && line->getIp() == ip && line->getSn() == sn)
            continue;
        kept.append(object);
    }
    m_host.setTodayList(kept);
    m_listFiles.saveTodayListSoon();
    m_bindings.checkInvalidBindPort();
}

void TodayLists::addTodayList(ProxyServerInfo *line)
{
    if (!line)
        return;
    const TextCipher &cipher = m_shared.cipher;
    // The sn and server are deciphered before sending, because lines store them enciphered.
    m_transport.postForm(
        m_shared.hosts.webDomain + QLatin1String(Api::addTodayList),
        {{QStringLiteral("ip"), line->getIp()},
         {QStringLiteral("sn"), QString::fromUtf8(cipher.decrypt(line->getSn().toLatin1()))},
         {QStringLiteral("server"),
          QString::fromUtf8(cipher.decrypt(line->getProxyIp().toLatin1()))},
         {QStringLiteral("country"), line->getCountry()},
         {QStringLiteral("state"), line->getState()},
         {QStringLiteral("city"), line->getCity()},
         {QStringLiteral("sessionId"), line->getSessionId()},
         {QStringLiteral("ttype"), QString::number(line->getBindType())}},
        QString());
}

void TodayLists::dealAddTodayList(const QJsonObject &obj)
{
    // The backend keeps the report; nothing here depends on its answer.
    qCDebug(lcBinding) << "add_today_list answer code:" << codeOf(obj);
}

bool TodayLists::clearAutoProxyHistory()
{
    m_host.setAutoProxyHistory({});
    m_listFiles.saveAutoProxyList();
    // Always true.
    return true;
}

// ---- refresh --------------------------------------------------------------------------------

void TodayLists::refetchLists()
{
    // Same requests as periodicRefresh, but without the notice request and the cooling prune.
    for (const char *type : {"0", "1", "3", "4"})
        getTodayList(QLatin1String(type));
    m_favorites.getFavoriteList();
    m_static.getUserStaticIpInfo();
}

void TodayLists::periodicRefresh()
{
    for (const char *type : {"0", "1", "3", "4"})
        getTodayList(QLatin1String(type));
    m_favorites.getFavoriteList();
    m_static.getUserStaticIpInfo();
    m_serviceData.getNoticeInfo();
    pruneCoolingList();
}

void TodayLists::pruneCoolingList()
{
    const qint64 now = m_clock.nowSeconds();
    // With a coolingHour of 2 this is 7200 s: an item bound 7300 s ago is dropped, and one bound
    // 7100 s ago is kept.
    const qint64 coolingSeconds = qint64(m_shared.settings.coolingHour) * 3600;
    const QList<ProxyIpCoolingItem> items = m_host.coolingList();
    QList<ProxyIpCoolingItem> kept;
    for (const ProxyIpCoolingItem &item : items) {
        if (now - item.bindTime < coolingSeconds)
            kept.append(item);
    }
    // The list is replaced only when something was dropped.
    if (kept.size() != items.size())
        m_host.setCoolingList(kept);
}

// ---- frees ----------------------------------------------------------------------------------

void TodayLists::freeOneProxyPort(int port)
{
    // The port goes in the tag so that dealFreeOnePort knows which port was freed.
    m_transport.postForm(m_shared.hosts.engineApiBase + QLatin1String(Api::delPortSession),
                         {{QStringLiteral("port"), QString::number(port)}}, QString::number(port));
}

void TodayLists::freeSomeProxyPort(const QString &ports)
{
    // An empty list sends nothing; freeInvalidPort relies on this when it finds no port.
    if (ports.isEmpty())
        return;
    m_transport.postForm(m_shared.hosts.engineApiBase + QLatin1String(Api::freePort),
                         {{QStringLiteral("port"), ports}}, QString());
}

void TodayLists::freeProxyPort()
{
    m_transport.postForm(m_shared.hosts.engineApiBase + QLatin1String(Api::freedProxyPort), {},
                         QString());
}

void TodayLists::freeInvalidPort()
{
    QStringList ports;
    for (QObject *object : m_host.todayList()) {
        ProxyServerInfo *line = lineOf(object);
        // Only bound lines that are offline and not expired are freed, and their invalid time is
        // cleared first.
        if (!line || line->getBindPort() == 0 || line->getOnLine() || line->getIsExpired())
            continue;
        line->setInvalidTime(0);
        ports.append(QString::number(line->getBindPort()));
    }
    freeSomeProxyPort(ports.join(QLatin1Char(',')));
}

void TodayLists::dealFreeOnePort(const QJsonObject &obj, const QString &requestTag)
{
    if (codeOf(obj) != 0) {
        emit freeOnePortStatus(false, msgOf(obj));
        return;
    }
    bool ok = false;
    const int port = requestTag.toInt(&ok);
    // An answer whose tag holds no port is only logged, and no signal is emitted.
    if (!ok || port <= 0) {
        qCWarning(lcBinding) << "del_port_session answer for no port:" << requestTag.left(16);
        return;
    }
    // The same local free as the engine's own report of it (code 50).
    m_bindings.freeProxyPortLocal(QString::number(port));
}

void TodayLists::dealSomeProxyPortFreed(const QJsonObject &obj)
{
    if (codeOf(obj) != 0) {
        emit freeOnePortStatus(false, msgOf(obj));
        return;
    }
    // Only what the engine says it freed.
    const QStringList ports = listedPorts(obj.value(QLatin1String("data")));
    // The ports are passed as one comma-separated text, e.g. "8001,8002".
    LocalBinding(m_bindings.bindingLists()).freeListedPorts(ports.join(QLatin1Char(',')));
    m_listFiles.saveTodayListSoon();
    m_listFiles.saveStaticListSoon();
    m_bindings.checkInvalidBindPort();
    emit freeOnePortStatus(true, msgOf(obj));
}

void TodayLists::dealFreePort(const QJsonObject &obj)
{
    if (codeOf(obj) != 0) {
        emit freePortStatus(false, msgOf(obj));
        return;
    }
    // A successful answer frees every local port, and no status signal is emitted.
    m_bindings.freeAllProxyPortLocal();
}

// Nothing asks this any more; an answer is only logged.
void TodayLists::dealCheckSnIsExist(const QJsonObject &obj, const QString &requestTag)
{
    // The code is converted through a variant so that it prints whether it is a number or text.
    qCInfo(lcBinding).noquote() << "dealCheckSnIsExist:" << requestTag
                                << obj.value(QStringLiteral("code")).toVariant().toString()
                                << obj.value(QStringLiteral("msg")).toString();
}
