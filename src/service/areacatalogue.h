#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QUrl>

#include "service/countryitem.h"

// The rules over the area tree: parsing the area reply, the country labels and the
// rule that reads a label back, and the texts of the country, state and city boxes.
// Plain functions over a tree the caller owns, so they run without network or window.
class AreaCatalogue
{
public:
    // State and city lists stop growing once they hold this many names.
    static constexpr int kNameBound = 500;

    // "[" + name + "] " + nameEn.
    static QString countryLabel(const CountryItem &item);

    // The country cut rule: a text longer than 3 characters that is not "random" is a
    // label and gives its characters 2 and 3; anything shorter, and "random", stays.
    static QString cutCountry(const QString &text);

    // Countries the client never offers, compared on the upper-case "code".
    static bool isSkippedCountry(const QString &code);

    // Builds the tree from the "data" array of an area reply. Elements that are not
    // objects and missing keys read as empty texts; states without a code or a name and
    // cities without both are left out.
    static QList<CountryItem> parseAreaData(const QJsonValue &data,
                                            const QMap<QString, QString> &namesEn,
                                            const QMap<QString, QString> &namesCn);

    // True when `limit` restricts nothing: empty, or containing "all" in any case.
    static bool allCountriesAllowed(const QString &limit);

    static QStringList countryNameList(const QList<CountryItem> &tree, const QString &limit);
    static QStringList countryNameListNoLimit(const QList<CountryItem> &tree);
    static QStringList searchCountryNameList(const QList<CountryItem> &tree, const QString &limit,
                                             const QString &cName);
    static QStringList searchCountryNameListNoLimit(const QList<CountryItem> &tree,
                                                    const QString &cName);

    static QStringList stateNameList(const QList<CountryItem> &tree, const QString &cName);
    static QStringList searchStateNameList(const QList<CountryItem> &tree, const QString &cName,
                                           const QString &sName);
    static QStringList cityNameList(const QList<CountryItem> &tree, const QString &cName,
                                    const QString &sName);
    static QStringList searchCityNameList(const QList<CountryItem> &tree, const QString &coName,
                                          const QString &sName, const QString &cName);

    // The flag file of a country label or a two-letter code:
    // <programDir>/country_image/<CODE>.png.
    static QString countryImageCode(const QString &name);
    static QUrl countryImageUrl(const QString &programDir, const QString &name);
};
