#include "service/linelistreply.h"

#include <QCryptographicHash>
#include <QJsonArray>

#include "model/proxyserverinfo.h"
#include "service/linefieldmapper.h"

namespace {

inline QString text(const QJsonObject &o, QLatin1String key)
{
    return o.value(key).toString();
}

} // namespace

QString LineListReply::sessionId(const QByteArray &clearSn, const QByteArray &uuid)
{
    if (clearSn.isEmpty())
        return QString();
    QCryptographicHash md5(QCryptographicHash::Md5);
    md5.addData(clearSn);
    md5.addData(uuid);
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
    if (text.isEmpty())
        return QString();
    const auto found = m_texts.constFind(text);
    if (found != m_texts.constEnd())
        return *found;
    m_texts.insert(text);
    return text;
}

void LineListReply::TextPool::trim()
{
    if (m_texts.size() > kMaxTexts)
        m_texts.clear();
}

LineRow LineListReply::parseRow(const QJsonObject &o, int index, std::mt19937 &rng,
                                const Context &ctx, TextPool *pool)
{
    const auto repeated = [&o, pool](QLatin1String key) {
        return pool ? pool->shared(text(o, key)) : text(o, key);
    };
    LineRow row;
    row.id = index;
    row.country = repeated(QLatin1String("country"));
    if (ctx.namesEn)
        row.countryEn = ctx.namesEn->value(row.country);
    if (ctx.namesCn)
        row.countryCn = ctx.namesCn->value(row.country);
    row.city = repeated(QLatin1String("city"));
    row.zip = repeated(QLatin1String("postal"));
    row.isp = repeated(QLatin1String("isp"));
    row.iso = repeated(QLatin1String("iso"));
    row.proxyIp = text(o, QLatin1String("server"));
    row.sn = text(o, QLatin1String("sn"));
    row.ip = text(o, QLatin1String("ip"));
    const auto region = o.constFind(QLatin1String("server_region"));
    if (region != o.constEnd()) {
        row.hasRegion = true;
        row.region = pool ? pool->shared(region->toString()) : region->toString();
    }
    row.state = repeated(QLatin1String("state"));
    row.poolType = repeated(QLatin1String("pool_tag"));
    row.operatorType = repeated(QLatin1String("operator"));
    row.ping = ProxyServerInfo::displayPing(rng);
    if (ctx.decipher && !row.sn.isEmpty())
        row.sessionId = sessionId(ctx.decipher(row.sn.toUtf8()), ctx.uuid);
    row.hideIp = ProxyServerInfo::maskedIp(row.ip);
    return row;
}

LineListReply LineListReply::parse(const QJsonObject &reply, const Context &ctx)
{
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
    for (int i = 0; i < data.size(); ++i) {
        const QJsonValue v = data.at(i);
        if (!v.isObject())
            continue;
        out.rows.append(parseRow(v.toObject(), i, rng, ctx, pool));
    }
    return out;
}

LineListReply::Target LineListReply::target(const QString &tag, bool isBatchSet)
{
    if (tag == QLatin1String("all"))
        return isBatchSet ? Target::BatchList : Target::LineList;
    if (tag == QLatin1String("auto"))
        return Target::AutoLine;
    return Target::Nowhere;
}

bool LineListReply::clearsLineList(const QString &tag, bool isAppend, bool isBatchSet)
{
    return !isAppend && tag == QLatin1String("all") && !isBatchSet;
}

bool LineListReply::isDropped(const LineRow &row, Target target, const QSet<QString> &busyIps)
{
    if (target != Target::LineList && target != Target::BatchList)
        return false;
    return busyIps.contains(row.ip);
}

ProxyServerInfo *LineListReply::newLine(const LineRow &row)
{
    // A fresh line already holds the defaults (unbound, online, id and kind 0); only the
    // row's values are written. Nothing is connected yet, so no signal is missed.
    auto *line = new ProxyServerInfo();
    LineFieldMapper::write(row, *line);
    // As far as this client knows, a catalogue line is bound on another device (an
    // engine-bound line is this device's).
    line->setIsFromOtherDevice(true);
    return line;
}
