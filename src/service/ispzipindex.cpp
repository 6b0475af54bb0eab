/*
 * Turns a list reply's data into one vector of entries per country, with each name's lower-case
 * form made once. A search walks the chosen countries in order and matches names
 * case-insensitively by substring. It drops exact repeats and stops each country's walk once the
 * bound is reached.
 */
#include "service/ispzipindex.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QSet>

#include "service/areacatalogue.h"

IspZipIndex IspZipIndex::build(const QJsonObject &data, Kind kind)
{
    IspZipIndex index(kind);
    const QLatin1String key = kind == Kind::Isp ? QLatin1String("isp") : QLatin1String("zip");
    for (auto it = data.constBegin(); it != data.constEnd(); ++it) {
        if (!it.value().isArray())
            continue;
        const QJsonArray array = it.value().toArray();
        QVector<Entry> entries;
        entries.reserve(array.size());
        for (const QJsonValue &element : array) {
            Entry entry;
            // An element that is not an object reads as an empty object, so its name is undefined
            // and the entry stays a non-name. It is still appended: the ISP search skips it, and
            // the ZIP search checks the bound after it.
            const QJsonValue name = element.toObject().value(key);
            if (name.isString()) {
                entry.name = name.toString();
                entry.lower = entry.name.toLower();
                entry.isName = true;
            }
            entries.append(std::move(entry));
        }
        index.m_countries.insert(it.key(), std::move(entries));
    }
    return index;
}

QStringList IspZipIndex::search(const QString &mCountry, const QString &text,
                                const std::function<QStringList()> &allCountryCodes) const
{
    const QString country = AreaCatalogue::cutCountry(mCountry);
    const QString simplifiedText = text.simplified();
    // Only text that reads exactly "all" after squeezing whitespace means every name: " all "
    // does, but "All" becomes the needle "all".
    const QString needle = text.isEmpty() || simplifiedText == QLatin1String("all")
                               ? QString()
                               : text.toLower().simplified();
    const QString simplifiedCountry = country.simplified();
    const bool allCountries = country.isEmpty() || simplifiedCountry == QLatin1String("all");
    // A code missing from the data adds nothing. "All" with no code source searches no country.
    const QStringList codes = allCountries ? (allCountryCodes ? allCountryCodes() : QStringList())
                                           : QStringList{simplifiedCountry};

    QStringList names;
    QSet<QString> seen;
    // Counted before repeats are removed, as the bound is.
    int collected = 0;
    for (const QString &code : codes) {
        const auto found = m_countries.constFind(code);
        if (found == m_countries.constEnd())
            continue;
        for (const Entry &entry : *found) {
            if (m_kind == Kind::Isp && (!entry.isName || entry.name.isEmpty()))
                continue;
            if (entry.isName && (needle.isEmpty() || entry.lower.contains(needle))) {
                // Example: 1000 matching elements that all carry one name reach the bound of 1000,
                // so that country's walk stops after returning a single name.
                ++collected;
                if (!seen.contains(entry.name)) {
                    seen.insert(entry.name);
                    names.append(entry.name);
                }
            }
            // ISP: after each name; ZIP: after every element. A later country's array
            // is still entered, so each can add one more.
            if (collected >= kBound)
                break;
        }
    }
    return names;
}
