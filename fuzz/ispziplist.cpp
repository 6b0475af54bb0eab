// An ISP or ZIP list reply ("/v2/get_asn_list", "/v2/get_zip_list") as it arrives, indexed
// and searched as the ISP and ZIP boxes search it. The first line of the input is "i" or
// "z" (which list), the country of the search, a tab and the search text; the rest is the
// reply's body. No crash; a search gives names of the list, each once, holding the search
// text in any case, and no more than its bound.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cstddef>
#include <cstdint>

#include "fuzzcheck.h"
#include "service/ispzipindex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    const auto [head, body] = splitFirstLine(input);
    const IspZipIndex::Kind kind =
        head.startsWith(QLatin1Char('z')) ? IspZipIndex::Kind::Zip : IspZipIndex::Kind::Isp;
    const QString country = head.mid(1).section(QLatin1Char('\t'), 0, 0);
    const QString text = head.mid(1).section(QLatin1Char('\t'), 1);

    const QJsonObject list =
        QJsonDocument::fromJson(body).object().value(QLatin1String("data")).toObject();
    const IspZipIndex index = IspZipIndex::build(list, kind);
    const QLatin1String key(kind == IspZipIndex::Kind::Isp ? "isp" : "zip");
    QSet<QString> names;
    int arrays = 0;
    for (auto it = list.begin(); it != list.end(); ++it) {
        arrays += it.value().isArray() ? 1 : 0;
        for (const QJsonValue &element : it.value().toArray()) {
            const QJsonValue name = element.toObject().value(key);
            if (name.isString())
                names.insert(name.toString());
        }
    }
    check(index.countryCount() == arrays);

    const QStringList codes = list.keys();
    const QStringList found = index.search(country, text, [&codes] { return codes; });
    const QString needle =
        text.simplified() == QLatin1String("all") ? QString() : text.toLower().simplified();
    QSet<QString> seen;
    for (const QString &name : found) {
        check(names.contains(name));
        check(!seen.contains(name));
        seen.insert(name);
        check(needle.isEmpty() || name.toLower().contains(needle));
    }
    check(found.size() <= IspZipIndex::kBound + codes.size());
    return 0;
}
