/*
 * Turns the JSON replies of the service endpoints into plain structs. Each reader returns nothing
 * when the reply fails its endpoint's success rule or its payload has the wrong shape. The
 * anonymous helpers read the reply code, strings and arrays of objects, and wholeNumber checks the
 * two time fields that config reads. The readers keep no state, so they can be called in any
 * order.
 */
#include "service/servicereplies.h"

#include <QJsonArray>

#include <limits>

namespace ServiceReplies {

namespace {

int codeOf(const QJsonObject &reply)
{
    // A missing code, or one that is not a number, reads as -1, which no reader accepts as
    // success.
    return reply.value(QLatin1String("code")).toInt(-1);
}

QString text(const QJsonObject &o, const char *key)
{
    // A missing key or a value that is not a string gives an empty string.
    return o.value(QLatin1String(key)).toString();
}

std::optional<QString> optionalText(const QJsonObject &o, const char *key)
{
    // Only a missing key gives no value; a present null or number becomes an empty string through
    // toString.
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return std::nullopt;
    return v.toString();
}

// Rows must be objects; a row of another type makes the reply unreadable.
std::optional<QList<QJsonObject>> rows(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<QJsonObject> out;
    const QJsonArray array = value.toArray();
    for (const QJsonValue &row : array) {
        if (!row.isObject())
            return std::nullopt;
        out.append(row.toObject());
    }
    // An empty array gives an empty list, which still counts as a readable reply.
    return out;
}

} // namespace

std::optional<int> wholeNumber(const QJsonValue &value, int minimum)
{
    qint64 number = 0;
    if (value.isString()) {
        const QString s = value.toString();
        // More than ten characters is refused before conversion. Ten digits reach at most
        // 9999999999, which fits qint64 and is then refused by the int range check below.
        if (s.isEmpty() || s.size() > 10)
            return std::nullopt;
        for (const QChar c : s) {
            // Only ASCII digits pass, so a sign, spaces or a decimal point in the text are
            // refused; a negative value can come only as a JSON number.
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        }
        number = s.toLongLong();
    } else if (value.isDouble()) {
        const double d = value.toDouble();
        // Comparing with its qint64 cast refuses fractions: 2.5 casts to 2, which differs from
        // 2.5.
        if (d != static_cast<double>(static_cast<qint64>(d)) || d > 1e10 || d < -1e10)
            return std::nullopt;
        number = static_cast<qint64>(d);
    } else {
        return std::nullopt;
    }
    // Example: with minimum 1, a value of 0 is refused, and "2147483648" passes the length check
    // but exceeds the int maximum.
    if (number < minimum || number > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(number);
}

std::optional<Config> config(const QJsonObject &reply)
{
    const QJsonValue data = reply.value(QLatin1String("ret_data"));
    // Success for config is code 0; any other code, or a ret_data that is not an object, gives no
    // Config.
    if (codeOf(reply) != 0 || !data.isObject())
        return std::nullopt;
    const QJsonObject o = data.toObject();
    Config c;
    c.userCenterUrl = text(o, "ucenter_url");
    c.helpUrl = text(o, "s5_help_url");
    c.countryCodeUrl = text(o, "country_url");
    // A bad time field leaves only that field empty; the rest of the Config is still returned.
    c.checkReturnIpTime = wholeNumber(o.value(QLatin1String("return_ip_time")), 0);
    c.effectiveTime = wholeNumber(o.value(QLatin1String("effective_time")), 1);
    c.appUrl = optionalText(o, "s5_app_url");
    c.checkIpUrl = optionalText(o, "check_ip_url");
    c.ipPriceImageUrl = optionalText(o, "ip_price_image_url");
    c.flowPriceImageUrl = optionalText(o, "flow_price_image_url");
    return c;
}

std::optional<Update> update(const QJsonObject &reply)
{
    const QJsonValue data = reply.value(QLatin1String("ret_data"));
    // Here success is code 1, which means an update is offered; code 0, like any other code, gives
    // nothing.
    if (codeOf(reply) != 1 || !data.isObject())
        return std::nullopt;
    const QJsonObject o = data.toObject();
    Update u;
    // A JSON true is not the text "true": only the text forces the update.
    const QJsonValue force = o.value(QLatin1String("force_update"));
    u.forced = force.isString() && force.toString() == QLatin1String("true");
    u.desc = text(o, "desc");
    u.version = text(o, "version");
    u.showVersion = text(o, "show_version");
    u.downloadPath = text(o, "download_path");
    u.downUrl = text(o, "down_url");
    return u;
}

std::optional<QList<Useragent>> useragents(const QJsonObject &reply)
{
    if (codeOf(reply) != 0)
        return std::nullopt;
    // The user agents come under "data", not under "ret_data" as in the other list readers.
    const auto data = rows(reply.value(QLatin1String("data")));
    if (!data)
        return std::nullopt;
    QList<Useragent> out;
    for (const QJsonObject &o : *data)
        out.append({o.value(QLatin1String("id")).toInt(), text(o, "tag"), text(o, "user_agent")});
    return out;
}

std::optional<QList<Notice>> notices(const QJsonObject &reply)
{
    if (codeOf(reply) != 0)
        return std::nullopt;
    const auto data = rows(reply.value(QLatin1String("ret_data")));
    if (!data)
        return std::nullopt;
    QList<Notice> out;
    for (const QJsonObject &o : *data) {
        out.append({o.value(QLatin1String("id")).toInt(), text(o, "describe"), text(o, "title"),
                    text(o, "subtitle"), o.value(QLatin1String("top")).toInt()});
    }
    return out;
}

std::optional<Advert> advert(const QJsonObject &reply)
{
    const QJsonValue data = reply.value(QLatin1String("ret_data"));
    if (codeOf(reply) != 0 || !data.isObject())
        return std::nullopt;
    const QJsonObject o = data.toObject();
    return Advert{text(o, "img"), text(o, "jump_url"), text(o, "jump_type"), text(o, "place")};
}

std::optional<QList<Partner>> partners(const QJsonObject &reply)
{
    if (codeOf(reply) != 0)
        return std::nullopt;
    const auto data = rows(reply.value(QLatin1String("ret_data")));
    if (!data)
        return std::nullopt;
    QList<Partner> out;
    for (const QJsonObject &o : *data)
        out.append({text(o, "img"), text(o, "jump_url")});
    return out;
}

} // namespace ServiceReplies
