#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstring>
#include <functional>

// Reads JSON straight from its bytes, for readers of a known shape that would otherwise
// build a whole QJsonDocument and then look every key up in it. It reads only what it
// reads exactly as QJsonDocument::fromJson does: texts of printable ASCII (the JSON escapes
// included, but no NUL and no surrogate), numbers the parser takes, nesting of at most
// kMaxDepth. On anything else a call returns false, and the caller takes the general path,
// which then decides.
namespace JsonScan {

constexpr int kMaxDepth = 128;

// A value of the body as it stands in the bytes.
struct Span
{
    enum Type
    {
        None, // not read yet
        Text,
        Number,
        True,
        False,
        Null,
        Structure, // an object or an array
    };
    const char *p = nullptr; // a text's bytes between its quotes, a number's digits
    int n = 0;
    bool escaped = false;
    Type type = None;

    bool isText() const { return type == Text; }
    bool is(const char *literal) const
    {
        const int length = int(std::strlen(literal));
        return !escaped && n == length && std::memcmp(p, literal, size_t(length)) == 0;
    }
};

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
    bool string(Span *s);
    // A number by the JSON grammar that the general parser takes.
    bool number(Span *s);
    // Any value, checked and passed over; `s` (when given) gets what it was.
    bool value(int depth, Span *s = nullptr);

    const char *p;
    const char *end;

private:
    bool literal(const char *word);
};

// The text of a span: the empty text for anything but a text.
QString text(const Span &s);

// The texts of spans, each distinct text made once: a text that repeats from record to
// record is looked up by its bytes and shared.
class TextCache
{
public:
    // `keep` turns a text made for the first time into the one kept and handed out (the
    // text itself when empty).
    explicit TextCache(std::function<QString(const QString &)> keep = {}) : m_keep(std::move(keep))
    {
    }
    QString text(const Span &s);

private:
    std::function<QString(const QString &)> m_keep;
    QHash<QByteArray, QString> m_texts;
};

// QJsonValue::toInt(fallback) of a number span as the JSON parser stores it (a whole
// literal that fits 64 bits as an integer, anything else as a double): its value when it
// is a whole number within int, else `fallback`.
int intOf(const Span &number, int fallback);

} // namespace JsonScan
