#include "service/noticehtml.h"

#include <QHash>
#include <QStringList>

namespace NoticeHtml {

namespace {

// The text is read the way the rich-text view's parser reads it, so that what is kept here
// is what the view shows: every "<" opens a tag; a tag's name, its attribute names and its
// unquoted or double-quoted values have their character references replaced; a tag ends
// at the first ">" after its attributes; "<!--" opens a comment that ends at "-->". Each
// tag is then read on its own (its text from "<" to ">" decides everything about it), so
// dropping a tag or an attribute never makes a new one out of the text around it.

const QHash<QString, QChar> &namedEntities()
{
    static const QHash<QString, QChar> named{
        {QStringLiteral("amp"), QLatin1Char('&')},   {QStringLiteral("lt"), QLatin1Char('<')},
        {QStringLiteral("gt"), QLatin1Char('>')},    {QStringLiteral("quot"), QLatin1Char('"')},
        {QStringLiteral("apos"), QLatin1Char('\'')}, {QStringLiteral("nbsp"), QChar(0xA0)},
    };
    return named;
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

// The character reference after an "&" at `*pos` (one past the "&"), read as the view
// reads it: up to a ";" within 9 characters and no white space; "&" alone otherwise, with
// `*pos` left where it was.
QString entityAt(const QString &s, int *pos)
{
    const int recover = *pos;
    QString entity;
    int p = recover;
    while (p < s.size()) {
        const QChar c = s.at(p++);
        if (c.isSpace() || p - recover > 9)
            return QStringLiteral("&");
        if (c == QLatin1Char(';'))
            break;
        entity += c;
    }
    const auto named = namedEntities().constFind(entity);
    if (named != namedEntities().constEnd()) {
        *pos = p;
        return QString(*named);
    }
    if (entity.size() > 1 && entity.at(0) == QLatin1Char('#')) {
        QString digits = entity.mid(1);
        int base = 10;
        if (digits.at(0).toLower() == QLatin1Char('x')) {
            digits.remove(0, 1);
            base = 16;
        }
        bool ok = false;
        const uint code = digits.toUInt(&ok, base);
        if (ok) {
            QString out;
            appendCodePoint(out, code);
            *pos = p;
            return out;
        }
    }
    return QStringLiteral("&");
}

// The value of an ASCII digit in base 16; -1 for any other character.
int hexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Character references replaced wherever they are, also without their ";": finds more
// than the view reads, never less.
QString decodeLeniently(const QString &text)
{
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString out;
    out.reserve(text.size());
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('&')) {
            out += c;
            continue;
        }
        int j = i + 1;
        if (j < n && text.at(j) == QLatin1Char('#')) {
            ++j;
            const bool hex =
                j < n && (text.at(j) == QLatin1Char('x') || text.at(j) == QLatin1Char('X'));
            if (hex)
                ++j;
            const int start = j;
            while (j < n && j - start < 8 && hexValue(text.at(j)) >= 0 &&
                   (hex || hexValue(text.at(j)) < 10))
                ++j;
            if (j == start) {
                out += c;
                continue;
            }
            appendCodePoint(out, text.mid(start, j - start).toUInt(nullptr, hex ? 16 : 10));
        } else {
            while (j < n && text.at(j).isLetterOrNumber())
                ++j;
            const auto named = namedEntities().constFind(text.mid(i + 1, j - i - 1).toLower());
            if (named == namedEntities().constEnd()) {
                out += c;
                continue;
            }
            out += *named;
        }
        if (j < n && text.at(j) == QLatin1Char(';'))
            ++j;
        i = j - 1;
    }
    return out;
}

// A word of a tag (its name, an attribute's name or value) at `*pos`, as the view reads it.
QString wordAt(const QString &s, int *pos)
{
    QString word;
    const int n = s.size();
    int &p = *pos;
    if (p < n && s.at(p) == QLatin1Char('"')) {
        ++p;
        while (p < n) {
            const QChar c = s.at(p++);
            if (c == QLatin1Char('"'))
                break;
            if (c == QLatin1Char('&'))
                word += entityAt(s, &p);
            else
                word += c;
        }
    } else if (p < n && s.at(p) == QLatin1Char('\'')) {
        ++p;
        while (p < n) {
            const QChar c = s.at(p++);
            // \' does not end the value.
            if (c == QLatin1Char('\\') && p < n && s.at(p) == QLatin1Char('\'')) {
                word += s.at(p++);
                continue;
            }
            if (c == QLatin1Char('\''))
                break;
            word += c;
        }
    } else {
        while (p < n) {
            const QChar c = s.at(p);
            // A "/" is part of the word, also before the ">": the view reads "<img/>" as a
            // tag named "img/", and "src=a.png/>" as the source "a.png/".
            if (c == QLatin1Char('>') || c == QLatin1Char('<') || c == QLatin1Char('=') ||
                c.isSpace())
                break;
            ++p;
            if (c == QLatin1Char('&'))
                word += entityAt(s, &p);
            else
                word += c;
        }
    }
    return word;
}

void skipSpace(const QString &s, int *pos)
{
    while (*pos < s.size() && s.at(*pos).isSpace())
        ++*pos;
}

struct Attribute
{
    int start = 0; // where its name starts
    int end = 0;   // one past its value (or its name, without a value)
    QString name;  // lower case
    QString value;
};

enum class Kind
{
    Start,
    Close,
    Other, // a comment or a declaration ("<!...>")
};

struct Tag
{
    Kind kind = Kind::Other;
    int end = 0;         // one past its ">" (or the text's end)
    int nameEnd = 0;     // one past its name
    bool hasEnd = false; // it has its ">"
    QString name;
    QList<Attribute> attributes;
    bool closed = false;      // a "/" at the end of its name or before its ">"
    bool slashInTail = false; // the "/" is before its ">"
};

// The tag that opens with the "<" at `start`.
Tag tagAt(const QString &s, int start)
{
    const int n = s.size();
    Tag tag;
    int p = start + 1;
    skipSpace(s, &p);
    if (p < n && s.at(p) == QLatin1Char('!')) {
        ++p;
        // The view takes "<!-" and one more character for the start of a comment.
        if (p + 1 < n && s.at(p) == QLatin1Char('-')) {
            const int close = s.indexOf(QLatin1String("-->"), p + 2);
            p = close < 0 ? n : close + 3;
        } else {
            while (p < n && s.at(p++) != QLatin1Char('>')) {
            }
        }
        tag.end = p;
        return tag;
    }
    if (p < n && s.at(p) == QLatin1Char('/')) {
        ++p;
        tag.kind = Kind::Close;
        tag.name = wordAt(s, &p).toLower().trimmed();
        while (p < n && s.at(p++) != QLatin1Char('>')) {
        }
        tag.end = p;
        return tag;
    }
    tag.kind = Kind::Start;
    tag.name = wordAt(s, &p).toLower();
    tag.nameEnd = p;
    // "<style/>": no element of that name for the view, so nothing follows as its content.
    tag.closed = tag.name.endsWith(QLatin1Char('/'));
    // Only a tag whose name is followed by white space has attributes.
    if (p < n && s.at(p).isSpace()) {
        while (p < n) {
            skipSpace(s, &p);
            if (p >= n || s.at(p) == QLatin1Char('>') || s.at(p) == QLatin1Char('/'))
                break;
            Attribute a;
            a.start = p;
            a.name = wordAt(s, &p).toLower();
            if (a.name.isEmpty())
                break;
            const int nameEnd = p;
            skipSpace(s, &p);
            a.value = QStringLiteral("1");
            if (p < n && s.at(p) == QLatin1Char('=')) {
                ++p;
                skipSpace(s, &p);
                a.value = wordAt(s, &p);
                a.end = p;
            } else {
                a.end = nameEnd;
            }
            if (!a.value.isEmpty())
                tag.attributes.append(a);
        }
    }
    while (p < n && s.at(p) != QLatin1Char('>')) {
        if (s.at(p) == QLatin1Char('/'))
            tag.closed = tag.slashInTail = true;
        ++p;
    }
    tag.hasEnd = p < n;
    tag.end = p < n ? p + 1 : n;
    return tag;
}

// A name of a tag or an attribute; also with "/" after it, which the view reads as another
// name, so that a slip here only ever drops more.
bool isNamed(const QString &name, const char *wanted)
{
    for (QString n : {name, decodeLeniently(name).toLower()}) {
        while (n.endsWith(QLatin1Char('/')))
            n.chop(1);
        if (n == QLatin1String(wanted))
            return true;
    }
    return false;
}

// Sources the program itself provides; everything else (a web address, a protocol-relative
// or relative address, an escaped scheme) counts as remote.
bool isLocalSource(const QString &src)
{
    for (const QString &s : {src.trimmed(), decodeLeniently(src).trimmed()}) {
        if (!s.startsWith(QLatin1String("qrc:"), Qt::CaseInsensitive) &&
            !s.startsWith(QLatin1String(":/")) &&
            !s.startsWith(QLatin1String("data:image/"), Qt::CaseInsensitive))
            return false;
    }
    return true;
}

// A "data:" address that is not an inline picture (a style sheet, a page, a script), in
// any spelling the view or a URL parser reads: references decoded, blanks and control
// characters anywhere dropped, any case. Nothing of the program's own is such an address.
bool isDataOtherThanImage(const QString &value)
{
    // No scheme without its ":" (the view decodes no entity of it but "&#58;").
    if (!value.contains(QLatin1Char(':')) && !value.contains(QLatin1Char('&')))
        return false;
    for (const QString &s : {value, decodeLeniently(value)}) {
        QString compact;
        compact.reserve(s.size());
        for (const QChar c : s) {
            if (!c.isSpace() && c.category() != QChar::Other_Control &&
                c.category() != QChar::Other_Format)
                compact += c;
        }
        if (compact.startsWith(QLatin1String("data:"), Qt::CaseInsensitive) &&
            !compact.startsWith(QLatin1String("data:image/"), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool isCssSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\r') || c == QLatin1Char('\f');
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
            for (int d; j < n && j < i + 7 && (d = hexValue(css.at(j))) >= 0; ++j)
                code = code * 16 + uint(d);
            if (j > i + 1) {
                if (j < n && isCssSpace(css.at(j)))
                    ++j;
                appendCodePoint(out, code);
                i = j - 1;
            } else {
                out += css.at(i + 1);
                ++i;
            }
            continue;
        }
        if (!c.isSpace())
            out += c;
    }
    return out.toLower();
}

bool namesUrl(const QString &css)
{
    return cssForSearch(css).contains(QLatin1String("url(")) ||
           cssForSearch(decodeLeniently(css)).contains(QLatin1String("url("));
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
// checked once more as a whole, so that pieces cannot join into a "url(" again; then
// nothing is left.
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

// A value written back into a double-quoted attribute, read back as it is.
QString attributeText(const QString &value)
{
    QString escaped = value;
    escaped.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    escaped.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    escaped.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    escaped.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return escaped;
}

// The text of a start tag without what would load a picture: its remote "background"
// attributes and the url(...) declarations of its "style" attributes. A tag that changes is
// written again from what the view reads of it (its name, then each attribute as it stood,
// after one blank): left where they were, the text around a dropped attribute could read
// as another one ("a =x" after "a b=url(=x").
QString filteredStartTag(const QString &html, int start, const Tag &tag)
{
    bool changed = false;
    QStringList kept;
    for (const Attribute &a : tag.attributes) {
        if ((isNamed(a.name, "background") && !isLocalSource(a.value)) ||
            isDataOtherThanImage(a.value)) {
            changed = true;
            continue;
        }
        if (isNamed(a.name, "style") && namesUrl(a.value)) {
            changed = true;
            const QString css = withoutUrls(a.value);
            if (!css.isEmpty())
                kept << QStringLiteral("style=\"") + attributeText(css) + QLatin1Char('"');
            continue;
        }
        kept << html.mid(a.start, a.end - a.start);
    }
    if (!changed)
        return html.mid(start, tag.end - start);
    QString out = html.mid(start, tag.nameEnd - start);
    for (const QString &attribute : qAsConst(kept))
        out += QLatin1Char(' ') + attribute;
    if (tag.slashInTail)
        out += QLatin1Char('/');
    if (tag.hasEnd)
        out += QLatin1Char('>');
    return out;
}

} // namespace

QString stripRemoteImages(const QString &html)
{
    QString out;
    out.reserve(html.size());
    const int n = html.size();
    int pos = 0;
    // Inside a <style> element: everything up to its end tag is left out.
    bool inStyle = false;
    while (pos < n) {
        const int open = html.indexOf(QLatin1Char('<'), pos);
        if (open < 0) {
            if (!inStyle)
                out += html.midRef(pos);
            break;
        }
        if (!inStyle)
            out += html.midRef(pos, open - pos);
        const Tag tag = tagAt(html, open);
        pos = tag.end;
        if (inStyle) {
            if (tag.kind == Kind::Close && isNamed(tag.name, "style"))
                inStyle = false;
            continue;
        }
        if (tag.kind != Kind::Start) {
            out += html.midRef(open, tag.end - open);
            continue;
        }
        // The view shows the picture of the last "src"; any remote one drops the element.
        if (isNamed(tag.name, "img")) {
            bool local = true;
            for (const Attribute &a : tag.attributes) {
                if (isNamed(a.name, "src") && !isLocalSource(a.value))
                    local = false;
            }
            // A kept one (its own picture) loses what its style would load, as any tag.
            if (local)
                out += filteredStartTag(html, open, tag);
            continue;
        }
        // A style sheet can name pictures (and other style sheets) anywhere in it: the
        // element goes with its content, up to its end tag or the text's end. "<style/>" is
        // only the tag, as the view reads it.
        if (isNamed(tag.name, "style")) {
            inStyle = !tag.closed;
            continue;
        }
        // The view loads the style sheet a <link> names ("data:text/css,..." included), and
        // then every picture that sheet names: the element goes whatever it holds.
        if (isNamed(tag.name, "link"))
            continue;
        out += filteredStartTag(html, open, tag);
    }
    return out;
}

} // namespace NoticeHtml
