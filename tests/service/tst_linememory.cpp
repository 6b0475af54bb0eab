// The heap over many automatic refreshes of a large line list: the lines of old replies
// are given back, so the heap the client uses stays flat.
//
// The heap is read from the allocator's own count of bytes in use. Under AddressSanitizer
// that is __sanitizer_get_current_allocated_bytes(): ASan replaces malloc, so glibc's
// mallinfo2() would only describe an arena nobody allocates from, and the process size
// would mostly show ASan's quarantine of freed blocks. Without ASan it is mallinfo2()'s
// bytes in use (arena and mmapped blocks). Both count live allocations only, so they
// measure what the client keeps, not what the allocator caches.
#include <QtTest>

#include <QJsonArray>
#include <QPointer>

#include "core/controller.h"
#include "faketransport.h"
#include "recordingparts.h"
#include "testenv.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KIV_HEAP_FROM_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KIV_HEAP_FROM_ASAN 1
#endif

#ifdef KIV_HEAP_FROM_ASAN
#include <sanitizer/allocator_interface.h>
#else
#include <malloc.h>
#endif

namespace {

constexpr int kLines = 10000;
constexpr int kRefreshes = 100;
// The first refreshes fill the two generations the client keeps (the current reply and
// the one before, which a view may still hold); from then on the heap must not grow.
constexpr int kSettled = 5;

size_t heapInUse()
{
#ifdef KIV_HEAP_FROM_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

// A reply as the catalogue host sends it, with the repeats a real one has.
QJsonObject bigReply(const TextCipher &cipher)
{
    const QStringList countries{QStringLiteral("US"), QStringLiteral("GB"), QStringLiteral("DE"),
                                QStringLiteral("JP"), QStringLiteral("BR")};
    QJsonArray data;
    for (int i = 0; i < kLines; ++i) {
        const QString ip =
            QStringLiteral("10.%1.%2.%3").arg(i / 65536).arg((i / 256) % 256).arg(i % 256);
        data.append(QJsonObject{
            {QStringLiteral("country"), countries.at(i % countries.size())},
            {QStringLiteral("city"), QStringLiteral("City %1").arg(i % 97)},
            {QStringLiteral("postal"), QString::number(10000 + i % 9000)},
            {QStringLiteral("isp"), QStringLiteral("Example Broadband %1").arg(i % 13)},
            {QStringLiteral("iso"), QStringLiteral("US-TX")},
            {QStringLiteral("server"),
             QString::fromLatin1(cipher.encrypt(QByteArrayLiteral("gw1.example.net:7000")))},
            {QStringLiteral("sn"),
             QString::fromLatin1(cipher.encrypt(QStringLiteral("sn-%1").arg(i).toUtf8()))},
            {QStringLiteral("ip"), ip},
            {QStringLiteral("server_region"), QStringLiteral("1")},
            {QStringLiteral("state"), QStringLiteral("State %1").arg(i % 50)},
            {QStringLiteral("pool_tag"), QStringLiteral("residential")},
            {QStringLiteral("operator"), QStringLiteral("op%1").arg(i % 3)},
        });
    }
    return QJsonObject{{QStringLiteral("code"), 0},
                       {QStringLiteral("msg"), QString()},
                       {QStringLiteral("data"), data}};
}

} // namespace

class TestLineMemory : public QObject
{
    Q_OBJECT

private slots:
    void heapStaysFlatOverRefreshes()
    {
        TestEnv env;
        RecordingParts recording;
        FakeTransport transport;
        ControllerParts parts = recording.parts();
        parts.transport = &transport;
        AppEnvironment app = env.appEnvironment();
        app.deployment.localIp = QStringLiteral("127.0.0.1");
        Controller c(app, parts);
        c.initCountryNameMapEn();
        c.initCountryNameMapCn();
        const QJsonObject reply = bigReply(c.getTextCipher());

        QList<QPointer<QObject>> firstOfEach;
        size_t settled = 0;
        size_t highest = 0;
        for (int round = 1; round <= kRefreshes; ++round) {
            c.dealProxyServerInfoV2(reply, QStringLiteral("all"));
            // What the event loop does between two refreshes: the deferred deletes (posted
            // outside any loop here, so asked for by type), then the pass over every event
            // that also drops the delivered ones from the queue.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::sendPostedEvents();
            QCOMPARE(c.getProxyServerInfo().size(), kLines);
            firstOfEach.append(c.getProxyServerInfo().first());
            const size_t now = heapInUse();
            if (qEnvironmentVariableIsSet("KIV_HEAP_TRACE"))
                qInfo("refresh %d: %zu", round, now);
            if (round == kSettled)
                settled = now;
            if (round >= kSettled)
                highest = std::max(highest, now);
        }
        qInfo("heap in use after refresh %d: %.1f MiB; highest after that: %.1f MiB", kSettled,
              settled / 1048576.0, highest / 1048576.0);
        QVERIFY(settled > 0);
        QVERIFY2(highest <= settled + settled / 10,
                 qPrintable(QStringLiteral("grew from %1 to %2 bytes").arg(settled).arg(highest)));

        // The lines of every reply but the last two are gone; those two are kept.
        for (int i = 0; i < kRefreshes - 2; ++i)
            QVERIFY2(firstOfEach.at(i).isNull(), qPrintable(QString::number(i + 1)));
        QVERIFY(firstOfEach.at(kRefreshes - 2));
        QVERIFY(firstOfEach.at(kRefreshes - 1));
    }
};

QTEST_GUILESS_MAIN(TestLineMemory)
#include "tst_linememory.moc"
