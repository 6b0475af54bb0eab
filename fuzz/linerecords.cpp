// The JSON of a list (the first byte picks its kind): the reader of the bytes takes only
// what the document reads, and reads it the same, line for line and value for value, with
// the same latencies drawn.
#include <cstddef>
#include <cstdint>

#include "fuzzcheck.h"
#include "storage/linerecord.h"

#include "../tests/storage/linevalues.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const QMap<QString, QString> namesEn{{QStringLiteral("US"), QStringLiteral("USA")}};
    static const QMap<QString, QString> namesCn{{QStringLiteral("US"), QStringLiteral("MG")}};
    const LineRecord::CountryNames names{&namesEn, &namesCn};
    const auto kind = LineRecord::Kind(data[0] % 4);
    const QByteArray json(reinterpret_cast<const char *>(data + 1), int(size - 1));

    std::mt19937 scanGenerator(1);
    QList<ProxyServerInfo *> scanned;
    const bool wasScanned = LineRecord::scanList(json, kind, names, scanGenerator, &scanned);
    std::mt19937 parseGenerator(1);
    QList<ProxyServerInfo *> parsed;
    const LineRecord::Decoded decoded =
        LineRecord::parseList(json, kind, names, parseGenerator, &parsed);
    if (!wasScanned) {
        check(scanned.isEmpty() && scanGenerator == std::mt19937(1));
        qDeleteAll(parsed);
        return 0;
    }
    check(decoded == LineRecord::Decoded::List);
    check(takeLineValues(scanned) == takeLineValues(parsed));
    check(scanGenerator == parseGenerator);
    return 0;
}
