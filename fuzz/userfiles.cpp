// The read-notices file ("<user>_notice.json") and the two catalogue caches ("areaList.json",
// "kiv_isp.json") over arbitrary file content, read as a sign-in and the start read them.
// The first byte picks the file and whether the rest is enciphered first (the caches are
// cipher tokens, so the fuzzer reaches their JSON rules). No crash; the read ids come only
// from a text under "readNoticeId" (anything else leaves them as they were) and are saved
// so that they read back the same; a cache is handed on only when it deciphers to a JSON
// object, as that very object, and its tree and index are built from it.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

#include "service/areacatalogue.h"
#include "service/ispzipindex.h"
#include "storeworld.h"

namespace {

struct World : StoreWorld
{
    World() : StoreWorld(5) {}
    QString path(const char *name) const { return configPath(QLatin1String(name)); }
};

void write(const QString &path, const QByteArray &content)
{
    QFile file(path);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    check(file.write(content) == content.size());
}

void readNotices(World &w, const QByteArray &content)
{
    const QString path = w.path("fuzz_notice.json");
    write(path, content);
    const QString before = QStringLiteral("before;");
    w.state->session.readNoticeId = before;
    check(w.store->readReadNoticeFile());
    const QJsonValue ids =
        QJsonDocument::fromJson(content).object().value(QLatin1String("readNoticeId"));
    check(w.state->session.readNoticeId == (ids.isString() ? ids.toString() : before));
    // What does not parse is set aside, never overwritten by the next save.
    const bool parses = !QJsonDocument::fromJson(content).isNull();
    check(QFile::exists(path) == (parses || content.isEmpty()));
    QFile::remove(path + QStringLiteral(".damaged"));

    const QString read = w.state->session.readNoticeId;
    check(w.store->saveReadNoticeToFile());
    w.state->session.readNoticeId.clear();
    check(w.store->readReadNoticeFile());
    check(w.state->session.readNoticeId == read);
}

void readCache(World &w, bool area, const QByteArray &content)
{
    const QString path = w.path(area ? "areaList.json" : "kiv_isp.json");
    write(path, content);
    check(area ? w.store->readAreaList() : w.store->readASNInfoV3());
    const QList<QJsonObject> &handed = area ? w.host.areas : w.host.asns;
    const QJsonDocument clear =
        QJsonDocument::fromJson(w.state->textCipher.decrypt(content.trimmed()));
    // An empty ISP object is nothing to apply.
    const bool expected = clear.isObject() && (area || !clear.object().isEmpty());
    check(handed.size() == (expected ? 1 : 0));
    if (!expected)
        return;
    check(handed.first() == clear.object());
    // What the catalogue and the ISP box build of a cached reply.
    const QJsonObject reply = handed.first();
    if (area) {
        const QJsonValue data = reply.value(QLatin1String("data"));
        const QList<CountryItem> tree = AreaCatalogue::parseAreaData(data, w.host.en, w.host.cn);
        check(tree.size() <= data.toArray().size());
        check(AreaCatalogue::countryNameListNoLimit(tree).size() == tree.size());
    } else {
        const QJsonObject data = reply.value(QLatin1String("data")).toObject();
        int arrays = 0;
        for (auto it = data.begin(); it != data.end(); ++it)
            arrays += it.value().isArray() ? 1 : 0;
        check(IspZipIndex::build(data, IspZipIndex::Kind::Isp).countryCount() == arrays);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static World w;
    if (size < 1)
        return 0;
    const int file = data[0] % 3;
    const QByteArray content = w.contentOf(data, size);
    if (file == 0)
        readNotices(w, content);
    else
        readCache(w, file == 1, content);
    // Nothing an input made outlives it (else the fuzzer looks for a leak after each one).
    w.host.areas.clear();
    w.host.asns.clear();
    w.state->session.readNoticeId.clear();
    return 0;
}
