#include "storage/linerecord.h"

#include "model/proxyserverinfo.h"
#include "storage/textcipher.h"

#include <charconv>

using LineRecord::Kind;

// Reads and writes the fields of a line directly: the lines it fills are fresh, so nothing
// is connected to their change signals yet.
class LineRecordFields
{
public:
    static void setPing(ProxyServerInfo &line, int ping) { line.m_ping = ping; }
    static void read(ProxyServerInfo &line, const QJsonObject &r, Kind kind, int position,
                     const LineRecord::CountryNames &names);
    // Appends the compact JSON text of the line's record, byte for byte what QJsonDocument
    // writes for toJson(): keys in sorted order, texts escaped as it escapes them.
    static void write(const ProxyServerInfo &line, Kind kind, QByteArray &out);
};

namespace {

enum KindMask : unsigned
{
    AllKinds = 0xf,
    TodayOnly = 1u << int(Kind::Today),
    StaticOnly = 1u << int(Kind::Static),
    TodayAndPhone = 1u << int(Kind::Today) | 1u << int(Kind::Phone),
};

void appendNumber(QByteArray &out, int value)
{
    char buf[16];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, int(result.ptr - buf));
}

void appendBool(QByteArray &out, bool value)
{
    if (value)
        out.append("true", 4);
    else
        out.append("false", 5);
}

void appendText(QByteArray &out, const QString &text)
{
    const QChar *c = text.constData();
    const int n = text.size();
    int i = 0;
    while (i < n) {
        const ushort u = c[i].unicode();
        if (u < 0x20 || u > 0x7e || u == '"' || u == '\\')
            break;
        ++i;
    }
    if (i == n) {
        // Printable ASCII without quote or backslash is written as it is.
        out += '"';
        char *to = nullptr;
        const int at = out.size();
        out.resize(at + n);
        to = out.data() + at;
        for (int j = 0; j < n; ++j)
            to[j] = char(c[j].unicode());
        out += '"';
        return;
    }
    // Anything else is escaped and encoded by the JSON writer itself.
    const QByteArray one = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    out.append(one.constData() + 1, one.size() - 2);
}

using Field = void (*)(const ProxyServerInfo &, QByteArray &);

struct RecordKey
{
    const char *quotedKey; // "\"key\":"
    unsigned kinds;
    Field field;
};

} // namespace

void LineRecordFields::write(const ProxyServerInfo &l, Kind kind, QByteArray &out)
{
    // In the sorted order of the keys, as a QJsonObject holds them.
    static const RecordKey keys[] = {
        {"\"authType\":", TodayOnly,
         [](const ProxyServerInfo &x, QByteArray &o) { appendNumber(o, x.m_authType); }},
        {"\"bindPort\":", AllKinds,
         [](const ProxyServerInfo &x, QByteArray &o) { appendNumber(o, x.m_bindPort); }},
        {"\"bindTime\":", AllKinds,
         [](const ProxyServerInfo &x, QByteArray &o) { appendNumber(o, x.m_bindTime); }},
        {"\"bindType\":", TodayAndPhone,
         [](const ProxyServerInfo &x, QByteArray &o) { appendNumber(o, x.m_bindType); }},
        {"\"city\":", AllKinds,
         [](const ProxyServerInfo &x, QByteArray &o) { appendText(o, x.m_city); }},
        {"\"country\":", AllKinds,
         [](const ProxyServerInfo &x, QByteArray &o) { appendText(o, x.m_country); }},
        {"\"expire_time\":", StaticOnly,
         [](const ProxyServerInfo &x, QByteArray &o) { appendNumber(o, x.m_expireTime); }},
        {"\"id\":", AllKinds,
         [](const ProxyServerInfo &x, QByteArray &o) { appendNumber(o, x.m_id); }},
        {"\"invalidTime\":", TodayAndPhone,
         [](const ProxyServerInfo &x, QByteArray &o) { appendNumber(o, x.m_invalidTime); }},
        {"\"ip\":", AllKinds,
         [](const ProxyServerInfo &x, QByteArray &o) { appendText(o, x.m_ip); }},
        {"\"isCheck\":", TodayOnly,
         [](const ProxyServerInfo &x, QByteArray &o) { appendBool(o, x.m_isCheck); }},
        {"\"isFavorite\":", TodayOnly,
         [](const ProxyServerInfo &x, QByteArray &o) { appendBool(o, x.m_isFavorite); }},
        {"\"isFromOtherDevice\":", AllKinds,
         [](const ProxyServerInfo &x, QByteArray &o) { appendBool(o, x.m_isFromOtherDevice); }},
        {"\"iso\":", AllKinds,
         [](const ProxyServerInfo &x, QByteArray &o) { appendText(o, x.m_iso); }},
        {"\"isp\":", AllKinds,
         [](const ProxyServerInfo &x, QByteArray &o) { appendText(o, x.m_isp); }},
        {"\"onLine\":", AllKinds,
         [](const ProxyServerInfo &x, QByteArray &o) { appendBool(o, x.m_onLine); }},
        {"\"postal\":", AllKinds,
         [](const ProxyServerInfo &x, QByteArray &o) { appendText(o, x.m_zip); }},
        {"\"server\":", AllKinds,
         [](const ProxyServerInfo &x, QByteArray &o) { appendText(o, x.m_proxyIp); }},
        {"\"server_region\":", AllKinds,
         [](const ProxyServerInfo &x, QByteArray &o) { appendText(o, x.m_region); }},
        {"\"sessionId\":", AllKinds,
         [](const ProxyServerInfo &x, QByteArray &o) { appendText(o, x.m_sessionId); }},
        {"\"sn\":", AllKinds,
         [](const ProxyServerInfo &x, QByteArray &o) { appendText(o, x.m_sn); }},
        {"\"state\":", AllKinds,
         [](const ProxyServerInfo &x, QByteArray &o) { appendText(o, x.m_state); }},
    };
    const unsigned mask = 1u << int(kind);
    out += '{';
    bool first = true;
    for (const RecordKey &k : keys) {
        if (!(k.kinds & mask))
            continue;
        if (!first)
            out += ',';
        first = false;
        out.append(k.quotedKey);
        k.field(l, out);
    }
    out += '}';
}

void LineRecordFields::read(ProxyServerInfo &line, const QJsonObject &r, Kind kind, int position,
                            const LineRecord::CountryNames &names)
{
    using namespace LineRecord;
    const auto key = [](const char *name) { return QLatin1String(name); };
    if (kind != Kind::Phone)
        line.m_id = intValue(r, key("id"), position);
    line.m_proxyIp = textValue(r, key("server"));
    line.m_country = textValue(r, key("country"));
    if (names.en)
        line.countryEn = names.en->value(line.m_country);
    if (names.cn)
        line.countryCn = names.cn->value(line.m_country);
    line.m_city = textValue(r, key("city"));
    line.m_zip = textValue(r, key("postal"));
    line.m_isp = textValue(r, key("isp"));
    line.m_iso = textValue(r, key("iso"));
    line.m_sn = textValue(r, key("sn"));
    line.m_ip = textValue(r, key("ip"));
    line.m_state = textValue(r, key("state"));
    line.m_bindPort = intValue(r, key("bindPort"));
    line.m_bindTime = intValue(r, key("bindTime"));
    line.m_onLine = boolValue(r, key("onLine"));
    line.m_sessionId = textValue(r, key("sessionId"));
    line.m_isFromOtherDevice = boolValue(r, key("isFromOtherDevice"));
    const QJsonValue region = r.value(key("server_region"));
    if (!region.isUndefined())
        line.m_region = region.toString();
    if (kind == Kind::Today || kind == Kind::Phone) {
        line.m_invalidTime = intValue(r, key("invalidTime"));
        line.m_bindType = intValue(r, key("bindType"));
    }
    if (kind == Kind::Today) {
        line.m_authType = intValue(r, key("authType"));
        line.m_isFavorite = boolValue(r, key("isFavorite"));
        line.m_isCheck = boolValue(r, key("isCheck"));
    }
    if (kind == Kind::Static)
        line.m_expireTime = intValue(r, key("expire_time"));
}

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
    LineRecordFields::read(line, r, kind, position, names);
}

QByteArray encodeList(const QList<QObject *> &lines, Kind kind, const TextCipher &cipher)
{
    QByteArray text;
    text.reserve(lines.size() * 448 + 2);
    text += '[';
    bool first = true;
    for (QObject *object : lines) {
        if (auto *line = qobject_cast<ProxyServerInfo *>(object)) {
            if (!first)
                text += ',';
            first = false;
            LineRecordFields::write(*line, kind, text);
        }
    }
    text += ']';
    return cipher.encrypt(text);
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
        LineRecordFields::setPing(*line, ProxyServerInfo::displayPing(generator));
        // An element that is not an object reads as a record with every key missing.
        LineRecordFields::read(*line, array.at(i).toObject(), kind, i, names);
        lines->append(line);
    }
    return doc;
}

} // namespace LineRecord
