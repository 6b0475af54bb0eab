/*
 * Builds the HTML help page of the local extraction link: one paragraph per entry of a fixed
 * example table, each a description over a URL on a placeholder address and port 1000. The
 * template functions return the page as built; english and chinese swap the placeholder for a
 * given address, the Chinese one after a translation lookup keyed on the whole page.
 */
#include "core/apiexampletext.h"

#include <QCoreApplication>

namespace ApiExampleText {

namespace {

const char kTemplateAddress[] = "192.168.0.1";

// One example: its two descriptions, the path (ending in a question mark when a query follows) and
// the query, already HTML-escaped because it goes straight into the page.
struct Example
{
    const char *english;
    const char *chinese;
    const char *path;
    const char *query;
};

// The descriptions are the client's own texts; the Chinese ones keep their brackets and
// trailing blanks as they have always been shown.
const Example kExamples[] = {
    {"Use a random proxy from any countries", "[使用來自任何國家的隨機代理]", "/api/batch_get_ip?",
     "num=1&amp;port=40000&amp;country=random"},
    {"Use a random proxy from US", "[使用來自美國的隨機代理] ", "/api/batch_get_ip?",
     "num=1&amp;country=US"},
    {"Use a random proxy from US, state: NewYork", "[使用來自美國的隨機代理，州：紐約] ",
     "/api/batch_get_ip?", "num=1&amp;country=US&amp;state=NewYork"},
    {"Use a random proxy from US, state: NewYork, city: New York",
     "[來自美國的隨機代理，州：紐約，城市：紐約] ", "/api/batch_get_ip?",
     "num=1&amp;country=US&amp;state=NewYork&amp;city=newyork"},
    {"Use a random proxy zip code is 000", "[使用隨機代理,郵政編碼為{000}] ", "/api/batch_get_ip?",
     "num=1&amp;zip=000"},
    {"Use the proxy of the specified isp operator, such as 000",
     "[使用指定isp運營商的代理，比如{000}] ", "/api/batch_get_ip?", "num=1&amp;isp=000"},
    {"Use random proxy from port 40010", "[從端口{40010}使用隨機代理] ", "/api/batch_get_ip?",
     "num=1&amp;port=40010"},
    {"If you want to free the port, you can use the free_port API",
     "[如果你想釋放端口，你可以使用 free_port API] ", "/api/free_port?", "port=40000,40001"},
    {"Free all port", "[釋放所有端口] ", "/api/free_all_port", ""},
};

// Only the description depends on the language, so both pages list the same nine examples in the
// same order with identical URLs.
QString build(bool chineseText)
{
    QString html = QStringLiteral("<html><body style=\"background-color:#000000;\">");
    for (const Example &e : kExamples) {
        html += QStringLiteral("<p><span style=\"color:rgb(84, 141, 212);\">");
        html += QString::fromUtf8(chineseText ? e.chinese : e.english);
        html += QStringLiteral("</span><br/><span style=\"color:#ffffff;\">http://");
        html += QLatin1String(kTemplateAddress);
        html += QStringLiteral(":1000");
        html += QLatin1String(e.path);
        html += QStringLiteral("</span><span style=\"color:rgb(255, 170, 0);\">");
        html += QLatin1String(e.query);
        html += QStringLiteral("</span></p>");
    }
    html += QStringLiteral("</body></html>");
    return html;
}

} // namespace

QString englishTemplate()
{
    return build(false);
}

QString chineseTemplate()
{
    return build(true);
}

QString english(const QString &ip)
{
    return englishTemplate().replace(QLatin1String(kTemplateAddress), ip);
}

QString chinese(const QString &ip)
{
    const QByteArray source = chineseTemplate().toUtf8();
    // The lookup key is the whole built page, so a catalogue entry must match it exactly; with no
    // entry the source comes back unchanged and still gets the address replaced.
    QString text = QCoreApplication::translate("Controller", source.constData());
    return text.replace(QLatin1String(kTemplateAddress), ip);
}

} // namespace ApiExampleText
