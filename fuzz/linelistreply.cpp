// A line-list reply body as it arrives from the catalogue: read into rows, each row made
// into a line and put through the placement rules of every tag, without a crash. A failed
// reply has no rows, a row comes from an object element of "data" in order, and a line
// carries its row's values. A body that the reader of the bytes takes gives the rows that
// the document and the reply parser give.
#include <QJsonArray>
#include <QSet>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzzcheck.h"
#include "model/proxyserverinfo.h"
#include "service/endpoints.h"
#include "service/linelistreply.h"
#include "service/linelistscan.h"
#include "service/replybody.h"
#include "storage/textcipher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Built once per process and kept across inputs; the decipher lambda below can use the cipher
    // without capturing it because it is static.
    static const TextCipher &cipher = corpusCipher();
    // Only US and DE have English names, so a row whose country is, say, "FR" must get an empty
    // English name from the check further down, since QMap::value returns an empty string for a
    // missing key.
    static const QMap<QString, QString> namesEn{{QStringLiteral("US"), QStringLiteral("USA")},
                                                {QStringLiteral("DE"), QStringLiteral("Germany")}};
    static const QMap<QString, QString> namesCn{{QStringLiteral("US"), QStringLiteral("MG")}};

    const QByteArray body(reinterpret_cast<const char *>(data), int(size));
    const auto decipher = [](const QByteArray &token) { return cipher.decrypt(token); };
    // The body goes through the same reader as a live reply, addressed to the line-list endpoint,
    // with the same decipher function the line-list readers get.
    const ReplyBody parsed = ReplyBody::parse(QStringLiteral("https://catalogue.test") +
                                                  QLatin1String(Api::lineListSocks),
                                              body, decipher);
    // One context serves both the byte scanner and the document parser, so values drawn from the
    // uuid and seed, such as ping and session id, can be compared row for row.
    LineListReply::Context ctx;
    ctx.decipher = decipher;
    ctx.uuid = "0f1e2d3c-device";
    ctx.namesEn = &namesEn;
    ctx.namesCn = &namesCn;
    ctx.seed = 1700000000;
    LineListScan::Result scanned;
    const bool wasScanned = LineListScan::read(body, ctx, &scanned);
    // The scanner may refuse a body the parser accepts, but whatever it accepts must also parse to
    // a JSON object.
    check(!wasScanned || parsed.kind == ReplyBody::Object);
    if (parsed.kind != ReplyBody::Object)
        return 0;

    const LineListReply reply = LineListReply::parse(parsed.object, ctx);
    if (wasScanned) {
        const LineListReply &other = scanned.reply;
        check(other.code == reply.code && other.msg == reply.msg &&
              other.rows.size() == reply.rows.size());
        // dataSize counts every element of "data", objects or not, so it can exceed the number of
        // rows.
        check(scanned.dataSize == parsed.object.value(QLatin1String("data")).toArray().size());
        for (int i = 0; i < reply.rows.size(); ++i) {
            const LineRow &a = other.rows.at(i);
            const LineRow &b = reply.rows.at(i);
            check(a.id == b.id && a.ping == b.ping && a.country == b.country &&
                  a.countryEn == b.countryEn && a.countryCn == b.countryCn && a.city == b.city &&
                  a.zip == b.zip && a.isp == b.isp && a.iso == b.iso && a.proxyIp == b.proxyIp &&
                  a.sn == b.sn && a.ip == b.ip && a.region == b.region &&
                  a.hasRegion == b.hasRegion && a.state == b.state && a.poolType == b.poolType &&
                  a.operatorType == b.operatorType && a.madeSessionId() == b.madeSessionId() &&
                  a.hideIp == b.hideIp);
        }
    }
    check(reply.isSuccess() == (reply.code == 0));
    check(reply.isSuccess() || reply.rows.isEmpty());

    const QJsonArray array = parsed.object.value(QLatin1String("data")).toArray();
    check(reply.rows.size() <= array.size());
    int previous = -1;
    QSet<QString> busy;
    for (const LineRow &row : reply.rows) {
        // A row's id is the position of its element in "data": for data [1, {...}, {...}] the rows
        // can only be ids 1 and 2, strictly rising, and a non-object element leaves a gap.
        check(row.id > previous && row.id < array.size() && array.at(row.id).isObject());
        previous = row.id;
        // Ping stays within 20 to 99, whatever the body holds.
        check(row.ping >= 20 && row.ping <= 99);
        check(row.countryEn == namesEn.value(row.country));
        check(row.madeSessionId().isEmpty() || row.madeSessionId().size() == 32);
        // The unique_ptr frees each line before the next row, so no input leaks into the next run.
        const std::unique_ptr<ProxyServerInfo> line(LineListReply::newLine(row));
        check(line->getIp() == row.ip && line->getSn() == row.sn &&
              line->getProxyIp() == row.proxyIp && line->getCountry() == row.country &&
              line->getCity() == row.city && line->getState() == row.state &&
              line->getSessionId() == row.madeSessionId() && line->getHideIp() == row.hideIp);
        // A line made from a row starts unbound, on port 0, and marked as coming from another
        // device.
        check(line->getBindPort() == 0 && line->getIsFromOtherDevice());
        // Only the first row's IP is marked busy, so a dropped row must carry that one address.
        if (busy.isEmpty())
            busy.insert(row.ip);
    }

    // Three tags, each with and without a batch set: six placement rules, each applied to every
    // row.
    for (const QString &tag : {QStringLiteral("all"), QStringLiteral("auto"), QString()}) {
        for (const bool isBatchSet : {false, true}) {
            const LineListReply::Target target = LineListReply::target(tag, isBatchSet);
            LineListReply::clearsLineList(tag, false, isBatchSet);
            for (const LineRow &row : reply.rows) {
                if (LineListReply::isDropped(row, target, busy))
                    check(busy.contains(row.ip) && target != LineListReply::Target::AutoLine);
            }
        }
    }
    return 0;
}
