#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// The ISP or ZIP names of one list reply by country key, with their lower-case forms made
// once per reply, and the combo-box search over them. Plain data, no network.
class IspZipIndex
{
public:
    enum class Kind
    {
        Isp, // key "isp"; empty names are skipped
        Zip, // key "zip"; an empty code is a code of its own
    };

    // A search stops taking names from a country's array once this many are collected.
    static constexpr int kBound = 1000;

    explicit IspZipIndex(Kind kind = Kind::Isp) : m_kind(kind) {}

    // From the "data" object of a reply: each key a country, each value an array of
    // objects with the kind's key. A value that is not an array is no country; an element
    // that is not an object, or whose name is not a text, is never a name (but still an
    // element for the ZIP bound).
    static IspZipIndex build(const QJsonObject &data, Kind kind);

    // The names of the countries whose text contains the search text in any case, in data
    // order without repeats (exact case). mCountry: a label or code (cut to its two-letter
    // code), or "all" / empty for every code allCountryCodes gives, in that order. text:
    // "all" or empty for every name.
    QStringList search(const QString &mCountry, const QString &text,
                       const std::function<QStringList()> &allCountryCodes) const;

    int countryCount() const { return m_countries.size(); }

private:
    struct Entry
    {
        QString name;
        QString lower;
        bool isName = false; // a text under the kind's key
    };

    Kind m_kind;
    QHash<QString, QVector<Entry>> m_countries;
};
