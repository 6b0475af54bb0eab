/*
 * Builds the engine's extraction link from the filter inputs and checks the intervals of the
 * automatic modes. build fills both the display text and the key-value query from the same values,
 * and each empty filter becomes "random"; queryText encodes such a query for a request.
 */
#include "runtime/apilink.h"

#include <QUrl>

#include <cmath>

namespace {

QString orRandom(const QString &value)
{
    return value.isEmpty() ? QStringLiteral("random") : value;
}

QString encoded(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

QString ApiLink::countryCode(const QString &country)
{
    // Longer labels keep characters 1 and 2, so "[US] United States" gives "US"; "random" is kept
    // whole rather than cut to "an".
    if (country.size() > 3 && country != QLatin1String("random"))
        return country.mid(1, 2);
    return country;
}

QString ApiLink::queryText(const Items &items)
{
    QStringList parts;
    parts.reserve(items.size());
    for (const auto &item : items)
        parts << encoded(item.first) + QLatin1Char('=') + encoded(item.second);
    return parts.join(QLatin1Char('&'));
}

ApiLink ApiLink::build(const Input &in)
{
    const QString country = orRandom(countryCode(in.country));
    const QString state = orRandom(in.state);
    const QString city = orRandom(in.city);
    const QString zip = orRandom(in.zip);
    const QString isp = orRandom(in.isp);
    const QString auth = in.authByIp ? QStringLiteral("0") : QStringLiteral("1");
    // Any selectRegion other than 1, 2 or 3 leaves region empty, and then no ps parameter is
    // added.
    QString region;
    if (in.selectRegion == 1)
        region = QStringLiteral("AS");
    else if (in.selectRegion == 2)
        region = QStringLiteral("EU");
    else if (in.selectRegion == 3)
        region = QStringLiteral("NA");

    ApiLink link;
    link.base = QStringLiteral("http://") + in.localIp + QLatin1Char(':') +
                QString::number(in.apiPort) + QStringLiteral("/api/batch_get_ip");

    QString &t = link.text;
    // The text puts zip before the optional startip and endip, while the query below starts with
    // them; the values match but the orders differ.
    t = link.base + QStringLiteral("?num=") + encoded(in.num);
    t += QStringLiteral("&country=") + encoded(country);
    t += QStringLiteral("&state=") + encoded(state);
    t += QStringLiteral("&city=") + encoded(city);
    t += QStringLiteral("&isp=") + encoded(isp);
    t += QStringLiteral("&zip=") + encoded(zip);
    if (!in.startIp.isEmpty())
        t += QStringLiteral("&startip=") + encoded(in.startIp);
    if (!in.endIp.isEmpty())
        t += QStringLiteral("&endip=") + encoded(in.endIp);
    t += QStringLiteral("&t=") + encoded(in.dataType);
    t += QStringLiteral("&port=") + encoded(in.startPort);
    t += QStringLiteral("&auth=") + auth;
    if (!region.isEmpty())
        t += QStringLiteral("&ps=") + region;

    Items &q = link.query;
    if (!in.startIp.isEmpty())
        q.append({QStringLiteral("startip"), in.startIp});
    if (!in.endIp.isEmpty())
        q.append({QStringLiteral("endip"), in.endIp});
    q.append({QStringLiteral("num"), in.num});
    q.append({QStringLiteral("country"), country});
    q.append({QStringLiteral("state"), state});
    q.append({QStringLiteral("city"), city});
    q.append({QStringLiteral("isp"), isp});
    q.append({QStringLiteral("t"), in.dataType});
    q.append({QStringLiteral("port"), in.startPort});
    q.append({QStringLiteral("zip"), zip});
    q.append({QStringLiteral("auth"), auth});
    if (!region.isEmpty())
        q.append({QStringLiteral("ps"), region});
    return link;
}

namespace AutoIntervals {

double checkedHours(double hours)
{
    // NaN compares false with both bounds, so the isfinite test is what stops it from passing
    // through; e.g. 0.05 gives 1 and 2.5 stays 2.5.
    if (!std::isfinite(hours) || hours < 0.1 || hours > 6.0)
        return 1.0;
    return hours;
}

double checkedHours(const QString &text)
{
    bool ok = false;
    const double hours = text.trimmed().toDouble(&ok);
    // Text that does not parse, empty text included, gives 1.
    return ok ? checkedHours(hours) : 1.0;
}

int checkedDelay(int seconds)
{
    return seconds < 1 || seconds > 60 ? 30 : seconds;
}

int rotationMs(double hours, int delaySeconds, double msPerHour, double msPerSecond)
{
    // E.g. 1.5 hours and a 30 s delay: 1.5 x 3600000 + 30 x 1000 = 5430000 ms; a delay of 0 would
    // add 30000 instead.
    const double ms = checkedHours(hours) * msPerHour + checkedDelay(delaySeconds) * msPerSecond;
    return int(std::trunc(ms));
}

int apiMs(int minutes, double msPerMinute)
{
    // The upper bound keeps the result within int: 35000 x 60000 = 2100000000 ms, below
    // 2147483647.
    return int(std::trunc(qBound(1, minutes, 35000) * msPerMinute));
}

} // namespace AutoIntervals
