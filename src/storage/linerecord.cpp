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
    static void copy(const ProxyServerInfo &line, LineRecord::Values &values);
    // The same for a line or a snapshot's values (the same member names).
    template <typename L> static void writeRecord(const L &line, Kind kind, QByteArray &out);
};

namespace {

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

} // namespace

// The keys in the sorted order in which a QJsonObject holds them.
template <typename L> void LineRecordFields::writeRecord(const L &l, Kind kind, QByteArray &out)
{
    const bool today = kind == Kind::Today;
    const bool todayOrPhone = today || kind == Kind::Phone;
    out += '{';
    if (today) {
        out.append("\"authType\":");
        appendNumber(out, l.m_authType);
        out += ',';
    }
    out.append("\"bindPort\":");
    appendNumber(out, l.m_bindPort);
    out.append(",\"bindTime\":");
    appendNumber(out, l.m_bindTime);
    if (todayOrPhone) {
        out.append(",\"bindType\":");
        appendNumber(out, l.m_bindType);
    }
    out.append(",\"city\":");
    appendText(out, l.m_city);
    out.append(",\"country\":");
    appendText(out, l.m_country);
    if (kind == Kind::Static) {
        out.append(",\"expire_time\":");
        appendNumber(out, l.m_expireTime);
    }
    out.append(",\"id\":");
    appendNumber(out, l.m_id);
    if (todayOrPhone) {
        out.append(",\"invalidTime\":");
        appendNumber(out, l.m_invalidTime);
    }
    out.append(",\"ip\":");
    appendText(out, l.m_ip);
    if (today) {
        out.append(",\"isCheck\":");
        appendBool(out, l.m_isCheck);
        out.append(",\"isFavorite\":");
        appendBool(out, l.m_isFavorite);
    }
    out.append(",\"isFromOtherDevice\":");
    appendBool(out, l.m_isFromOtherDevice);
    out.append(",\"iso\":");
    appendText(out, l.m_iso);
    out.append(",\"isp\":");
    appendText(out, l.m_isp);
    out.append(",\"onLine\":");
    appendBool(out, l.m_onLine);
    out.append(",\"postal\":");
    appendText(out, l.m_zip);
    out.append(",\"server\":");
    appendText(out, l.m_proxyIp);
    out.append(",\"server_region\":");
    appendText(out, l.m_region);
    out.append(",\"sessionId\":");
    appendText(out, l.m_sessionId);
    out.append(",\"sn\":");
    appendText(out, l.m_sn);
    out.append(",\"state\":");
    appendText(out, l.m_state);
    out += '}';
}

// The values of one line that its record stores, copied on the GUI thread so that the
// record can be written on another (the texts are shared, not copied).
struct LineRecord::Values
{
    int m_id = 0;
    int m_bindPort = 0;
    int m_bindTime = 0;
    int m_bindType = 0;
    int m_invalidTime = 0;
    int m_authType = 0;
    int m_expireTime = 0;
    bool m_onLine = false;
    bool m_isFromOtherDevice = false;
    bool m_isFavorite = false;
    bool m_isCheck = false;
    QString m_proxyIp;
    QString m_country;
    QString m_city;
    QString m_zip;
    QString m_isp;
    QString m_iso;
    QString m_sn;
    QString m_ip;
    QString m_state;
    QString m_sessionId;
    QString m_region;
};

void LineRecordFields::write(const ProxyServerInfo &line, Kind kind, QByteArray &out)
{
    writeRecord(line, kind, out);
}

void LineRecordFields::copy(const ProxyServerInfo &l, LineRecord::Values &v)
{
    v.m_id = l.m_id;
    v.m_bindPort = l.m_bindPort;
    v.m_bindTime = l.m_bindTime;
    v.m_bindType = l.m_bindType;
    v.m_invalidTime = l.m_invalidTime;
    v.m_authType = l.m_authType;
    v.m_expireTime = l.m_expireTime;
    v.m_onLine = l.m_onLine;
    v.m_isFromOtherDevice = l.m_isFromOtherDevice;
    v.m_isFavorite = l.m_isFavorite;
    v.m_isCheck = l.m_isCheck;
    v.m_proxyIp = l.m_proxyIp;
    v.m_country = l.m_country;
    v.m_city = l.m_city;
    v.m_zip = l.m_zip;
    v.m_isp = l.m_isp;
    v.m_iso = l.m_iso;
    v.m_sn = l.m_sn;
    v.m_ip = l.m_ip;
    v.m_state = l.m_state;
    v.m_sessionId = l.m_sessionId;
    v.m_region = l.m_region;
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

namespace {

// The token of "[r0,...,rn-1]" in `text`, record i ending at `ends[i]`: of the first records
// that fit in `limit` bytes when all of them do not.
QByteArray encipherWithin(const QByteArray &text, const QVector<int> &ends,
                          const TextCipher &cipher, qint64 limit, int *leftOut)
{
    QByteArray token = cipher.encrypt(text);
    int kept = ends.size();
    if (limit >= 0 && token.size() > limit) {
        // The token grows with the text at a fixed rate: start from the share that fits.
        kept = int(double(kept) * double(limit) / double(token.size()));
        for (;;) {
            kept = qBound(0, kept, ends.size() - 1);
            QByteArray part = text.left(kept > 0 ? ends.at(kept - 1) : 1);
            part += ']';
            token = cipher.encrypt(part);
            if (token.size() <= limit || kept == 0)
                break;
            kept -= qMax(1, kept / 200);
        }
    }
    if (leftOut)
        *leftOut = ends.size() - kept;
    return token;
}

} // namespace

QByteArray encodeList(const QList<QObject *> &lines, Kind kind, const TextCipher &cipher,
                      qint64 limit, int *leftOut)
{
    QByteArray text;
    text.reserve(lines.size() * 448 + 2);
    QVector<int> ends;
    ends.reserve(lines.size());
    text += '[';
    for (QObject *object : lines) {
        if (auto *line = qobject_cast<ProxyServerInfo *>(object)) {
            if (!ends.isEmpty())
                text += ',';
            LineRecordFields::write(*line, kind, text);
            ends.append(text.size());
        }
    }
    text += ']';
    return encipherWithin(text, ends, cipher, limit, leftOut);
}

Snapshot::Snapshot() = default;
Snapshot::~Snapshot() = default;
Snapshot::Snapshot(const Snapshot &) = default;
Snapshot &Snapshot::operator=(const Snapshot &) = default;

Snapshot snapshot(const QList<QObject *> &lines)
{
    Snapshot s;
    s.m_values.reserve(lines.size());
    // Tens of thousands of lines lie all over the heap: the next ones are asked for ahead.
    constexpr int kAhead = 8;
    for (int i = 0; i < lines.size(); ++i) {
        if (i + kAhead < lines.size())
            __builtin_prefetch(lines.at(i + kAhead));
        if (auto *line = qobject_cast<ProxyServerInfo *>(lines.at(i))) {
            s.m_values.append(Values());
            LineRecordFields::copy(*line, s.m_values.last());
        }
    }
    return s;
}

QByteArray encodeSnapshot(const Snapshot &lines, Kind kind, const TextCipher &cipher, qint64 limit,
                          int *leftOut)
{
    QByteArray text;
    text.reserve(lines.m_values.size() * 448 + 2);
    QVector<int> ends;
    ends.reserve(lines.m_values.size());
    text += '[';
    for (const Values &values : lines.m_values) {
        if (!ends.isEmpty())
            text += ',';
        LineRecordFields::writeRecord(values, kind, text);
        ends.append(text.size());
    }
    text += ']';
    return encipherWithin(text, ends, cipher, limit, leftOut);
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
