#include <QtTest>

#include "service/linesessionid.h"
#include "storage/textcipher.h"

// Expected values from sessionid_kat.py beside this file.
class TestLineSessionId : public QObject
{
    Q_OBJECT

private slots:
    void of_data()
    {
        QTest::addColumn<QString>("sn");
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<QString>("sessionId");

        const QString sn =
            QStringLiteral("WlQFEC0lAkl4YVUiRnQKXGJWXEQdAAECAxBJS2I4CBoASENFHF9PGxg9");
        const QString uuid = QStringLiteral("0f1e2d3c4b5a69788796a5b4c3d2e1f0");
        QTest::newRow("known answer")
            << sn << uuid << QStringLiteral("a5d7fa93fbc1dc2c9639bdbcf24def8a");
        // Another device gives another id for the same line.
        QTest::newRow("another device")
            << sn << QStringLiteral("other") << QStringLiteral("83144fc5d4257c3480b5859ebf15c030");
        // An sn that does not decipher still gives an id: that of the uuid alone (unlike
        // the catalogue's reply, which leaves such a line without one).
        QTest::newRow("empty sn") << QString() << uuid
                                  << QStringLiteral("2cca6779558996f81297797fa96d4c80");
        QTest::newRow("too short a token") << QStringLiteral("c2hvcnQ=") << uuid
                                           << QStringLiteral("2cca6779558996f81297797fa96d4c80");
    }

    void of()
    {
        QFETCH(QString, sn);
        QFETCH(QString, uuid);
        QFETCH(QString, sessionId);
        TextCipher cipher(1);
        cipher.setKey("kivtest.local");
        QCOMPARE(LineSessionId::of(cipher, sn, uuid), sessionId);
    }
};

QTEST_GUILESS_MAIN(TestLineSessionId)
#include "tst_linesessionid.moc"
