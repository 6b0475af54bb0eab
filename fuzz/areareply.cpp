// An area reply body as it arrives from the catalogue: read into the country tree and
// asked for every list and search the country, state and city boxes make, without a
// crash. Skipped countries never get in, states keep a code and a name, and every list
// comes out sorted.
#include <QJsonArray>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzzcheck.h"
#include "service/areacatalogue.h"
#include "service/endpoints.h"
#include "service/replybody.h"

namespace {

void checkSorted(const QStringList &list)
{
    check(std::is_sorted(list.begin(), list.end()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QMap<QString, QString> namesEn{{QStringLiteral("US"), QStringLiteral("USA")},
                                                {QStringLiteral("DE"), QStringLiteral("Germany")}};
    static const QMap<QString, QString> namesCn{{QStringLiteral("US"), QStringLiteral("MG")}};

    const QByteArray body(reinterpret_cast<const char *>(data), int(size));
    const ReplyBody parsed =
        ReplyBody::parse(QStringLiteral("https://catalogue.test") + QLatin1String(Api::getAreaList),
                         body, [](const QByteArray &) { return QByteArray(); });
    if (parsed.kind != ReplyBody::Object)
        return 0;
    // The tree is only read from a reply whose code is 0.
    if (parsed.object.value(QLatin1String("code")).toInt(-1) != 0)
        return 0;
    const QJsonValue area = parsed.object.value(QLatin1String("data"));
    const QList<CountryItem> tree = AreaCatalogue::parseAreaData(area, namesEn, namesCn);
    check(tree.size() <= area.toArray().size());

    QStringList labels = AreaCatalogue::countryNameListNoLimit(tree);
    check(labels.size() == tree.size());
    checkSorted(labels);
    labels.append(QStringLiteral("random"));
    labels.append(QString());
    for (const CountryItem &country : tree) {
        check(!AreaCatalogue::isSkippedCountry(country.code));
        check(country.nameEn == namesEn.value(country.name));
        for (const StateItem &state : country.states)
            check(!state.code.isEmpty() && !state.name.isEmpty());
    }

    // Every box asked with what the tree itself holds, the way the pages ask.
    int asked = 0;
    for (const CountryItem &country : tree) {
        if (++asked > 8)
            break;
        const QString label = AreaCatalogue::countryLabel(country);
        // A country's own name as the restriction always lets that country in.
        check(AreaCatalogue::countryNameList(tree, country.name).contains(label));
        checkSorted(AreaCatalogue::countryNameList(tree, country.code));
        checkSorted(AreaCatalogue::searchCountryNameList(tree, country.name, country.code));
        checkSorted(AreaCatalogue::searchCountryNameListNoLimit(tree, country.nameEn));
        const QStringList states = AreaCatalogue::stateNameList(tree, label);
        checkSorted(states);
        checkSorted(AreaCatalogue::searchStateNameList(tree, label, country.code.left(1)));
        const QString state = states.isEmpty() ? QString() : states.first();
        const QStringList cities = AreaCatalogue::cityNameList(tree, label, state);
        checkSorted(cities);
        checkSorted(AreaCatalogue::searchCityNameList(
            tree, label, state, cities.isEmpty() ? QString() : cities.last()));
        AreaCatalogue::countryImageUrl(QStringLiteral("/opt/kiv"), label);
        check(AreaCatalogue::countryImageCode(label).size() <= 2);
    }
    for (const QString &limit : {QString(), QStringLiteral("all"), QStringLiteral("US,DE")})
        checkSorted(AreaCatalogue::countryNameList(tree, limit));
    checkSorted(AreaCatalogue::stateNameList(tree, QString()));
    return 0;
}
