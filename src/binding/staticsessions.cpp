/*
 * Keeps the static lines and the engine's port sessions in step. dealGetStaticLine merges the
 * backend's static rows into the host's static list, and updateStaticListExpiry drops expired
 * lines and counts those with less than a day left. A static bind is posted through the paced
 * poster and applied locally only in dealSetStaticPortSession, which moves the port entry, clears
 * today lines and the IP's other ports, and schedules saves. batchSetPortSessionV2 binds catalogue
 * lines to consecutive ports and changes local state at once, while Chunker splits the engine
 * items into kChunk-sized requests. resendBindings replays today bindings first, then static ones.
 */
#include "binding/staticsessions.h"

#include <QJsonArray>
#include <QJsonValue>

#include <random>

#include "binding/linesort.h"
#include "binding/localbinding.h"
#include "binding/portbindings.h"
#include "binding/porttable.h"
#include "binding/staticlinerules.h"
#include "core/base/appstate.h"
#include "core/base/clock.h"
#include "core/base/logging.h"
#include "model/portinfo.h"
#include "model/proxyserverinfo.h"
#include "model/userinfo.h"
#include "service/endpoints.h"
#include "service/sessiontexts.h"
#include "service/transport.h"
#include "storage/listfiles.h"
#include "storage/textcipher.h"

namespace Rules = StaticLineRules;

namespace {

// Gives null for an object of another type; every caller skips such entries.
ProxyServerInfo *lineOf(QObject *object)
{
    return qobject_cast<ProxyServerInfo *>(object);
}

// Only a numeric code counts: a missing code, or one sent as text such as "0", gives -1, so every
// caller treats it as a failure.
int codeOf(const QJsonObject &reply)
{
    const QJsonValue code = reply.value(QLatin1String("code"));
    return code.isDouble() ? code.toInt(-1) : -1;
}

// Empty text when "msg" is missing or is not a string.
QString msgOf(const QJsonObject &reply)
{
    return reply.value(QLatin1String("msg")).toString();
}

// Language 0 picks English and any other value picks the Chinese text. In the batch, ok is false
// only when the IP balance ran out, which is why that is the failure text.
QString batchOverText(bool ok, int language)
{
    if (ok)
        return language == 0 ? QStringLiteral("Batch extraction successful")
                             : QString::fromUtf8(" 批量選取成功 ");
    return language == 0 ? QStringLiteral("Insufficient IP balance")
                         : QString::fromUtf8("IP餘額不足");
}

// Links `line` as the entry of its port, adding the entry in port order when the table
// lacks one; a previous line still on that port loses it.
void linkEntry(PortTable &ports, int port, ProxyServerInfo *line)
{
    PortInfo *entry = ports.ensureEntry(port);
    ProxyServerInfo *previous = qobject_cast<ProxyServerInfo *>(entry->getLineInfo());
    // The previous line loses its port only if it still names this one; a line that has since
    // moved to another port keeps it, and relinking the same line changes nothing.
    if (previous && previous != line && previous->getBindPort() == port)
        previous->setBindPort(0);
    entry->setUsed(true);
    entry->setLineInfo(line);
}

} // namespace

// The caller must call step after each add and finish once at the end, or the last partial chunk
// is never posted; total counts every item added, across all chunks.
class StaticSessions::Chunker
{
public:
    Chunker(PacedPoster &poster, QString url) : m_poster(poster), m_url(std::move(url)) {}

    void add(const QJsonObject &item)
    {
        m_items.append(item);
        ++m_total;
    }
    // The chunking step after each line: a full chunk goes out, with a pause after it.
    void step()
    {
        // Because send clears the array, the size reaches kChunk again only after kChunk more
        // adds, so a step with no add in between never posts twice. With a kChunk of 30, adds 30
        // and 60 each send, and 75 adds leave 15 for finish.
        if (!m_items.isEmpty() && m_items.size() % Rules::kChunk == 0)
            send(true);
    }
    // After the last line: what remains, without a pause.
    void finish()
    {
        if (!m_items.isEmpty())
            send(false);
    }
    int total() const { return m_total; }

private:
    void send(bool pauseAfter)
    {
        // Every chunk of one Chunker goes to the same URL with the tag "all", so the replies of a
        // batch cannot be told apart by their tag.
        m_poster.post(m_url, {{QStringLiteral("data"), Rules::batchData(m_items)}},
                      QStringLiteral("all"), pauseAfter);
        m_items = QJsonArray();
    }

    PacedPoster &m_poster;
    QString m_url;
    QJsonArray m_items;
    int m_total = 0;
};

StaticSessions::StaticSessions(const Shared &shared, UserInfo &user, Transport &transport,
                               Clock &clock, ListFiles &listFiles, PortBindings &bindings,
                               StaticLineHost &host, QObject *parent)
    : QObject(parent), m_shared(shared), m_user(user), m_transport(transport), m_clock(clock),
      m_listFiles(listFiles), m_bindings(bindings), m_host(host), m_poster(transport, 10, this)
{
}

StaticSessions::~StaticSessions() = default;

QString StaticSessions::userSession() const
{
    // A fresh token (new salt) of the user name for every item.
    return QString::fromLatin1(m_shared.cipher.encrypt(m_user.getUserName().toUtf8()));
}

QString StaticSessions::batchUrl() const
{
    // Both the batch bind and the today restore post their chunks here.
    return m_shared.hosts.engineApiBase + QLatin1String(Api::batchSetPortSession);
}

// ---- static lines ---------------------------------------------------------------------------

void StaticSessions::getUserStaticIpInfo()
{
    // The reply is handled by dealGetStaticLine.
    m_transport.postForm(m_shared.hosts.webDomain + QLatin1String(Api::getStaticLine), {},
                         QString());
}

QList<QObject *> StaticSessions::getStaticProxyServerInfo() const
{
    return m_host.staticList();
}

void StaticSessions::dealGetStaticLine(const QJsonObject &obj)
{
    // The identity state comes first, whatever the code says.
    m_shared.session.isRealNameAuth = Rules::realNameAuth(obj, m_shared.session.isRealNameAuth);
    // On a failed code the static list is left as it was and no message is passed on.
    if (codeOf(obj) != 0) {
        emit getStaticLineListStatus(false, QString());
        return;
    }

    const qint64 now = m_clock.nowSeconds();
    // Seeded with the current second, so two replies within the same second draw the same pings.
    std::mt19937 draw(static_cast<std::mt19937::result_type>(now));
    QList<QObject *> list = m_host.staticList();
    for (const Rules::StaticRow &row : Rules::staticRows(obj)) {
        // Ping lies in 20..99: draw()%100 gives 0..99 and anything below 20 is raised, so 7
        // becomes 20 and 63 stays 63. A value is drawn for every row, merged or new.
        const int ping = qMax(20, int(draw() % 100));
        // An IP that is already listed is updated in place, so its bind port and bind time survive
        // the refresh.
        ProxyServerInfo *existing = LocalBinding::firstWithIp(list, row.ip);
        if (existing) {
            existing->setId(row.index);
            if (existing->getExpireTime() != row.expireTime) {
                existing->setExpireTime(int(row.expireTime));
                // The merge gives days left plus one, without the creation rule's 0;
                // the countdown's next tick applies the creation rule again.
                existing->setDaysRemaining(int(Rules::wholeDaysLeft(row.expireTime, now) + 1));
            }
            // Expired once the expiry second has arrived, so a line that expires exactly now
            // already counts as expired.
            existing->setIsExpired(now >= existing->getExpireTime());
            continue;
        }
        // A new line starts unbound, online, owned by this device and with ip type 1.
        auto *line = new ProxyServerInfo;
        line->setId(row.index);
        line->setCountry(row.region);
        line->setPing(ping);
        line->setIsp(row.isp);
        line->setIp(row.ip);
        line->setBindPort(0);
        line->setBindTime(0);
        line->setOnLine(true);
        line->setIsFromOtherDevice(false);
        line->setIpType(1);
        line->setExpireTime(int(row.expireTime));
        line->setIsExpired(now >= row.expireTime);
        line->setDaysRemaining(Rules::daysRemaining(row.expireTime, now));
        list.append(line);
    }
    // The count covers merged and new lines, including listed lines that have already expired.
    m_user.setStaticIpNums(list.size());
    LineSort::sortAllStaticProxyListByIpExpireTime(list);
    m_host.setStaticList(list);
    // Filled by a reply: its file may be written again after an engine stop.
    m_host.setStaticListHeldByStop(false);
    emit getStaticLineListStatus(true, QString());
}

void StaticSessions::updateStaticListExpiry()
{
    const qint64 now = m_clock.nowSeconds();
    const QList<QObject *> list = m_host.staticList();
    QList<QObject *> kept;
    kept.reserve(list.size());
    int soon = 0;
    for (QObject *object : list) {
        ProxyServerInfo *line = lineOf(object);
        if (!line)
            continue;
        // Seconds until expiry: with an expiry of 1000 and now at 940 this gives 60. A negative
        // value means the line has expired, while exactly 0 keeps the line for this tick.
        const qint64 left = qint64(line->getExpireTime()) - now;
        if (left < 0) {
            // Its session on the engine ends with it; the free's answer frees the entry.
            if (line->getBindPort() > 0) {
                qCInfo(lcBinding) << "static line expired on port" << line->getBindPort();
                // The engine free is only requested here; the line itself leaves the list in this
                // tick, whatever the engine answers.
                m_host.freeOneProxyPort(line->getBindPort());
            }
            continue;
        }
        // With less than a day left the line counts as expiring soon and gets a countdown text; a
        // line with more time left keeps whatever text it already had.
        if (left < Rules::kOneDay) {
            ++soon;
            line->setRemainingTimes(Rules::secondsToTimeString(left));
        }
        const int days = Rules::daysRemaining(line->getExpireTime(), now);
        // Written only when the value differs from the stored one.
        if (line->getDaysRemaining() != days)
            line->setDaysRemaining(days);
        kept.append(line);
    }
    // The list is replaced only when a line was dropped; in-place changes need no new list.
    if (kept.size() != list.size())
        m_host.setStaticList(kept);
    // Published on every tick, even when the count is unchanged.
    m_shared.session.qExpiringSoonNum = soon;
    emit expiringSoonNumChanged();
}

// ---- static port sessions -------------------------------------------------------------------

void StaticSessions::setStaticPortSession(const QString &ip, int port)
{
    // The tag carries the ip and port so the answer can find its line; parseStaticTag reads it
    // back.
    m_poster.post(m_shared.hosts.engineApiBase + QLatin1String(Api::setStaticPortSession),
                  {{QStringLiteral("ip"), ip}, {QStringLiteral("port"), QString::number(port)}},
                  Rules::staticTag(ip, port), false);
}

void StaticSessions::dealSetStaticPortSession(const QJsonObject &obj, const QString &requestTag)
{
    QString ip;
    int port = 0;
    // Without a readable tag the answer cannot be matched to a line, so it is reported as a
    // failure with the engine's message.
    if (!Rules::parseStaticTag(requestTag, &ip, &port)) {
        qCWarning(lcBinding) << "static port session answer for no ip:port tag"
                             << requestTag.left(64);
        emit setPortSessionStatus(false, msgOf(obj));
        return;
    }
    if (codeOf(obj) != 0) {
        emit setPortSessionStatus(false, msgOf(obj));
        return;
    }
    const QList<QObject *> statics = m_host.staticList();
    ProxyServerInfo *line = LocalBinding::firstWithIp(statics, ip);
    if (!line) {
        // The list was refreshed meanwhile: nothing here can hold the session.
        qCWarning(lcBinding) << "static bind answer for an IP no longer listed, port" << port;
        emit setPortSessionStatus(false, m_shared.environment.currentLanguage == 0
                                             ? QStringLiteral("The static IP is no longer listed")
                                             : QString::fromUtf8("該靜態IP已不在列表中"));
        // The engine did bind the port, so it is freed there again; no local entry is touched.
        m_host.freeOneProxyPort(port);
        return;
    }

    const LocalBinding::Lists lists = m_bindings.bindingLists();
    PortTable &ports = *lists.ports;
    // The port is taken: a today line on it loses it and its invalid time, and so does
    // the entry's previous line.
    bool todayChanged = false;
    // Every today line on the port is cleared, not only the first one.
    for (QObject *object : qAsConst(*lists.today)) {
        ProxyServerInfo *today = lineOf(object);
        if (today && today->getBindPort() == port) {
            today->setBindPort(0);
            today->setInvalidTime(0);
            todayChanged = true;
        }
    }
    // Until the walk below has finished, the entry is marked used but links no line; only then
    // does it take the new line.
    PortInfo *entry = ports.ensureEntry(port);
    if (ProxyServerInfo *previous = qobject_cast<ProxyServerInfo *>(entry->getLineInfo())) {
        if (previous->getBindPort() == port)
            previous->setBindPort(0);
    }
    entry->setUsed(true);
    entry->setLineInfo(nullptr);
    // The IP leaves every other port it held. One in use still carries its traffic on the
    // engine: it is freed there, and shown free once the engine has answered.
    for (PortInfo *other : ports.entriesLinking(ip)) {
        // A used port is freed on the engine and keeps its local link until the free's answer
        // arrives.
        if (other->getUsed()) {
            qCInfo(lcBinding) << "port" << other->getPort() << "left for" << port << "; freeing it";
            m_host.freeOneProxyPort(other->getPort());
            continue;
        }
        // An unused port simply drops its link, and its line loses the port only if it still names
        // that port.
        ProxyServerInfo *held = qobject_cast<ProxyServerInfo *>(other->getLineInfo());
        other->setLineInfo(nullptr);
        if (held && held->getBindPort() == other->getPort())
            held->setBindPort(0);
    }
    line->setBindPort(port);
    // The bind time is the moment of the answer, not of the request.
    line->setBindTime(int(m_clock.nowSeconds()));
    entry->setUsed(true);
    entry->setLineInfo(line);

    emit setPortSessionStatus(true, QStringLiteral("Bind Success!"));
    // A programPort of 0 or less means no program port, so the signal is never emitted.
    if (lists.programPort > 0 && port == lists.programPort)
        emit bindPortForProgramProxyStatus(true, ip, line->getCountry(), line->getCity());
    // The today file is saved only when a today line lost its port.
    m_listFiles.saveStaticListSoon();
    if (todayChanged)
        m_listFiles.saveTodayListSoon();
    m_bindings.checkInvalidBindPort();
}

// ---- batch bind -----------------------------------------------------------------------------

void StaticSessions::qmlSureBatchGetIp()
{
    emit sureBatchGetIp();
}

void StaticSessions::batchSetPortSessionV2(bool listOk, const QString &msg)
{
    // Whatever its end, the batch is over: a later reply must not run it again.
    m_shared.session.isBatchSet = false;
    // A failed line list ends the batch before any port is touched, and the lines set aside for it
    // are dropped.
    if (!listOk) {
        m_host.clearBatchLines();
        emit batchSetPortSessionOver(false, msg);
        return;
    }

    const LocalBinding::Lists lists = m_bindings.bindingLists();
    PortTable &ports = *lists.ports;
    QList<QObject *> &today = *lists.today;
    // Binding by IP uses auth type 0 and spends one unit of the IP balance per line; otherwise
    // auth type 1 is used with no count.
    const bool byIp = m_bindings.getIsAuthByIp();
    const qint64 now = m_clock.nowSeconds();
    int ipNums = m_user.getIpNums();
    // Ports are handed out one per bound line, counting up from the start port: a start of 10000
    // and three online lines give 10000, 10001 and 10002, and a skipped line takes no port.
    int port = m_shared.settings.startPort;
    bool ok = true;

    Chunker chunker(m_poster, batchUrl());
    const QList<QObject *> batch = m_host.batchLines();
    // At most portNum lines are looked at, and a negative portNum counts as 0. The limit includes
    // skipped lines, so fewer than portNum lines may end up bound.
    const int count = qMin(batch.size(), qMax(0, m_shared.settings.portNum));
    for (int i = 0; i < count; ++i) {
        ProxyServerInfo *line = lineOf(batch.at(i));
        if (!line)
            continue;
        if (!line->getOnLine()) {
            // Nothing could be sent for it: not charged, no port, not listed.
            qCInfo(lcBinding) << "batch: offline line skipped";
            continue;
        }
        if (byIp) {
            // When the balance runs out the loop stops. Lines already bound stay bound, and their
            // partial chunk is still posted by finish.
            if (ipNums <= 0) {
                ok = false;
                break;
            }
            --ipNums;
        }
        line->setBindPort(port);
        line->setAuthType(byIp ? 0 : 1);
        // userSession is called for each item, so every item carries its own token.
        chunker.add(Rules::itemJson(Rules::itemOf(*line, port, byIp ? 0 : 1, userSession(),
                                                  m_shared.settings.selectRegion)));
        chunker.step();
        // Only the first today line on the port loses it here, whereas a static bind clears every
        // such line.
        for (QObject *object : qAsConst(today)) {
            ProxyServerInfo *held = lineOf(object);
            if (held && held->getBindPort() == port) {
                held->setBindPort(0);
                held->setInvalidTime(0);
                break;
            }
        }
        line->setBindTime(int(now));
        line->setOnLine(true);
        line->setInvalidTime(0);
        line->setIsExpired(false);
        line->setIsFromOtherDevice(false);
        // Prepended, so the newest line comes first; after a batch of three lines, its last line
        // is at the front.
        today.prepend(line);
        linkEntry(ports, port, line);
        ++port;
    }
    // The save is scheduled even when no line was bound.
    m_listFiles.saveTodayListSoon();
    chunker.finish();
    qCInfo(lcBinding) << "batch bound" << chunker.total() << "lines";
    emit todayListChanged();
    if (byIp) {
        // The reduced balance is written back only when binding by IP.
        m_user.setIpNums(ipNums);
        emit getUserIpNumsStatus(true, QString());
    }
    m_host.clearBatchLines();
    m_bindings.checkInvalidBindPort();
    emit batchSetPortSessionOver(ok, batchOverText(ok, m_shared.environment.currentLanguage));
}

void StaticSessions::dealBatchSetPortSession(const QJsonObject &obj, const QString &requestTag)
{
    // Only logged: all local changes were made before the request went out.
    qCInfo(lcBinding) << "dealBatchSetPortSession:" << requestTag << "code" << codeOf(obj)
                      << msgOf(obj).left(128);
}

void StaticSessions::dealBatchResultUnknown()
{
    // The requests of one batch leave within a moment of each other and lose their links
    // together: the first of them speaks for all.
    constexpr qint64 kOneBatchSeconds = 5;
    const qint64 now = m_clock.nowSeconds();
    // Only the first call of a window refreshes. With a first call at 100, a call at 103 is
    // ignored, while one at 105 (105-100 is not below 5) starts a new window.
    if (m_resultUnknownAt > 0 && now - m_resultUnknownAt < kOneBatchSeconds) {
        qCInfo(lcBinding) << "batch request cut after it went out (already refreshing)";
        return;
    }
    m_resultUnknownAt = now;
    qCWarning(lcBinding) << "batch request cut after it went out; asking for the lists again";
    m_host.askBalanceAndListsAgain();
    emit batchSetPortSessionOver(false, SessionTexts::text(SessionTexts::Text::ResultUnknown,
                                                           m_shared.environment.currentLanguage));
}

// ---- restore --------------------------------------------------------------------------------

void StaticSessions::resendBindings()
{
    // Today bindings are sent before static ones.
    setAllTodayPortSessionV2();
    setAllStaticPortSession();
}

void StaticSessions::setAllTodayPortSessionV2()
{
    const LocalBinding::Lists lists = m_bindings.bindingLists();
    PortTable &ports = *lists.ports;
    const qint64 now = m_clock.nowSeconds();
    Chunker chunker(m_poster, batchUrl());
    const QList<QObject *> today = *lists.today;
    for (QObject *object : today) {
        ProxyServerInfo *line = lineOf(object);
        // Unbound lines are neither sent nor linked.
        if (!line || line->getBindPort() <= 0)
            continue;
        const int port = line->getBindPort();
        // Lines on the program port and offline lines are still linked in the port table below,
        // but no item is sent for them.
        if (port != lists.programPort && line->getOnLine()) {
            // Auth type 1 is always resent, auth type 0 only while it is younger than
            // effectiveTime, and other types never. With an effectiveTime of 600, a line bound 599
            // s ago is sent and one bound 600 s ago is not.
            int checkType = -1;
            if (line->getAuthType() == 1)
                checkType = 1;
            else if (line->getAuthType() == 0 &&
                     now - line->getBindTime() < m_shared.session.effectiveTime)
                checkType = 0;
            if (checkType >= 0)
                chunker.add(Rules::itemJson(Rules::itemOf(*line, port, checkType, userSession(),
                                                          m_shared.settings.selectRegion)));
        }
        // Runs for every bound line, whether or not it added an item; it posts only when an add
        // has just filled a chunk.
        chunker.step();
        // Every bound today line is linked, sent or not, so the port table shows all of them.
        linkEntry(ports, port, line);
    }
    chunker.finish();
    qCInfo(lcBinding) << "restore sent" << chunker.total() << "today bindings";
    m_bindings.checkInvalidBindPort();
}

void StaticSessions::setAllStaticPortSession()
{
    const qint64 now = m_clock.nowSeconds();
    const int programPort = m_bindings.bindingLists().programPort;
    for (QObject *object : m_host.staticList()) {
        ProxyServerInfo *line = lineOf(object);
        // Lines that have expired (expiry at or before now), are unbound, or sit on the program
        // port are skipped.
        if (!line || qint64(line->getExpireTime()) <= now || line->getBindPort() <= 0 ||
            line->getBindPort() == programPort)
            continue;
        // One request per line; each answer is handled by dealSetStaticPortSession.
        setStaticPortSession(line->getIp(), line->getBindPort());
    }
}
