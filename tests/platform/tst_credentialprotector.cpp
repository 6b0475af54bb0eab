/*
 * Tests the credential protector, which turns a clear value into a Base64 blob under a per-user
 * key file and back. protect makes the key file on first use and gives an empty result when it
 * cannot; unprotect gives an empty optional for any text it cannot open, and isBlob tells a blob
 * from a clear value by its form alone. Each test runs inside its own TestEnv, so a second default
 * protector in one test reads the same key file, while one built with a path uses a key of its
 * own.
 */
#include <QtTest>

#include <sys/stat.h>

#include "../storage/fifoguard.h"
#include "platform/credentialprotector.h"
#include "testenv.h"

class TestCredentialProtector : public QObject
{
    Q_OBJECT
private slots:
    // Rows run from one byte to 5000 bytes and include multi-byte UTF-8, as a blob must carry any
    // bytes.
    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("clear");
        QTest::newRow("ascii") << QByteArrayLiteral("hunter2");
        QTest::newRow("utf8") << QStringLiteral("密码-pässwörd").toUtf8();
        QTest::newRow("long") << QByteArray(5000, 'x');
        QTest::newRow("one byte") << QByteArrayLiteral("a");
    }
    void roundTrip()
    {
        QFETCH(QByteArray, clear);
        TestEnv env;
        CredentialProtector protector;
        const QByteArray blob = protector.protect(clear);
        QVERIFY(!blob.isEmpty());
        if (clear.size() >= 6) // a shorter text turns up in random Base64 by chance
            QVERIFY(!blob.contains(clear));
        // Standard Base64 with padding, as the file format says.
        QVERIFY(QByteArray::fromBase64Encoding(blob, QByteArray::AbortOnBase64DecodingErrors));
        // A failed unprotect becomes a value no row holds, so the comparison fails with readable
        // output.
        QCOMPARE(protector.unprotect(blob).value_or("<none>"), clear);
        // Another instance over the same key file (the next run) reads it too.
        CredentialProtector nextRun;
        QCOMPARE(nextRun.unprotect(blob).value_or("<none>"), clear);
        // Every blob has its own nonce.
        QVERIFY(protector.protect(clear) != blob);
    }

    void keyFileIsPrivateAndOutsideTheConfigFolder()
    {
        TestEnv env;
        CredentialProtector protector;
        const QString path = protector.keyFilePath();
        QVERIFY(path.startsWith(env.home() + QStringLiteral("/.local/share/")));
        QVERIFY(!path.startsWith(env.documentsDir()));
        // Constructing a protector does not make the key; the first protect does.
        QVERIFY(!QFile::exists(path));
        QVERIFY(!protector.protect("secret").isEmpty());
        struct stat st = {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 07777), 0600);
        // The key file holds exactly 32 bytes.
        QCOMPARE(st.st_size, off_t(32));
        QCOMPARE(::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 07777), 0700);
        // No temporary file left beside it.
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files).size(), 1);
    }

    void notABlobDoesNotUnprotect_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("clear password") << QByteArrayLiteral("my password!");
        // A clear value that happens to be valid Base64 is still a clear value.
        QTest::newRow("base64-looking clear") << QByteArrayLiteral("abcd1234");
        QTest::newRow("base64 of text") << QByteArrayLiteral("aGVsbG8gd29ybGQ=");
        // Decoded, these last two are too short to hold more than a header, so neither opens nor
        // counts as a blob.
        QTest::newRow("magic only") << QByteArrayLiteral("KIVP").toBase64();
        QTest::newRow("header, short")
            << (QByteArrayLiteral("KIVP\x01") + QByteArray(20, 'a')).toBase64();
    }
    void notABlobDoesNotUnprotect()
    {
        QFETCH(QByteArray, text);
        TestEnv env;
        CredentialProtector protector;
        // The key exists first, so a failure comes from the text and not from a missing key.
        QVERIFY(!protector.protect("make the key").isEmpty());
        QVERIFY(!protector.unprotect(text).has_value());
        // Nor is it taken for a blob that does not open: it stays a clear value.
        QVERIFY(!CredentialProtector::isBlob(text));
    }

    void changedBlobDoesNotUnprotect()
    {
        TestEnv env;
        CredentialProtector protector;
        // Works on the decoded bytes, so each flip of the low bit changes exactly one byte of the
        // blob.
        const QByteArray blob = QByteArray::fromBase64(protector.protect("secret value"));
        for (int i = 0; i < blob.size(); ++i) {
            QByteArray changed = blob;
            changed[i] = char(changed[i] ^ 0x01);
            QVERIFY2(!protector.unprotect(changed.toBase64()).has_value(),
                     qPrintable(QString::number(i)));
            // Still a blob (no clear value of an older version) unless the magic changed.
            QCOMPARE(CredentialProtector::isBlob(changed.toBase64()), i >= 4);
        }
        // A blob one byte short does not open either.
        QVERIFY(!protector.unprotect(blob.left(blob.size() - 1).toBase64()).has_value());
    }

    void blobOfAnotherKeyDoesNotUnprotect()
    {
        TestEnv env;
        CredentialProtector mine;
        CredentialProtector other(env.root() + QStringLiteral("/other/credential.key"));
        const QByteArray blob = other.protect("from another machine");
        QVERIFY(!blob.isEmpty());
        QVERIFY(!mine.protect("x").isEmpty());
        QVERIFY(!mine.unprotect(blob).has_value());
        // A blob under another key still has the form of one, so it is not taken for a clear
        // value.
        QVERIFY(CredentialProtector::isBlob(blob));
        QCOMPARE(other.unprotect(blob).value_or("<none>"), QByteArray("from another machine"));
    }

    void missingKeyFileIsNotCreatedByReading()
    {
        TestEnv env;
        CredentialProtector other(env.root() + QStringLiteral("/other/credential.key"));
        const QByteArray blob = other.protect("v");
        CredentialProtector mine;
        // Reading with no key file fails and leaves the file uncreated.
        QVERIFY(!mine.unprotect(blob).has_value());
        QVERIFY(!QFile::exists(mine.keyFilePath()));
    }

    void damagedKeyFileIsReplaced()
    {
        TestEnv env;
        CredentialProtector first;
        const QByteArray oldBlob = first.protect("old");
        QFile file(first.keyFilePath());
        // Five bytes in place of the 32-byte key make the key file damaged.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("short");
        file.close();

        CredentialProtector second;
        // With the damaged key the old blob cannot open; the next protect writes a new 32-byte
        // key.
        QVERIFY(!second.unprotect(oldBlob).has_value());
        const QByteArray blob = second.protect("new");
        QVERIFY(!blob.isEmpty());
        QCOMPARE(QFileInfo(second.keyFilePath()).size(), qint64(32));
        // A fresh instance reads the new blob, so the new key was kept on disk.
        QCOMPARE(CredentialProtector().unprotect(blob).value_or("<none>"), QByteArray("new"));
    }

    // A FIFO under the key's name is neither waited on nor replaced: nothing is protected.
    void keyFileThatIsNoRegularFileIsNotRead()
    {
        TestEnv env;
        CredentialProtector protector;
        QVERIFY(QDir().mkpath(QFileInfo(protector.keyFilePath()).absolutePath()));
        QVERIFY(FifoGuard::make(protector.keyFilePath()));
        QByteArray blob = "not run";
        // protect must come back within the limit rather than block on opening the FIFO.
        QVERIFY2(FifoGuard::returnsWithin(5000, protector.keyFilePath(),
                                          [&] { blob = protector.protect("secret"); }),
                 "the key read waited on the FIFO");
        QVERIFY(blob.isEmpty());
        // The FIFO stays in place; no regular key file is put there.
        QVERIFY(QFileInfo(protector.keyFilePath()).isFile() == false);
    }

    void unwritableKeyFolderGivesNoBlob()
    {
        TestEnv env;
        const QString dir = env.root() + QStringLiteral("/locked");
        QVERIFY(QDir().mkpath(dir));
        QFile file(dir + QStringLiteral("/sub"));
        QVERIFY(file.open(QIODevice::WriteOnly)); // a file where the folder should be
        file.close();
        // The key's folder would sit under a plain file, so it cannot be made and protect gives an
        // empty result.
        CredentialProtector protector(dir + QStringLiteral("/sub/credential.key"));
        QVERIFY(protector.protect("secret").isEmpty());
    }
};

QTEST_MAIN(TestCredentialProtector)
#include "tst_credentialprotector.moc"
