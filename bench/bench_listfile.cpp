// The list-to-bytes step of saveTodayList and the bytes-to-list step of readTodayListInfo
// for a today list of 1 MiB (no file I/O), against their floor: the four Base64 passes of
// the token format on the same bytes (as in bench_textcipher) plus the bare QJsonDocument
// compact serialise and parse of the same array. The two are timed alternately in one
// run, so a busy machine slows both alike; prints the ratio of the medians (target: at
// most 1.5).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "model/proxyserverinfo.h"
#include "storage/linerecord.h"
#include "storage/textcipher.h"

namespace {

// Today lines whose compact records add up to 1 MiB of JSON.
QList<QObject *> todayLines()
{
    QList<QObject *> lines;
    qint64 bytes = 1;
    for (int i = 0; bytes < (1 << 20); ++i) {
        auto *line = new ProxyServerInfo;
        line->setId(100000 + i);
        line->setProxyIp(QStringLiteral("gw%1.example.net:1080").arg(i % 10));
        line->setCountry(QStringLiteral("US"));
        line->setCity(QStringLiteral("Los Angeles"));
        line->setZip(QStringLiteral("90001"));
        line->setIsp(QStringLiteral("Example Broadband"));
        line->setIso(QStringLiteral("US"));
        line->setSn(QStringLiteral("c24xMjM0NTY3ODkwYWJjZGVm%1").arg(i));
        line->setIp(QStringLiteral("10.1.%1.%2").arg(i % 250).arg(i % 200));
        line->setState(QStringLiteral("California"));
        line->setBindPort(40000 + i % 1000);
        line->setBindTime(1700000000 - i);
        line->setSessionId(QStringLiteral("0123456789abcdef0123456789abcdef"));
        line->setRegion(QStringLiteral("us-west"));
        lines.append(line);
        bytes += QJsonDocument(LineRecord::toJson(*line, LineRecord::Kind::Today))
                     .toJson(QJsonDocument::Compact)
                     .size() +
                 1;
    }
    return lines;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TextCipher cipher(1700000000123);
    cipher.setKey("kivtest.local");
    cipher.setSaltSource([] { return QByteArray("Salt-0123 xyQ"); });

    const QList<QObject *> lines = todayLines();
    const QByteArray token = LineRecord::encodeList(lines, LineRecord::Kind::Today, cipher);
    const QByteArray text = cipher.decrypt(token);
    QJsonArray array;
    for (QObject *o : lines)
        array.append(
            LineRecord::toJson(*qobject_cast<ProxyServerInfo *>(o), LineRecord::Kind::Today));
    const QByteArray inner = TextCipher::base64Decode(token);
    const QByteArray body = TextCipher::base64Encode(text);
    std::printf("today list: %d lines, %d bytes of JSON\n", int(lines.size()), int(text.size()));

    const int rounds = 15;
    std::vector<double> work, floor;
    QElapsedTimer t;
    for (int r = 0; r < rounds; ++r) {
        t.start();
        {
            const QByteArray bytes = LineRecord::encodeList(lines, LineRecord::Kind::Today, cipher);
            std::mt19937 generator(1700000000u);
            QList<ProxyServerInfo *> back;
            LineRecord::decodeList(bytes, false, cipher, LineRecord::Kind::Today, {}, generator,
                                   &back);
            qDeleteAll(back);
        }
        work.push_back(double(t.nsecsElapsed()) / 1e6);

        t.start();
        {
            volatile int sink = 0;
            sink = sink + TextCipher::base64Encode(text).size();
            sink = sink + TextCipher::base64Encode(inner).size();
            sink = sink + TextCipher::base64Decode(token).size();
            sink = sink + TextCipher::base64Decode(body).size();
            const QByteArray json = QJsonDocument(array).toJson(QJsonDocument::Compact);
            sink = sink + QJsonDocument::fromJson(json).array().size();
        }
        floor.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const double w = median(work);
    const double f = median(floor);
    std::printf("save+read steps: %.2f ms, floor (Base64 passes + bare JSON): %.2f ms\n", w, f);
    std::printf("list file / floor: %.2f (target at most 1.50)\n", f > 0 ? w / f : 0.0);
    qDeleteAll(lines);
    return 0;
}
