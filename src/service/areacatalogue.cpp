/*
 * Turns the area reply into a tree of countries, states and cities, and produces the sorted texts
 * of the country, state and city boxes from that tree. Country entries are shown as labels of the
 * form "[name] nameEn". cutCountry reads a label back into the short text that the state and city
 * lookups match against. Each function is a static helper over a tree the caller passes in, so
 * nothing is cached or shared between calls. Flag image paths come from the same label or from a
 * bare code.
 */
#include "service/areacatalogue.h"

#include <QJsonArray>

#include "core/base/logging.h"

namespace {

QString text(const QJsonObject &o, QLatin1String key)
{
    // A missing key, or a value that is not a string, gives an empty QString; the parser relies on
    // this to treat absent fields as empty.
    return o.value(key).toString();
}

// Sorted by UTF-16 code units, case counting, as the combo boxes expect.
QStringList sorted(QStringList list)
{
    // Plain QString ordering compares code units, so "Zambia" sorts before "albania".
    std::sort(list.begin(), list.end());
    return list;
}

const QLatin1String kRandom("random");

} // namespace

QString AreaCatalogue::countryLabel(const CountryItem &item)
{
    // The bracketed part is the country's "name", and cutCountry takes it back out. For example,
    // name "US" and nameEn "United States" give "[US] United States".
    return QLatin1Char('[') + item.name + QLatin1String("] ") + item.nameEn;
}

QString AreaCatalogue::cutCountry(const QString &text)
{
    // "[US] United States" is longer than 3, so mid(1, 2) gives "US". A bare "US" or "USA" is
    // returned unchanged. So is the exact text "random", which would otherwise be cut to "an".
    if (text.size() > 3 && text != kRandom)
        return text.mid(1, 2);
    return text;
}

bool AreaCatalogue::isSkippedCountry(const QString &code)
{
    static const QStringList skipped = {
        QStringLiteral("CX"), QStringLiteral("AS"), QStringLiteral("TM"), QStringLiteral("IM"),
        QStringLiteral("MP"), QStringLiteral("BL"), QStringLiteral("SH"), QStringLiteral("TV")};
    // Upper-casing the input makes "cx" match as well. An empty code matches none of the entries,
    // so that country is kept.
    return skipped.contains(code.toUpper());
}

QList<CountryItem> AreaCatalogue::parseAreaData(const QJsonValue &data,
                                                const QMap<QString, QString> &namesEn,
                                                const QMap<QString, QString> &namesCn)
{
    QList<CountryItem> tree;
    const QJsonArray countries = data.toArray();
    tree.reserve(countries.size());
    for (const QJsonValue &cv : countries) {
        const QJsonObject co = cv.toObject();
        CountryItem country;
        country.code = text(co, QLatin1String("code"));
        // A skipped country is dropped before any of its states are read, so none of its states or
        // cities reach the boxes.
        if (isSkippedCountry(country.code))
            continue;
        country.name = text(co, QLatin1String("name"));
        // Both tables are looked up by the country's "name". A name missing from a table gives an
        // empty nameEn or nameCn rather than a failure.
        country.nameEn = namesEn.value(country.name);
        country.nameCn = namesCn.value(country.name);
        const QJsonArray states = co.value(QLatin1String("state_list")).toArray();
        for (const QJsonValue &sv : states) {
            const QJsonObject so = sv.toObject();
            StateItem state;
            state.code = text(so, QLatin1String("code"));
            state.name = text(so, QLatin1String("name"));
            // A state needs both a code and a name. A state that is kept but has no cities is
            // still added, with an empty city list.
            if (state.code.isEmpty() || state.name.isEmpty())
                continue;
            const QJsonArray cities = so.value(QLatin1String("city_list")).toArray();
            for (const QJsonValue &ctv : cities) {
                const QJsonObject cto = ctv.toObject();
                CityItem city{text(cto, QLatin1String("code")), text(cto, QLatin1String("name"))};
                // A city is dropped only when both fields are empty, so a city that has just a
                // name, or just a code, is kept.
                if (city.code.isEmpty() && city.name.isEmpty())
                    continue;
                state.cities.append(city);
            }
            country.states.append(state);
        }
        // A country is added even when it ends up with no states.
        tree.append(country);
    }
    return tree;
}

bool AreaCatalogue::allCountriesAllowed(const QString &limit)
{
    // The match is a case-insensitive substring test, so "US,All" allows every country.
    return limit.isEmpty() || limit.contains(QLatin1String("all"), Qt::CaseInsensitive);
}

QStringList AreaCatalogue::countryNameList(const QList<CountryItem> &tree, const QString &limit)
{
    const bool all = allCountriesAllowed(limit);
    QStringList out;
    for (const CountryItem &item : tree) {
        // The limit is matched as a substring. A limit of "US,GB" admits the countries named "US"
        // and "GB", and any other name that occurs inside that text.
        if (all || limit.contains(item.name, Qt::CaseInsensitive))
            out.append(countryLabel(item));
    }
    return sorted(out);
}

QStringList AreaCatalogue::countryNameListNoLimit(const QList<CountryItem> &tree)
{
    QStringList out;
    out.reserve(tree.size());
    for (const CountryItem &item : tree)
        out.append(countryLabel(item));
    return sorted(out);
}

QStringList AreaCatalogue::searchCountryNameList(const QList<CountryItem> &tree,
                                                 const QString &limit, const QString &cName)
{
    qCDebug(lcService) << "cName---->:" << cName;
    const bool all = allCountriesAllowed(limit);
    QStringList out;
    for (const CountryItem &item : tree) {
        // An empty search text is contained in every string, so an empty cName matches every
        // country that the limit admits.
        const bool nameEnMatches = item.nameEn.contains(cName, Qt::CaseInsensitive);
        const bool codeMatches = item.code.contains(cName, Qt::CaseInsensitive);
        // An empty English name is contained in every text; it must not let a country
        // past the user's restriction.
        const bool nameEnLimitMatches =
            !item.nameEn.isEmpty() && limit.contains(item.nameEn, Qt::CaseInsensitive);
        const bool codeLimitMatches =
            !item.code.isEmpty() && limit.contains(item.code, Qt::CaseInsensitive);
        qCDebug(lcService) << "Checking item:" << item.nameEn << "Code:" << item.code
                           << "nameEnMatches:" << nameEnMatches << "codeMatches:" << codeMatches
                           << "codeLimitMatches:" << codeLimitMatches;
        // A country must match the search and also pass the limit. For example, with limit "DE"
        // and search "ger", a country with code "DE" and nameEn "Germany" passes both checks.
        if ((nameEnMatches || codeMatches) && (all || nameEnLimitMatches || codeLimitMatches)) {
            qCDebug(lcService) << "Match found: " << item.nameEn;
            out.append(countryLabel(item));
        }
    }
    return sorted(out);
}

QStringList AreaCatalogue::searchCountryNameListNoLimit(const QList<CountryItem> &tree,
                                                        const QString &cName)
{
    QStringList out;
    for (const CountryItem &item : tree) {
        if (item.nameEn.contains(cName, Qt::CaseInsensitive) ||
            item.code.contains(cName, Qt::CaseInsensitive))
            out.append(countryLabel(item));
    }
    return sorted(out);
}

QStringList AreaCatalogue::stateNameList(const QList<CountryItem> &tree, const QString &cName)
{
    // The country is given as a label or a code, so it is cut first. Its states are then found by
    // a case-insensitive substring match on "name".
    const QString country = cutCountry(cName);
    QStringList out;
    for (const CountryItem &item : tree) {
        if (!item.name.contains(country, Qt::CaseInsensitive))
            continue;
        for (const StateItem &state : item.states)
            out.append(state.name);
        // The bound is checked only after all of a country's states have been added. The result
        // can therefore pass kNameBound by up to one country's states.
        if (out.size() >= kNameBound)
            break;
    }
    return sorted(out);
}

QStringList AreaCatalogue::searchStateNameList(const QList<CountryItem> &tree, const QString &cName,
                                               const QString &sName)
{
    const QString country = cutCountry(cName);
    QStringList out;
    for (const CountryItem &item : tree) {
        // Unlike stateNameList, this matches the cut text against "code", and the match is
        // case-sensitive.
        if (!item.code.contains(country, Qt::CaseSensitive))
            continue;
        for (const StateItem &state : item.states) {
            if (state.name.contains(sName, Qt::CaseInsensitive))
                out.append(state.name);
            // This break leaves only the loop over the current country's states; the next matching
            // country is still scanned.
            if (out.size() >= kNameBound)
                break;
        }
    }
    return sorted(out);
}

QStringList AreaCatalogue::cityNameList(const QList<CountryItem> &tree, const QString &cName,
                                        const QString &sName)
{
    const QString country = cutCountry(cName);
    QStringList out;
    for (const CountryItem &item : tree) {
        if (!item.name.contains(country, Qt::CaseInsensitive))
            continue;
        for (const StateItem &state : item.states) {
            // The state match is a case-sensitive substring test. An empty sName therefore takes
            // the cities of every state of the matching countries.
            if (!state.name.contains(sName, Qt::CaseSensitive))
                continue;
            for (const CityItem &city : state.cities) {
                out.append(city.name);
                // This break leaves only one state's cities; later states and countries continue
                // to add names.
                if (out.size() >= kNameBound)
                    break;
            }
        }
    }
    return sorted(out);
}

QStringList AreaCatalogue::searchCityNameList(const QList<CountryItem> &tree, const QString &coName,
                                              const QString &sName, const QString &cName)
{
    const QString country = cutCountry(coName);
    QStringList out;
    for (const CountryItem &item : tree) {
        if (!item.code.contains(country, Qt::CaseSensitive))
            continue;
        for (const StateItem &state : item.states) {
            if (!state.name.contains(sName, Qt::CaseSensitive))
                continue;
            for (const CityItem &city : state.cities) {
                // The bound is checked after every city, whether or not that city matched cName.
                if (city.name.contains(cName, Qt::CaseInsensitive))
                    out.append(city.name);
                if (out.size() >= kNameBound)
                    break;
            }
        }
    }
    return sorted(out);
}

QString AreaCatalogue::countryImageCode(const QString &name)
{
    // Anything after the first "-" is ignored. "[US] United States" is longer than 2, so mid(1, 2)
    // gives "US"; a bare "us" stays as it is and is then upper-cased.
    QString code = name.split(QLatin1Char('-')).first().trimmed();
    if (code.size() > 2)
        code = code.mid(1, 2);
    // The flag files are named by the upper-case code; a file system that tells case
    // apart must not lose a flag to a lower-case code.
    return code.toUpper();
}

QUrl AreaCatalogue::countryImageUrl(const QString &programDir, const QString &name)
{
    return QUrl::fromLocalFile(programDir + QLatin1String("/country_image/") +
                               countryImageCode(name) + QLatin1String(".png"));
}
