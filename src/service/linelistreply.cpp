/*
 * Turns a line-list reply into rows, and rows into new line objects. parse() reads the code and
 * message, then builds a row from each object in data. Repeated texts are shared through a pool
 * and through the previous row, and country names come from a small cache. Each row gets a display
 * ping from a generator seeded by the context, and a session-id maker or a computed id. The tag
 * helpers choose which list a reply feeds, whether it clears the line list and which rows are
 * dropped.
 */
#include "service/linelistreply.h"

#include <QCryptographicHash>
#include <QJsonArray>

#include <utility>

#include "model/proxyserverinfo.h"
#include "service/linefieldmapper.h"

namespace {

inline QString text(const QJsonObject &o, QLatin1String key)
{
    // A missing key or a non-text value gives an empty text.
    return o.value(key).toString();
}

// The token's bytes for the cipher. A token is Base64; the cipher's decoding stops at the
// first byte outside the alphabet, which every non-ASCII character is in Latin-1 as in
// UTF-8, so both give the same clear text. Latin-1 is sized up front, UTF-8 is not.
inline QByteArray snBytes(const QString &sn)
{
    return sn.toLatin1();
}

} // namespace

QString LineListReply::sessionId(const QByteArray &clearSn, const QByteArray &uuid)
{
    // An empty clear token gives no session id, not the digest of the uuid alone.
    if (clearSn.isEmpty())
        return QString();
    QCryptographicHash md5(QCryptographicHash::Md5);
    md5.addData(clearSn);
    md5.addData(uuid);
    // An MD5 digest is 16 bytes, so the id is 32 lower-case hex characters; a byte 0xa3 writes "a"
    // then "3".
    const QByteArray digest = md5.result();
    // Lower-case hex written straight into the text: one reply makes thousands of these.
    static const char hex[] = "0123456789abcdef";
    QString out(digest.size() * 2, Qt::Uninitialized);
    QChar *p = out.data();
    for (const char c : digest) {
        const auto b = static_cast<unsigned char>(c);
        *p++ = QLatin1Char(hex[b >> 4]);
        *p++ = QLatin1Char(hex[b & 0xf]);
    }
    return out;
}

QString LineListReply::TextPool::shared(const QString &text)
{
    // Empty texts are never pooled.
    if (text.isEmpty())
        return QString();
    const auto found = m_texts.constFind(text);
    // Returning the pooled copy lets equal texts across thousands of rows share one buffer through
    // QString's implicit sharing.
    if (found != m_texts.constEnd())
        return *found;
    m_texts.insert(text);
    return text;
}

void LineListReply::TextPool::trim()
{
    // The pool is dropped whole, not pruned; rows already built keep their own references to the
    // texts.
    if (m_texts.size() > kMaxTexts)
        m_texts.clear();
}

LineListReply::Context LineListReply::withSessionIdMaker(const Context &ctx)
{
    Context out = ctx;
    // One maker is built per parse and shared by every row, so each row carries a pointer instead
    // of a computed id. A maker already in the context is kept.
    if (!out.sessionIdMaker && out.decipher) {
        out.sessionIdMaker = std::make_shared<const ProxyServerInfo::SessionIdMaker>(
            [decipher = ctx.decipher, uuid = ctx.uuid](const QString &sn) {
                return sessionId(decipher(snBytes(sn)), uuid);
            });
    }
    return out;
}

const QString *LineListReply::CountryCache::find(const QString &code) const
{
    for (const Entry &entry : m_entries) {
        if (entry.code == code)
            return entry.names;
    }
    return nullptr;
}

void LineListReply::CountryCache::add(const QString &code, const QString &en, const QString &cn)
{
    // Past the bound, new countries are not cached and are looked up in the context maps each
    // time.
    if (m_entries.size() < kMaxCountries)
        m_entries.append(Entry{code, {en, cn}});
}

LineListReply::RowTexts LineListReply::rowTexts(const QJsonObject &o)
{
    RowTexts t;
    t.country = text(o, QLatin1String("country"));
    t.city = text(o, QLatin1String("city"));
    t.postal = text(o, QLatin1String("postal"));
    t.isp = text(o, QLatin1String("isp"));
    t.iso = text(o, QLatin1String("iso"));
    t.server = text(o, QLatin1String("server"));
    t.sn = text(o, QLatin1String("sn"));
    t.ip = text(o, QLatin1String("ip"));
    const auto region = o.constFind(QLatin1String("server_region"));
    // Presence is what counts: a present key with a non-text value sets hasRegion with an empty
    // region. That empty region then overwrites the line's region.
    if (region != o.constEnd()) {
        t.hasRegion = true;
        t.region = region->toString();
    }
    t.state = text(o, QLatin1String("state"));
    t.poolTag = text(o, QLatin1String("pool_tag"));
    t.op = text(o, QLatin1String("operator"));
    return t;
}

LineRow LineListReply::parseRow(const QJsonObject &o, int index, std::mt19937 &rng,
                                const Context &ctx, TextPool *pool, const LineRow *previous,
                                CountryCache *countries)
{
    return buildRow(rowTexts(o), index, rng, ctx, pool, previous, countries);
}

LineRow LineListReply::buildRow(RowTexts &&t, int index, std::mt19937 &rng, const Context &ctx,
                                TextPool *pool, const LineRow *previous, CountryCache *countries,
                                bool pooled)
{
    // Sources are tried in order. Texts the caller already pooled are taken as they are. A value
    // equal to the previous row's reuses that row's text without a pool lookup. Otherwise the pool
    // is used, or a plain move when there is no pool.
    const auto shared = [pool, previous, pooled](QString &value, QString LineRow::*field) {
        if (pooled)
            return std::move(value);
        if (previous && previous->*field == value)
            return previous->*field;
        return pool ? pool->shared(value) : std::move(value);
    };
    LineRow row;
    row.id = index;
    row.country = shared(t.country, &LineRow::country);
    // Consecutive rows of one country copy the names from the previous row. Otherwise the cache is
    // tried; on a miss the context maps are used, and their result is cached even when empty.
    if (previous && previous->country == row.country) {
        row.countryEn = previous->countryEn;
        row.countryCn = previous->countryCn;
    } else if (const QString *names = countries ? countries->find(row.country) : nullptr) {
        row.countryEn = names[0];
        row.countryCn = names[1];
    } else {
        if (ctx.namesEn)
            row.countryEn = ctx.namesEn->value(row.country);
        if (ctx.namesCn)
            row.countryCn = ctx.namesCn->value(row.country);
        if (countries)
            countries->add(row.country, row.countryEn, row.countryCn);
    }
    row.city = shared(t.city, &LineRow::city);
    // Postal codes hardly repeat within a reply: pooling them would cost a lookup each and
    // fill the pool with texts of one line.
    row.zip = std::move(t.postal);
    row.isp = shared(t.isp, &LineRow::isp);
    row.iso = shared(t.iso, &LineRow::iso);
    row.proxyIp = std::move(t.server);
    row.sn = std::move(t.sn);
    row.ip = std::move(t.ip);
    if (t.hasRegion) {
        row.hasRegion = true;
        row.region = shared(t.region, &LineRow::region);
    }
    row.state = shared(t.state, &LineRow::state);
    row.poolType = shared(t.poolTag, &LineRow::poolType);
    row.operatorType = shared(t.op, &LineRow::operatorType);
    // The same seed gives the same sequence of pings for the same rows.
    row.ping = ProxyServerInfo::displayPing(rng);
    // On the maker path sessionId stays empty. The id is computed here only when the context has a
    // decipher but no maker.
    if (!row.sn.isEmpty()) {
        if (ctx.sessionIdMaker)
            row.sessionIdMaker = ctx.sessionIdMaker;
        else if (ctx.decipher)
            row.sessionId = sessionId(ctx.decipher(snBytes(row.sn)), ctx.uuid);
    }
    row.hideIp = ProxyServerInfo::maskedIp(row.ip);
    return row;
}

LineListReply LineListReply::parse(const QJsonObject &reply, const Context &given)
{
    const Context ctx = withSessionIdMaker(given);
    LineListReply out;
    out.code = reply.value(QLatin1String("code")).toInt(-1);
    out.msg = reply.value(QLatin1String("msg")).toString();
    if (!out.isSuccess())
        return out;
    const QJsonArray data = reply.value(QLatin1String("data")).toArray();
    out.rows.reserve(data.size());
    std::mt19937 rng(ctx.seed);
    TextPool ownPool;
    TextPool *pool = ctx.pool ? ctx.pool : &ownPool;
    pool->trim();
    CountryCache countries;
    // The index counts every element, skipped ones too, so a row's id is its position in data. The
    // first element's id 0 is the value the mapper leaves unwritten.
    for (int i = 0; i < data.size(); ++i) {
        const QJsonValue v = data.at(i);
        if (!v.isObject())
            continue;
        out.rows.append(parseRow(v.toObject(), i, rng, ctx, pool,
                                 out.rows.isEmpty() ? nullptr : &out.rows.last(), &countries));
    }
    return out;
}

LineListReply::Target LineListReply::target(const QString &tag, bool isBatchSet)
{
    if (tag == QLatin1String("all"))
        return isBatchSet ? Target::BatchList : Target::LineList;
    if (isRotationTag(tag))
        return Target::AutoLine;
    return Target::Nowhere;
}

QString LineListReply::rotationTag(quint64 serial)
{
    // Serial 7 gives "auto:7", which rotationSerial reads back as 7.
    return QStringLiteral("auto:") + QString::number(serial);
}

bool LineListReply::isRotationTag(const QString &tag)
{
    // The bare "auto" is also a rotation tag, but it carries no serial.
    return tag == QLatin1String("auto") || tag.startsWith(QLatin1String("auto:"));
}

std::optional<quint64> LineListReply::rotationSerial(const QString &tag)
{
    if (!tag.startsWith(QLatin1String("auto:")))
        return std::nullopt;
    bool ok = false;
    // mid(5) skips the five characters of "auto:"; "auto:" alone or "auto:x" gives no serial.
    const quint64 serial = tag.mid(5).toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    return serial;
}

bool LineListReply::clearsLineList(const QString &tag, bool isAppend, bool isBatchSet)
{
    return !isAppend && tag == QLatin1String("all") && !isBatchSet;
}

bool LineListReply::isDropped(const LineRow &row, Target target, const QSet<QString> &busyIps)
{
    // Rows for the rotation or for nowhere are never dropped; list rows are dropped when their ip
    // is busy.
    if (target != Target::LineList && target != Target::BatchList)
        return false;
    return busyIps.contains(row.ip);
}

namespace {

template <typename Row> ProxyServerInfo *makeLine(Row &&row)
{
    // A fresh line already holds the defaults (unbound, online, id and kind 0); only the
    // row's values are written. Nothing is connected yet, so no signal is missed.
    auto *line = new ProxyServerInfo();
    LineFieldMapper::write(std::forward<Row>(row), *line);
    // As far as this client knows, a catalogue line is bound on another device (an
    // engine-bound line is this device's).
    line->setIsFromOtherDevice(true);
    return line;
}

} // namespace

ProxyServerInfo *LineListReply::newLine(const LineRow &row)
{
    return makeLine(row);
}

ProxyServerInfo *LineListReply::newLine(LineRow &&row)
{
    return makeLine(std::move(row));
}
