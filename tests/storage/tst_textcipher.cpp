#include <QtTest>

#include "storage/textcipher.h"

namespace {

const QByteArray kKey("kivtest.local");
const QByteArray kOtherKey("kivtest.other");

// A cipher with a fixed salt, for tokens that can be compared byte for byte.
TextCipher fixedCipher(const QByteArray &key, qint64 creationMs, const QByteArray &salt)
{
    TextCipher c(creationMs);
    c.setKey(key);
    c.setSaltSource([salt] { return salt; });
    return c;
}

// The salt and time of the layout tests, and the token the header's layout gives for a
// body before its mask (the Base64 of a text, or anything else in its place).
const QByteArray kLayoutSalt("Salt-0123 xyQ");
constexpr qint64 kLayoutTime = 1700000000123;

QByteArray layoutToken(const QByteArray &inner)
{
    const QByteArray ts = TextCipher::timeDigits(kLayoutTime);
    const QByteArray m =
        QCryptographicHash::hash(ts + kLayoutSalt + kKey, QCryptographicHash::Md5).toHex();
    return (TextCipher::xorWithKey(inner, m) + TextCipher::xorWithKey(ts, kLayoutSalt) +
            TextCipher::xorWithKey(kLayoutSalt, kKey))
        .toBase64();
}

QByteArray randomBytes(int n, quint32 seed)
{
    QRandomGenerator gen(seed);
    QByteArray b(n, Qt::Uninitialized);
    for (char &c : b)
        c = char(gen.bounded(256));
    return b;
}

} // namespace

class TestTextCipher : public QObject
{
    Q_OBJECT
private slots:
    void knownAnswer_data();
    void knownAnswer();
    void edgeCases_data();
    void edgeCases();
    void badInput_data();
    void badInput();
    void base64Decode_data();
    void base64Decode();
    void base64AgainstQt();
    void tokensOfEveryLength();
    void bodyStopsAtItsFirstStop();
    void xorWithKey();
    void saltRule();
    void timeDigits();
};

// Tokens computed by textcipher_kat.py (beside this file), not by the code under test.
void TestTextCipher::knownAnswer_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<qint64>("creationMs");
    QTest::addColumn<QByteArray>("salt");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("token");

    // Output of: python3 tests/storage/textcipher_kat.py
    QTest::newRow("empty") << QByteArray("kivtest.local") << qint64(1700000000123)
                           << QByteArray("Salt-0123 xyQ") << QByteArray("")
                           << QByteArray("YlZcRB0AAQIDEElLYjgIGgBIQ0UcX08bGD0=");
    QTest::newRow("short") << QByteArray("kivtest.local") << qint64(1700000000123)
                           << QByteArray("Salt-0123 xyQ") << QByteArray("hello")
                           << QByteArray("WCFnFwEmWQxiVlxEHQABAgMQSUtiOAgaAEhDRRxfTxsYPQ==");
    QTest::newRow("oneByte") << QByteArray("kivtest.local") << qint64(1700000000123)
                             << QByteArray("Salt-0123 xyQ") << QByteArray("A")
                             << QByteArray("aDcMWWJWXEQdAAECAxBJS2I4CBoASENFHF9PGxg9");
    QTest::newRow("json") << QByteArray("kivtest.local") << qint64(1700000000123)
                          << QByteArray("Salt-0123 xyQ")
                          << QByteArray("[{\"ip\":\"10.1.2.3\",\"port\":10001,\"country\":\"US\"}]")
                          << QByteArray(
                                 "blVCDQI5IFh6Wy8efXYDGS5bekZ6Sy0RK15xEwZdNVF2DHQTLiUgSXlxLAxSBmEUB"
                                 "nl5Bn5YCws0Zn4MA2VUBWJWXEQdAAECAxBJS2I4CBoASENFHF9PGxg9");
    QTest::newRow("nonAscii") << QByteArray("kivtest.local") << qint64(1700000000123)
                              << QByteArray("Salt-0123 xyQ")
                              << QByteArray("\xe4\xb8\xad\xe6\x96\x87 \xc3\xa9 \xc3\xbc")
                              << QByteArray(
                                     "DCpYEFYRAHl8fykWeXh4WWJWXEQdAAECAxBJS2I4CBoASENFHF9PGxg9");
    QTest::newRow("otherSalt") << QByteArray("kivtest.local") << qint64(1700000000123)
                               << QByteArray(" !\"#$%&'()*+,") << QByteArray("hello")
                               << QByteArray("UHdgRQF3DQwRFhITFBUWFxgZGxkfS0hUV0FWUglERklKQA==");
    QTest::newRow("otherTime") << QByteArray("kivtest.local") << qint64(1000000000000)
                               << QByteArray("Salt-0123 xyQ") << QByteArray("hello")
                               << QByteArray("VSVjFQchWgpiUVxEHQABAgMQSElhOAgaAEhDRRxfTxsYPQ==");
    QTest::newRow("earlyClock") << QByteArray("kivtest.local") << qint64(5)
                                << QByteArray("Salt-0123 xyQ") << QByteArray("hello")
                                << QByteArray("BHdmEAckXAVjUVxEHQABAgMQSElkOAgaAEhDRRxfTxsYPQ==");
    QTest::newRow("driverKey")
        << QByteArray("kivdrivertestkeyabcdefghijk") << qint64(1700000000123)
        << QByteArray("yyyyyyyyyyyyy") << QByteArray("C:\\Program Files\\app.exe")
        << QByteArray(
               "YBhBU2crLxBqVyxfAWNyJFBgTVtRAUFdAXB4FD88CwhITklJSUlJSUlJSEtKEhAPHQsQDxwLDRwKDQ==");
}

void TestTextCipher::knownAnswer()
{
    QFETCH(QByteArray, key);
    QFETCH(qint64, creationMs);
    QFETCH(QByteArray, salt);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, token);

    const TextCipher c = fixedCipher(key, creationMs, salt);
    QCOMPARE(c.encrypt(text), token);
    QCOMPARE(c.decrypt(token), text);

    // Any object with the same key reads it, whatever its own creation time.
    TextCipher other(creationMs + 123456789);
    other.setKey(key);
    QCOMPARE(other.decrypt(token), text);
}

enum class Expect
{
    RoundTrip,
    Empty,
    OtherBytes
};
Q_DECLARE_METATYPE(Expect)

// One table for the rules callers rely on. A row gives either a text to encrypt or a
// ready token, and how the reading object differs from the writing one.
void TestTextCipher::edgeCases_data()
{
    QTest::addColumn<QByteArray>("text");   // encrypted by the writer, unless a token is given
    QTest::addColumn<QByteArray>("token");  // used as it stands when not null
    QTest::addColumn<QByteArray>("suffix"); // appended to the writer's token
    QTest::addColumn<QByteArray>("prefix"); // put before the writer's token
    QTest::addColumn<QByteArray>("readerKey");
    QTest::addColumn<qint64>("readerTimeOffset");
    QTest::addColumn<Expect>("expect");

    const QByteArray none;
    const QByteArray utf8 = QStringLiteral("中文簡體 é ü ✓").toUtf8();
    const QByteArray longText = QByteArray("{\"list\":[") +
                                QByteArray("\"10.1.2.3\",").repeated(40) + QByteArray("\"end\"]}");

    QTest::newRow("plain text") << QByteArray("hello") << none << none << none << kKey << qint64(0)
                                << Expect::RoundTrip;
    QTest::newRow("empty text") << QByteArray("") << none << none << none << kKey << qint64(0)
                                << Expect::RoundTrip;
    QTest::newRow("other object, other time") << QByteArray("hello") << none << none << none << kKey
                                              << qint64(-86400000) << Expect::RoundTrip;
    QTest::newRow("non-ASCII text")
        << utf8 << none << none << none << kKey << qint64(0) << Expect::RoundTrip;
    QTest::newRow("text longer than the mask")
        << longText << none << none << none << kKey << qint64(0) << Expect::RoundTrip;
    QTest::newRow("binary text") << randomBytes(300, 7) << none << none << none << kKey << qint64(0)
                                 << Expect::RoundTrip;
    QTest::newRow("trailing newline ignored") << QByteArray("hello") << none << QByteArray("\n")
                                              << none << kKey << qint64(0) << Expect::RoundTrip;
    QTest::newRow("other key") << QByteArray("hello world") << none << none << none << kOtherKey
                               << qint64(0) << Expect::OtherBytes;
    QTest::newRow("empty token") << none << QByteArray("") << none << none << kKey << qint64(0)
                                 << Expect::Empty;
    QTest::newRow("short Base64 text")
        << none << QByteArray("QUJD") << none << none << kKey << qint64(0) << Expect::Empty;
    QTest::newRow("25 bytes decoded") << none << QByteArray(25, 'x').toBase64() << none << none
                                      << kKey << qint64(0) << Expect::Empty;
    QTest::newRow("byte order mark stops the decode")
        << QByteArray("hello") << none << none << QByteArray("\xef\xbb\xbf") << kKey << qint64(0)
        << Expect::Empty;
}

void TestTextCipher::edgeCases()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, token);
    QFETCH(QByteArray, suffix);
    QFETCH(QByteArray, prefix);
    QFETCH(QByteArray, readerKey);
    QFETCH(qint64, readerTimeOffset);
    QFETCH(Expect, expect);

    TextCipher writer(1700000000123);
    writer.setKey(kKey);
    TextCipher reader(1700000000123 + readerTimeOffset);
    reader.setKey(readerKey);

    if (token.isNull()) {
        token = writer.encrypt(text);
        QCOMPARE(TextCipher::base64Decode(token).size(), text.toBase64().size() + 26);
        // Each token has a salt of its own, so the same text gives another token.
        const QByteArray again = writer.encrypt(text);
        QVERIFY(again != token);
        QCOMPARE(writer.decrypt(again), text);
        token = prefix + token + suffix;
    }

    const QByteArray result = reader.decrypt(token);
    switch (expect) {
    case Expect::RoundTrip:
        QCOMPARE(result, text);
        break;
    case Expect::Empty:
        QVERIFY(result.isEmpty());
        break;
    case Expect::OtherBytes:
        QVERIFY(result != text);
        break;
    }
}

// Tokens that no peer made: decrypt returns some bytes or none and never reads past them
// (the sanitizer build turns any stray read into a failure).
void TestTextCipher::badInput_data()
{
    QTest::addColumn<QByteArray>("token");

    TextCipher c(1700000000123);
    c.setKey(kKey);
    const QByteArray good = c.encrypt("[{\"ip\":\"10.1.2.3\"}]");

    QByteArray flipped = good;
    flipped[5] = flipped[5] == 'A' ? 'B' : 'A';
    QByteArray badTrailer = good;
    badTrailer[badTrailer.size() - 6] = '#';

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("one character") << QByteArray("Q");
    QTest::newRow("padding only") << QByteArray("====");
    QTest::newRow("flipped character") << flipped;
    QTest::newRow("cut in the trailer") << good.left(good.size() - 10);
    QTest::newRow("cut to 26 bytes") << good.right(36);
    QTest::newRow("garbage in the trailer") << badTrailer;
    QTest::newRow("NUL bytes") << QByteArray(64, '\0');
    QTest::newRow("random bytes") << randomBytes(4096, 1);
    QTest::newRow("random Base64") << randomBytes(3000, 2).toBase64();
    QTest::newRow("huge random Base64") << randomBytes(6 * 1024 * 1024, 3).toBase64();
    QTest::newRow("huge random bytes") << randomBytes(8 * 1024 * 1024, 4);
}

void TestTextCipher::badInput()
{
    QFETCH(QByteArray, token);
    for (const QByteArray &key : {kKey, kOtherKey, QByteArray()}) {
        TextCipher c;
        c.setKey(key);
        const QByteArray result = c.decrypt(token);
        // The body of the decoded token decodes once more: at most 3/4 of its length.
        QVERIFY(result.size() <= qMax(0, token.size() * 3 / 4 + 2 - 26) * 3 / 4 + 2);
    }
}

void TestTextCipher::base64Decode_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty") << QByteArray("") << QByteArray("");
    QTest::newRow("full groups") << QByteArray("QUJD") << QByteArray("ABC");
    QTest::newRow("padded to two") << QByteArray("QUI=") << QByteArray("AB");
    QTest::newRow("padded to one") << QByteArray("QQ==") << QByteArray("A");
    QTest::newRow("unpadded three") << QByteArray("QUI") << QByteArray("AB");
    QTest::newRow("unpadded two") << QByteArray("QQ") << QByteArray("A");
    QTest::newRow("lone character") << QByteArray("Q") << QByteArray("");
    QTest::newRow("group and lone character") << QByteArray("QUJDR") << QByteArray("ABC");
    QTest::newRow("stops at padding") << QByteArray("QUJD=QUJD") << QByteArray("ABC");
    QTest::newRow("stops at blank") << QByteArray("QU JD") << QByteArray("A");
    QTest::newRow("stops at newline") << QByteArray("QUJD\nQUJD") << QByteArray("ABC");
    QTest::newRow("stops at URL-safe letter") << QByteArray("QUJD-_") << QByteArray("ABC");
    QTest::newRow("stops at high byte") << QByteArray("QUJD\xc3\xa9QUJD") << QByteArray("ABC");
    QTest::newRow("leading stop") << QByteArray("=QUJD") << QByteArray("");
    QTest::newRow("plus and slash") << QByteArray("+/+/") << QByteArray("\xfb\xff\xbf");
    QTest::newRow("low bits of a partial group dropped") << QByteArray("QR") << QByteArray("A");
}

void TestTextCipher::base64Decode()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(TextCipher::base64Decode(text), bytes);
    // Whatever the standard encoder writes, the decoder reads back.
    QCOMPARE(TextCipher::base64Decode(TextCipher::base64Encode(bytes)), bytes);
}

// The encoder writes what Qt's own does, and the decoder stops where the lenient rule
// says, wherever in a group of four the first stop falls.
void TestTextCipher::base64AgainstQt()
{
    for (int n = 0; n < 64; ++n) {
        const QByteArray bytes = randomBytes(n, quint32(100 + n));
        QCOMPARE(TextCipher::base64Encode(bytes), bytes.toBase64());
    }
    const QByteArray large = randomBytes(1 << 20, 5);
    QCOMPARE(TextCipher::base64Encode(large), large.toBase64());

    const QByteArray text = randomBytes(48, 6).toBase64(); // 64 characters, no padding
    for (int at = 0; at < 24; ++at) {
        for (const char stop : {'=', ' ', '-', '\x80'}) {
            QByteArray cut = text;
            cut[at] = stop;
            // What precedes the stop, decoded as Qt decodes an unpadded text.
            const QByteArray expected =
                QByteArray::fromBase64(text.left(at), QByteArray::OmitTrailingEquals);
            QCOMPARE(TextCipher::base64Decode(cut), expected);
        }
    }
}

// The token by the layout of the header, built with Qt's own Base64, for texts around the
// lengths where the encoder's blocks meet.
void TestTextCipher::tokensOfEveryLength()
{
    const TextCipher c = fixedCipher(kKey, kLayoutTime, kLayoutSalt);
    for (const int n : {0,   1,   2,   3,   95,   96,   97,   287,  288,  289, 290,
                        575, 576, 577, 864, 3071, 3072, 3073, 4096, 6144, 6145}) {
        const QByteArray text = randomBytes(n, quint32(n + 1));
        QCOMPARE(c.encrypt(text), layoutToken(text.toBase64()));
        QCOMPARE(c.decrypt(c.encrypt(text)), text);
    }
}

// A body whose Base64 holds a character outside the alphabet decodes up to it, wherever
// it falls among the blocks the body is decoded in, and nothing after it.
void TestTextCipher::bodyStopsAtItsFirstStop()
{
    const TextCipher c = fixedCipher(kKey, kLayoutTime, kLayoutSalt);
    const QByteArray inner = randomBytes(6150, 9).toBase64(); // 8200 characters
    for (const int at : {0, 1, 2, 3, 4, 4093, 4094, 4095, 4096, 4097, 4098, 5000, 8191, 8192}) {
        for (const char stop : {'=', '-'}) {
            QByteArray cut = inner;
            cut[at] = stop;
            QCOMPARE(c.decrypt(layoutToken(cut)),
                     QByteArray::fromBase64(inner.left(at), QByteArray::OmitTrailingEquals));
        }
    }
}

void TestTextCipher::xorWithKey()
{
    QCOMPARE(TextCipher::xorWithKey("abc", QByteArray()), QByteArray());
    QCOMPARE(TextCipher::xorWithKey(QByteArray(), "k"), QByteArray());
    QCOMPARE(
        TextCipher::xorWithKey(QByteArray("\x01\x02\x03\x04\x05", 5), QByteArray("\x10\x20", 2)),
        QByteArray("\x11\x22\x13\x24\x15", 5));
    // Shorter data than key: only the key's head is used.
    QCOMPARE(TextCipher::xorWithKey(QByteArray("\x01", 1), QByteArray("\x10\x20", 2)),
             QByteArray("\x11", 1));
}

void TestTextCipher::saltRule()
{
    for (int round = 0; round < 200; ++round) {
        const QByteArray r = TextCipher::randomKey();
        QCOMPARE(r.size(), 13);
        for (char ch : r) {
            QVERIFY(uchar(ch) >= 32);
            QVERIFY(uchar(ch) <= 121);
        }
    }

    // The salt is the last 13 decoded bytes xor the key; a salt source of the wrong size
    // is not used.
    TextCipher c(1700000000123);
    c.setKey(kKey);
    c.setSaltSource([] { return QByteArray("Salt-0123 xyQ"); });
    QByteArray d = TextCipher::base64Decode(c.encrypt("x"));
    QCOMPARE(TextCipher::xorWithKey(d.right(13), kKey), QByteArray("Salt-0123 xyQ"));
    c.setSaltSource([] { return QByteArray("short"); });
    d = TextCipher::base64Decode(c.encrypt("x"));
    QCOMPARE(d.size(), 4 + 26);
    QVERIFY(TextCipher::xorWithKey(d.right(13), kKey) != QByteArray("Salt-0123 xyQ"));
    QCOMPARE(c.decrypt(c.encrypt("x")), QByteArray("x"));
}

void TestTextCipher::timeDigits()
{
    QCOMPARE(TextCipher::timeDigits(1700000000123), QByteArray("1700000000123"));
    QCOMPARE(TextCipher::timeDigits(999999999999), QByteArray("0999999999999"));
    QCOMPARE(TextCipher::timeDigits(0), QByteArray("0000000000000"));
    QCOMPARE(TextCipher::timeDigits(-5), QByteArray("0000000000000"));
    QCOMPARE(TextCipher::timeDigits(99999999999999), QByteArray("9999999999999"));
    // A default object takes the current time.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const TextCipher c;
    QVERIFY(c.creationTime() >= before);
    QVERIFY(c.creationTime() <= QDateTime::currentMSecsSinceEpoch());
}

QTEST_GUILESS_MAIN(TestTextCipher)
#include "tst_textcipher.moc"
