#include "democatalogue.h"

#include <QJsonArray>
#include <QJsonObject>

#include "standinbackend.h"

namespace {

// Builds one tree node from a code and a name. The child list is inserted only when a key is
// given, so cities carry no list, while states and countries carry theirs even when it is empty.
QJsonObject node(const QString &code, const QString &name, const char *listKey = nullptr,
                 const QJsonArray &list = {})
{
    QJsonObject o{{QStringLiteral("code"), code}, {QStringLiteral("name"), name}};
    if (listKey)
        o.insert(QLatin1String(listKey), list);
    return o;
}

// Countries nest states, and states nest cities. City and state names are read as UTF-8, country
// names as Latin-1. The US entry includes a state with an empty code and one with an empty name,
// and HK has an empty state list.
QJsonArray areaTree()
{
    auto city = [](const char *code, const char *name) {
        return node(QLatin1String(code), QString::fromUtf8(name));
    };
    auto state = [](const char *code, const char *name, const QJsonArray &cities = {}) {
        return node(QLatin1String(code), QString::fromUtf8(name), "city_list", cities);
    };
    auto country = [](const char *code, const char *name, const QJsonArray &states = {}) {
        return node(QLatin1String(code), QLatin1String(name), "state_list", states);
    };
    return QJsonArray{
        country(
            "US", "US",
            {state("CA", "California", {city("la", "Los Angeles"), city("sf", "San Francisco")}),
             state("NY", "New York", {city("nyc", "New York City")}), state("", "No code"),
             state("XX", "")}),
        // A second gateway for the same country: both go out as "country".
        country("us-west", "us", {state("WA", "Washington", {city("sea", "Seattle")})}),
        country("JP", "JP", {state("13", "Tokyo", {city("shinjuku", "Shinjuku")})}),
        country("GB", "GB", {state("ENG", "England", {city("ldn", "London")})}),
        country("DE", "DE", {state("BE", "Berlin", {city("ber", "Berlin")})}),
        country("HK", "HK"),
        // Never offered by the client.
        country("tm", "TM"),
    };
}

// {"code":0,"data":{CC:[{key:name},...]}} from rows of a code and its names.
StandinAnswer nameLists(const char *key, const QList<QPair<const char *, QStringList>> &rows)
{
    // Each row becomes a key of data, with its names wrapped one per object under `key`. Order and
    // repeats are kept as given: the US row with "Comcast" twice yields two {"isp":"Comcast"}
    // entries.
    QJsonObject data;
    for (const auto &row : rows) {
        QJsonArray names;
        for (const QString &name : row.second)
            names.append(QJsonObject{{QLatin1String(key), name}});
        data.insert(QLatin1String(row.first), names);
    }
    return StandinAnswer::envelope(0, QString(), QStringLiteral("data"), data);
}

QStringList names(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list << QString::fromUtf8(item);
    return list;
}

// ISP names by two-letter code, with repeated and empty names.
const StandinAnswer &ispAnswer()
{
    // Built on the first call and kept for the whole process, so every ISP request gets the same
    // answer.
    static const StandinAnswer answer = nameLists(
        "isp", {{"US", names({"Comcast", "Verizon", "Demo Broadband", "Comcast", "", "AT&T"})},
                {"DE", names({"Deutsche Telekom", "Vodafone", "Telefonica", "", "Deutsche Telekom",
                              "TELE Columbus"})},
                {"JP", names({"NTT", "KDDI"})},
                {"GB", names({"BT", "Sky", "TalkTalk"})},
                {"HK", names({"HKBN"})}});
    return answer;
}

// ZIP codes by two-letter code: an empty code and a repeat in Germany, and thirty thousand
// codes for the United States (the large list of the timing checks).
const StandinAnswer &zipAnswer()
{
    // The loop yields 30000 codes, 10000 through 39999. The list is built once, at the first ZIP
    // request.
    static const StandinAnswer answer = [] {
        QStringList us;
        for (int zip = 10000; zip < 40000; ++zip)
            us << QString::number(zip);
        return nameLists("zip", {{"US", us},
                                 {"DE", names({"10115", "", "80331", "10115"})},
                                 {"JP", names({"160-0022"})},
                                 {"GB", names({"E1", "SW1A"})}});
    }();
    return answer;
}

} // namespace

void installDemoCatalogue(StandinBackend &backend, const QStringList &prefixes,
                          std::function<void(const QJsonArray &lines)> handedOut)
{
    // Built once per install and shared by every prefix.
    const StandinAnswer area =
        StandinAnswer::envelope(0, QString(), QStringLiteral("data"), areaTree());
    // Captures the backend by reference, so the backend must outlive its responders; handedOut is
    // captured by value.
    auto lines = [&backend, handedOut](const RecordedRequest &r) {
        // Clamped to 0..500: a missing or non-numeric field gives 0 lines, and 9999 gives 500.
        const int num = qBound(0, r.field(QStringLiteral("num")).toInt(), 500);
        // Only the first two letters are kept, upper-cased, so "us-west" becomes "US". An empty
        // field falls back to US.
        QString country = QString::fromUtf8(r.field(QStringLiteral("country"))).left(2).toUpper();
        if (country.isEmpty())
            country = QStringLiteral("US");
        const QString city = QString::fromUtf8(r.field(QStringLiteral("city")));
        const QString state = QString::fromUtf8(r.field(QStringLiteral("state")));
        const QString postal = QString::fromUtf8(r.field(QStringLiteral("postal")));
        QJsonArray data;
        for (int i = 1; i <= num; ++i) {
            QJsonObject line{
                {QStringLiteral("country"), country},
                {QStringLiteral("isp"), QStringLiteral("Demo Broadband")},
                {QStringLiteral("iso"), country},
                {QStringLiteral("server"),
                 QString::fromLatin1(backend.encipher(QByteArrayLiteral("gw.demo.test:7000")))},
                {QStringLiteral("sn"), QString::fromLatin1(backend.encipher(
                                           QByteArrayLiteral("demo-sn-") + QByteArray::number(i)))},
                {QStringLiteral("ip"), QStringLiteral("10.7.%1.%2").arg(i / 256).arg(i % 256)},
                {QStringLiteral("server_region"), QStringLiteral("1")},
                {QStringLiteral("pool_tag"), QStringLiteral("residential")},
                {QStringLiteral("operator"), QStringLiteral("demo")},
            };
            // Unfiltered, the catalogue also has lines that know little of their place:
            // every fourth line has no city and "-" for its state, and the line after it
            // "-" for its city and its ISP and no ZIP.
            if (city.isEmpty() && state.isEmpty() && i % 4 == 2) {
                line.insert(QStringLiteral("city"), QString());
                line.insert(QStringLiteral("state"), QStringLiteral("-"));
            } else if (city.isEmpty() && postal.isEmpty() && i % 4 == 3) {
                line.insert(QStringLiteral("city"), QStringLiteral("-"));
                line.insert(QStringLiteral("isp"), QStringLiteral("-"));
                line.insert(QStringLiteral("postal"), QString());
                line.insert(QStringLiteral("state"), state);
            } else {
                // All other lines echo the filter fields, empty where none were asked for.
                line.insert(QStringLiteral("city"), city);
                line.insert(QStringLiteral("state"), state);
                line.insert(QStringLiteral("postal"), postal);
            }
            data.append(line);
        }
        // The callback sees the whole array before the envelope is built.
        if (handedOut)
            handedOut(data);
        return StandinAnswer::envelope(0, QString(), QStringLiteral("data"), data);
    };
    // With the default single empty prefix the paths sit at the root, such as "/v2/get_line_list".
    // Both line-list paths share one responder, and the ISP and ZIP responders ignore the request.
    for (const QString &prefix : prefixes) {
        backend.setAnswer(prefix + QStringLiteral("/v2/get_area_list"), area);
        backend.setResponder(prefix + QStringLiteral("/v2/get_line_list"), lines);
        backend.setResponder(prefix + QStringLiteral("/i/get_line_list"), lines);
        backend.setResponder(prefix + QStringLiteral("/v2/get_asn_list"),
                             [](const RecordedRequest &) { return ispAnswer(); });
        backend.setResponder(prefix + QStringLiteral("/v2/get_zip_list"),
                             [](const RecordedRequest &) { return zipAnswer(); });
    }
}
