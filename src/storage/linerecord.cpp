#include "storage/linerecord.h"

#include "core/base/jsonscanner.h"
#include "model/proxyserverinfo.h"
#include "storage/textcipher.h"

#include <array>
#include <cstring>
#include <type_traits>

#include <charconv>

using LineRecord::Kind;

// The text of the records of a list as it is written: bytes put at a cursor, with room
// made ahead in large steps (an append to a QByteArray checks and may move its bytes on
// every call, which was most of the cost of writing a record).
class RecordText
{
public:
    explicit RecordText(int expected) : m_bytes(qMax(expected, 64), Qt::Uninitialized)
    {
        m_data = m_bytes.data();
    }
    int size() const { return m_size; }
    // Room for n more bytes at the cursor.
    char *room(int n)
    {
        if (m_size + n > m_bytes.size()) {
            m_bytes.resize(qMax(m_size + n, m_bytes.size() * 2));
            m_data = m_bytes.data();
        }
        return m_data + m_size;
    }
    void advance(int n) { m_size += n; }
    void append(const char *p, int n)
    {
        std::memcpy(room(n), p, size_t(n));
        m_size += n;
    }
    template <int N> void append(const char (&literal)[N]) { append(literal, N - 1); }
    RecordText &operator+=(char c)
    {
        *room(1) = c;
        ++m_size;
        return *this;
    }
    // The bytes written; the writer is done with them.
    QByteArray take()
    {
        m_bytes.truncate(m_size);
        return std::move(m_bytes);
    }

private:
    QByteArray m_bytes;
    char *m_data = nullptr;
    int m_size = 0;
};

// Reads and writes the fields of a line directly: the lines it fills are fresh, so nothing
// is connected to their change signals yet.
class LineRecordFields
{
public:
    static void setPing(ProxyServerInfo &line, int ping) { line.m_ping = ping; }
    // Fills the line from a record's view (a parsed object, or the spans of a scanned one).
    template <typename R>
    static void read(ProxyServerInfo &line, const R &r, Kind kind, int position,
                     const LineRecord::CountryNames &names);
    // Appends the compact JSON text of the line's record, byte for byte what QJsonDocument
    // writes for toJson(): keys in sorted order, texts escaped as it escapes them.
    static void write(const ProxyServerInfo &line, Kind kind, RecordText &out);
    static void copy(const ProxyServerInfo &line, LineRecord::Values &values);
    // The lines of a list's JSON read straight from its bytes and appended to `lines`, each
    // with its latency drawn from `generator`; false (and no line made) for JSON that the
    // document must read.
    static bool scan(const QByteArray &json, Kind kind, const LineRecord::CountryNames &names,
                     std::mt19937 &generator, QList<ProxyServerInfo *> *lines);
    // The same for a line or a snapshot's values (the same member names).
    template <typename L> static void writeRecord(const L &line, Kind kind, RecordText &out);
};

namespace {

void appendNumber(RecordText &out, int value)
{
    char *to = out.room(12);
    out.advance(int(std::to_chars(to, to + 12, value).ptr - to));
}

void appendBool(RecordText &out, bool value)
{
    if (value)
        out.append("true");
    else
        out.append("false");
}

void appendText(RecordText &out, const QString &text)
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
        char *to = out.room(n + 2);
        to[0] = '"';
        for (int j = 0; j < n; ++j)
            to[j + 1] = char(c[j].unicode());
        to[n + 1] = '"';
        out.advance(n + 2);
        return;
    }
    // Anything else is escaped and encoded by the JSON writer itself.
    const QByteArray one = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    out.append(one.constData() + 1, one.size() - 2);
}

} // namespace

// The keys in the sorted order in which a QJsonObject holds them.
template <typename L> void LineRecordFields::writeRecord(const L &l, Kind kind, RecordText &out)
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
    // A catalogue line makes its id when it is first read.
    if constexpr (std::is_same_v<L, ProxyServerInfo>)
        appendText(out, l.getSessionId());
    else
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

void LineRecordFields::write(const ProxyServerInfo &line, Kind kind, RecordText &out)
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
    v.m_sessionId = l.getSessionId(); // a catalogue line makes it now
    v.m_region = l.m_region;
}

// The keys of a record, in one table for both readers.
namespace RecordKey {
// In the order in which the writer writes them (a QJsonObject's sorted order).
enum Key
{
    AuthType,
    BindPort,
    BindTime,
    BindType,
    City,
    Country,
    ExpireTime,
    Id,
    InvalidTime,
    Ip,
    IsCheck,
    IsFavorite,
    IsFromOtherDevice,
    Iso,
    Isp,
    OnLine,
    Postal,
    Server,
    ServerRegion,
    SessionId,
    Sn,
    State,
    kKeys,
};
const char *const kNames[kKeys] = {
    "authType",          "bindPort",  "bindTime",    "bindType", "city",    "country",
    "expire_time",       "id",        "invalidTime", "ip",       "isCheck", "isFavorite",
    "isFromOtherDevice", "iso",       "isp",         "onLine",   "postal",  "server",
    "server_region",     "sessionId", "sn",          "state",
};
} // namespace RecordKey

namespace {

// A parsed record, read by the rules of the header.
class ObjectRecord
{
public:
    explicit ObjectRecord(const QJsonObject &r) : m_r(r) {}
    bool has(RecordKey::Key k) const { return !value(k).isUndefined(); }
    int integer(RecordKey::Key k, int missing = 0) const
    {
        return LineRecord::intValue(m_r, QLatin1String(RecordKey::kNames[k]), missing);
    }
    QString text(RecordKey::Key k) const { return value(k).toString(); }
    bool boolean(RecordKey::Key k) const
    {
        return LineRecord::boolValue(m_r, QLatin1String(RecordKey::kNames[k]));
    }

private:
    QJsonValue value(RecordKey::Key k) const
    {
        return m_r.value(QLatin1String(RecordKey::kNames[k]));
    }
    const QJsonObject &m_r;
};

} // namespace

// A record read from its bytes, by the same rules.
class ScannedRecord
{
public:
    using Span = JsonScan::Span;

    // `texts` shares the texts that repeat from line to line (places, providers, gateways).
    explicit ScannedRecord(JsonScan::TextCache &texts) : m_texts(texts) {}

    // The members of the object at the cursor; false for one the document must read (a
    // key given twice or written with escapes, a value it reads otherwise).
    bool read(JsonScan::Scanner &s)
    {
        if (!s.eat('{'))
            return false;
        if (s.eat('}'))
            return true;
        do {
            Span key;
            if (!s.string(&key) || key.escaped || !s.eat(':'))
                return false;
            const int k = keyOf(key);
            if (k < 0) {
                if (!s.value(1))
                    return false;
                continue;
            }
            if (m_seen & (1u << k))
                return false; // the document keeps one of them
            m_seen |= 1u << k;
            if (!s.value(1, &m_spans[k]))
                return false;
        } while (s.eat(','));
        return s.eat('}');
    }

    bool has(RecordKey::Key k) const { return m_seen & (1u << k); }
    int integer(RecordKey::Key k, int missing = 0) const
    {
        // A value of another type gives 0, as the document's reader has it.
        return has(k) ? JsonScan::intOf(m_spans[k], 0) : missing;
    }
    QString text(RecordKey::Key k) const
    {
        using namespace RecordKey;
        switch (k) {
        case Sn:
        case Ip:
        case SessionId:
            return JsonScan::text(m_spans[k]);
        default:
            return m_texts.text(m_spans[k]);
        }
    }
    bool boolean(RecordKey::Key k) const { return m_spans[k].type == Span::True; }

private:
    // The key's index, looked for from the one after the last found: a record as the
    // client writes it names them in the table's order.
    int keyOf(const Span &key)
    {
        static const auto lengths = [] {
            std::array<int, RecordKey::kKeys> l{};
            for (int i = 0; i < RecordKey::kKeys; ++i)
                l[size_t(i)] = int(std::strlen(RecordKey::kNames[i]));
            return l;
        }();
        for (int step = 0; step < RecordKey::kKeys; ++step) {
            const int i = (m_next + step) % RecordKey::kKeys;
            if (key.n == lengths[size_t(i)] &&
                std::memcmp(key.p, RecordKey::kNames[i], size_t(key.n)) == 0) {
                m_next = (i + 1) % RecordKey::kKeys;
                return i;
            }
        }
        return -1;
    }

    JsonScan::TextCache &m_texts;
    Span m_spans[RecordKey::kKeys];
    unsigned m_seen = 0;
    int m_next = 0;
};

bool LineRecordFields::scan(const QByteArray &json, Kind kind,
                            const LineRecord::CountryNames &names, std::mt19937 &generator,
                            QList<ProxyServerInfo *> *lines)
{
    JsonScan::Scanner s(json);
    if (!s.eat('['))
        return false;
    QList<ProxyServerInfo *> made;
    const auto fail = [&made] {
        qDeleteAll(made);
        return false;
    };
    JsonScan::TextCache texts;
    if (!s.eat(']')) {
        do {
            // An element that is not an object is left to the document.
            ScannedRecord record(texts);
            if (!record.read(s))
                return fail();
            auto *line = new ProxyServerInfo;
            setPing(*line, ProxyServerInfo::displayPing(generator));
            read(*line, record, kind, made.size(), names);
            made.append(line);
        } while (s.eat(','));
        if (!s.eat(']'))
            return fail();
    }
    if (!s.atEnd())
        return fail();
    lines->append(made);
    return true;
}

template <typename R>
void LineRecordFields::read(ProxyServerInfo &line, const R &r, Kind kind, int position,
                            const LineRecord::CountryNames &names)
{
    using namespace RecordKey;
    if (kind != Kind::Phone)
        line.m_id = r.integer(Id, position);
    line.m_proxyIp = r.text(Server);
    line.m_country = r.text(Country);
    if (names.en)
        line.countryEn = names.en->value(line.m_country);
    if (names.cn)
        line.countryCn = names.cn->value(line.m_country);
    line.m_city = r.text(City);
    line.m_zip = r.text(Postal);
    line.m_isp = r.text(Isp);
    line.m_iso = r.text(Iso);
    line.m_sn = r.text(Sn);
    line.m_ip = r.text(Ip);
    line.m_state = r.text(State);
    line.m_bindPort = r.integer(BindPort);
    line.m_bindTime = r.integer(BindTime);
    line.m_onLine = r.boolean(OnLine);
    line.m_sessionId = r.text(SessionId);
    line.m_isFromOtherDevice = r.boolean(IsFromOtherDevice);
    if (r.has(ServerRegion))
        line.m_region = r.text(ServerRegion);
    if (kind == Kind::Today || kind == Kind::Phone) {
        line.m_invalidTime = r.integer(InvalidTime);
        line.m_bindType = r.integer(BindType);
    }
    if (kind == Kind::Today) {
        line.m_authType = r.integer(AuthType);
        line.m_isFavorite = r.boolean(IsFavorite);
        line.m_isCheck = r.boolean(IsCheck);
    }
    if (kind == Kind::Static)
        line.m_expireTime = r.integer(ExpireTime);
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
    LineRecordFields::read(line, ObjectRecord(r), kind, position, names);
}

QByteArray encodeList(const QList<QObject *> &lines, Kind kind, const TextCipher &cipher)
{
    RecordText text(lines.size() * 448 + 2);
    bool first = true;
    text += '[';
    for (QObject *object : lines) {
        if (auto *line = qobject_cast<ProxyServerInfo *>(object)) {
            if (!first)
                text += ',';
            first = false;
            LineRecordFields::write(*line, kind, text);
        }
    }
    text += ']';
    return cipher.encrypt(text.take());
}

Snapshot::Snapshot() = default;
Snapshot::~Snapshot() = default;
Snapshot::Snapshot(const Snapshot &) = default;
Snapshot &Snapshot::operator=(const Snapshot &) = default;

void Snapshot::reserve(int count)
{
    m_values.reserve(count);
}

void Snapshot::append(const ProxyServerInfo &line)
{
    m_values.append(Values());
    LineRecordFields::copy(line, m_values.last());
}

QByteArray Snapshot::recordText(int i, Kind kind) const
{
    RecordText text(448);
    LineRecordFields::writeRecord(m_values.at(i), kind, text);
    return text.take();
}

int Snapshot::bindPort(int i) const
{
    return m_values.at(i).m_bindPort;
}

int Snapshot::bindTime(int i) const
{
    return m_values.at(i).m_bindTime;
}

bool scanList(const QByteArray &json, Kind kind, const CountryNames &names, std::mt19937 &generator,
              QList<ProxyServerInfo *> *lines)
{
    // The generator moves on only with lines made.
    std::mt19937 scanned = generator;
    if (!LineRecordFields::scan(json, kind, names, scanned, lines))
        return false;
    generator = scanned;
    return true;
}

Decoded parseList(const QByteArray &json, Kind kind, const CountryNames &names,
                  std::mt19937 &generator, QList<ProxyServerInfo *> *lines)
{
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isArray())
        return doc.isNull() ? Decoded::Unparsed : Decoded::NotList;
    const QJsonArray array = doc.array();
    lines->reserve(lines->size() + array.size());
    for (int i = 0; i < array.size(); ++i) {
        auto *line = new ProxyServerInfo;
        LineRecordFields::setPing(*line, ProxyServerInfo::displayPing(generator));
        // An element that is not an object reads as a record with every key missing.
        LineRecordFields::read(*line, ObjectRecord(array.at(i).toObject()), kind, i, names);
        lines->append(line);
    }
    return Decoded::List;
}

Decoded decodeList(const QByteArray &bytes, bool plain, const TextCipher &cipher, Kind kind,
                   const CountryNames &names, std::mt19937 &generator,
                   QList<ProxyServerInfo *> *lines)
{
    const QByteArray json = plain ? bytes : cipher.decrypt(bytes.trimmed());
    // The file as the client writes it is read from its bytes; anything else the way of the
    // document, which then decides.
    if (scanList(json, kind, names, generator, lines))
        return Decoded::List;
    return parseList(json, kind, names, generator, lines);
}

} // namespace LineRecord
