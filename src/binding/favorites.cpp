/*
 * Keeps the user's favourite lines in step with the web backend. Fetch, add, delete and update
 * each post one form, tagged by the line's sn where an answer must find lines again; the deal
 * methods apply the answers to the host's lists. A fetch answer builds new ProxyServerInfo lines
 * held in m_lines, keeps one per deciphered sn, and lists the today line of the same IP in place
 * of a fresh one, so a single object carries the star in both lists. It then sorts by bind time,
 * stores the list and releases the lines nothing holds.
 */
#include "binding/favorites.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonValue>
#include <QMap>
#include <QSet>

#include <optional>
#include <random>

#include "binding/linesort.h"
#include "binding/portbindings.h"
#include "core/base/appstate.h"
#include "core/base/clock.h"
#include "core/base/logging.h"
#include "model/proxyserverinfo.h"
#include "service/cataloguelines.h"
#include "service/endpoints.h"
#include "service/heldlines.h"
#include "service/linesessionid.h"
#include "service/transport.h"
#include "storage/listfiles.h"
#include "storage/textcipher.h"

namespace {

int codeOf(const QJsonObject &reply)
{
    const QJsonValue code = reply.value(QLatin1String("code"));
    // A missing or mistyped code is no success.
    return code.isDouble() ? code.toInt(-1) : -1;
}

ProxyServerInfo *lineOf(QObject *object)
{
    return qobject_cast<ProxyServerInfo *>(object);
}

// A missing or non-string value gives an empty string.
QString textOf(const QJsonObject &row, const char *key)
{
    return row.value(QLatin1String(key)).toString();
}

} // namespace

Favorites::Favorites(const Shared &shared, Transport &transport, Clock &clock, ListFiles &listFiles,
                     CatalogueLines &catalogue, PortBindings &bindings, FavoriteListHost &host,
                     QObject *parent)
    : QObject(parent), m_shared(shared), m_transport(transport), m_clock(clock),
      m_listFiles(listFiles), m_catalogue(catalogue), m_bindings(bindings), m_host(host)
{
}

Favorites::~Favorites() = default;

void Favorites::getFavoriteList()
{
    m_transport.postForm(m_shared.hosts.webDomain + QLatin1String(Api::fetchCollectIps), {},
                         QString());
}

QList<QObject *> Favorites::getFavoriteProxyServerInfo() const
{
    return m_host.favoriteList();
}

bool Favorites::addFavoriteList(const QString &sn, const QString &ip)
{
    // An sn already among the favourites sends nothing and returns false. The sn doubles as the
    // tag, so the answer can find the today lines.
    for (QObject *object : m_host.favoriteList()) {
        ProxyServerInfo *line = lineOf(object);
        if (line && line->getSn() == sn)
            return false;
    }
    m_transport.postForm(m_shared.hosts.webDomain + QLatin1String(Api::addCollectIp),
                         {{QStringLiteral("sn"), sn}, {QStringLiteral("ip"), ip}}, sn);
    return true;
}

void Favorites::delFavoriteList(const QString &sn, const QString &ip)
{
    m_transport.postForm(m_shared.hosts.webDomain + QLatin1String(Api::delCollectIp),
                         {{QStringLiteral("sn"), sn}, {QStringLiteral("ip"), ip}}, sn);
}

void Favorites::delAllOfflineFavoriteList()
{
    // A copy: the answers change the list, the requests do not.
    const QList<QObject *> favorites = m_host.favoriteList();
    // Each offline line gets its own delete request; the list only shrinks as the answers arrive.
    for (QObject *object : favorites) {
        ProxyServerInfo *line = lineOf(object);
        if (line && !line->getOnLine())
            delFavoriteList(line->getSn(), line->getIp());
    }
}

void Favorites::saveTempData(const QString &sn, const QString &ip)
{
    // Only stored in the shared session state; nothing here reads it back.
    m_shared.session.currentSn = sn;
    m_shared.session.currentIp = ip;
}

void Favorites::updateFavoriteList(const QString &sn, const QString &ip, const QString &remark)
{
    m_transport.postForm(m_shared.hosts.webDomain + QLatin1String(Api::updateCollectIp),
                         {{QStringLiteral("sn"), sn},
                          {QStringLiteral("ip"), ip},
                          {QStringLiteral("remark"), remark}},
                         sn);
}

void Favorites::dealGetFavoriteList(const QJsonObject &obj)
{
    const QJsonValue data = obj.value(QLatin1String("ret_data"));
    if (codeOf(obj) != 0 || !data.isArray()) {
        // The warning is for a successful code without an array; any failure still reports the
        // reply's msg.
        if (codeOf(obj) == 0)
            qCWarning(lcBinding) << "favourite list reply without ret_data";
        emit getFavoriteListStatus(false, textOf(obj, "msg"));
        return;
    }
    const QJsonArray rows = data.toArray();
    const qint64 now = m_clock.nowSeconds();
    // Seeded at the first row: an empty list needs none.
    std::optional<std::mt19937> generator;
    const QMap<QString, QString> &namesEn = m_catalogue.getCountryNameMapEn();
    const QMap<QString, QString> &namesCn = m_catalogue.getCountryNameMapCn();

    // By deciphered sn: a row of this device replaces an earlier one, else the first stays.
    QMap<QString, ProxyServerInfo *> bySn;
    for (int i = 0; i < rows.size(); ++i) {
        if (!rows.at(i).isObject()) {
            qCWarning(lcBinding) << "favourite list row" << i << "is no object";
            continue;
        }
        const QJsonObject row = rows.at(i).toObject();
        auto *line = new ProxyServerInfo();
        // Every built line is handed to m_lines, including the ones later dropped or replaced, and
        // releaseUnheldLines settles which of them survive.
        m_lines.keep(line);
        // The id is the row index, so skipped rows leave gaps in the ids.
        line->setId(i);
        const QString country = textOf(row, "country");
        line->setCountry(country);
        line->setCountryEn(namesEn.value(country));
        line->setCountryCn(namesCn.value(country));
        if (!generator)
            generator.emplace(static_cast<std::mt19937::result_type>(now));
        line->setPing(ProxyServerInfo::displayPing(*generator));
        line->setState(textOf(row, "state"));
        line->setCity(textOf(row, "city"));
        line->setZip(textOf(row, "postal"));
        line->setIsp(textOf(row, "isp"));
        line->setIso(textOf(row, "iso"));
        // Kept as the backend sends it.
        line->setProxyIp(textOf(row, "server"));
        const QString sn = textOf(row, "sn");
        line->setSn(sn);
        const int bindType = row.value(QLatin1String("type")).toInt();
        line->setBindType(bindType);
        // Types 3 and 4 get auth type 1; every other type gets 0.
        line->setAuthType(bindType == 3 || bindType == 4 ? 1 : 0);
        line->setOnLine(textOf(row, "status") == QLatin1String("Online"));
        const QString ip = textOf(row, "ip");
        line->setIp(ip);
        line->setHideIp(ProxyServerInfo::maskedIp(ip));
        if (row.contains(QLatin1String("server_region")))
            line->setRegion(textOf(row, "server_region"));
        line->setBindPort(0);
        line->setBindTime(0);
        line->setSessionId(LineSessionId::of(m_shared.cipher, sn, m_shared.identity.uuid));
        line->setRemark(textOf(row, "remark"));
        line->setIsFavorite(true);
        // A row whose session_id equals the id derived here from the sn and this device's uuid was
        // bound from this device. Only such a row keeps its bind time and may be unexpired: with
        // an effectiveTime of 86400, a bind at 1000 and now at 90000, 89000 >= 86400 means it is
        // expired.
        const bool thisDevice = line->getSessionId() == textOf(row, "session_id");
        if (thisDevice) {
            const qint64 bindTime =
                ProxyServerInfo::secondsFromJson(row.value(QLatin1String("bind_time")).toDouble());
            line->setBindTime(static_cast<int>(bindTime));
            line->setIsExpired(now - bindTime >= m_shared.session.effectiveTime);
            line->setIsFromOtherDevice(false);
        } else {
            line->setIsExpired(true);
            line->setIsFromOtherDevice(true);
        }
        // Rows match by the deciphered sn. A later row of this device replaces the kept one, so
        // among several such rows the last wins.
        const QString key = QString::fromUtf8(m_shared.cipher.decrypt(sn.toLatin1()));
        auto found = bySn.find(key);
        if (found == bySn.end())
            bySn.insert(key, line);
        else if (thisDevice)
            *found = line;
    }

    // The first today line of each IP.
    QHash<QString, ProxyServerInfo *> todayByIp;
    for (QObject *object : m_host.todayList()) {
        ProxyServerInfo *line = lineOf(object);
        if (line && !todayByIp.contains(line->getIp()))
            todayByIp.insert(line->getIp(), line);
    }
    QList<QObject *> favorites;
    favorites.reserve(bySn.size());
    QSet<ProxyServerInfo *> merged;
    // Walked in the QMap's key order; the sort below sets the final order.
    for (ProxyServerInfo *fresh : qAsConst(bySn)) {
        // The today line takes the fresh line's id and remark and is listed instead. The fresh
        // line is left unlisted for the release below.
        if (ProxyServerInfo *today = todayByIp.value(fresh->getIp())) {
            // Two favourites of one today IP list that line once.
            if (merged.contains(today))
                continue;
            merged.insert(today);
            today->setId(fresh->getId());
            today->setRemark(fresh->getRemark());
            // Starred wherever it is listed; saved with the next today save.
            today->setIsFavorite(true);
            favorites.append(today);
        } else {
            favorites.append(fresh);
        }
    }
    // The list is stored and the release runs only once the final order is fixed.
    LineSort::favoriteSortByBindTime(favorites);
    m_host.setFavoriteList(favorites);
    releaseUnheldLines();
    emit getFavoriteListStatus(true, QStringLiteral("Refresh favorite list success"));
}

// The request tag is the sn that addFavoriteList sent. With no today line of that sn, the
// favourites stay as they were, yet success is still reported.
void Favorites::dealAddFavoriteList(const QJsonObject &obj, const QString &requestTag)
{
    if (codeOf(obj) != 0) {
        // The second argument is 1 for an add answer and 0 for a delete answer.
        emit favoriteProxyListChanged(false, 1);
        return;
    }
    QList<ProxyServerInfo *> added;
    for (QObject *object : m_host.todayList()) {
        ProxyServerInfo *line = lineOf(object);
        if (line && line->getSn() == requestTag) {
            line->setIsFavorite(true);
            added.append(line);
        }
    }
    m_listFiles.saveTodayListSoon();
    QList<QObject *> favorites = m_host.favoriteList();
    for (ProxyServerInfo *line : qAsConst(added)) {
        // Listed once: an answer that comes twice moves the line to the front again.
        favorites.removeAll(line);
        favorites.prepend(line);
    }
    m_host.setFavoriteList(favorites);
    emit favoriteProxyListChanged(true, 1);
}

void Favorites::dealDelFavoriteList(const QJsonObject &obj, const QString &requestTag)
{
    if (codeOf(obj) != 0) {
        emit favoriteProxyListChanged(false, 0);
        return;
    }
    // The star is cleared in both lists, and the today list is saved because it carries the flag.
    for (QObject *object : m_host.todayList()) {
        ProxyServerInfo *line = lineOf(object);
        if (line && line->getSn() == requestTag)
            line->setIsFavorite(false);
    }
    m_listFiles.saveTodayListSoon();
    // Every favourite of the sn goes: each has lost its star.
    QList<QObject *> kept;
    for (QObject *object : m_host.favoriteList()) {
        ProxyServerInfo *line = lineOf(object);
        if (line && line->getSn() == requestTag) {
            line->setIsFavorite(false);
            continue;
        }
        kept.append(object);
    }
    m_host.setFavoriteList(kept);
    emit favoriteProxyListChanged(true, 0);
}

void Favorites::dealUpdateFavoriteList(const QJsonObject &obj, const QString &)
{
    // The tag is not needed: only success is reported.
    emit updateFavoriteListStatus(codeOf(obj) == 0);
}

void Favorites::releaseUnheldLines()
{
    // The auto-proxy line and the lines the bindings hold survive the generation's end; m_lines
    // decides the rest.
    HeldLines held;
    held.add(m_shared.engineFlags.autoProxyLine);
    m_bindings.collectHeldLines(held);
    m_lines.endGeneration(held);
}
