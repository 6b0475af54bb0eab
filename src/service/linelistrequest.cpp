/*
 * Turns a line-list filter into the request's form fields: prepared() cuts the country label and
 * closes an open IP range, then formFields() writes the fields in a fixed order, with "random"
 * texts sent empty and the country expanded through the catalogue tree.
 */
#include "service/linelistrequest.h"

#include "service/areacatalogue.h"

namespace {

// The filter's word for any value; city, state, postal and country send it as an empty field.
const QLatin1String kRandom("random");

QString unlessRandom(const QString &value)
{
    return value == kRandom ? QString() : value;
}

} // namespace

void LineListRequest::applyIpRange(QString &startIp, QString &endIp)
{
    if (startIp.isEmpty() && !endIp.isEmpty())
        startIp = QStringLiteral("0.0.0.0");
    else if (!startIp.isEmpty() && endIp.isEmpty())
        endIp = QStringLiteral("255.255.255.255");
}

QStringList LineListRequest::countryValues(const QString &country, const QList<CountryItem> &tree)
{
    if (country.isEmpty() || country == kRandom)
        return {QString()};
    QStringList values;
    for (const CountryItem &item : tree) {
        // Several tree items with the same name add one code each; no match leaves the list empty,
        // so the form then has no "country" field at all.
        if (item.name.compare(country, Qt::CaseInsensitive) == 0)
            values.append(item.code);
    }
    return values;
}

LineListFilter LineListRequest::prepared(LineListFilter filter)
{
    // The country is cut before formFields compares it with the tree's names.
    filter.country = AreaCatalogue::cutCountry(filter.country);
    applyIpRange(filter.startIp, filter.endIp);
    return filter;
}

QList<LineListRequest::Field> LineListRequest::formFields(const LineListFilter &filter, int num,
                                                          const QList<CountryItem> &tree,
                                                          const QString &userToken,
                                                          const QString &pwd)
{
    QList<Field> fields;
    fields.append({QStringLiteral("num"), QString::number(num)});
    for (const QString &code : countryValues(filter.country, tree))
        fields.append({QStringLiteral("country"), code});
    fields.append({QStringLiteral("city"), unlessRandom(filter.city)});
    fields.append({QStringLiteral("state"), unlessRandom(filter.state)});
    fields.append({QStringLiteral("postal"), unlessRandom(filter.zip)});
    // Unlike the other texts, an ISP of "random" goes out unchanged.
    fields.append({QStringLiteral("isp"), filter.isp});
    fields.append({QStringLiteral("startip"), filter.startIp});
    fields.append({QStringLiteral("endip"), filter.endIp});
    fields.append({QStringLiteral("user"), userToken});
    fields.append({QStringLiteral("pwd"), pwd});
    return fields;
}
