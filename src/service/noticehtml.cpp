#include "service/noticehtml.h"

#include <QHash>
#include <QStringList>

namespace NoticeHtml {

namespace {

bool isSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\r') || c == QLatin1Char('\f');
}

// Where the tag that opens at `start` ends (one past its ">"), with quoted values skipped
// as the rich-text parser skips them; the text's end when it never closes.
int tagEnd(const QString &html, int start)
{
    QChar quote;
    for (int i = start; i < html.size(); ++i) {
        const QChar c = html.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('>')) {
            return i + 1;
        }
    }
    return html.size();
}

// One attribute of a tag's text (the text after the tag's name): where it starts and
// ends in that text, and its value.
struct Attribute
{
    int start = -1; // -1: the tag has no such attribute
    int end = -1;
    QString value;
};

Attribute attributeOf(const QString &tag, const QString &wanted, int from = 0)
{
    int i = from;
    const int n = tag.size();
    while (i < n) {
        while (i < n && (isSpace(tag.at(i)) || tag.at(i) == QLatin1Char('/')))
            ++i;
        const int nameStart = i;
        while (i < n && !isSpace(tag.at(i)) && tag.at(i) != QLatin1Char('=') &&
               tag.at(i) != QLatin1Char('>') && tag.at(i) != QLatin1Char('/'))
            ++i;
        const QString name = tag.mid(nameStart, i - nameStart);
        while (i < n && isSpace(tag.at(i)))
            ++i;
        QString value;
        if (i < n && tag.at(i) == QLatin1Char('=')) {
            ++i;
            while (i < n && isSpace(tag.at(i)))
                ++i;
            if (i < n && (tag.at(i) == QLatin1Char('"') || tag.at(i) == QLatin1Char('\''))) {
                const QChar quote = tag.at(i++);
                const int valueStart = i;
                while (i < n && tag.at(i) != quote)
                    ++i;
                value = tag.mid(valueStart, i - valueStart);
                if (i < n)
                    ++i;
            } else {
                const int valueStart = i;
                while (i < n && !isSpace(tag.at(i)) && tag.at(i) != QLatin1Char('>'))
                    ++i;
                value = tag.mid(valueStart, i - valueStart);
            }
        }
        if (!name.isEmpty() && name.compare(wanted, Qt::CaseInsensitive) == 0)
            return Attribute{nameStart, i, value};
        if (name.isEmpty() && i == nameStart)
            ++i; // a stray character; go on
    }
    return Attribute();
}

// Sources the program itself provides; everything else (a web address, a protocol-relative
// or relative address, an escaped scheme) counts as remote.
bool isLocalSource(const QString &src)
{
    const QString s = src.trimmed();
    return s.startsWith(QLatin1String("qrc:"), Qt::CaseInsensitive) ||
           s.startsWith(QLatin1String(":/")) ||
           s.startsWith(QLatin1String("data:image/"), Qt::CaseInsensitive);
}

// The value of an ASCII digit in base 10 or 16; -1 for any other character.
int digitValue(QChar c, int base)
{
    const ushort u = c.unicode();
    int v = -1;
    if (u >= '0' && u <= '9')
        v = u - '0';
    else if (u >= 'a' && u <= 'f')
        v = u - 'a' + 10;
    else if (u >= 'A' && u <= 'F')
        v = u - 'A' + 10;
    return v < base ? v : -1;
}

void appendCodePoint(QString &out, uint code)
{
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        code = 0xFFFD;
    if (QChar::requiresSurrogates(code)) {
        out += QChar(QChar::highSurrogate(code));
        out += QChar(QChar::lowSurrogate(code));
    } else {
        out += QChar(ushort(code));
    }
}

// An attribute value as the text view reads it: character references ("&#114;", "&#x72;",
// "&amp;" and the like) replaced by their characters. A reference without its ";" is
// read as well, which only ever finds more than the view does.
QString decodeEntities(const QString &value)
{
    static const QHash<QString, QChar> named{
        {QStringLiteral("amp"), QLatin1Char('&')},   {QStringLiteral("lt"), QLatin1Char('<')},
        {QStringLiteral("gt"), QLatin1Char('>')},    {QStringLiteral("quot"), QLatin1Char('"')},
        {QStringLiteral("apos"), QLatin1Char('\'')}, {QStringLiteral("nbsp"), QChar(0xA0)},
    };
    QString out;
    out.reserve(value.size());
    const int n = value.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = value.at(i);
        if (c != QLatin1Char('&')) {
            out += c;
            continue;
        }
        int j = i + 1;
        if (j < n && value.at(j) == QLatin1Char('#')) {
            ++j;
            const int base =
                j < n && (value.at(j) == QLatin1Char('x') || value.at(j) == QLatin1Char('X')) ? 16
                                                                                              : 10;
            if (base == 16)
                ++j;
            const int digitsStart = j;
            uint code = 0;
            for (int d; j < n && (d = digitValue(value.at(j), base)) >= 0; ++j) {
                if (code <= 0x10FFFF)
                    code = code * uint(base) + uint(d);
            }
            if (j == digitsStart) {
                out += c;
                continue;
            }
            if (j < n && value.at(j) == QLatin1Char(';'))
                ++j;
            appendCodePoint(out, code);
            i = j - 1;
            continue;
        }
        while (j < n && value.at(j).isLetterOrNumber())
            ++j;
        const auto found = named.constFind(value.mid(i + 1, j - i - 1).toLower());
        if (found == named.constEnd()) {
            out += c;
            continue;
        }
        if (j < n && value.at(j) == QLatin1Char(';'))
            ++j;
        out += *found;
        i = j - 1;
    }
    return out;
}

// A piece of CSS as its scanner reads it, for finding "url(": comments dropped, escapes
// ("\75", "u\rl") replaced by their characters, white space dropped, lower case.
QString cssForSearch(const QString &css)
{
    QString out;
    out.reserve(css.size());
    const int n = css.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = css.at(i);
        if (c == QLatin1Char('/') && i + 1 < n && css.at(i + 1) == QLatin1Char('*')) {
            const int close = css.indexOf(QLatin1String("*/"), i + 2);
            if (close < 0)
                break;
            i = close + 1;
            continue;
        }
        if (c == QLatin1Char('\\') && i + 1 < n) {
            int j = i + 1;
            uint code = 0;
            for (int d; j < n && j < i + 7 && (d = digitValue(css.at(j), 16)) >= 0; ++j)
                code = code * 16 + uint(d);
            if (j > i + 1) {
                if (j < n && isSpace(css.at(j)))
                    ++j;
                appendCodePoint(out, code);
                i = j - 1;
            } else {
                out += css.at(i + 1);
                ++i;
            }
            continue;
        }
        if (!isSpace(c))
            out += c;
    }
    return out.toLower();
}

bool namesUrl(const QString &css)
{
    return cssForSearch(css).contains(QLatin1String("url("));
}

// The declarations of a style text (split at ";" outside quotes, brackets and comments).
QStringList declarations(const QString &css)
{
    QStringList parts;
    QChar quote;
    int depth = 0;
    int start = 0;
    const int n = css.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = css.at(i);
        if (c == QLatin1Char('\\')) {
            ++i;
        } else if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('/') && i + 1 < n && css.at(i + 1) == QLatin1Char('*')) {
            const int close = css.indexOf(QLatin1String("*/"), i + 2);
            i = close < 0 ? n : close + 1;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            depth = qMax(0, depth - 1);
        } else if (c == QLatin1Char(';') && depth == 0) {
            parts << css.mid(start, i - start);
            start = i + 1;
        }
    }
    parts << css.mid(start);
    return parts;
}

// A style text without its declarations that name a picture by "url(...)". What is left is
// checked once more as a whole, so that pieces cannot join into a "url(" again (a comment
// opened in one and closed in another); then nothing is left.
QString withoutUrls(const QString &css)
{
    QStringList kept;
    for (const QString &d : declarations(css)) {
        if (!namesUrl(d) && !d.trimmed().isEmpty())
            kept << d.trimmed();
    }
    const QString text = kept.join(QLatin1Char(';'));
    return namesUrl(text) ? QString() : text;
}

QString attributeText(const QString &value)
{
    QString escaped = value;
    escaped.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    escaped.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    escaped.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    escaped.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return escaped;
}

// Removes the attribute with the blanks before it; returns where the text after it now
// starts, so that the search for the next one begins there.
int removeAttribute(QString &attributes, Attribute a)
{
    while (a.start > 0 && isSpace(attributes.at(a.start - 1)))
        --a.start;
    attributes.remove(a.start, a.end - a.start);
    return a.start;
}

// Where a <style> element that starts with its tag ending at `from` ends: one past the ">"
// of its "</style>", or the text's end when it never closes (the view shows nothing of
// an unclosed one either).
int styleElementEnd(const QString &html, int from)
{
    for (int i = html.indexOf(QLatin1String("</"), from); i >= 0;
         i = html.indexOf(QLatin1String("</"), i + 2)) {
        const int nameEnd = i + 2 + 5;
        if (html.midRef(i + 2, 5).compare(QLatin1String("style"), Qt::CaseInsensitive) == 0 &&
            (nameEnd >= html.size() || !html.at(nameEnd).isLetterOrNumber()))
            return tagEnd(html, nameEnd);
    }
    return html.size();
}

bool isSelfClosed(const QString &attributes)
{
    QString t = attributes.trimmed();
    if (t.endsWith(QLatin1Char('>')))
        t.chop(1);
    return t.trimmed().endsWith(QLatin1Char('/'));
}

} // namespace

QString stripRemoteImages(const QString &html)
{
    static const QString src = QStringLiteral("src");
    static const QString background = QStringLiteral("background");
    static const QString style = QStringLiteral("style");
    QString out;
    out.reserve(html.size());
    int pos = 0;
    while (pos < html.size()) {
        const int open = html.indexOf(QLatin1Char('<'), pos);
        if (open < 0)
            break;
        int nameEnd = open + 1;
        while (nameEnd < html.size() && html.at(nameEnd).isLetterOrNumber())
            ++nameEnd;
        if (nameEnd == open + 1) {
            // No tag opens here ("</", "<!", a lone "<").
            out += html.mid(pos, nameEnd - pos);
            pos = nameEnd;
            continue;
        }
        const int end = tagEnd(html, nameEnd);
        const QStringRef name = html.midRef(open + 1, nameEnd - open - 1);
        QString attributes = html.mid(nameEnd, end - nameEnd);
        out += html.mid(pos, open - pos);
        pos = end;
        if (name.compare(QLatin1String("img"), Qt::CaseInsensitive) == 0) {
            const Attribute source = attributeOf(attributes, src);
            if (source.start < 0 || isLocalSource(source.value))
                out += html.mid(open, end - open);
            continue;
        }
        // A style sheet can name pictures (and other style sheets) anywhere in it: the
        // element goes with its content. "<style/>" is only the tag, as the view reads it.
        if (name.compare(style, Qt::CaseInsensitive) == 0) {
            if (!isSelfClosed(attributes))
                pos = styleElementEnd(html, end);
            continue;
        }
        // The text view also loads the picture that a "background" attribute names (of a
        // table, a cell or the body): the attribute goes, the element stays.
        for (Attribute a = attributeOf(attributes, background); a.start >= 0;
             a = attributeOf(attributes, background, a.start)) {
            if (isLocalSource(a.value)) {
                a.start = a.end;
                continue;
            }
            a.start = removeAttribute(attributes, a);
        }
        // And the pictures its style names ("background-image: url(...)"): those
        // declarations go, the others stay.
        for (Attribute a = attributeOf(attributes, style); a.start >= 0;
             a = attributeOf(attributes, style, a.start)) {
            const QString css = decodeEntities(a.value);
            if (!namesUrl(css)) {
                a.start = a.end;
                continue;
            }
            const QString kept = withoutUrls(css);
            if (kept.isEmpty()) {
                a.start = removeAttribute(attributes, a);
                continue;
            }
            const QString replacement = attributes.mid(a.start, 5) + QStringLiteral("=\"") +
                                        attributeText(kept) + QLatin1Char('"');
            attributes.replace(a.start, a.end - a.start, replacement);
            a.start += replacement.size();
        }
        out += html.mid(open, nameEnd - open) + attributes;
    }
    out += html.mid(pos);
    return out;
}

} // namespace NoticeHtml
