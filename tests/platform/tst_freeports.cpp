#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <memory>
#include <sys/socket.h>
#include <unistd.h>

#include "fakesockettable.h"
#include "platform/diagsockettable.h"
#include "platform/freeports.h"
#include "platform/procsockettable.h"
#include "testports.h"
#include "testtime.h"

Q_DECLARE_METATYPE(SocketRow)

namespace {

const QByteArray kTcpHeader =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
    "timeout inode\n";

SocketRow row(quint16 port, quint64 inode)
{
    return SocketRow{port, inode};
}

// Reads the system's table until `port` shows with the wanted inode state, or gives up.
bool waitForRow(quint16 port, bool unowned, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    const ProcSocketTable table;
    while (t.elapsed() < timeoutMs) {
        for (const SocketRow &r : table.tcpRows()) {
            if (r.localPort == port && (r.inode == 0) == unowned)
                return true;
        }
        QTest::qWait(20);
    }
    return false;
}

// Sockets on `count` consecutive loopback ports, or none when no such run could be taken.
// `bind` binds a socket to a port and returns the port it got, 0 on failure. The ports come
// from below the ephemeral range: one that a connection of another process took as its
// source port (or that lingers in TIME_WAIT) would count as held by someone else.
template <typename Socket, typename Bind>
std::vector<std::unique_ptr<Socket>> holdConsecutive(int count, quint16 *first, Bind bind)
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        const int start = TestPorts::take(count);
        if (start == 0)
            continue;
        std::vector<std::unique_ptr<Socket>> held;
        bool ok = true;
        for (int i = 0; i < count && ok; ++i) {
            held.push_back(std::make_unique<Socket>());
            ok = bind(*held.back(), quint16(start + i)) != 0;
        }
        if (ok) {
            *first = quint16(start);
            return held;
        }
    }
    return {};
}

// A connection from `client` to `server`, and the server's end of it (null on a failure).
QTcpSocket *connectTo(QTcpServer &server, QTcpSocket &client)
{
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    if (!client.waitForConnected(TestTime::ms(3000)) ||
        !server.waitForNewConnection(TestTime::ms(3000)))
        return nullptr;
    return server.nextPendingConnection();
}

// Connects to `server` and closes the client's end first, which keeps it in TIME_WAIT,
// owned by nobody; the client's port once that row shows, 0 when it does not.
quint16 leaveInTimeWait(QTcpServer &server)
{
    QTcpSocket client;
    QTcpSocket *accepted = connectTo(server, client);
    if (!accepted)
        return 0;
    const quint16 port = client.localPort();
    client.disconnectFromHost();
    if (!QTest::qWaitFor(
            [accepted] { return accepted->state() == QAbstractSocket::UnconnectedState; },
            TestTime::ms(3000)))
        return 0;
    accepted->close();
    client.abort();
    return waitForRow(port, true, TestTime::ms(3000)) ? port : 0;
}

} // namespace

class TestFreePorts : public QObject
{
    Q_OBJECT
private slots:
    void parseTable()
    {
        const QByteArray text =
            kTcpHeader +
            "   0: 0100007F:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000 "
            "       0 43210 1 0000000000000000 100 0 0 10 0\n"
            "   1: 0100007F:D431 0100007F:1F90 06 00000000:00000000 03:00000F9F 00000000     0 "
            "       0 0 3 0000000000000000\n"
            "   2: 00000000000000000000000000000000:01BB 00000000000000000000000000000000:0000 "
            "0A 00000000:00000000 00:00000000 00000000     0        0 777 1 0 100 0 0 10 0\n"
            "   3: not a row\n"
            "   4: 0100007F:XYZ 00000000:0000 0A 0:0 0:0 0 0 0 12 1\n"
            "   5: 0100007F:10000 00000000:0000 0A 0:0 0:0 0 0 0 12 1\n"
            "   6: 00000000000000000000000001000000:0050 00000000000000000000000000000000:0000 "
            "0A 00000000:00000000 00:00000000 00000000     0        0 778 1 0 100 0 0 10 0\n"
            "   7: 0000000000000000FFFF00001407A8C0:0051 00000000000000000000000000000000:0000 "
            "0A 00000000:00000000 00:00000000 00000000     0        0 779 1 0 100 0 0 10 0\n"
            "   8: 0100007:0052 00000000:0000 0A 0:0 0:0 0 0 0 12 1\n"
            "\n";
        const QList<SocketRow> rows = ProcSocketTable::parseTable(text);
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows.at(0).localPort, quint16(8080));
        QCOMPARE(rows.at(0).inode, quint64(43210));
        QCOMPARE(rows.at(0).localAddress, socketAddressV4(0x7f000001));
        QCOMPARE(rows.at(1).localPort, quint16(0xD431));
        QCOMPARE(rows.at(1).inode, quint64(0));
        QCOMPARE(rows.at(2).localPort, quint16(443));
        QCOMPARE(rows.at(2).localAddress, SocketAddress{});
        // IPv6: 32-bit words in the machine's order (this one's: little-endian).
        SocketAddress v6Loopback{};
        v6Loopback[15] = 1;
        QCOMPARE(rows.at(3).localAddress, v6Loopback);
        QCOMPARE(rows.at(4).localAddress, socketAddressV4(0xc0a80714)); // ::ffff:192.168.7.20
        QVERIFY(ProcSocketTable::parseTable(QByteArray()).isEmpty());
    }

    void search_data()
    {
        QTest::addColumn<QList<SocketRow>>("tcp");
        QTest::addColumn<QList<SocketRow>>("udp");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("tcpFree");
        QTest::addColumn<int>("udpFree");

        const QList<SocketRow> none;
        QTest::newRow("empty tables") << none << none << 19000 << 20000 << 19000 << 19000;
        QTest::newRow("first ports taken")
            << QList<SocketRow>{row(19001, 5), row(19000, 4), row(19000, 9)}
            << QList<SocketRow>{row(19000, 1)} << 19000 << 20000 << 19002 << 19001;
        QTest::newRow("unowned TCP row is free, UDP has no owners")
            << QList<SocketRow>{row(4000, 0)} << QList<SocketRow>{row(4000, 0)} << 4000 << 5000
            << 4000 << 4001;
        QTest::newRow("whole range taken")
            << QList<SocketRow>{row(3000, 1), row(3001, 2), row(3002, 3)}
            << QList<SocketRow>{row(3002, 1), row(3000, 1), row(3001, 1)} << 3000 << 3003 << 0 << 0;
        QTest::newRow("end is exclusive")
            << QList<SocketRow>{row(1000, 1)} << QList<SocketRow>{row(1000, 1)} << 1000 << 1001 << 0
            << 0;
        QTest::newRow("empty range") << none << none << 2000 << 2000 << 0 << 0;
        QTest::newRow("reversed range") << none << none << 2001 << 2000 << 0 << 0;
        QTest::newRow("top of the port space")
            << QList<SocketRow>{row(65533, 1)} << none << 65533 << 65535 << 65534 << 65533;
    }
    void search()
    {
        QFETCH(QList<SocketRow>, tcp);
        QFETCH(QList<SocketRow>, udp);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(int, tcpFree);
        QFETCH(int, udpFree);
        FakeSocketTable table;
        table.tcp = tcp;
        table.udp = udp;
        QCOMPARE(int(FreePorts::getOneFreeTcpPort(table, quint16(start), quint16(end))), tcpFree);
        QCOMPARE(int(FreePorts::getOneFreeUdpPort(table, quint16(start), quint16(end))), udpFree);
    }

    void portLists()
    {
        FakeSocketTable table;
        table.tcp = {row(500, 11), row(80, 12), row(80, 13), row(81, 0), row(90, 14)};
        table.udp = {row(0, 1), row(53, 2), row(53, 3), row(5353, 4)};
        table.processSockets.insert(42, {12, 14});
        // Process 0 owns the rows without a socket.
        QCOMPARE(FreePorts::getAllTcpPortList(table, 0), (QVector<quint16>{80, 80, 90, 500}));
        // Another process's own sockets are skipped; unowned rows then count as used.
        QCOMPARE(FreePorts::getAllTcpPortList(table, 42), (QVector<quint16>{80, 81, 500}));
        QCOMPARE(FreePorts::getAllTcpPortList(table, 7), (QVector<quint16>{80, 80, 81, 90, 500}));
        QCOMPARE(FreePorts::getAllUdpPortList(table, 0), (QVector<quint16>{53, 53, 5353}));
        QCOMPARE(FreePorts::getAllUdpPortList(table, 53), (QVector<quint16>{0, 5353}));
    }

    void procTablesUnderAFakeRoot()
    {
        QTemporaryDir root;
        const ProcSocketTable missing(root.path());
        QVERIFY(missing.tcpRows().isEmpty());
        QVERIFY(missing.udpRows().isEmpty());
        QVERIFY(missing.socketInodesOf(123).isEmpty());
        QCOMPARE(int(FreePorts::getOneFreeTcpPort(missing, 19000, 20000)), 19000);

        QDir().mkpath(root.filePath(QStringLiteral("proc/net")));
        auto write = [&root](const char *name, const QByteArray &data) {
            QFile f(root.filePath(QStringLiteral("proc/net/") + QLatin1String(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(data);
        };
        write("tcp", kTcpHeader + "   0: 0100007F:4A38 00000000:0000 0A 0:0 0:0 0 0 0 501 1\n"
                                  "   1: 0100007F:4A39 0100007F:1F90 06 0:0 0:0 0 0 0 0 1\n");
        write("tcp6", kTcpHeader +
                          "   0: 00000000000000000000000000000000:4A3A "
                          "00000000000000000000000000000000:0000 0A 0:0 0:0 0 0 0 502 1\n");
        write("udp6", kTcpHeader +
                          "   0: 00000000000000000000000000000000:0BB8 "
                          "00000000000000000000000000000000:0000 07 0:0 0:0 0 0 0 503 1\n");
        // udp (IPv4) is missing: the IPv6 table still counts.
        const ProcSocketTable table(root.path());
        QCOMPARE(table.tcpRows().size(), 3);
        QCOMPARE(int(FreePorts::getOneFreeTcpPort(table, 0x4A38, 0x4A3C)), 0x4A39);
        QCOMPARE(int(FreePorts::getOneFreeTcpPort(table, 0x4A3A, 0x4A3C)), 0x4A3B);
        QCOMPARE(int(FreePorts::getOneFreeUdpPort(table, 3000, 3002)), 3001);

        // A process's open files: only socket links count.
        const QString fd = root.filePath(QStringLiteral("proc/77/fd"));
        QDir().mkpath(fd);
        QVERIFY(QFile::link(QStringLiteral("socket:[501]"), fd + QStringLiteral("/3")));
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), fd + QStringLiteral("/4")));
        QVERIFY(QFile::link(QStringLiteral("socket:[oops]"), fd + QStringLiteral("/5")));
        QVERIFY(QFile::link(QStringLiteral("pipe:[502]"), fd + QStringLiteral("/6")));
        QCOMPARE(table.socketInodesOf(77), (QSet<quint64>{501}));
        QCOMPARE(FreePorts::getAllTcpPortList(table, 77), (QVector<quint16>{0x4A39, 0x4A3A}));
    }

    void skipsPortsThisTestHolds()
    {
        quint16 first = 0;
        const auto tcp = holdConsecutive<QTcpServer>(3, &first, [](QTcpServer &s, quint16 p) {
            return s.listen(QHostAddress::LocalHost, p) ? s.serverPort() : quint16(0);
        });
        QVERIFY2(!tcp.empty(), "could not take three consecutive TCP ports");
        QCOMPARE(int(FreePorts::getOneFreeTcpPort(first, quint16(first + 3))), 0);
        const quint16 next = FreePorts::getOneFreeTcpPort(first, quint16(first + 4));
        QVERIFY(next == 0 || next == first + 3);
        // Our own process's sockets are skipped by the variant that leaves out a process;
        // another row on the same port (a connection of another test that used the port
        // earlier, now in TIME_WAIT) still counts. One reading of the tables for both.
        FakeSocketTable frozen;
        frozen.tcp = SocketTable::instance().tcpRows();
        const QSet<quint64> own = SocketTable::instance().socketInodesOf(::getpid());
        frozen.processSockets.insert(::getpid(), own);
        const QVector<quint16> all = FreePorts::getAllTcpPortList(frozen, 0);
        const QVector<quint16> others = FreePorts::getAllTcpPortList(frozen, ::getpid());
        for (int i = 0; i < 3; ++i) {
            const quint16 port = quint16(first + i);
            int rows = 0;
            int ours = 0;
            for (const SocketRow &row : qAsConst(frozen.tcp)) {
                rows += row.localPort == port ? 1 : 0;
                ours += row.localPort == port && own.contains(row.inode) ? 1 : 0;
            }
            QVERIFY(all.contains(port));
            QVERIFY(ours >= 1);
            QCOMPARE(others.count(port), rows - ours);
        }

        quint16 firstUdp = 0;
        const auto udp = holdConsecutive<QUdpSocket>(3, &firstUdp, [](QUdpSocket &s, quint16 p) {
            return s.bind(QHostAddress::LocalHost, p) ? s.localPort() : quint16(0);
        });
        QVERIFY2(!udp.empty(), "could not take three consecutive UDP ports");
        QCOMPARE(int(FreePorts::getOneFreeUdpPort(firstUdp, quint16(firstUdp + 3))), 0);
        const quint16 nextUdp = FreePorts::getOneFreeUdpPort(firstUdp, quint16(firstUdp + 4));
        QVERIFY(nextUdp == 0 || nextUdp == firstUdp + 3);
    }

    // The kernel's dump and the proc tables list the same rows for this test's own sockets,
    // whatever their state and address family: listening, connected both ends, unowned in
    // TIME_WAIT.
    void kernelDumpMatchesProcTables()
    {
        QTcpServer v4;
        QVERIFY(v4.listen(QHostAddress::LocalHost, 0));
        QTcpServer v6;
        const bool hasV6 = v6.listen(QHostAddress::LocalHostIPv6, 0);
        QTcpSocket client;
        QVERIFY(connectTo(v4, client));
        const quint16 closingPort = leaveInTimeWait(v4);
        QVERIFY2(closingPort != 0, "no TIME_WAIT row appeared");

        // Only rows of this process's sockets, and the unowned row of the closed end: other
        // programs' sockets come and go between two readings.
        const QSet<quint64> own = ProcSocketTable().socketInodesOf(::getpid());
        const auto mine = [&own](const QList<SocketRow> &rows) {
            QMultiMap<quint16, quint64> kept;
            for (const SocketRow &r : rows) {
                if (own.contains(r.inode))
                    kept.insert(r.localPort, r.inode);
            }
            return kept;
        };
        const auto unowned = [](const QList<SocketRow> &rows, quint16 port) {
            return std::any_of(rows.begin(), rows.end(), [port](const SocketRow &r) {
                return r.localPort == port && r.inode == 0;
            });
        };
        QList<SocketRow> dumped;
        QVERIFY(DiagSocketTable::dumpTcp(AF_INET, &dumped));
        QVERIFY(DiagSocketTable::dumpTcp(AF_INET6, &dumped));
        const QList<SocketRow> proc = ProcSocketTable().tcpRows();
        const QMultiMap<quint16, quint64> fromProc = mine(proc);
        QCOMPARE(mine(dumped), fromProc);
        QCOMPARE(mine(DiagSocketTable().tcpRows()), fromProc);
        // The same local address in both, and the one each socket is bound to.
        const auto addresses = [&own](const QList<SocketRow> &rows) {
            QMap<quint64, QByteArray> kept;
            for (const SocketRow &r : rows) {
                if (own.contains(r.inode))
                    kept.insert(r.inode,
                                QByteArray(reinterpret_cast<const char *>(r.localAddress.data()),
                                           int(r.localAddress.size())));
            }
            return kept;
        };
        QCOMPARE(addresses(dumped), addresses(proc));
        const auto addressOfPort = [&proc, &own](quint16 port) {
            for (const SocketRow &r : proc) {
                if (r.localPort == port && own.contains(r.inode))
                    return r.localAddress;
            }
            return SocketAddress{};
        };
        QCOMPARE(addressOfPort(client.localPort()), socketAddressV4(0x7f000001));
        QVERIFY(unowned(proc, closingPort));
        QVERIFY(unowned(dumped, closingPort));
        // Listening and the server's end of the connection on the listening port, the
        // client's end on its own.
        QCOMPARE(fromProc.count(v4.serverPort()), 2);
        QCOMPARE(fromProc.count(client.localPort()), 1);
        if (hasV6)
            QCOMPARE(fromProc.count(v6.serverPort()), 1);
    }

    void timeWaitDoesNotCount()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        const quint16 clientPort = leaveInTimeWait(server);
        QVERIFY2(clientPort != 0, "no TIME_WAIT row appeared");
        // While the row is unowned the port counts as free.
        const QVector<quint16> used = FreePorts::getAllTcpPortList(SocketTable::instance(), 0);
        if (used.contains(clientPort) && waitForRow(clientPort, false, 1))
            QSKIP("the client port was taken again meanwhile");
        QVERIFY(!used.contains(clientPort));
    }
};

QTEST_GUILESS_MAIN(TestFreePorts)
#include "tst_freeports.moc"
