#include "service/noticehtml.h"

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

} // namespace

QString stripRemoteImages(const QString &html)
{
    static const QString src = QStringLiteral("src");
    static const QString background = QStringLiteral("background");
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
        // The text view also loads the picture that a "background" attribute names (of a
        // table, a cell or the body): the attribute goes, the element stays.
        for (Attribute a = attributeOf(attributes, background); a.start >= 0;
             a = attributeOf(attributes, background, a.start)) {
            if (isLocalSource(a.value)) {
                a.start = a.end;
                continue;
            }
            while (a.start > 0 && isSpace(attributes.at(a.start - 1)))
                --a.start;
            attributes.remove(a.start, a.end - a.start);
        }
        out += html.mid(open, nameEnd - open) + attributes;
    }
    out += html.mid(pos);
    return out;
}

} // namespace NoticeHtml
