// The QML engine's network managers trust what the transport trusts: the system's CAs plus
// the deployment's extra CA file, with the peer always verified.
#include <QtTest>

#include "qml/servicenetwork.h"
#include "standinbackend.h"
#include "testcerts.h"
#include "testtime.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlEngine>

#include <memory>

class TestServiceNetwork : public QObject
{
    Q_OBJECT

private slots:
    void verifiesThePeer_data()
    {
        QTest::addColumn<QString>("caFile");
        QTest::addColumn<QString>("cert");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("loads");

        QTest::newRow("extra CA, its server")
            << TestCerts::caFile() << TestCerts::serverCert() << TestCerts::serverKey() << true;
        QTest::newRow("no extra CA")
            << QString() << TestCerts::serverCert() << TestCerts::serverKey() << false;
        QTest::newRow("unreadable CA file")
            << TestCerts::dir() + QStringLiteral("/missing.pem") << TestCerts::serverCert()
            << TestCerts::serverKey() << false;
        QTest::newRow("server of another CA") << TestCerts::caFile() << TestCerts::untrustedCert()
                                              << TestCerts::untrustedKey() << false;
        QTest::newRow("certificate for another host")
            << TestCerts::caFile() << TestCerts::wrongHostCert() << TestCerts::wrongHostKey()
            << false;
    }

    void verifiesThePeer()
    {
        QFETCH(QString, caFile);
        QFETCH(QString, cert);
        QFETCH(QString, key);
        QFETCH(bool, loads);

        StandinBackend backend;
        QVERIFY(backend.setCertificate(cert, key));
        QVERIFY(backend.listen());
        backend.setAnswer(QStringLiteral("/img/a.png"),
                          StandinAnswer::raw("png-bytes", 200, "image/png"));

        QQmlEngine engine;
        installServiceNetwork(engine, caFile);
        QVERIFY(engine.networkAccessManagerFactory());
        std::unique_ptr<QNetworkAccessManager> manager(
            engine.networkAccessManagerFactory()->create(nullptr));
        // An item's own request carries no TLS settings: the manager puts its own on it.
        QNetworkReply *reply =
            manager->get(QNetworkRequest(QUrl(backend.baseUrl() + QStringLiteral("/img/a.png"))));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(TestTime::ms(20000)));
        QCOMPARE(reply->error() == QNetworkReply::NoError, loads);
        if (loads)
            QCOMPARE(reply->readAll(), QByteArray("png-bytes"));
        QCOMPARE(reply->sslConfiguration().peerVerifyMode(), QSslSocket::VerifyPeer);
        reply->deleteLater();
    }

    // The engine's image reader thread can ask for a manager after the engine is gone (it
    // ends later than the engine); the factory must still be there.
    void factoryOutlivesItsEngine()
    {
        auto engine = std::make_unique<QQmlEngine>();
        installServiceNetwork(*engine, TestCerts::caFile());
        QQmlNetworkAccessManagerFactory *factory = engine->networkAccessManagerFactory();
        QVERIFY(factory);
        engine.reset();
        std::unique_ptr<QNetworkAccessManager> manager(factory->create(nullptr));
        QVERIFY(manager);
    }
};

QTEST_GUILESS_MAIN(TestServiceNetwork)
#include "tst_servicenetwork.moc"
