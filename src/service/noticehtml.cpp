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

// The value of the src attribute of one tag's text (without "<img"); null when it has none.
QString srcOf(const QString &tag)
{
    int i = 0;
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
        bool hasValue = false;
        if (i < n && tag.at(i) == QLatin1Char('=')) {
            hasValue = true;
            ++i;
            while (i < n && isSpace(tag.at(i)))
                ++i;
            if (i < n && (tag.at(i) == QLatin1Char('"') || tag.at(i) == QLatin1Char('\''))) {
                const QChar quote = tag.at(i++);
                const int valueStart = i;
                while (i < n && tag.at(i) != quote)
                    ++i;
                value = tag.mid(valueStart, i - valueStart);
                ++i;
            } else {
                const int valueStart = i;
                while (i < n && !isSpace(tag.at(i)) && tag.at(i) != QLatin1Char('>'))
                    ++i;
                value = tag.mid(valueStart, i - valueStart);
            }
        }
        if (name.compare(QLatin1String("src"), Qt::CaseInsensitive) == 0)
            return hasValue ? value : QString(QLatin1String(""));
        if (name.isEmpty() && !hasValue)
            ++i; // a stray character; go on
    }
    return QString();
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
    QString out;
    out.reserve(html.size());
    int pos = 0;
    while (pos < html.size()) {
        const int open = html.indexOf(QLatin1String("<img"), pos, Qt::CaseInsensitive);
        if (open < 0)
            break;
        const int afterName = open + 4;
        if (afterName < html.size() && !isSpace(html.at(afterName)) &&
            html.at(afterName) != QLatin1Char('/') && html.at(afterName) != QLatin1Char('>')) {
            // Another tag whose name starts with "img".
            out += html.mid(pos, afterName - pos);
            pos = afterName;
            continue;
        }
        const int end = tagEnd(html, afterName);
        const QString src = srcOf(html.mid(afterName, end - afterName));
        out += html.mid(pos, open - pos);
        if (src.isNull() || isLocalSource(src))
            out += html.mid(open, end - open);
        pos = end;
    }
    out += html.mid(pos);
    return out;
}

} // namespace NoticeHtml
