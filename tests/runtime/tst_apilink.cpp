// The extraction link, the intervals of the automatic modes and the driver tool's command
// line, as plain values.
#include <QtTest>

#include "core/base/deployment.h"
#include "runtime/apilink.h"
#include "runtime/driverarguments.h"
#include "storage/textcipher.h"

namespace {

// The base every link must report, whatever filters it carries; its host and port are the localIp
// and apiPort that input() sets.
const QString kBase = QStringLiteral("http://127.0.0.1:10101/api/batch_get_ip");

ApiLink::Input input(const QString &country)
{
    ApiLink::Input in;
    in.country = country;
    in.num = QStringLiteral("5");
    in.startPort = QStringLiteral("40000");
    in.dataType = QStringLiteral("txt");
    in.localIp = QStringLiteral("127.0.0.1");
    in.apiPort = 10101;
    return in;
}

} // namespace

class TestApiLink : public QObject
{
    Q_OBJECT

private slots:
    // The rows show the rules of the link text: a "[US] United States" label becomes the code US,
    // while "random" and "gb" stay as typed; empty city, isp and zip become random; authByIp true
    // gives auth=0 and false gives auth=1; region 0 adds no ps key, while 1, 2 and 3 add AS, EU
    // and NA.
    void linkText_data()
    {
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("isp");
        QTest::addColumn<QString>("startIp");
        QTest::addColumn<bool>("authByIp");
        QTest::addColumn<int>("region");
        QTest::addColumn<QString>("text");

        QTest::newRow("United States label, IP billing, no region")
            << QStringLiteral("[US] United States") << QString() << QString() << QString() << true
            << 0
            << kBase + QStringLiteral("?num=5&country=US&state=random&city=random&isp=random"
                                      "&zip=random&t=txt&port=40000&auth=0");
        QTest::newRow("region 2, traffic billing")
            << QStringLiteral("[DE] Germany") << QString() << QString() << QString() << false << 2
            << kBase + QStringLiteral("?num=5&country=DE&state=random&city=random&isp=random"
                                      "&zip=random&t=txt&port=40000&auth=1&ps=EU");
        QTest::newRow("random stays")
            << QStringLiteral("random") << QString() << QString() << QString() << true << 1
            << kBase + QStringLiteral("?num=5&country=random&state=random"
                                      "&city=random&isp=random&zip=random&t=txt"
                                      "&port=40000&auth=0&ps=AS");
        QTest::newRow("short country stays, empty is random")
            << QStringLiteral("gb") << QString() << QString() << QString() << true << 3
            << kBase + QStringLiteral("?num=5&country=gb&state=random&city=random&isp=random"
                                      "&zip=random&t=txt&port=40000&auth=0&ps=NA");
        // The blank in the city is sent as %20 and the & in the isp as %26, so neither can split
        // the query; startip appears, after zip, only when a start IP is given.
        QTest::newRow("blanks and & encoded; the start IP after zip")
            << QStringLiteral("US") << QStringLiteral("New York") << QStringLiteral("a&b")
            << QStringLiteral("1.2.3.4") << true << 0
            << kBase + QStringLiteral("?num=5&country=US&state=random&city=New%20York&isp=a%26b"
                                      "&zip=random&startip=1.2.3.4&t=txt&port=40000&auth=0");
    }

    void linkText()
    {
        QFETCH(QString, country);
        QFETCH(QString, city);
        QFETCH(QString, isp);
        QFETCH(QString, startIp);
        QFETCH(bool, authByIp);
        QFETCH(int, region);
        QFETCH(QString, text);
        ApiLink::Input in = input(country);
        in.city = city;
        in.isp = isp;
        in.startIp = startIp;
        in.authByIp = authByIp;
        in.selectRegion = region;
        // One build yields both the full text and the base, and the base must stay kBase for every
        // row.
        const ApiLink link = ApiLink::build(in);
        QCOMPARE(link.text, text);
        QCOMPARE(link.base, kBase);
    }

    // The query the client calls itself: its own order, and filters that cannot add keys.
    void keptQuery_data()
    {
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("query");
        QTest::newRow("plain") << QStringLiteral("Paris")
                               << QStringLiteral("startip=1.1.1.1&endip=1.1.1.9&num=5&country=FR"
                                                 "&state=random&city=Paris&isp=random&t=txt"
                                                 "&port=40000&zip=random&auth=0&ps=EU");
        // The city holds &, =, # and a blank, each of which could start a new key, a fragment or a
        // second num if it were left unencoded.
        QTest::newRow("& # = and blanks stay one value")
            << QStringLiteral("x&num=100#y z=1")
            << QStringLiteral("startip=1.1.1.1&endip=1.1.1.9&num=5&country=FR&state=random"
                              "&city=x%26num%3D100%23y%20z%3D1&isp=random&t=txt&port=40000"
                              "&zip=random&auth=0&ps=EU");
    }

    void keptQuery()
    {
        QFETCH(QString, city);
        QFETCH(QString, query);
        // The "[FR] France" label becomes FR in the query, and region 2 adds ps=EU.
        ApiLink::Input in = input(QStringLiteral("[FR] France"));
        in.city = city;
        in.startIp = QStringLiteral("1.1.1.1");
        in.endIp = QStringLiteral("1.1.1.9");
        in.selectRegion = 2;
        const ApiLink link = ApiLink::build(in);
        // queryText puts startip and endip first and zip after port, an order that differs from
        // the link text checked in linkText.
        QCOMPARE(ApiLink::queryText(link.query), query);
        // Passing the query through QUrl and QUrlQuery shows that the encoding holds: num is still
        // 5 and appears once, and the city decodes back to the exact input.
        QUrl url(link.base);
        url.setQuery(ApiLink::queryText(link.query));
        const QUrlQuery parsed(url);
        QCOMPARE(parsed.queryItemValue(QStringLiteral("num")), QStringLiteral("5"));
        QCOMPARE(parsed.queryItemValue(QStringLiteral("city"), QUrl::FullyDecoded), city);
        QCOMPARE(parsed.allQueryItemValues(QStringLiteral("num")).size(), 1);
    }

    // The expected value is hours times 3600000 plus delay times 1000; for example, 0.5 h with 30
    // s gives 1800000 + 30000 = 1830000. Hours of 0, "0.", 700 or non-numeric text fall back to 1
    // h, and delays of 0 or 61 fall back to 30 s, so both cases give 3600000 + 30000 = 3630000.
    void rotationInterval_data()
    {
        QTest::addColumn<QString>("hours");
        QTest::addColumn<int>("delay");
        QTest::addColumn<int>("ms");
        QTest::newRow("0.5 h, 30 s") << QStringLiteral("0.5") << 30 << 1830000;
        QTest::newRow("\"0.\" is 1 h") << QStringLiteral("0.") << 30 << 3630000;
        QTest::newRow("0 is 1 h") << QStringLiteral("0") << 30 << 3630000;
        QTest::newRow("700 h is 1 h") << QStringLiteral("700") << 30 << 3630000;
        QTest::newRow("not a number is 1 h") << QStringLiteral("x") << 30 << 3630000;
        QTest::newRow("6 h kept") << QStringLiteral("6") << 1 << 21601000;
        // 0.1234567 h is 444444.12 ms; the fraction is dropped, leaving 444444, and adding 60 s
        // gives 504444.
        QTest::newRow("truncated") << QStringLiteral("0.1234567") << 60 << 504444;
        QTest::newRow("delay 0 is 30 s") << QStringLiteral("1") << 0 << 3630000;
        QTest::newRow("delay 61 is 30 s") << QStringLiteral("1") << 61 << 3630000;
    }

    void rotationInterval()
    {
        QFETCH(QString, hours);
        QFETCH(int, delay);
        QFETCH(int, ms);
        QCOMPARE(AutoIntervals::rotationMs(AutoIntervals::checkedHours(hours), delay), ms);
    }

    // The expected value is minutes times 60000, with the minutes held between 1 and 35000; the
    // top value of 35000 gives 2100000000, which still fits in an int.
    void apiInterval_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("ms");
        QTest::newRow("30 min") << 30 << 1800000;
        QTest::newRow("0 is 1") << 0 << 60000;
        QTest::newRow("negative is 1") << -5 << 60000;
        QTest::newRow("above 35000 is 35000") << 100000 << 2100000000;
    }

    void apiInterval()
    {
        QFETCH(int, minutes);
        QFETCH(int, ms);
        QCOMPARE(AutoIntervals::apiMs(minutes), ms);
    }

    // 18 arguments; 2, 3 and 5 empty; the tokens decode with the driver key.
    void driverArguments_data()
    {
        QTest::addColumn<QString>("pids");
        QTest::newRow("no earlier tool") << QString();
        QTest::newRow("two earlier tools") << QStringLiteral("123,456");
    }

    void driverArguments()
    {
        QFETCH(QString, pids);
        TextCipher cipher;
        // The cipher uses the deployment's driver key, so the test can decrypt the tokens that
        // build produced.
        cipher.setKey(Deployment::defaults().driverKey.toUtf8());
        DriverArguments::Values v;
        v.programPort = 19001;
        v.channelPort = 41234;
        v.pidList = pids;
        const QStringList a = DriverArguments::build(v, cipher);
        QCOMPARE(a.size(), 18);
        // text takes the argument's 1-based number, as the comment above counts them, and decrypts
        // that argument.
        const auto text = [&](int n) {
            return QString::fromUtf8(cipher.decrypt(a.at(n - 1).toUtf8()));
        };
        // Indices 0, 7, 8, 10, 12, 13, 15 and 16 are arguments 1, 8, 9, 11, 13, 14, 16 and 17,
        // which are sent as plain constants.
        const QStringList constants{a.at(0),  a.at(7),  a.at(8),  a.at(10),
                                    a.at(12), a.at(13), a.at(15), a.at(16)};
        QCOMPARE(constants, (QStringList{QStringLiteral("SOCK5"), QStringLiteral("10086"),
                                         QStringLiteral("0"), QStringLiteral("true"),
                                         QStringLiteral("true"), QStringLiteral("false"),
                                         QStringLiteral("true"), QStringLiteral("false")}));
        for (int n : {2, 3, 5})
            QVERIFY2(a.at(n - 1).isEmpty(), qPrintable(QString::number(n)));
        QCOMPARE(text(4), QStringLiteral("127.0.0.1:19001"));
        QCOMPARE(text(7), QStringLiteral("41234"));
        // In the row without earlier tools, argument 10 decrypts to an empty string.
        QCOMPARE(text(10), pids);
        // These arguments are never empty on the command line, yet each decrypts to empty text.
        for (int n : {6, 12, 15, 18}) {
            QVERIFY2(!a.at(n - 1).isEmpty(), qPrintable(QString::number(n)));
            QCOMPARE(text(n), QString());
        }
        // logText wraps each of the 18 arguments in a pair of quotes, which gives 36 quote marks;
        // it starts with SOCK5 followed by the two empty arguments 2 and 3.
        const QString log = DriverArguments::logText(a);
        QVERIFY(log.startsWith(QStringLiteral("\"SOCK5\" \"\" \"\" \"")));
        QCOMPARE(log.count(QLatin1Char('"')), 36);
    }
};

// The cases need no GUI, so the test runs under a guiless application.
QTEST_GUILESS_MAIN(TestApiLink)
#include "tst_apilink.moc"
