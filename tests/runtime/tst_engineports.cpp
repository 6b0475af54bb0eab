#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include "runtime/engineports.h"
#include "storage/savefile.h"

class TstEnginePorts : public QObject
{
    Q_OBJECT
private slots:
    void apiRanges();
    void unprivilegedStart_data();
    void unprivilegedStart();
    void firstFreePort_data();
    void firstFreePort();
    void report();
    void reportWrapsIn16Bits();
};

void TstEnginePorts::apiRanges()
{
    const EnginePorts::Range lib = EnginePorts::libraryApiRange();
    QCOMPARE(lib.start, 4000);
    QCOMPARE(lib.end, 5000);
    // The executable's range never reaches below what this user may bind.
    QCOMPARE(EnginePorts::executableApiRange(0).start, 1000);
    QCOMPARE(EnginePorts::executableApiRange(1024).start, 1024);
    QCOMPARE(EnginePorts::executableApiRange(1024).end, 2000);
    QVERIFY(!EnginePorts::executableApiRange(1024).contains(1023));
    QVERIFY(EnginePorts::executableApiRange(1024).contains(1999));
    QVERIFY(!EnginePorts::executableApiRange(1024).contains(2000));
}

void TstEnginePorts::unprivilegedStart_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<int>("expected");
    QTest::newRow("kernel default") << QByteArray("1024\n") << true << 1024;
    QTest::newRow("lowered") << QByteArray("80\n") << true << 80;
    QTest::newRow("all ports") << QByteArray("0\n") << true << 0;
    QTest::newRow("garbage") << QByteArray("abc") << true << 1024;
    QTest::newRow("missing") << QByteArray() << false << 1024;
}

void TstEnginePorts::unprivilegedStart()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, exists);
    QFETCH(int, expected);
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/ip_unprivileged_port_start");
    if (exists)
        QVERIFY(SaveFile::write(path, content));
    QCOMPARE(EnginePorts::unprivilegedPortStart(path), expected);
}

void TstEnginePorts::firstFreePort_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QList<int>>("used");
    QTest::addColumn<int>("expected");
    QTest::newRow("first") << 4000 << 5000 << QList<int>{} << 4000;
    QTest::newRow("skips held") << 4000 << 5000 << QList<int>{4000, 4001, 4003} << 4002;
    QTest::newRow("last") << 1024 << 1027 << QList<int>{1024, 1025} << 1026;
    QTest::newRow("none free") << 1024 << 1027 << QList<int>{1024, 1025, 1026} << 0;
    QTest::newRow("end excluded") << 4998 << 5000 << QList<int>{4998, 4999, 5000} << 0;
    QTest::newRow("empty range") << 2000 << 2000 << QList<int>{} << 0;
    QTest::newRow("port 0 never") << 0 << 2 << QList<int>{} << 1;
}

void TstEnginePorts::firstFreePort()
{
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QList<int>, used);
    QFETCH(int, expected);
    const QSet<int> held(used.cbegin(), used.cend());
    QCOMPARE(EnginePorts::firstFreePort({start, end}, [&](int p) { return held.contains(p); }),
             expected);
}

void TstEnginePorts::report()
{
    const QStringList lines = EnginePorts::portRangeReport(40000, 40003, {1234, 40001, 50000});
    QCOMPARE(lines, QStringList({QStringLiteral("Port 40000 can be used \n"),
                                 QStringLiteral("Port 40001 can not be used \n"),
                                 QStringLiteral("Port 40002 can be used \n"), QStringLiteral("\n"),
                                 QStringLiteral("2 port can be used \n"),
                                 QStringLiteral("1 port occupied")}));
}

void TstEnginePorts::reportWrapsIn16Bits()
{
    // 65534 + 3 ends at 1 in 16 bits: the ports 65534, 65535 and 0 are reported.
    const QStringList lines = EnginePorts::portRangeReport(65534, quint16(65534 + 3), {});
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines.at(2), QStringLiteral("Port 0 can be used \n"));
}

QTEST_GUILESS_MAIN(TstEnginePorts)
#include "tst_engineports.moc"
