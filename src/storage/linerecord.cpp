#include "storage/linerecord.h"

#include "model/proxyserverinfo.h"
#include "storage/textcipher.h"

namespace LineRecord {

namespace {

QLatin1String key(const char *name)
{
    return QLatin1String(name);
}

bool hasTodayExtras(Kind kind)
{
    return kind == Kind::Today || kind == Kind::Phone;
}

} // namespace

int intValue(const QJsonObject &record, QLatin1String name, int missing)
{
    const QJsonValue v = record.value(name);
    if (v.isUndefined())
        return missing;
    // A number that is not a whole int (1.5, 1e12) counts as another type.
    return v.isDouble() ? v.toInt(0) : 0;
}

QString textValue(const QJsonObject &record, QLatin1String name)
{
    return record.value(name).toString();
}

bool boolValue(const QJsonObject &record, QLatin1String name, bool missing)
{
    const QJsonValue v = record.value(name);
    if (v.isUndefined())
        return missing;
    return v.toBool(false);
}

QJsonObject toJson(const ProxyServerInfo &line, Kind kind)
{
    QJsonObject o;
    o.insert(key("id"), line.getId());
    o.insert(key("server"), line.getProxyIp());
    o.insert(key("country"), line.getCountry());
    o.insert(key("city"), line.getCity());
    o.insert(key("postal"), line.getZip());
    o.insert(key("isp"), line.getIsp());
    o.insert(key("iso"), line.getIso());
    o.insert(key("sn"), line.getSn());
    o.insert(key("ip"), line.getIp());
    o.insert(key("state"), line.getState());
    o.insert(key("bindPort"), line.getBindPort());
    o.insert(key("bindTime"), line.getBindTime());
    o.insert(key("onLine"), line.getOnLine());
    o.insert(key("sessionId"), line.getSessionId());
    o.insert(key("isFromOtherDevice"), line.getIsFromOtherDevice());
    o.insert(key("server_region"), line.getRegion());
    if (hasTodayExtras(kind)) {
        o.insert(key("invalidTime"), line.getInvalidTime());
        o.insert(key("bindType"), line.getBindType());
    }
    if (kind == Kind::Today) {
        o.insert(key("authType"), line.getAuthType());
        o.insert(key("isFavorite"), line.getIsFavorite());
        o.insert(key("isCheck"), line.getIsCheck());
    }
    if (kind == Kind::Static)
        o.insert(key("expire_time"), line.getExpireTime());
    return o;
}

void fromJson(ProxyServerInfo &line, const QJsonObject &r, Kind kind, int position,
              const CountryNames &names)
{
    if (kind != Kind::Phone)
        line.setId(intValue(r, key("id"), position));
    line.setProxyIp(textValue(r, key("server")));
    const QString country = textValue(r, key("country"));
    line.setCountry(country);
    if (names.en)
        line.setCountryEn(names.en->value(country));
    if (names.cn)
        line.setCountryCn(names.cn->value(country));
    line.setCity(textValue(r, key("city")));
    line.setZip(textValue(r, key("postal")));
    line.setIsp(textValue(r, key("isp")));
    line.setIso(textValue(r, key("iso")));
    line.setSn(textValue(r, key("sn")));
    line.setIp(textValue(r, key("ip")));
    line.setState(textValue(r, key("state")));
    line.setBindPort(intValue(r, key("bindPort")));
    line.setBindTime(intValue(r, key("bindTime")));
    line.setOnLine(boolValue(r, key("onLine")));
    line.setSessionId(textValue(r, key("sessionId")));
    line.setIsFromOtherDevice(boolValue(r, key("isFromOtherDevice")));
    if (r.contains(key("server_region")))
        line.setRegion(textValue(r, key("server_region")));
    if (hasTodayExtras(kind)) {
        line.setInvalidTime(intValue(r, key("invalidTime")));
        line.setBindType(intValue(r, key("bindType")));
    }
    if (kind == Kind::Today) {
        line.setAuthType(intValue(r, key("authType")));
        line.setIsFavorite(boolValue(r, key("isFavorite")));
        line.setIsCheck(boolValue(r, key("isCheck")));
    }
    if (kind == Kind::Static)
        line.setExpireTime(intValue(r, key("expire_time")));
}

QByteArray encodeList(const QList<QObject *> &lines, Kind kind, const TextCipher &cipher)
{
    QJsonArray array;
    for (QObject *object : lines) {
        if (auto *line = qobject_cast<ProxyServerInfo *>(object))
            array.append(toJson(*line, kind));
    }
    return cipher.encrypt(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QJsonDocument decodeList(const QByteArray &bytes, bool plain, const TextCipher &cipher, Kind kind,
                         const CountryNames &names, std::mt19937 &generator,
                         QList<ProxyServerInfo *> *lines)
{
    const QJsonDocument doc =
        QJsonDocument::fromJson(plain ? bytes : cipher.decrypt(bytes.trimmed()));
    if (!doc.isArray())
        return doc;
    const QJsonArray array = doc.array();
    lines->reserve(lines->size() + array.size());
    for (int i = 0; i < array.size(); ++i) {
        auto *line = new ProxyServerInfo;
        line->setPing(ProxyServerInfo::displayPing(generator));
        // An element that is not an object reads as a record with every key missing.
        fromJson(*line, array.at(i).toObject(), kind, i, names);
        lines->append(line);
    }
    return doc;
}

} // namespace LineRecord
