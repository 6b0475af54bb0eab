#include "service/linelistscan.h"

#include <QHash>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// A text of the body as it stands between its quotes.
struct Span
{
    const char *p = nullptr;
    int n = 0;
    bool escaped = false;
    bool isText = false; // a JSON string; any other value reads as the empty text

    bool is(const char *literal) const
    {
        const int length = int(std::strlen(literal));
        return !escaped && n == length && std::memcmp(p, literal, size_t(length)) == 0;
    }
};

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

constexpr int kMaxDepth = 128;

class Scanner
{
public:
    explicit Scanner(const QByteArray &body) : p(body.constData()), end(p + body.size()) {}

    void ws()
    {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
            ++p;
    }
    bool at(char c)
    {
        ws();
        return p < end && *p == c;
    }
    bool eat(char c)
    {
        if (!at(c))
            return false;
        ++p;
        return true;
    }
    bool atEnd()
    {
        ws();
        return p == end;
    }

    // A JSON string at the cursor (after white space).
    bool string(Span *s)
    {
        if (!eat('"'))
            return false;
        s->p = p;
        s->escaped = false;
        s->isText = true;
        while (p < end) {
            const auto c = static_cast<unsigned char>(*p);
            if (c == '"') {
                s->n = int(p - s->p);
                ++p;
                return true;
            }
            // What the general parser would do with these is its own business.
            if (c < 0x20 || c >= 0x80)
                return false;
            if (c != '\\') {
                ++p;
                continue;
            }
            s->escaped = true;
            if (++p >= end)
                return false;
            switch (*p) {
            case '"':
            case '\\':
            case '/':
            case 'b':
            case 'f':
            case 'n':
            case 'r':
            case 't':
                ++p;
                break;
            case 'u': {
                if (end - p < 5)
                    return false;
                int v = 0;
                for (int i = 1; i <= 4; ++i) {
                    const int h = hexValue(p[i]);
                    if (h < 0)
                        return false;
                    v = v * 16 + h;
                }
                if (v == 0 || (v >= 0xD800 && v <= 0xDFFF))
                    return false;
                p += 5;
                break;
            }
            default:
                return false;
            }
        }
        return false;
    }

    // A number by the JSON grammar.
    bool number(Span *s)
    {
        ws();
        s->p = p;
        s->isText = false;
        if (p < end && *p == '-')
            ++p;
        if (p < end && *p == '0') {
            ++p;
        } else if (p < end && *p >= '1' && *p <= '9') {
            while (p < end && *p >= '0' && *p <= '9')
                ++p;
        } else {
            return false;
        }
        if (p < end && *p == '.') {
            ++p;
            if (p >= end || *p < '0' || *p > '9')
                return false;
            while (p < end && *p >= '0' && *p <= '9')
                ++p;
        }
        if (p < end && (*p == 'e' || *p == 'E')) {
            ++p;
            if (p < end && (*p == '+' || *p == '-'))
                ++p;
            if (p >= end || *p < '0' || *p > '9')
                return false;
            while (p < end && *p >= '0' && *p <= '9')
                ++p;
        }
        s->n = int(p - s->p);
        // The general parser refuses a number beyond the doubles, and one that is not 0 but
        // comes out as 0 (an underflow, such as 1e-400).
        bool ok = false;
        const double d = QByteArray::fromRawData(s->p, s->n).toDouble(&ok);
        return ok && std::isfinite(d);
    }

    bool literal(const char *word)
    {
        const auto length = std::strlen(word);
        if (size_t(end - p) < length || std::memcmp(p, word, length) != 0)
            return false;
        p += length;
        return true;
    }

    // Any value, checked and passed over; `text` gets a string's span.
    bool value(int depth, Span *text = nullptr)
    {
        if (depth > kMaxDepth)
            return false;
        ws();
        if (p >= end)
            return false;
        Span ignored;
        Span &s = text ? *text : ignored;
        s = Span();
        switch (*p) {
        case '"':
            return string(&s);
        case '{': {
            ++p;
            if (eat('}'))
                return true;
            do {
                Span key;
                if (!string(&key) || !eat(':') || !value(depth + 1))
                    return false;
            } while (eat(','));
            return eat('}');
        }
        case '[': {
            ++p;
            if (eat(']'))
                return true;
            do {
                if (!value(depth + 1))
                    return false;
            } while (eat(','));
            return eat(']');
        }
        case 't':
            return literal("true");
        case 'f':
            return literal("false");
        case 'n':
            return literal("null");
        default:
            return number(&s);
        }
    }

    const char *p;
    const char *end;
};

QString decode(const Span &s)
{
    if (!s.isText || s.n == 0)
        return QString();
    if (!s.escaped)
        return QString::fromLatin1(s.p, s.n);
    QString out;
    out.reserve(s.n);
    for (const char *c = s.p, *end = s.p + s.n; c < end; ++c) {
        if (*c != '\\') {
            out += QLatin1Char(*c);
            continue;
        }
        ++c;
        switch (*c) {
        case 'b':
            out += QLatin1Char('\b');
            break;
        case 'f':
            out += QLatin1Char('\f');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'u': {
            int v = 0;
            for (int i = 1; i <= 4; ++i)
                v = v * 16 + hexValue(c[i]);
            out += QChar(ushort(v));
            c += 4;
            break;
        }
        default: // '"', '\\', '/'
            out += QLatin1Char(*c);
            break;
        }
    }
    return out;
}

// QJsonValue::toInt(-1) of a number as the JSON parser stores it: a whole literal that
// fits 64 bits as an integer, anything else as a double.
int codeOf(const Span &number)
{
    const QByteArray text = QByteArray::fromRawData(number.p, number.n);
    if (!text.contains('.') && !text.contains('e') && !text.contains('E')) {
        bool ok = false;
        const qlonglong n = text.toLongLong(&ok);
        if (ok)
            return n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max()
                       ? int(n)
                       : -1;
    }
    bool ok = false;
    const double d = text.toDouble(&ok);
    if (!ok || !std::isfinite(d) || d < double(std::numeric_limits<int>::min()) ||
        d > double(std::numeric_limits<int>::max()))
        return -1;
    const int i = int(d);
    return double(i) == d ? i : -1;
}

// The texts that repeat from row to row: the pool's copy of each, looked up once per reply
// by its bytes.
class RepeatedTexts
{
public:
    explicit RepeatedTexts(LineListReply::TextPool &pool) : m_pool(pool) {}

    QString text(const Span &s)
    {
        if (!s.isText || s.n == 0)
            return QString();
        const auto found = m_texts.constFind(QByteArray::fromRawData(s.p, s.n));
        if (found != m_texts.constEnd())
            return found.value();
        const QString made = m_pool.shared(decode(s));
        m_texts.insert(QByteArray(s.p, s.n), made);
        return made;
    }

private:
    LineListReply::TextPool &m_pool;
    QHash<QByteArray, QString> m_texts;
};

enum RowKey
{
    Country,
    City,
    Postal,
    Isp,
    Iso,
    Server,
    Sn,
    Ip,
    Region,
    State,
    PoolTag,
    Operator,
    kRowKeys,
};

int rowKeyOf(const Span &key)
{
    static const char *const names[kRowKeys] = {"country",       "city",   "postal",   "isp",
                                                "iso",           "server", "sn",       "ip",
                                                "server_region", "state",  "pool_tag", "operator"};
    if (key.escaped)
        return -2;
    for (int i = 0; i < kRowKeys; ++i) {
        if (key.is(names[i]))
            return i;
    }
    return -1;
}

// One object element of "data": its texts, or false when the general path must read it.
bool rowTexts(Scanner &s, RepeatedTexts &repeated, LineListReply::RowTexts *t)
{
    Span spans[kRowKeys];
    unsigned seen = 0;
    if (!s.eat('{'))
        return false;
    if (!s.eat('}')) {
        do {
            Span key;
            if (!s.string(&key) || !s.eat(':'))
                return false;
            const int k = rowKeyOf(key);
            if (k == -2)
                return false;
            if (k < 0) {
                if (!s.value(1))
                    return false;
                continue;
            }
            if (seen & (1u << k))
                return false; // the general path keeps the last of them
            seen |= 1u << k;
            if (!s.value(1, &spans[k]))
                return false;
        } while (s.eat(','));
        if (!s.eat('}'))
            return false;
    }
    t->country = repeated.text(spans[Country]);
    t->city = repeated.text(spans[City]);
    t->postal = decode(spans[Postal]);
    t->isp = repeated.text(spans[Isp]);
    t->iso = repeated.text(spans[Iso]);
    t->server = decode(spans[Server]);
    t->sn = decode(spans[Sn]);
    t->ip = decode(spans[Ip]);
    t->hasRegion = seen & (1u << Region);
    t->region = repeated.text(spans[Region]);
    t->state = repeated.text(spans[State]);
    t->poolTag = repeated.text(spans[PoolTag]);
    t->op = repeated.text(spans[Operator]);
    return true;
}

} // namespace

namespace LineListScan {

bool read(const QByteArray &body, const LineListReply::Context &ctx, Result *result)
{
    Scanner s(body);
    if (!s.eat('{') || s.eat('}'))
        return false; // not an object, or an empty one
    LineListReply &reply = result->reply;
    reply = LineListReply();
    result->dataSize = 0;
    bool seenCode = false;
    bool seenMsg = false;
    bool seenData = false;
    LineListReply::TextPool ownPool;
    LineListReply::TextPool *pool = ctx.pool ? ctx.pool : &ownPool;
    std::mt19937 rng(ctx.seed);
    LineListReply::CountryCache countries;
    RepeatedTexts repeated(*pool);
    do {
        Span key;
        if (!s.string(&key) || key.escaped || !s.eat(':'))
            return false;
        if (key.is("code")) {
            if (seenCode)
                return false;
            seenCode = true;
            Span v;
            if (!s.value(1, &v))
                return false;
            reply.code = !v.isText && v.n > 0 && (v.p[0] == '-' || (v.p[0] >= '0' && v.p[0] <= '9'))
                             ? codeOf(v)
                             : -1;
        } else if (key.is("msg")) {
            if (seenMsg)
                return false;
            seenMsg = true;
            Span v;
            if (!s.value(1, &v))
                return false;
            reply.msg = decode(v);
        } else if (key.is("data")) {
            if (seenData)
                return false;
            seenData = true;
            if (!s.at('[')) {
                if (!s.value(1))
                    return false;
                continue;
            }
            // Rows only for a reply that has not failed by then; a "code" after the data
            // decides at the end.
            const bool rows = !seenCode || reply.code == 0;
            if (rows) {
                pool->trim();
                if (ctx.sessionIds)
                    ctx.sessionIds->trim();
            }
            ++s.p;
            if (s.eat(']'))
                continue;
            int index = 0;
            do {
                if (rows && s.at('{')) {
                    LineListReply::RowTexts t;
                    if (!rowTexts(s, repeated, &t))
                        return false;
                    reply.rows.append(LineListReply::buildRow(
                        std::move(t), index, rng, ctx, pool,
                        reply.rows.isEmpty() ? nullptr : &reply.rows.last(), &countries, true));
                } else if (!s.value(1)) {
                    return false;
                }
                ++index;
            } while (s.eat(','));
            if (!s.eat(']'))
                return false;
            result->dataSize = index;
        } else if (!s.value(1)) {
            return false;
        }
    } while (s.eat(','));
    if (!s.eat('}') || !s.atEnd())
        return false;
    if (!reply.isSuccess())
        reply.rows.clear();
    return true;
}

} // namespace LineListScan
