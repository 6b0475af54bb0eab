/*
 * Checks and reads JSON in place, with a cursor that each call advances. value() dispatches on the
 * first byte, recursing through objects and arrays, and fills a Span with where a text or number
 * lies in the buffer, without copying it. text() decodes a text span, TextCache shares decoded
 * texts by their raw bytes, and intOf converts a number span. Spans point into the scanned
 * QByteArray, which must outlive them.
 */
#include "core/base/jsonscanner.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace JsonScan {

namespace {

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

} // namespace

// On success the span covers the undecoded bytes between the quotes, and p sits past the closing
// quote; `escaped` tells text() whether decoding is needed.
bool Scanner::string(Span *s)
{
    if (!eat('"'))
        return false;
    s->p = p;
    s->escaped = false;
    s->type = Span::Text;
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
            // Five bytes are needed from the 'u': the 'u' itself and four hex digits.
            if (end - p < 5)
                return false;
            int v = 0;
            for (int i = 1; i <= 4; ++i) {
                const int h = hexValue(p[i]);
                if (h < 0)
                    return false;
                v = v * 16 + h;
            }
            // NUL and every surrogate, paired or lone, are refused.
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

bool Scanner::number(Span *s)
{
    ws();
    s->p = p;
    s->escaped = false;
    s->type = Span::Number;
    if (p < end && *p == '-')
        ++p;
    // A leading 0 stands alone: for "012" the span ends after the 0, and the '1' is left for the
    // caller's next check.
    if (p < end && *p == '0') {
        ++p;
    } else if (p < end && *p >= '1' && *p <= '9') {
        while (p < end && *p >= '0' && *p <= '9')
            ++p;
    } else {
        return false;
    }
    bool whole = true;
    if (p < end && *p == '.') {
        whole = false;
        ++p;
        if (p >= end || *p < '0' || *p > '9')
            return false;
        while (p < end && *p >= '0' && *p <= '9')
            ++p;
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        whole = false;
        ++p;
        if (p < end && (*p == '+' || *p == '-'))
            ++p;
        if (p >= end || *p < '0' || *p > '9')
            return false;
        while (p < end && *p >= '0' && *p <= '9')
            ++p;
    }
    s->n = int(p - s->p);
    // Short whole numbers are always within the doubles.
    if (whole && s->n <= 15)
        return true;
    // The general parser refuses a number beyond the doubles, and one that is not 0 but
    // comes out as 0 (an underflow, such as 1e-400).
    bool ok = false;
    const double d = QByteArray::fromRawData(s->p, s->n).toDouble(&ok);
    return ok && std::isfinite(d);
}

// Matches the word's exact bytes and advances past them; what follows is left to the caller's next
// check.
bool Scanner::literal(const char *word)
{
    const auto length = std::strlen(word);
    if (size_t(end - p) < length || std::memcmp(p, word, length) != 0)
        return false;
    p += length;
    return true;
}

bool Scanner::value(int depth, Span *text)
{
    // Each member or element is read at depth + 1, so nesting deeper than kMaxDepth fails instead
    // of recursing on.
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
        // A structure gets only its type; p and n stay null and 0.
        s.type = Span::Structure;
        ++p;
        if (eat('}'))
            return true;
        do {
            Span key;
            // Keys must be texts, and after a comma another member is required, so a trailing
            // comma fails.
            if (!string(&key) || !eat(':') || !value(depth + 1))
                return false;
        } while (eat(','));
        return eat('}');
    }
    case '[': {
        s.type = Span::Structure;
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
        s.type = Span::True;
        return literal("true");
    case 'f':
        s.type = Span::False;
        return literal("false");
    case 'n':
        s.type = Span::Null;
        return literal("null");
    default:
        return number(&s);
    }
}

QString text(const Span &s)
{
    if (!s.isText() || s.n == 0)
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

// Looks the still-escaped bytes up first, so a repeated text costs one lookup and no decoding. The
// stored key copies the bytes, since the span points into a body the cache may outlive.
QString TextCache::text(const Span &s)
{
    if (!s.isText() || s.n == 0)
        return QString();
    const auto found = m_texts.constFind(QByteArray::fromRawData(s.p, s.n));
    if (found != m_texts.constEnd())
        return found.value();
    const QString made = m_keep ? m_keep(JsonScan::text(s)) : JsonScan::text(s);
    m_texts.insert(QByteArray(s.p, s.n), made);
    return made;
}

int intOf(const Span &number, int fallback)
{
    if (number.type != Span::Number)
        return fallback;
    const auto inInt = [fallback](qint64 v) {
        return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()
                   ? int(v)
                   : fallback;
    };
    const char *c = number.p;
    const int n = number.n;
    const bool whole =
        std::none_of(c, c + n, [](char d) { return d == '.' || d == 'e' || d == 'E'; });
    // At most 18 characters fit 64 bits. For example, "-2147483649" gives v 2147483649, whose
    // negation is outside int, so the fallback is returned.
    if (whole && n <= 18) {
        // Fits 64 bits: an integer of the parser.
        qint64 v = 0;
        for (int i = c[0] == '-' ? 1 : 0; i < n; ++i)
            v = v * 10 + (c[i] - '0');
        return inInt(c[0] == '-' ? -v : v);
    }
    const QByteArray digits = QByteArray::fromRawData(c, n);
    if (whole) {
        bool ok = false;
        const qlonglong v = digits.toLongLong(&ok);
        if (ok)
            return inInt(v);
    }
    bool ok = false;
    const double d = digits.toDouble(&ok);
    if (!ok || !std::isfinite(d) || d < double(std::numeric_limits<int>::min()) ||
        d > double(std::numeric_limits<int>::max()))
        return fallback;
    // Only an exact whole double counts: "1e3" gives 1000, while "2.5" truncates to 2 and so gives
    // the fallback.
    const int i = int(d);
    return double(i) == d ? i : fallback;
}

} // namespace JsonScan
