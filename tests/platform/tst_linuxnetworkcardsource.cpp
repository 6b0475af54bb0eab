/*
 * Tests LinuxNetworkCardSource against a made-up sysfs and procfs tree. The system lookups for an
 * interface's IPv4 addresses and permanent hardware address are replaced by Probes that answer
 * from hashes. FakeRoot builds the tree in a temporary folder and probes() builds the lookups;
 * each test hands both to a source. The tests check which interfaces count as cards, the adapter
 * list with default gateways taken from proc/net/route, the local IPv4 list, and how a permanent
 * address is chosen between probe and sysfs. The last test runs on the real system and checks only
 * rules that hold on any machine.
 */
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QTemporaryDir>

#include "platform/linuxnetworkcardsource.h"

namespace {

// A made-up sysfs/procfs tree: one folder per interface under sys/class/net.
class FakeRoot
{
public:
    QString path() const { return m_dir.path(); }

    // Each interface gets ifindex and type files, an address file unless address is null, and a
    // device folder only when physical. Every value ends in a newline, so the reader has to trim
    // it. The defaults give a non-zero hardware address and type 1, while the tests pass type 772
    // for loopback interfaces.
    void addInterface(const QString &name, int ifindex, bool physical,
                      const QByteArray &address = "02:00:00:00:00:01", const QByteArray &type = "1")
    {
        const QString base = netDir() + QLatin1Char('/') + name;
        QDir().mkpath(base);
        write(base + QStringLiteral("/ifindex"), QByteArray::number(ifindex) + '\n');
        write(base + QStringLiteral("/type"), type + '\n');
        if (!address.isNull())
            write(base + QStringLiteral("/address"), address + '\n');
        if (physical)
            QDir().mkpath(base + QStringLiteral("/device"));
    }
    void setRoutes(const QByteArray &rows)
    {
        QDir().mkpath(m_dir.filePath(QStringLiteral("proc/net")));
        // A fixed header line comes first, then tab-separated rows whose hex addresses have their
        // bytes reversed. For example, 0200000A reads as 10.0.0.2.
        write(m_dir.filePath(QStringLiteral("proc/net/route")),
              "Iface\tDestination\tGateway "
              "\tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n" +
                  rows);
    }
    QString netDir() const { return m_dir.filePath(QStringLiteral("sys/class/net")); }

    static void write(const QString &path, const QByteArray &data)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
    }

private:
    // The folder is removed with its contents when the FakeRoot is destroyed, so every test row
    // starts from an empty tree.
    QTemporaryDir m_dir;
};

LinuxNetworkCardSource::Probes probes(QHash<QString, QStringList> ipv4,
                                      QHash<QString, QByteArray> permanent = {})
{
    LinuxNetworkCardSource::Probes p;
    // The lambdas capture the hashes by value, so the Probes stay valid after this function
    // returns. A name missing from a hash gives an empty list or a null byte array.
    p.ipv4Addresses = [ipv4](const QString &name) { return ipv4.value(name); };
    p.permanentAddress = [permanent](const QString &name) { return permanent.value(name); };
    return p;
}

} // namespace

class TestLinuxNetworkCardSource : public QObject
{
    Q_OBJECT
private slots:
    void cardsAreSortedPhysicalNonLoopback()
    {
        FakeRoot root;
        root.addInterface(QStringLiteral("lo"), 1, false, "00:00:00:00:00:00", "772");
        root.addInterface(QStringLiteral("wlan0"), 2, true);
        root.addInterface(QStringLiteral("docker0"), 3, false);
        root.addInterface(QStringLiteral("enp3s0"), 4, true);
        // A loopback-type interface with a device link is still no card.
        root.addInterface(QStringLiteral("lo2"), 5, true, "00:00:00:00:00:00", "772");
        // Only interfaces with a device folder and a non-loopback type count as cards, sorted by
        // name. enp3s0 comes before wlan0 though it was added later, and docker0 lacks a device
        // folder.
        const LinuxNetworkCardSource source(root.path(), probes({}));
        QCOMPARE(source.cardNames(),
                 (QStringList{QStringLiteral("enp3s0"), QStringLiteral("wlan0")}));
    }

    void adaptersInIndexOrderWithDefaultGateway()
    {
        FakeRoot root;
        root.addInterface(QStringLiteral("lo"), 1, false, "00:00:00:00:00:00", "772");
        root.addInterface(QStringLiteral("eth1"), 7, true);
        // eth0 is added after eth1 but has the lower ifindex, so it is listed first.
        root.addInterface(QStringLiteral("eth0"), 2, true);
        root.addInterface(QStringLiteral("tun0"), 9, false);
        // eth0: a network route and a default route via 192.168.1.1 (0101A8C0);
        // tun0: a default route that is down (flags 0002) and one that is up.
        root.setRoutes("eth0\t0001A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
                       "eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
                       "eth0\t00000000\t0201A8C0\t0003\t0\t0\t200\t00000000\t0\t0\t0\n"
                       "tun0\t00000000\t0100000A\t0002\t0\t0\t0\t00000000\t0\t0\t0\n"
                       "tun0\t00000000\t0200000A\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
                       "garbage line\n");
        const LinuxNetworkCardSource source(
            root.path(), probes({{QStringLiteral("eth0"),
                                  {QStringLiteral("192.168.1.20"), QStringLiteral("192.168.1.21")}},
                                 {QStringLiteral("tun0"), {QStringLiteral("10.0.0.9")}}}));
        QList<NetworkAdapter> list;
        QVERIFY(source.adapters(&list));
        // There are three adapters: lo is left out, but tun0 is kept though it has no device
        // folder, so the adapter list is not limited to cards.
        QCOMPARE(list.size(), 3);
        QCOMPARE(list.at(0).name, QStringLiteral("eth0"));
        // The first of the probe's addresses for the interface becomes the adapter's ip.
        QCOMPARE(list.at(0).ip, QStringLiteral("192.168.1.20"));
        QCOMPARE(list.at(0).gateway, QStringLiteral("192.168.1.1"));
        QCOMPARE(list.at(1).name, QStringLiteral("eth1"));
        QCOMPARE(list.at(1).ip, QString());
        QCOMPARE(list.at(1).gateway, QStringLiteral("0.0.0.0"));
        QCOMPARE(list.at(2).name, QStringLiteral("tun0"));
        QCOMPARE(list.at(2).gateway, QStringLiteral("10.0.0.2"));

        // Addresses follow adapter order, with all of each adapter's addresses in turn; eth1 adds
        // none.
        QCOMPARE(source.localIpv4Addresses(),
                 (QStringList{QStringLiteral("192.168.1.20"), QStringLiteral("192.168.1.21"),
                              QStringLiteral("10.0.0.9")}));
    }

    void permanentAddress_data()
    {
        QTest::addColumn<QByteArray>("probeAnswer");
        QTest::addColumn<QByteArray>("sysfsAddress"); // null: no address file
        QTest::addColumn<QByteArray>("expected");

        const QByteArray burnt = QByteArray::fromHex("001a2b3c4d5e");
        // A six-byte, non-zero probe answer is used as it is, even when sysfs lists a different
        // address.
        QTest::newRow("burnt-in address wins") << burnt << QByteArray("02:00:00:00:00:09") << burnt;
        QTest::newRow("all-zero answer falls back to sysfs")
            << QByteArray(6, '\0') << QByteArray("02:42:ac:11:00:02")
            << QByteArray::fromHex("0242ac110002");
        QTest::newRow("no answer falls back to sysfs")
            << QByteArray() << QByteArray("AA:BB:CC:DD:EE:FF")
            << QByteArray::fromHex("aabbccddeeff");
        QTest::newRow("long answer falls back to sysfs")
            << QByteArray(20, '\x01') << QByteArray("02:00:00:00:00:07")
            << QByteArray::fromHex("020000000007");
        // The sysfs fallback needs exactly six colon-separated hex pairs that are not all zero;
        // any other text gives an empty result.
        QTest::newRow("sysfs address too short")
            << QByteArray() << QByteArray("02:00:00:00:00") << QByteArray();
        QTest::newRow("sysfs address too long (InfiniBand)")
            << QByteArray()
            << QByteArray("80:00:02:08:fe:80:00:00:00:00:00:00:00:02:c9:03:00:0e:1c:91")
            << QByteArray();
        QTest::newRow("sysfs address not hex")
            << QByteArray() << QByteArray("zz:00:00:00:00:01") << QByteArray();
        QTest::newRow("sysfs address all zero")
            << QByteArray() << QByteArray("00:00:00:00:00:00") << QByteArray();
        QTest::newRow("no sysfs address") << QByteArray() << QByteArray() << QByteArray();
    }
    void permanentAddress()
    {
        QFETCH(QByteArray, probeAnswer);
        QFETCH(QByteArray, sysfsAddress);
        QFETCH(QByteArray, expected);
        FakeRoot root;
        root.addInterface(QStringLiteral("eth0"), 2, true, sysfsAddress);
        const LinuxNetworkCardSource source(root.path(),
                                            probes({}, {{QStringLiteral("eth0"), probeAnswer}}));
        QCOMPARE(source.permanentAddress(QStringLiteral("eth0")), expected);
    }

    void unreadableTreesGiveNothing()
    {
        // No sys/class/net at all: no cards, no adapter list.
        FakeRoot empty;
        const LinuxNetworkCardSource none(empty.path(), probes({}));
        QVERIFY(none.cardNames().isEmpty());
        QList<NetworkAdapter> list;
        // Without sys/class/net, adapters() reports failure instead of returning an empty success.
        QVERIFY(!none.adapters(&list));
        QVERIFY(none.localIpv4Addresses().isEmpty());
        QVERIFY(none.permanentAddress(QStringLiteral("eth0")).isEmpty());

        // Interface files replaced by folders and no route table: the cards are still
        // listed (name decides), and their gateway is none.
        FakeRoot odd;
        QDir().mkpath(odd.netDir() + QStringLiteral("/eth0/device"));
        QDir().mkpath(odd.netDir() + QStringLiteral("/eth0/address"));
        QDir().mkpath(odd.netDir() + QStringLiteral("/eth0/ifindex"));
        const LinuxNetworkCardSource source(odd.path(), probes({}));
        // The card is still found from its device folder, though its ifindex and type cannot be
        // read.
        QCOMPARE(source.cardNames(), QStringList{QStringLiteral("eth0")});
        QVERIFY(source.adapters(&list));
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.at(0).gateway, QStringLiteral("0.0.0.0"));
        // The probes give nothing and the address entry is a folder, so no address comes back.
        QVERIFY(source.permanentAddress(QStringLiteral("eth0")).isEmpty());
    }

    void parseHardwareAddress()
    {
        // Hex digits in either case are accepted, and the six bytes are returned raw.
        QCOMPARE(LinuxNetworkCardSource::parseHardwareAddress("00:1a:2B:3c:4d:5e"),
                 QByteArray::fromHex("001a2b3c4d5e"));
        QVERIFY(LinuxNetworkCardSource::parseHardwareAddress("").isEmpty());
        // Each group needs exactly two digits, and only a colon separates groups.
        QVERIFY(LinuxNetworkCardSource::parseHardwareAddress("0:1a:2b:3c:4d:5e").isEmpty());
        QVERIFY(LinuxNetworkCardSource::parseHardwareAddress("00-1a-2b-3c-4d-5e").isEmpty());
    }

    void thisMachine()
    {
        // The kernel's own answers: whatever this computer has, the rules hold.
        const LinuxNetworkCardSource source;
        const QStringList cards = source.cardNames();
        QStringList sorted = cards;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(cards, sorted);
        for (const QString &card : cards) {
            QVERIFY(QFileInfo::exists(QStringLiteral("/sys/class/net/%1/device").arg(card)));
            QVERIFY(card != QLatin1String("lo"));
            const QByteArray mac = source.permanentAddress(card);
            QVERIFY2(mac.isEmpty() || (mac.size() == 6 && mac != QByteArray(6, '\0')),
                     mac.toHex().constData());
        }
        QList<NetworkAdapter> list;
        QVERIFY(source.adapters(&list));
        for (const NetworkAdapter &a : qAsConst(list)) {
            QVERIFY(a.name != QLatin1String("lo"));
            QVERIFY(a.ip.isEmpty() ||
                    QHostAddress(a.ip).protocol() == QAbstractSocket::IPv4Protocol);
            QVERIFY(QHostAddress(a.gateway).protocol() == QAbstractSocket::IPv4Protocol);
        }
        for (const QString &a : source.localIpv4Addresses())
            QVERIFY(!QHostAddress(a).isLoopback());
        // The loopback interface answers the permanent-address request with nothing or zeros.
        const QByteArray lo = LinuxNetworkCardSource::systemPermanentAddress(QStringLiteral("lo"));
        // The check accepts zeros of any length, not only six bytes.
        QVERIFY(lo.isEmpty() || lo == QByteArray(lo.size(), '\0'));
        QVERIFY(LinuxNetworkCardSource::systemPermanentAddress(QStringLiteral("no-such-if0"))
                    .isEmpty());
        // A name shaped like a relative path also gives an empty answer.
        QVERIFY(
            LinuxNetworkCardSource::systemPermanentAddress(QStringLiteral("../../x")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLinuxNetworkCardSource)
#include "tst_linuxnetworkcardsource.moc"
