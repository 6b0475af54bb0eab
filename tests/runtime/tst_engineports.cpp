/*
 * Checks EnginePorts' static helpers: the fixed API port ranges, reading the first unprivileged
 * port from a kernel-style file, and the per-port availability report in English or Traditional
 * Chinese. Each slot calls one helper directly. unprivilegedStart first writes its input into a
 * QTemporaryDir with SaveFile, or writes nothing for the missing case.
 */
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
    void report_data();
    void report();
    void reportWrapsIn16Bits();
};

void TstEnginePorts::apiRanges()
{
    // The library range is fixed at 4000 to 5000, whatever the unprivileged start.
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
    // A number in the file is taken as it is, even 0; unreadable text or a missing file falls back
    // to 1024.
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
    // The directory and the written file are removed when dir goes out of scope at the end of each
    // row.
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/ip_unprivileged_port_start");
    if (exists)
        QVERIFY(SaveFile::write(path, content));
    QCOMPARE(EnginePorts::unprivilegedPortStart(path), expected);
}

// The report in the interface's language: English as the engine's own wording, or
// Traditional Chinese.
void TstEnginePorts::report_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("English") << true
                             << QStringList({QStringLiteral("Port 40000 can be used \n"),
                                             QStringLiteral("Port 40001 can not be used \n"),
                                             QStringLiteral("Port 40002 can be used \n"),
                                             QStringLiteral("\n"),
                                             QStringLiteral("2 port can be used \n"),
                                             QStringLiteral("1 port occupied")});
    QTest::newRow("Chinese") << false
                             << QStringList({QString::fromUtf8("端口 40000 可以使用 \n"),
                                             QString::fromUtf8("端口 40001 不可使用 \n"),
                                             QString::fromUtf8("端口 40002 可以使用 \n"),
                                             QStringLiteral("\n"),
                                             QString::fromUtf8("2 個端口可以使用 \n"),
                                             QString::fromUtf8("1 個端口已被佔用")});
}

void TstEnginePorts::report()
{
    QFETCH(bool, english);
    QFETCH(QStringList, expected);
    // The end 40003 is exclusive, so 40000 to 40002 are reported. 40001 is in use; 1234 and 50000
    // lie outside the range and change nothing. That gives two free ports and one occupied.
    QCOMPARE(EnginePorts::portRangeReport(40000, 40003, {1234, 40001, 50000}, english), expected);
}

void TstEnginePorts::reportWrapsIn16Bits()
{
    // 65534 + 3 ends at 1 in 16 bits: the ports 65534, 65535 and 0 are reported.
    const QStringList lines = EnginePorts::portRangeReport(65534, quint16(65534 + 3), {});
    // Three port lines, one blank line and two totals make six.
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines.at(2), QStringLiteral("Port 0 can be used \n"));
}

QTEST_GUILESS_MAIN(TstEnginePorts)
#include "tst_engineports.moc"
