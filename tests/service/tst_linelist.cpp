/*
 * Tests the line-list service: LineListRequest turns a filter into ordered form fields, and
 * LineListReply::parse turns a JSON reply into LineRow values. LineListScan::read reads a raw body
 * straight from its bytes and must either agree with the parser or decline. LineListReply's
 * placement and drop helpers decide where rows go. Shared helpers build a small country tree, look
 * form fields up by key, and make a keyed TextCipher so enciphered sn and server values can be
 * made and read back. Each data-driven slot pairs a _data table with a checking slot that runs the
 * same assertions on every row.
 */
#include <QtTest>

#include <QCryptographicHash>
#include <QJsonArray>

#include <memory>
#include <vector>

#include "service/areacatalogue.h"
#include "service/countrynames.h"
#include "service/linelistreply.h"
#include "service/linelistrequest.h"
#include "service/linelistscan.h"
#include "storage/textcipher.h"

using Fields = QList<LineListRequest::Field>;
// Registers LineListFilter as a metatype so QTest::addColumn<LineListFilter> and QFETCH can carry
// a filter in a data row.
Q_DECLARE_METATYPE(LineListFilter)

namespace {

// Builds the country list that formFields matches labels against: three items, two of them for one
// country, so one label can expand to several country fields. It goes through
// AreaCatalogue::parseAreaData with both name maps, as real area data would.
QList<CountryItem> tree()
{
    QJsonArray data;
    // Appends one {code, name} object to the array; data is captured by reference so every call
    // adds to the same array.
    auto add = [&data](const char *code, const char *name) {
        data.append(QJsonObject{{QStringLiteral("code"), QLatin1String(code)},
                                {QStringLiteral("name"), QLatin1String(name)}});
    };
    add("US", "US");
    add("us-east", "us"); // a second item for the same country, matched too
    add("JP", "JP");
    return AreaCatalogue::parseAreaData(data, CountryNames::englishMap(),
                                        CountryNames::chineseMap());
}

// Collects every value for a key in field order, because form fields may repeat a key (country);
// an absent key gives an empty list.
QStringList valuesOf(const Fields &fields, const QString &key)
{
    QStringList out;
    for (const auto &f : fields)
        if (f.first == key)
            out.append(f.second);
    return out;
}

// Returns the first value, or the "<absent>" marker when the key is missing, so a missing field
// fails a comparison against an empty QString instead of matching it.
QString valueOf(const Fields &fields, const QString &key)
{
    const QStringList v = valuesOf(fields, key);
    return v.isEmpty() ? QStringLiteral("<absent>") : v.first();
}

// A cipher with a fixed constructor argument and key, so text enciphered in a test deciphers again
// through the reply context; only that round trip is relied on.
TextCipher testCipher()
{
    TextCipher c(1700000000000);
    c.setKey(QByteArrayLiteral("TestKey123456"));
    return c;
}

} // namespace

// Runs each slot under QtTest; the slots are private so QtTest finds them as test functions.
class TestLineList : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives a filter, the expected country values (one per matching tree item, a single
    // empty value, or none at all) and the six other values in the order city, state, postal, isp,
    // startip, endip.
    void formFields_data()
    {
        QTest::addColumn<LineListFilter>("filter");
        QTest::addColumn<QStringList>("country");
        QTest::addColumn<QStringList>("rest"); // city state postal isp startip endip

        // Builds a LineListFilter in field order country, state, city, zip, isp, start ip, end ip;
        // the empty defaults let a row name only what it sets.
        auto f = [](const char *country, const char *state = "", const char *city = "",
                    const char *zip = "", const char *isp = "", const char *start = "",
                    const char *end = "") {
            return LineListFilter{QString::fromUtf8(country), QString::fromUtf8(state),
                                  QString::fromUtf8(city),    QString::fromUtf8(zip),
                                  QString::fromUtf8(isp),     QString::fromUtf8(start),
                                  QString::fromUtf8(end)};
        };
        // Six null strings: what every non-country field is expected to hold when the filter
        // leaves it unset.
        const QStringList none{QString(), QString(), QString(), QString(), QString(), QString()};
        // The full label resolves to both tree items of that country, so two country fields are
        // sent, "US" and then "us-east", in tree order.
        QTest::newRow("label matches every item of its name")
            << f("[US] United States of America")
            << QStringList{QStringLiteral("US"), QStringLiteral("us-east")} << none;
        QTest::newRow("two letters") << f("JP") << QStringList{QStringLiteral("JP")} << none;
        QTest::newRow("lower-case code") << f("jp") << QStringList{QStringLiteral("JP")} << none;
        // Text that names no country, and an empty country, both still send one country field,
        // with an empty value.
        QTest::newRow("random") << f("random") << QStringList{QString()} << none;
        QTest::newRow("empty") << f("") << QStringList{QString()} << none;
        // A well-formed label whose country has no item in the tree sends no country field at all,
        // unlike the free text above.
        QTest::newRow("unknown country sends none") << f("[FR] France") << QStringList() << none;
        // Free text in state, city and postal is expected to come out empty, while the same text
        // in isp is passed on unchanged.
        QTest::newRow("random texts clear, isp kept")
            << f("", "random", "random", "random", "random") << QStringList{QString()}
            << QStringList{QString(), QString(), QString(), QStringLiteral("random"),
                           QString(), QString()};
        // The expected values list city before state, the order the fields are sent in, though the
        // filter takes state first.
        QTest::newRow("all filters")
            << f("US", "California", "Los Angeles", "90001", "Comcast", "10.0.0.1", "10.0.0.9")
            << QStringList{QStringLiteral("US"), QStringLiteral("us-east")}
            << QStringList{QStringLiteral("Los Angeles"), QStringLiteral("California"),
                           QStringLiteral("90001"),       QStringLiteral("Comcast"),
                           QStringLiteral("10.0.0.1"),    QStringLiteral("10.0.0.9")};
        QTest::newRow("only start ip")
            << f("", "", "", "", "", "10.0.0.1") << QStringList{QString()}
            << QStringList{QString(),
                           QString(),
                           QString(),
                           QString(),
                           QStringLiteral("10.0.0.1"),
                           QStringLiteral("255.255.255.255")};
        QTest::newRow("only end ip")
            << f("", "", "", "", "", "", "10.0.0.9") << QStringList{QString()}
            << QStringList{QString(),
                           QString(),
                           QString(),
                           QString(),
                           QStringLiteral("0.0.0.0"),
                           QStringLiteral("10.0.0.9")};
    }
    // Sends the filter through prepared and then formFields with page size 20, the tree, a user
    // token and a password. It checks the exact key sequence first, so any reordering fails, and
    // then the values.
    void formFields()
    {
        QFETCH(LineListFilter, filter);
        QFETCH(QStringList, country);
        QFETCH(QStringList, rest);
        const Fields fields =
            LineListRequest::formFields(LineListRequest::prepared(filter), 20, tree(),
                                        QStringLiteral("tok"), QStringLiteral("pw"));
        QStringList keys;
        for (const auto &fld : fields)
            keys.append(fld.first);
        QStringList expectedKeys{QStringLiteral("num")};
        // One country key per expected value; with an empty expected list, no country key appears
        // at all.
        for (int i = 0; i < country.size(); ++i)
            expectedKeys.append(QStringLiteral("country"));
        expectedKeys << QStringLiteral("city") << QStringLiteral("state")
                     << QStringLiteral("postal") << QStringLiteral("isp")
                     << QStringLiteral("startip") << QStringLiteral("endip")
                     << QStringLiteral("user") << QStringLiteral("pwd");
        QCOMPARE(keys, expectedKeys);
        QCOMPARE(valueOf(fields, QStringLiteral("num")), QStringLiteral("20"));
        QCOMPARE(valuesOf(fields, QStringLiteral("country")), country);
        QStringList got;
        // Because valueOf yields "<absent>" for a missing key, this also asserts that all six keys
        // are present.
        for (const char *k : {"city", "state", "postal", "isp", "startip", "endip"})
            got.append(valueOf(fields, QLatin1String(k)));
        QCOMPARE(got, rest);
        QCOMPARE(valueOf(fields, QStringLiteral("user")), QStringLiteral("tok"));
        QCOMPARE(valueOf(fields, QStringLiteral("pwd")), QStringLiteral("pw"));
    }

    // With an empty tree even a known country label yields no country field; empty user and
    // password strings are passed through.
    void emptyTreeSendsNoCountry()
    {
        const Fields fields = LineListRequest::formFields(
            LineListRequest::prepared(
                {QStringLiteral("[US] United States of America"), {}, {}, {}, {}, {}, {}}),
            5, {}, QString(), QString());
        QVERIFY(valuesOf(fields, QStringLiteral("country")).isEmpty());
    }

    // The reply holds one full row, one object with wrong types and bad values, a plain string, a
    // null, and a row with an unknown code. Only objects become rows: elements 0, 1 and 4 give
    // three rows.
    void replyRows()
    {
        const TextCipher cipher = testCipher();
        const QMap<QString, QString> en = CountryNames::englishMap();
        const QMap<QString, QString> cn = CountryNames::chineseMap();
        LineListReply::Context ctx;
        // The parser reaches the enciphered sn only through this hook; it deciphers with the same
        // key that made the tokens below.
        ctx.decipher = [&cipher](const QByteArray &t) { return cipher.decrypt(t); };
        ctx.uuid = QByteArrayLiteral("MACHINE-UUID");
        ctx.namesEn = &en;
        ctx.namesCn = &cn;
        // Seeds the ping draws, which makes the ping of each row repeatable.
        ctx.seed = 12345;

        const QString snToken = QString::fromLatin1(cipher.encrypt(QByteArrayLiteral("sn-0001")));
        const QString serverToken =
            QString::fromLatin1(cipher.encrypt(QByteArrayLiteral("gw.example.net:7000")));
        const QJsonObject reply{
            {QStringLiteral("code"), 0},
            {QStringLiteral("msg"), QString()},
            {QStringLiteral("data"),
             QJsonArray{
                 QJsonObject{{QStringLiteral("country"), QStringLiteral("US")},
                             {QStringLiteral("city"), QStringLiteral("Dallas")},
                             {QStringLiteral("postal"), QStringLiteral("75201")},
                             {QStringLiteral("isp"), QStringLiteral("ISP A")},
                             {QStringLiteral("iso"), QStringLiteral("US-TX")},
                             {QStringLiteral("server"), serverToken},
                             {QStringLiteral("sn"), snToken},
                             {QStringLiteral("ip"), QStringLiteral("203.0.113.7")},
                             {QStringLiteral("server_region"), QStringLiteral("2")},
                             {QStringLiteral("state"), QStringLiteral("Texas")},
                             {QStringLiteral("pool_tag"), QStringLiteral("p1")},
                             {QStringLiteral("operator"), QStringLiteral("op")}},
                 // Wrong types, missing keys, an sn that does not decipher.
                 QJsonObject{{QStringLiteral("country"), 7},
                             {QStringLiteral("ip"), QStringLiteral("10.1.2")},
                             {QStringLiteral("sn"), QStringLiteral("!!")},
                             {QStringLiteral("city"), QJsonArray{1}}},
                 QJsonValue(QStringLiteral("not a row")),
                 QJsonValue::Null,
                 QJsonObject{{QStringLiteral("country"), QStringLiteral("ZZ")},
                             {QStringLiteral("ip"), QStringLiteral("198.51.100.2")}},
             }},
        };
        const LineListReply r = LineListReply::parse(reply, ctx);
        QVERIFY(r.isSuccess());
        QCOMPARE(r.rows.size(), 3);

        // The first row carries every known key; each value is copied as text, and server_region
        // both sets hasRegion and fills region.
        const LineRow &a = r.rows.at(0);
        QCOMPARE(a.id, 0);
        QCOMPARE(a.country, QStringLiteral("US"));
        QCOMPARE(a.countryEn, QStringLiteral("United States of America"));
        QCOMPARE(a.countryCn, QStringLiteral("美國 "));
        QCOMPARE(a.city, QStringLiteral("Dallas"));
        QCOMPARE(a.zip, QStringLiteral("75201"));
        QCOMPARE(a.isp, QStringLiteral("ISP A"));
        QCOMPARE(a.iso, QStringLiteral("US-TX"));
        QCOMPARE(a.state, QStringLiteral("Texas"));
        QCOMPARE(a.poolType, QStringLiteral("p1"));
        QCOMPARE(a.operatorType, QStringLiteral("op"));
        QVERIFY(a.hasRegion);
        QCOMPARE(a.region, QStringLiteral("2"));
        // Both enciphered fields are kept as received.
        QCOMPARE(a.sn, snToken);
        QCOMPARE(a.proxyIp, serverToken);
        // The session id is the lower-case hex MD5 of the deciphered sn followed by the uuid
        // bytes, here "sn-0001" then "MACHINE-UUID".
        QCOMPARE(
            a.madeSessionId(),
            QString::fromLatin1(
                QCryptographicHash::hash("sn-0001MACHINE-UUID", QCryptographicHash::Md5).toHex()));
        // The masked ip keeps the first two groups and replaces the last two with "***".
        QCOMPARE(a.hideIp, QStringLiteral("203.0.***.***"));
        QVERIFY(a.ping >= 20 && a.ping <= 99);

        // A numeric country gives empty code and names, an array city gives an empty city, and a
        // missing server_region clears hasRegion. An sn that does not decipher gives no session
        // id, and a three-group ip gives no masked ip.
        const LineRow &b = r.rows.at(1);
        QCOMPARE(b.id, 1);
        QVERIFY(b.country.isEmpty());
        QVERIFY(b.countryEn.isEmpty());
        QVERIFY(b.city.isEmpty());
        QVERIFY(!b.hasRegion);
        QVERIFY(b.madeSessionId().isEmpty());
        QVERIFY(b.hideIp.isEmpty());

        // Ids are the element index, holes included; unknown codes have no names.
        const LineRow &c = r.rows.at(2);
        QCOMPARE(c.id, 4);
        QVERIFY(c.countryEn.isEmpty());
        QVERIFY(c.countryCn.isEmpty());
        QVERIFY(c.madeSessionId().isEmpty());
    }

    // Rebuilds the ping draws: one mt19937 seeded with ctx.seed, one draw per row in row order,
    // taking rng() % 100 and raising it to at least 20. A draw of 7 gives 20; a draw of 55 gives
    // 55. The context sets only the seed, so rows holding just an ip need no decipher or name
    // maps.
    void pingFollowsTheSeed()
    {
        QJsonArray rows;
        for (int i = 0; i < 200; ++i)
            rows.append(QJsonObject{{QStringLiteral("ip"), QStringLiteral("10.0.0.%1").arg(i)}});
        const QJsonObject reply{{QStringLiteral("code"), 0}, {QStringLiteral("data"), rows}};
        LineListReply::Context ctx;
        ctx.seed = 99;
        const LineListReply r = LineListReply::parse(reply, ctx);
        std::mt19937 rng(99);
        for (const LineRow &row : r.rows) {
            const int draw = static_cast<int>(rng() % 100);
            QCOMPARE(row.ping, qMax(20, draw));
        }
    }

    // Success needs a numeric code of 0: a text "0" and a missing code both fail. A missing data
    // key, or data that is not an array, still succeeds with no rows. The message is taken from
    // msg when present and is empty otherwise.
    void failedOrOddReplies_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("msg");
        QTest::newRow("code 1") << QJsonObject{{QStringLiteral("code"), 1},
                                               {QStringLiteral("msg"), QStringLiteral("no lines")}}
                                << false << QStringLiteral("no lines");
        QTest::newRow("code as text")
            << QJsonObject{{QStringLiteral("code"), QStringLiteral("0")}} << false << QString();
        QTest::newRow("no code") << QJsonObject{{QStringLiteral("data"), QJsonArray()}} << false
                                 << QString();
        QTest::newRow("no data") << QJsonObject{{QStringLiteral("code"), 0}} << true << QString();
        QTest::newRow("data not an array")
            << QJsonObject{{QStringLiteral("code"), 0}, {QStringLiteral("data"), QJsonObject()}}
            << true << QString();
    }
    void failedOrOddReplies()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(bool, success);
        QFETCH(QString, msg);
        // Parses with a default context, so none of these cases may depend on a decipher hook or
        // name maps.
        const LineListReply r = LineListReply::parse(reply, {});
        QCOMPARE(r.isSuccess(), success);
        QCOMPARE(r.msg, msg);
        QVERIFY(r.rows.isEmpty());
    }

    // A body read from its bytes gives what the document and the reply parser give; a body
    // whose reading would need the general parser's own rules is left to it.
    void scannedBodies_data()
    {
        // A scanned value of true means LineListScan::read accepts the body and must then match
        // the general parser exactly; false means it declines and returns false.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("scanned");
        QTest::newRow("plain rows")
            << QByteArray(
                   "{\"code\":0,\"msg\":\"\",\"data\":[{\"country\":\"US\",\"city\":\"Dallas\","
                   "\"postal\":\"75001\",\"isp\":\"ISP\",\"iso\":\"US-TX\",\"server\":\"c2Vy\","
                   "\"sn\":\"c24x\",\"ip\":\"10.0.0.1\",\"server_region\":\"1\",\"state\":"
                   "\"Texas\",\"pool_tag\":\"p\",\"operator\":\"o\"},{\"country\":\"US\",\"city\":"
                   "\"Dallas\",\"postal\":\"75001\",\"isp\":\"ISP\",\"iso\":\"US-TX\",\"server\":"
                   "\"c2Vy\",\"sn\":\"c24x\",\"ip\":\"10.0.0.1\",\"server_region\":\"1\",\"state\":"
                   "\"Texas\",\"pool_tag\":\"p\",\"operator\":\"o\"}]}")
            << true;
        // Whitespace, including tabs and CR/LF, is allowed between every token and around the
        // whole body.
        QTest::newRow("white space everywhere")
            << QByteArray(" \n{ \"code\" : 0 ,\t\"data\" : [ { \"ip\" : \"1.2.3.4\" } ] }\r\n")
            << true;
        QTest::newRow("escapes") << QByteArray("{\"code\":0,\"msg\":\"a\\\"b\\\\c\\/"
                                               "d\\n\",\"data\":[{\"ip\":\"1.2.3.4\",\"city\":"
                                               "\"S\\u00e3o Paulo\",\"server\":\"ab\\/cd==\"}]}")
                                 << true;
        // Known keys holding non-text values, and unknown keys holding nested arrays, objects or
        // exponent numbers, must be skipped just as parse treats them.
        QTest::newRow("values that are not texts")
            << QByteArray("{\"code\":0,\"msg\":7,\"data\":[{\"ip\":5,\"city\":null,\"state\":true,"
                          "\"server_region\":{\"a\":[1,2]},\"extra\":[{\"x\":1.5e3}]}]}")
            << true;
        // Non-object elements still count toward dataSize but give no row; the rows that are made
        // keep their element index as id.
        QTest::newRow("elements that are not objects")
            << QByteArray("{\"code\":0,\"data\":[1,\"x\",{\"ip\":\"1.2.3.4\"},[],null,{\"ip\":\"5."
                          "6.7.8\"}]}")
            << true;
        QTest::newRow("empty row") << QByteArray("{\"code\":0,\"data\":[{}]}") << true;
        // Code may come after data. A nonzero code gives no rows through parse, and the scanner
        // must match that while still counting one data element.
        QTest::newRow("data before a failed code")
            << QByteArray("{\"data\":[{\"country\":\"US\",\"city\":\"Dallas\",\"postal\":\"75001\","
                          "\"isp\":\"ISP\",\"iso\":\"US-TX\",\"server\":\"c2Vy\",\"sn\":\"c24x\","
                          "\"ip\":\"10.0.0.1\",\"server_region\":\"1\",\"state\":\"Texas\",\"pool_"
                          "tag\":\"p\",\"operator\":\"o\"}],\"code\":3,\"msg\":\"busy\"}")
            << true;
        QTest::newRow("failed code before data")
            << QByteArray("{\"code\":3,\"data\":[{\"country\":\"US\",\"city\":\"Dallas\","
                          "\"postal\":\"75001\",\"isp\":\"ISP\",\"iso\":\"US-TX\",\"server\":"
                          "\"c2Vy\",\"sn\":\"c24x\",\"ip\":\"10.0.0.1\",\"server_region\":\"1\","
                          "\"state\":\"Texas\",\"pool_tag\":\"p\",\"operator\":\"o\"}]}")
            << true;
        // A signed, fractional-form or over-int code must end up with the same code and success as
        // parse decides for it.
        QTest::newRow("code of minus zero")
            << QByteArray("{\"code\":-0,\"data\":[{\"ip\":\"1.1.1.1\"}]}") << true;
        QTest::newRow("code as a double") << QByteArray("{\"code\":0.0e0,\"data\":[]}") << true;
        QTest::newRow("code beyond int") << QByteArray("{\"code\":2147483648,\"data\":[]}") << true;
        QTest::newRow("code as text") << QByteArray("{\"code\":\"0\",\"data\":[]}") << true;
        QTest::newRow("no data") << QByteArray("{\"code\":0}") << true;
        QTest::newRow("data not an array")
            << QByteArray("{\"code\":0,\"data\":{\"ip\":\"x\"}}") << true;
        // Repeated unknown keys are accepted because their values are dropped either way; a
        // repeated code or row key is declined below.
        QTest::newRow("unknown keys twice") << QByteArray("{\"x\":1,\"x\":2,\"code\":0}") << true;
        // Left to the general path.
        QTest::newRow("empty object") << QByteArray("{}") << false;
        QTest::newRow("array") << QByteArray("[]") << false;
        QTest::newRow("not JSON") << QByteArray("<html>") << false;
        QTest::newRow("garbage after") << QByteArray("{\"code\":0}x") << false;
        QTest::newRow("cut off") << QByteArray("{\"code\":0,\"data\":[{\"ip\":\"1.2") << false;
        QTest::newRow("code twice") << QByteArray("{\"code\":1,\"code\":0}") << false;
        QTest::newRow("row key twice")
            << QByteArray("{\"code\":0,\"data\":[{\"ip\":\"1.1.1.1\",\"ip\":\"2.2.2.2\"}]}")
            << false;
        // A key written with an escape is declined even though it decodes to a known key.
        QTest::newRow("escaped key") << QByteArray("{\"co\\u0064e\":0}") << false;
        // Raw non-ASCII bytes are declined, though the escaped form of the same city above is
        // accepted.
        QTest::newRow("raw UTF-8") << QByteArray("{\"code\":0,\"data\":[{\"city\":\"S\xc3"
                                                 "\xa3"
                                                 "o\"}]}")
                                   << false;
        // A raw tab inside a string, a surrogate-pair escape and an unknown escape are each
        // declined.
        QTest::newRow("control character") << QByteArray("{\"code\":0,\"msg\":\"a\tb\"}") << false;
        QTest::newRow("surrogate escape")
            << QByteArray("{\"code\":0,\"msg\":\"\\ud83d\\ude00\"}") << false;
        QTest::newRow("unknown escape") << QByteArray("{\"code\":0,\"msg\":\"\\x\"}") << false;
        QTest::newRow("leading zero") << QByteArray("{\"code\":01}") << false;
        // Numbers are checked even under unknown keys: exponents that overflow or underflow a
        // double are declined, while 11e-300 is read.
        QTest::newRow("number beyond the doubles")
            << QByteArray("{\"code\":0,\"x\":11e001615}") << false;
        QTest::newRow("number that underflows")
            << QByteArray("{\"code\":0,\"x\":11e-001615}") << false;
        QTest::newRow("small number") << QByteArray("{\"code\":0,\"x\":11e-300}") << true;
        // A UTF-8 byte order mark before the object is declined.
        QTest::newRow("byte order mark") << QByteArray("\xef"
                                                       "\xbb"
                                                       "\xbf"
                                                       "{\"code\":0}")
                                         << false;
    }
    // For an accepted body, every text field, id, ping, region flag, session id and masked ip must
    // equal what QJsonDocument::fromJson followed by parse gives with the same context and seed.
    // dataSize must equal the data array's length.
    void scannedBodies()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, scanned);
        TextCipher cipher;
        cipher.setKey("kivtest.local");
        // Only the English map is set, which is why the compared texts include countryEn but not
        // countryCn.
        const QMap<QString, QString> en{{QStringLiteral("US"), QStringLiteral("United States")}};
        LineListReply::Context ctx;
        ctx.decipher = [&cipher](const QByteArray &t) { return cipher.decrypt(t); };
        ctx.uuid = "device";
        ctx.namesEn = &en;
        ctx.seed = 7;
        LineListScan::Result result;
        QCOMPARE(LineListScan::read(body, ctx, &result), scanned);
        if (!scanned)
            return;
        const QJsonDocument doc = QJsonDocument::fromJson(body);
        QVERIFY(doc.isObject() && !doc.object().isEmpty());
        const LineListReply general = LineListReply::parse(doc.object(), ctx);
        const LineListReply &read = result.reply;
        QCOMPARE(read.code, general.code);
        QCOMPARE(read.msg, general.msg);
        // toArray gives an empty array when data is missing or not an array, so dataSize must then
        // be 0.
        QCOMPARE(result.dataSize, doc.object().value(QStringLiteral("data")).toArray().size());
        QCOMPARE(read.rows.size(), general.rows.size());
        for (int i = 0; i < read.rows.size(); ++i) {
            const auto texts = [](const LineRow &r) {
                return QStringList{r.country,      r.countryEn,
                                   r.city,         r.zip,
                                   r.isp,          r.iso,
                                   r.proxyIp,      r.sn,
                                   r.ip,           r.region,
                                   r.state,        r.poolType,
                                   r.operatorType, r.madeSessionId(),
                                   r.hideIp};
            };
            const LineRow &a = read.rows.at(i);
            const LineRow &b = general.rows.at(i);
            QCOMPARE(a.id, b.id);
            QCOMPARE(a.ping, b.ping);
            QCOMPARE(texts(a), texts(b));
            QCOMPARE(a.hasRegion, b.hasRegion);
        }
    }

    // A reply deciphers no sn while its lines are made: a line makes its session id when
    // the id is first read, the id its sn gives, once; a new sn or id set before that
    // changes nothing of what an id made at once would have been.
    void sessionIdMadeWhenFirstRead()
    {
        // Counts decipher calls to show that neither reading a reply nor making lines deciphers
        // any sn, and that each line deciphers at most once, on its first id read.
        TextCipher cipher;
        cipher.setKey("kivtest.local");
        QJsonArray rows;
        for (int i = 0; i < 3; ++i)
            rows.append(QJsonObject{{QStringLiteral("ip"), QStringLiteral("10.0.0.%1").arg(i)},
                                    {QStringLiteral("sn"), QString::fromLatin1(cipher.encrypt(
                                                               "sn-" + QByteArray::number(i)))}});
        const QJsonObject reply{{QStringLiteral("code"), 0}, {QStringLiteral("data"), rows}};
        int deciphered = 0;
        LineListReply::Context ctx;
        ctx.decipher = [&cipher, &deciphered](const QByteArray &t) {
            ++deciphered;
            return cipher.decrypt(t);
        };
        ctx.uuid = "device";
        // A compact serialisation of the reply, which the scanner is asserted to accept, so both
        // the scanned and the parsed paths get the same checks.
        const QByteArray body = QJsonDocument(reply).toJson(QJsonDocument::Compact);
        LineListScan::Result scanned;
        QVERIFY(LineListScan::read(body, ctx, &scanned));
        LineListReply parsed = LineListReply::parse(reply, ctx);
        // deciphered is reset at the end of each pass so the second reply starts its count from
        // zero.
        for (LineListReply *r : {&scanned.reply, &parsed}) {
            QCOMPARE(r->rows.size(), 3);
            std::vector<std::unique_ptr<ProxyServerInfo>> lines;
            // newLine takes each row by move, so r->rows holds moved-from rows afterwards; the
            // unique_ptr owns each line.
            for (LineRow &row : r->rows)
                lines.emplace_back(LineListReply::newLine(std::move(row)));
            QCOMPARE(deciphered, 0);

            // sessionId computes the expected id straight from the plain sn and uuid, without the
            // cipher.
            const QString first = LineListReply::sessionId("sn-0", "device");
            QCOMPARE(lines[0]->getSessionId(), first);
            QCOMPARE(lines[0]->getSessionId(), first);
            // The second read returns the stored id: the count stays at one.
            QCOMPARE(deciphered, 1);
            // The id stays the one of the sn the line came with.
            lines[1]->setSn(QStringLiteral("another"));
            // setSn before the first read leaves the id tied to the sn the line came with; reading
            // it deciphers that original sn, bringing the count to two.
            QCOMPARE(lines[1]->getSessionId(), LineListReply::sessionId("sn-1", "device"));
            QCOMPARE(deciphered, 2);
            // An id set takes the maker's place.
            lines[2]->setSessionId(QStringLiteral("set"));
            QCOMPARE(lines[2]->getSessionId(), QStringLiteral("set"));
            // A set id is returned as is, and nothing is deciphered.
            QCOMPARE(deciphered, 2);
            deciphered = 0;
        }
    }

    // "all" goes to LineList or BatchList according to batch, and only a plain "all" with neither
    // append nor batch clears the list. "auto" and "auto:N" go to AutoLine whatever batch is. Any
    // other tag, "autox" included, goes nowhere.
    void placement_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<bool>("append");
        QTest::addColumn<bool>("batch");
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("clears");
        using T = LineListReply::Target;
        QTest::newRow("all") << "all" << false << false << int(T::LineList) << true;
        QTest::newRow("all append") << "all" << true << false << int(T::LineList) << false;
        QTest::newRow("all batch") << "all" << false << true << int(T::BatchList) << false;
        QTest::newRow("all append batch") << "all" << true << true << int(T::BatchList) << false;
        QTest::newRow("auto") << "auto" << false << false << int(T::AutoLine) << false;
        QTest::newRow("auto batch") << "auto" << false << true << int(T::AutoLine) << false;
        // Each rotation request carries its number.
        QTest::newRow("auto numbered") << "auto:12" << false << false << int(T::AutoLine) << false;
        QTest::newRow("other tag") << "x" << false << false << int(T::Nowhere) << false;
        QTest::newRow("other tag beginning alike")
            << "autox" << false << false << int(T::Nowhere) << false;
    }
    void placement()
    {
        QFETCH(QString, tag);
        QFETCH(bool, append);
        QFETCH(bool, batch);
        QFETCH(int, target);
        QFETCH(bool, clears);
        // Targets are compared as ints so QCOMPARE can print and compare them as plain values.
        QCOMPARE(int(LineListReply::target(tag, batch)), target);
        QCOMPARE(LineListReply::clearsLineList(tag, append, batch), clears);
    }

    void dropRule()
    {
        using T = LineListReply::Target;
        const QSet<QString> busy{QStringLiteral("203.0.113.7"), QStringLiteral("10.1.2")};
        LineRow today;
        today.ip = QStringLiteral("203.0.113.7");
        LineRow cooling;
        cooling.ip = QStringLiteral("10.1.2"); // exact text, four groups or not
        LineRow fresh;
        fresh.ip = QStringLiteral("203.0.113.70");
        for (T t : {T::LineList, T::BatchList}) {
            QVERIFY(LineListReply::isDropped(today, t, busy));
            QVERIFY(LineListReply::isDropped(cooling, t, busy));
            QVERIFY(!LineListReply::isDropped(fresh, t, busy));
        }
        // The rotation takes its line whatever the lists hold.
        QVERIFY(!LineListReply::isDropped(today, T::AutoLine, busy));
    }
};

// Runs the tests under a QCoreApplication with no GUI; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestLineList)
#include "tst_linelist.moc"
