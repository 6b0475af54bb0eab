/*
 * Checks the device identity values against independent references: the UUID against the md5sum of
 * the id and MAC text as coreutils prints it, the nine-digit device code against a python script
 * beside the test, and the byte hash against a plain multiply-by-31 loop. The card address, MAC
 * and local-address lookups go through NetworkAdapterHelper over a FakeNetworkCardSource whose
 * fields each case fills. The two tool helpers return an error text or an empty list when a tool
 * fails to start or finish. That result then shows up as a failed comparison in the caller instead
 * of a hang. The last slot checks the API example texts built from a template address.
 */
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>

#include "core/apiexampletext.h"
#include "core/deviceidentity.h"
#include "core/networkadapterhelper.h"
#include "fakenetworkcardsource.h"
#include "testtime.h"

namespace {

// How long a reference tool (md5sum, python3) may take: its start alone can take seconds
// on a machine busy with builds and other tests.
constexpr int kToolMs = 30000;

// md5sum of the bytes, as coreutils prints it.
QString md5sum(const QByteArray &bytes)
{
    // The tool reads the bytes from standard input because "-" is its only argument, so no
    // temporary file is needed.
    QProcess p;
    p.start(QStringLiteral("md5sum"), {QStringLiteral("-")});
    // On failure a readable text comes back; it can never equal a 32-character hash, so QCOMPARE
    // fails and prints it.
    if (!p.waitForStarted(TestTime::ms(kToolMs)))
        return QStringLiteral("md5sum did not start");
    p.write(bytes);
    // Closing the write channel ends md5sum's input; without it the tool would wait for more bytes
    // until the timeout.
    p.closeWriteChannel();
    if (!p.waitForFinished(TestTime::ms(kToolMs)))
        return QStringLiteral("md5sum did not finish");
    // md5sum prints the 32 hex digits, then the input's name; only the digits are kept.
    return QString::fromLatin1(p.readAllStandardOutput().left(32));
}

// Device codes and remainders from the python script beside this test.
QList<QPair<QString, qulonglong>> scriptDeviceCodes(const QString &script,
                                                    const QList<QPair<QString, QString>> &inputs)
{
    QJsonArray pairs;
    for (const auto &in : inputs)
        pairs.append(QJsonArray{in.first, in.second});
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    QProcess p;
    p.start(python, {script});
    QList<QPair<QString, qulonglong>> out;
    // With no python3 on the path, or when it does not start, the list stays empty and the
    // caller's size comparison fails.
    if (python.isEmpty() || !p.waitForStarted(TestTime::ms(kToolMs)))
        return out;
    p.write(QJsonDocument(pairs).toJson(QJsonDocument::Compact));
    p.closeWriteChannel();
    if (!p.waitForFinished(TestTime::ms(kToolMs)))
        return out;
    // Each answer line is "code remainder"; the final newline leaves an empty piece, and the size
    // check below skips it and any other malformed line.
    const QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() == 2)
            out.append({QString::fromLatin1(f.at(0)), f.at(1).toULongLong()});
    }
    return out;
}

// Builds an adapter from its name, IPv4 address and gateway, in the order NetworkAdapter takes
// them.
NetworkAdapter adapter(const char *name, const char *ip, const char *gateway)
{
    return NetworkAdapter{QLatin1String(name), QLatin1String(ip), QLatin1String(gateway)};
}

} // namespace

Q_DECLARE_METATYPE(NetworkAdapter)

class TestDeviceIdentity : public QObject
{
    Q_OBJECT
private slots:
    // The rows cover both inputs present, each one empty, untrimmed blanks and carriage returns,
    // and non-ASCII text that becomes multi-byte UTF-8.
    void uuidIsMd5OfIdAndMac_data()
    {
        QTest::addColumn<QString>("machine");
        QTest::addColumn<QString>("mac");
        QTest::newRow("id and mac") << QStringLiteral("3d1219c7c4c5404aaa1f6d2a48adfda4")
                                    << QStringLiteral("00-1A-2B-3C-4D-5E");
        QTest::newRow("no card") << QStringLiteral("3d1219c7c4c5404aaa1f6d2a48adfda4") << QString();
        QTest::newRow("no id") << QString() << QStringLiteral("00-1A-2B-3C-4D-5E");
        // The trailing blanks and CRs stay in the hashed text, so the UUID shows the id is not
        // trimmed.
        QTest::newRow("tool-style text with blanks and CRs")
            << QStringLiteral("4C4C4544-0042-3510-8052-B4C04F4B4E32  \r\r")
            << QStringLiteral("AA-BB-CC-DD-EE-FF");
        QTest::newRow("non-ASCII text")
            << QStringLiteral("ид-машины-ü") << QStringLiteral("00-00-00-00-00-01");
    }
    void uuidIsMd5OfIdAndMac()
    {
        QFETCH(QString, machine);
        QFETCH(QString, mac);
        const QString uuid = DeviceIdentity::computeUuid(machine, mac);
        // The UUID is the MD5 of the id and MAC joined without a separator and encoded as UTF-8,
        // in lowercase hex.
        QCOMPARE(uuid, md5sum((machine + mac).toUtf8()));
        QCOMPARE(uuid.size(), 32);
        QCOMPARE(uuid, uuid.toLower());
        // Two computers with the same id and other cards differ.
        QVERIFY(uuid != DeviceIdentity::computeUuid(machine, mac + QStringLiteral("0")));
    }

    // The script is the reference for the device code; each input is a (first, second) pair of
    // texts, passed in the same order to computeDeviceCode.
    void deviceCodeMatchesTheScript()
    {
        // Inputs chosen so that the remainder has 9, 8, 7 and 5 digits.
        const QString id = QStringLiteral("3d1219c7c4c5404aaa1f6d2a48adfda4");
        const QList<QPair<QString, QString>> inputs = {
            {QStringLiteral("user0@example.com"), id},
            {QStringLiteral("user7@example.com"), id},
            {QStringLiteral("user31@example.com"), id},
            {QStringLiteral("user1267@example.com"), id},
            {QStringLiteral("someone@example.com"), QStringLiteral("4C4C4544-0042-3510  \r\r")},
            {QStringLiteral("用戶"), QString()},
            {QString(), QString()},
        };
        const QString script = QFINDTESTDATA("devicecode.py");
        QVERIFY2(!script.isEmpty(), "devicecode.py not found beside the test");
        const auto expected = scriptDeviceCodes(script, inputs);
        // A missing or failing script gives fewer lines than inputs, and the comparison stops here
        // before any indexing.
        QCOMPARE(expected.size(), inputs.size());
        QSet<int> remainderDigits;
        for (int i = 0; i < inputs.size(); ++i) {
            const QString code =
                DeviceIdentity::computeDeviceCode(inputs.at(i).first, inputs.at(i).second);
            QCOMPARE(code, expected.at(i).first);
            // Whatever the remainder's length, the code always has 9 characters.
            QCOMPARE(code.size(), 9);
            remainderDigits.insert(QString::number(expected.at(i).second).size());
        }
        QVERIFY(remainderDigits.contains(9));
        QVERIFY(remainderDigits.contains(7));
        QVERIFY(remainderDigits.contains(5));
        // A short remainder is padded at its end: 7 digits get two zeros appended.
        QCOMPARE(expected.at(2).second, qulonglong(2304687));
        QCOMPARE(expected.at(2).first, QStringLiteral("230468700"));
    }

    // The hash is the 32-bit value h = h * 31 + byte over unsigned bytes, wrapping at 2^32; "a"
    // gives 97 and the empty array gives 0.
    void hashIsQt5ByteArrayHash()
    {
        const QList<QByteArray> samples = {QByteArray(), QByteArray("a"),
                                           QByteArray("d41d8cd98f00b204e9800998ecf8427e"),
                                           QByteArray("\xff\x80\x01", 3), QByteArray(1000, 'z')};
        for (const QByteArray &s : samples) {
            quint32 h = 0;
            for (unsigned char b : s)
                h = h * 31u + b;
            QCOMPARE(DeviceIdentity::byteArrayHash(s), h);
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
            // Under Qt 5 the same value is qHash with seed 0. Qt 6 changed qHash, so there only
            // the loop is the reference.
            QCOMPARE(DeviceIdentity::byteArrayHash(s), quint32(qHash(s, 0)));
#endif
        }
    }

    // Six raw bytes become uppercase hex pairs joined by dashes. Extra bytes are dropped, as the
    // seven-byte case keeps the first six, and fewer than six give an empty result.
    void formatMac()
    {
        QCOMPARE(DeviceIdentity::formatMac(QByteArray::fromHex("001a2b3c4d5e")),
                 QByteArray("00-1A-2B-3C-4D-5E"));
        QCOMPARE(DeviceIdentity::formatMac(QByteArray::fromHex("ff00ff00ff00aa")),
                 QByteArray("FF-00-FF-00-FF-00"));
        QVERIFY(DeviceIdentity::formatMac(QByteArray::fromHex("0011223344")).isEmpty());
    }

    // cards is the ordered list of card names, adapters the adapter table, and readable whether
    // that table could be read. expected is the address that getNetworkCardIp returns.
    void cardAddress_data()
    {
        QTest::addColumn<QStringList>("cards");
        QTest::addColumn<QList<NetworkAdapter>>("adapters");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("expected");

        const QStringList two{QStringLiteral("enp3s0"), QStringLiteral("wlan0")};
        QTest::newRow("first card's address")
            << two
            << QList<NetworkAdapter>{adapter("wlan0", "192.168.1.9", "192.168.1.1"),
                                     adapter("enp3s0", "10.0.0.5", "0.0.0.0")}
            << true << QStringLiteral("10.0.0.5");
        QTest::newRow("first card without IPv4: last adapter with a gateway")
            << two
            << QList<NetworkAdapter>{adapter("enp3s0", "", "0.0.0.0"),
                                     adapter("docker0", "172.17.0.1", "172.17.0.254"),
                                     adapter("wlan0", "192.168.1.9", "192.168.1.1"),
                                     adapter("tun0", "10.8.0.2", "127.0.0.1"),
                                     adapter("veth0", "10.9.0.2", "0.0.0.0")}
            << true << QStringLiteral("192.168.1.9");
        QTest::newRow("first card 0.0.0.0: gateway rule")
            << two
            << QList<NetworkAdapter>{adapter("enp3s0", "0.0.0.0", "10.0.0.1"),
                                     adapter("wlan0", "192.168.1.9", "192.168.1.1")}
            << true << QStringLiteral("192.168.1.9");
        QTest::newRow("gateway rule lands on 0.0.0.0")
            << two << QList<NetworkAdapter>{adapter("enp3s0", "0.0.0.0", "10.0.0.1")} << true
            << QStringLiteral("127.0.0.1");
        QTest::newRow("no gateway anywhere")
            << two << QList<NetworkAdapter>{adapter("wlan0", "192.168.1.9", "0.0.0.0")} << true
            << QStringLiteral("127.0.0.1");
        // The card name is compared with case: ETH0 does not find eth0.
        QTest::newRow("name must match exactly")
            << QStringList{QStringLiteral("ETH0")}
            << QList<NetworkAdapter>{adapter("eth0", "10.0.0.5", "0.0.0.0")} << true
            << QStringLiteral("127.0.0.1");
        QTest::newRow("no cards at all")
            << QStringList()
            << QList<NetworkAdapter>{adapter("wlan0", "192.168.1.9", "192.168.1.1")} << true
            << QStringLiteral("127.0.0.1");
        QTest::newRow("adapter list unreadable")
            << two << QList<NetworkAdapter>() << false << QStringLiteral("127.0.0.1");
    }
    void cardAddress()
    {
        QFETCH(QStringList, cards);
        QFETCH(QList<NetworkAdapter>, adapters);
        QFETCH(bool, readable);
        QFETCH(QString, expected);
        FakeNetworkCardSource source;
        source.cards = cards;
        source.adapterList = adapters;
        source.adapterListReadable = readable;
        // getNetworkCardIp returns bytes; they are turned into a QString for the comparison.
        QCOMPARE(QString::fromLatin1(NetworkAdapterHelper(source).getNetworkCardIp()), expected);
    }

    void macAddress()
    {
        FakeNetworkCardSource source;
        // The helper is built once. The source is changed afterwards, and each assertion relies on
        // the helper seeing the current fields.
        const NetworkAdapterHelper helper(source);
        QVERIFY(helper.getMacAddress().isEmpty()); // no cards

        // The cards are tried in list order. veth0 is all zeros and ib0 has a 20-byte address, so
        // both are skipped before eth0.
        source.cards = QStringList{QStringLiteral("veth0"), QStringLiteral("ib0"),
                                   QStringLiteral("eth0"), QStringLiteral("eth1")};
        source.permanent.insert(QStringLiteral("veth0"), QByteArray(6, '\0'));
        source.permanent.insert(QStringLiteral("ib0"), QByteArray(20, '\x11'));
        source.permanent.insert(QStringLiteral("eth0"), QByteArray::fromHex("001a2b3c4d5e"));
        source.permanent.insert(QStringLiteral("eth1"), QByteArray::fromHex("aabbccddeeff"));
        // An all-zero card and one with an address of another length give no answer.
        QCOMPARE(helper.getMacAddress(), QByteArray("00-1A-2B-3C-4D-5E"));

        // Without a permanent address, eth0 is skipped and the next card, eth1, answers.
        source.permanent.remove(QStringLiteral("eth0"));
        QCOMPARE(helper.getMacAddress(), QByteArray("AA-BB-CC-DD-EE-FF"));
        source.permanent.remove(QStringLiteral("eth1"));
        // No card with a usable permanent address is left, so the result is empty rather than an
        // all-zero MAC.
        QVERIFY(helper.getMacAddress().isEmpty());
    }

    void allLocalIp()
    {
        FakeNetworkCardSource source;
        const NetworkAdapterHelper helper(source);
        // With no addresses from the source, the list is just the loopback address.
        QCOMPARE(helper.getAllLocalIp(), QStringList{QStringLiteral("127.0.0.1")});
        source.addresses = QStringList{QStringLiteral("192.168.1.9"), QStringLiteral("10.0.0.5")};
        QCOMPARE(helper.getAllLocalIp(),
                 (QStringList{QStringLiteral("192.168.1.9"), QStringLiteral("10.0.0.5"),
                              QStringLiteral("127.0.0.1")}));
        source.addresses = QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("10.0.0.5")};
        QCOMPARE(helper.getAllLocalIp(),
                 (QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("10.0.0.5")}));
    }

    void apiExamples()
    {
        const QString en = ApiExampleText::english(QStringLiteral("10.0.0.5"));
        // The template's placeholder address must be fully replaced by the given one.
        QVERIFY(!en.contains(QStringLiteral("192.168.0.1")));
        // The English text holds nine API URLs, and every one carries the given address and port
        // 1000.
        QCOMPARE(en.count(QStringLiteral("http://10.0.0.5:1000/api/")), 9);
        QVERIFY(en.contains(QStringLiteral("Use a random proxy from any countries")));
        // The query separators appear as &amp;, so the text is HTML-escaped.
        QVERIFY(en.contains(QStringLiteral("num=1&amp;port=40000&amp;country=random")));
        QVERIFY(en.contains(QStringLiteral("/api/free_port?")));
        QVERIFY(en.contains(QStringLiteral("/api/free_all_port")));
        QCOMPARE(
            ApiExampleText::englishTemplate().count(QStringLiteral("http://192.168.0.1:1000/")), 9);

        const QString cn = ApiExampleText::chinese(QStringLiteral("10.0.0.5"));
        QCOMPARE(cn.count(QStringLiteral("http://10.0.0.5:1000/api/")), 9);
        QVERIFY(cn.contains(QStringLiteral("[使用來自任何國家的隨機代理]")));
        QVERIFY(cn.contains(QStringLiteral("[釋放所有端口] ")));
        // The Chinese text has its own captions, with no English caption mixed in.
        QVERIFY(!cn.contains(QStringLiteral("Use a random proxy")));
    }
};

QTEST_GUILESS_MAIN(TestDeviceIdentity)
#include "tst_deviceidentity.moc"
