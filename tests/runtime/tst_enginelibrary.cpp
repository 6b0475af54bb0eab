/*
 * Tests the engine as a shared library that EngineLibrary loads from the program directory, with
 * the EngineStandin library installed there. The data-driven case checks that load fails and
 * leaves nothing loaded when libkivs5.so is absent, is not a library, or lacks the two entry
 * points. The other case loads the installed library and calls init with start values. It then
 * reads the start record and drives the library's API port: a poll with a requested failure, a
 * datagram to the message port, and a port session whose SOCKS5 port carries real traffic. reset
 * must close the API and SOCKS5 ports; unload follows.
 */
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUdpSocket>

#include "core/base/deployment.h"
#include "enginestandin.h"
#include "runtime/enginelibrary.h"
#include "storage/textcipher.h"
#include "testenv.h"
#include "testtime.h"

// The library form of the engine as the client loads it, against the stand-in library.
class TstEngineLibrary : public QObject
{
    Q_OBJECT
private slots:
    void missingOrIncomplete_data();
    void missingOrIncomplete();
    void initRecordsValuesAndServes();
};

void TstEngineLibrary::missingOrIncomplete_data()
{
    QTest::addColumn<QString>("source"); // copied as libkivs5.so; empty: no file
    QTest::newRow("missing") << QString();
    QTest::newRow("not a library") << QStringLiteral("text");
    // A real library without the two entry points.
    QTest::newRow("no entry points") << QStringLiteral("/lib/x86_64-linux-gnu/libz.so.1");
}

void TstEngineLibrary::missingOrIncomplete()
{
    QFETCH(QString, source);
    TestEnv env;
    const QString target = env.programDir() + QStringLiteral("/libkivs5.so");
    // "text" is a marker from the data, not a path: a file that is not ELF is written under the
    // library's name instead of copying one.
    if (source == QLatin1String("text")) {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not an ELF file");
    } else if (!source.isEmpty()) {
        // The copied library is a system path; where it is absent the row is skipped instead of
        // failing.
        if (!QFile::exists(source))
            QSKIP("no libz on this machine");
        QVERIFY(QFile::copy(source, target));
    }
    EngineLibrary lib;
    // load takes the directory and looks for libkivs5.so in it, the file every row writes or
    // leaves out.
    QVERIFY(!lib.load(env.programDir()));
    QVERIFY(!lib.isLoaded());
    lib.reset(); // harmless without a library
}

void TstEngineLibrary::initRecordsValuesAndServes()
{
    TestEnv env;
    // The library goes into the program directory before the EngineStandin object is made on that
    // same directory, which then serves waitFor and records.
    QVERIFY(EngineStandin::install(env.programDir(), EngineStandin::Library));
    EngineStandin standin(env.programDir());
    EngineLibrary lib;
    QVERIFY2(lib.load(env.programDir()), qPrintable(lib.errorString()));
    QVERIFY(lib.fileName().endsWith(QLatin1String("libkivs5.so")));

    // Port 0 lets the system pick a free port; that port becomes messagePort, so the engine's
    // datagrams reach this socket.
    QUdpSocket listener;
    QVERIFY(listener.bind(QHostAddress(QHostAddress::LocalHost), 0));
    EngineStartValues v;
    // Quotes, blanks, non-ASCII text and "-pwd=1" in the values must come back unchanged in the
    // start record.
    v.user = QStringLiteral("用户 \"x\" -pwd=1");
    v.password = QStringLiteral("pw with blanks");
    v.uuid = QStringLiteral("uuid-1");
    v.startPort = 41000;
    v.portNum = 3;
    v.apiPort = EngineStandin::freeTcpPort();
    v.programPort = 19001;
    v.localIp = QStringLiteral("127.0.0.1");
    v.messagePort = listener.localPort();
    v.debugIp = QString();
    v.debugPort = 0;
    v.ipBalance = 7;
    v.effectiveTime = 3600;
    // init returns nothing to check, so the test waits for the "start" record instead.
    lib.init(v);

    QVERIFY(standin.waitFor(QStringLiteral("start")));
    const QJsonObject start = standin.records(QStringLiteral("start")).constFirst();
    QCOMPARE(start.value(QStringLiteral("form")).toString(), QStringLiteral("library"));
    const QJsonObject values = start.value(QStringLiteral("values")).toObject();
    QCOMPARE(values.value(QStringLiteral("user")).toString(), v.user);
    QCOMPARE(values.value(QStringLiteral("pwd")).toString(), v.password);
    QCOMPARE(values.value(QStringLiteral("uuid")).toString(), v.uuid);
    // An empty debugIp arrives as an empty string.
    QCOMPARE(values.value(QStringLiteral("debug_ip")).toString(), QString());
    QCOMPARE(values.value(QStringLiteral("proxy_port_start")).toInt(), 41000);
    QCOMPARE(values.value(QStringLiteral("proxy_port_num")).toInt(), 3);
    QCOMPARE(values.value(QStringLiteral("api_port")).toInt(), v.apiPort);
    QCOMPARE(values.value(QStringLiteral("program_port")).toInt(), 19001);
    QCOMPARE(values.value(QStringLiteral("udp_port")).toInt(), v.messagePort);
    // ipBalance arrives under the key "user_ip": 7 set, 7 recorded.
    QCOMPARE(values.value(QStringLiteral("user_ip")).toInt(), 7);
    QCOMPARE(values.value(QStringLiteral("effective_time")).toInt(), 3600);

    // The poll, with failures on request.
    EngineStandin::control(v.apiPort, QStringLiteral("/control/fail_polls"),
                           {{QStringLiteral("count"), QStringLiteral("1")}});
    // With one failure requested, the first poll answers code 1 and the next answers code 0 with
    // non-empty data.
    QCOMPARE(EngineStandin::control(v.apiPort, QStringLiteral("/api/get_server_status"), {})
                 .value(QStringLiteral("code"))
                 .toInt(),
             1);
    const QJsonObject ready =
        EngineStandin::control(v.apiPort, QStringLiteral("/api/get_server_status"), {});
    QCOMPARE(ready.value(QStringLiteral("code")).toInt(), 0);
    QVERIFY(!ready.value(QStringLiteral("data")).toString().isEmpty());

    // Datagrams to the engine message port on request.
    QSignalSpy datagrams(&listener, &QUdpSocket::readyRead);
    EngineStandin::control(v.apiPort, QStringLiteral("/control/datagram"),
                           {{QStringLiteral("text"), QStringLiteral("{\"code\":100}")}});
    // The datagram may already be queued before the spy could see readyRead, so the queue is
    // checked first.
    QVERIFY(listener.hasPendingDatagrams() || datagrams.wait(TestTime::ms(3000)));
    // The buffer is sized to the pending datagram so it is read whole.
    QByteArray datagram(int(listener.pendingDatagramSize()), '\0');
    listener.readDatagram(datagram.data(), datagram.size());
    QCOMPARE(datagram, QByteArray("{\"code\":100}"));

    // A port session: an enciphered answer, and traffic really flows through the port.
    TextCipher cipher;
    // The user session is the user name enciphered with the default deployment key.
    cipher.setKey(Deployment::defaults().cipherKey.toLatin1());
    const int socksPort = EngineStandin::freeTcpPort();
    const auto post = [&](const QString &path, const QList<QPair<QString, QString>> &fields) {
        return EngineStandin::control(v.apiPort, path, fields);
    };
    // control() parses JSON; the port-session answer is a token, so check it through the
    // record and the port instead.
    post(QStringLiteral("/api/set_port_session"),
         {{QStringLiteral("user_session"), QString::fromLatin1(cipher.encrypt(v.user.toUtf8()))},
          {QStringLiteral("port"), QString::number(socksPort)}});
    QVERIFY(standin.waitFor(QStringLiteral("socks")));

    QTcpServer target;
    QVERIFY(target.listen(QHostAddress::LocalHost, 0));
    QTcpSocket client;
    client.setProxy(
        QNetworkProxy(QNetworkProxy::Socks5Proxy, QStringLiteral("127.0.0.1"), quint16(socksPort)));
    bool connected = false;
    // Up to 50 tries of 1 s each, 50 ms apart: the SOCKS5 server on socksPort may not yet accept
    // connections when its record appears.
    for (int i = 0; i < 50 && !connected; ++i) {
        client.connectToHost(QStringLiteral("127.0.0.1"), target.serverPort());
        connected = client.waitForConnected(TestTime::ms(1000));
        if (!connected) {
            // abort resets the socket so connectToHost can start a fresh attempt.
            client.abort();
            QTest::qWait(50);
        }
    }
    QVERIFY2(connected, qPrintable(client.errorString()));
    // The target must receive the connection the proxy opened, which shows the bytes pass through
    // the engine's port.
    QVERIFY(target.hasPendingConnections() || target.waitForNewConnection(TestTime::ms(3000)));
    QTcpSocket *inbound = target.nextPendingConnection();
    client.write("through the engine");
    QVERIFY(client.waitForBytesWritten(TestTime::ms(3000)));
    QVERIFY(inbound->bytesAvailable() > 0 || inbound->waitForReadyRead(TestTime::ms(3000)));
    QCOMPARE(inbound->readAll(), QByteArray("through the engine"));
    client.abort();

    // The reset ends the API and every SOCKS5 server.
    lib.reset();
    QVERIFY(standin.waitFor(QStringLiteral("reset")));
    // After reset, neither the API port nor the SOCKS5 port accepts a connection.
    QVERIFY(!EngineStandin::canConnect(v.apiPort));
    QVERIFY(!EngineStandin::canConnect(socksPort));
    lib.reset(); // a second reset without a start is harmless
    lib.unload();
}

QTEST_GUILESS_MAIN(TstEngineLibrary)
#include "tst_enginelibrary.moc"
