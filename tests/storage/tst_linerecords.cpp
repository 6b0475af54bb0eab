// The two readers of a list's JSON side by side: what the reader of the bytes takes, it
// reads exactly as the document does; what it leaves, the document reads.
#include <QtTest>

#include <memory>

#include "linevalues.h"
#include "storage/linerecord.h"
#include "storage/textcipher.h"

using LineRecord::Kind;

namespace {

// Country names for the two languages passed as LineRecord::CountryNames; savedListsReadBack
// expects getCountryEn to come from the first map.
const QMap<QString, QString> kNamesEn{{QStringLiteral("US"), QStringLiteral("United States")}};
const QMap<QString, QString> kNamesCn{{QStringLiteral("US"), QStringLiteral("MG")}};

// Outcome of one reader. Only the byte reader sets scanned and only the document reader sets
// decoded.
struct Read
{
    bool scanned = false;
    LineRecord::Decoded decoded = LineRecord::Decoded::Unparsed;
    QList<QVariantList> lines;
    // Compared across readers, this shows whether both drew the same count of numbers from the
    // generator.
    unsigned nextDraw = 0; // the generator's next number after the read
};

// One of the two readers over `json`, from a generator of a fixed seed.
Read read(const QByteArray &json, Kind kind, bool byBytes)
{
    Read r;
    // Both readers start from the same seed, so equal records and equal next draws mean they
    // consumed the generator identically.
    std::mt19937 generator(7);
    QList<ProxyServerInfo *> lines;
    const LineRecord::CountryNames names{&kNamesEn, &kNamesCn};
    if (byBytes)
        r.scanned = LineRecord::scanList(json, kind, names, generator, &lines);
    else
        r.decoded = LineRecord::parseList(json, kind, names, generator, &lines);
    // Flattened to value lists so the records of the two reads can be compared with QCOMPARE.
    r.lines = takeLineValues(lines);
    r.nextDraw = generator();
    return r;
}

// A full record with texts, ints, bools and large whole times, all within int range.
const QByteArray kRecord =
    R"({"authType":2,"bindPort":40001,"bindTime":1700000000,"bindType":1,"city":"Los Angeles",)"
    R"("country":"US","id":7,"invalidTime":0,"ip":"10.1.2.3","isCheck":true,"isFavorite":false,)"
    R"("isFromOtherDevice":false,"iso":"US","isp":"Example","onLine":true,"postal":"90001",)"
    R"("server":"gw.example.net:1080","server_region":"us-west","sessionId":"abc","sn":"c24=",)"
    R"("state":"California","expire_time":1800000000})";

} // namespace

class TestLineRecords : public QObject
{
    Q_OBJECT
private slots:
    void bothReadersAgree_data();
    void bothReadersAgree();
    void savedListsReadBack_data();
    void savedListsReadBack();
};

void TestLineRecords::bothReadersAgree_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("scanned");

    // Wraps the given members in a list of one record.
    const auto with = [](const char *members) { return QByteArray("[{") + members + "}]"; };
    // Taken by the reader of the bytes.
    QTest::newRow("a whole record") << "[" + kRecord + "," + kRecord + "]" << true;
    QTest::newRow("empty list") << QByteArray("[]") << true;
    QTest::newRow("empty record") << QByteArray("[{}]") << true;
    QTest::newRow("blanks everywhere")
        << QByteArray(" [ { \"id\" : 3 , \"ip\" :\t\"1.2.3.4\" } ]\n") << true;
    QTest::newRow("escapes") << with(R"("city":"Los \"A\"\\ \/ \u0041\u00e9\n","sn":"a\tb")")
                             << true;
    // Each value equals a whole int in range: -0, 40000, 100, and the int maximum 2147483647.
    QTest::newRow("numbers that are whole ints")
        << with(R"("id":-0,"bindPort":4.0e4,"bindTime":1e2,"invalidTime":2147483647)") << true;
    // Fractions, values one past each end of int's range, 1e12 and a huge integer; the byte reader
    // still takes these and must convert them as the document does.
    QTest::newRow("numbers that are not")
        << with(R"("id":1.5,"bindPort":2147483648,"bindTime":-2147483649,"invalidTime":1e12,)"
                R"("bindType":12345678901234567890123,"authType":1e-5)")
        << true;
    // Wrong types are still taken, so both readers must agree on what a mistyped member becomes.
    QTest::newRow("values of other types")
        << with(R"("id":"7","bindPort":true,"city":12,"onLine":1,"isCheck":"true",)"
                R"("isFavorite":null,"sn":[1],"ip":{"a":1},"server_region":null)")
        << true;
    QTest::newRow("region missing") << with(R"("ip":"1.2.3.4")") << true;
    QTest::newRow("unknown keys, nested values")
        << with(R"("extra":{"a":[1,{"b":null}],"c":"d"},"ip":"1.2.3.4","other":[],"ID":5)") << true;
    QTest::newRow("an unknown key twice") << with(R"("x":1,"x":2,"ip":"1.2.3.4")") << true;
    // Records without an id sit among one with id 9, so both readers must derive the same ids.
    QTest::newRow("missing id takes the position")
        << QByteArray(R"([{"ip":"a"},{"ip":"b"},{"id":9},{}])") << true;

    // Left to the document.
    QTest::newRow("a key twice") << with(R"("ip":"1.2.3.4","ip":"5.6.7.8")") << false;
    QTest::newRow("a key written with escapes") << with(R"("\u0069p":"1.2.3.4")") << false;
    QTest::newRow("an element that is not an object")
        << QByteArray(R"([{"ip":"a"},5,"x",null,[]])") << false;
    // Raw UTF-8 bytes, so the byte reader declines.
    QTest::newRow("non-ASCII text") << with("\"city\":\"K\xc3\xb6ln\"") << false;
    QTest::newRow("a surrogate escape") << with(R"("city":"\ud83d\ude00")") << false;
    QTest::newRow("a NUL escape") << with(R"("city":"a\u0000b")") << false;
    // The exponent is so negative the value underflows, and the next row overflows a double; both
    // are left to the document.
    QTest::newRow("an underflowing number") << with(R"("id":11e-1615)") << false;
    QTest::newRow("an overflowing number") << with(R"("id":1e400)") << false;
    QTest::newRow("an object, not a list") << QByteArray(R"({"lineInfo":[]})") << false;
    QTest::newRow("not JSON") << QByteArray("[{\"ip\":") << false;
    QTest::newRow("bytes after the list") << QByteArray("[] x") << false;
    QTest::newRow("a leading zero") << with(R"("id":01)") << false;
    QTest::newRow("a trailing comma") << with(R"("id":1,)") << false;
    QTest::newRow("empty input") << QByteArray() << false;
    // Two hundred nested arrays inside one member, deeper than the byte reader follows.
    QByteArray deep = "[{\"x\":";
    for (int i = 0; i < 200; ++i)
        deep += '[';
    for (int i = 0; i < 200; ++i)
        deep += ']';
    QTest::newRow("nesting deeper than the reader goes") << deep + "}]" << false;
}

void TestLineRecords::bothReadersAgree()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, scanned);
    // Every kind is tried, because the kind decides which members a record keeps.
    for (Kind kind : {Kind::Today, Kind::Static, Kind::History, Kind::Phone}) {
        const Read byBytes = read(json, kind, true);
        const Read byDocument = read(json, kind, false);
        QCOMPARE(byBytes.scanned, scanned);
        // A declined read must leave no records and draw no numbers, so the document read can
        // start from an unchanged generator.
        if (!scanned) {
            // Nothing made, and the generator as it was.
            QVERIFY(byBytes.lines.isEmpty());
            // A fresh generator with the same seed gives the draw an untouched generator would
            // make next.
            std::mt19937 untouched(7);
            QCOMPARE(byBytes.nextDraw, unsigned(untouched()));
            continue;
        }
        // Where the bytes are taken, the document must also read a list with equal records and an
        // equal count of draws.
        QCOMPARE(byDocument.decoded, LineRecord::Decoded::List);
        QCOMPARE(byBytes.lines, byDocument.lines);
        QCOMPARE(byBytes.nextDraw, byDocument.nextDraw);
    }
}

// What the client saves, enciphered, reads back through decodeList as it was, also where
// the texts send it the document's way.
void TestLineRecords::savedListsReadBack_data()
{
    QTest::addColumn<QString>("city");
    QTest::newRow("plain texts") << QStringLiteral("Los Angeles");
    // A quote, backslash, newline and control character, which the writer has to escape.
    QTest::newRow("texts the writer escapes") << QStringLiteral("a\"b\\c\nd\x01");
    // Non-ASCII text sends the read to the document, as in the non-ASCII row of bothReadersAgree.
    QTest::newRow("non-ASCII texts") << QStringLiteral("K\u00f6ln \u5317\u4eac");
}

void TestLineRecords::savedListsReadBack()
{
    QFETCH(QString, city);
    // One cipher, built and keyed with fixed values, both encodes and decodes, so the round trip
    // depends only on encodeList and decodeList.
    TextCipher cipher(1700000000123);
    cipher.setKey("kivtest.local");
    for (Kind kind : {Kind::Today, Kind::Static, Kind::History, Kind::Phone}) {
        QList<QObject *> saved;
        // owned keeps the records alive for the iteration; saved passes the same records as
        // QObject pointers to encodeList.
        std::vector<std::unique_ptr<ProxyServerInfo>> owned;
        for (int i = 0; i < 3; ++i) {
            owned.push_back(std::make_unique<ProxyServerInfo>());
            ProxyServerInfo &l = *owned.back();
            l.setId(100 + i);
            l.setCity(city);
            l.setCountry(QStringLiteral("US"));
            l.setIp(QStringLiteral("10.0.0.%1").arg(i));
            l.setBindPort(40000 + i);
            l.setBindTime(1700000000 - i);
            l.setOnLine(i % 2 == 0);
            l.setIsFavorite(i == 1);
            l.setExpireTime(1800000000);
            // The third record has an empty region, so an empty text must also read back as empty.
            l.setRegion(i == 2 ? QString() : QStringLiteral("eu"));
            saved.append(&l);
        }
        const QByteArray token = LineRecord::encodeList(saved, kind, cipher);
        std::mt19937 generator(1);
        QList<ProxyServerInfo *> read;
        QCOMPARE(LineRecord::decodeList(token, false, cipher, kind, {&kNamesEn, &kNamesCn},
                                        generator, &read),
                 LineRecord::Decoded::List);
        QCOMPARE(read.size(), saved.size());
        for (int i = 0; i < read.size(); ++i) {
            const ProxyServerInfo &l = *read.at(i);
            QCOMPARE(l.getCity(), city);
            QCOMPARE(l.getIp(), owned.at(size_t(i))->getIp());
            QCOMPARE(l.getBindTime(), owned.at(size_t(i))->getBindTime());
            QCOMPARE(l.getOnLine(), owned.at(size_t(i))->getOnLine());
            QCOMPARE(l.getRegion(), owned.at(size_t(i))->getRegion());
            QCOMPARE(l.getCountryEn(), QStringLiteral("United States"));
            // Some fields survive only for some kinds: Phone ids read back as 0, only Today keeps
            // the favourite flag, and only Static keeps the expiry time.
            QCOMPARE(l.getId(), kind == Kind::Phone ? 0 : 100 + i);
            QCOMPARE(l.getIsFavorite(), kind == Kind::Today && i == 1);
            QCOMPARE(l.getExpireTime(), kind == Kind::Static ? 1800000000 : 0);
        }
        // The records decodeList made are the caller's to free.
        qDeleteAll(read);
    }
}

QTEST_GUILESS_MAIN(TestLineRecords)
#include "tst_linerecords.moc"
