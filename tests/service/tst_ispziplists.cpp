// The ISP and ZIP lists through the Controller: the requests, the replies (and the ISP
// cache), the re-send limit of the ISP request and the searches of the ISP and ZIP boxes.
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>

#include <memory>

#include "core/controller.h"
#include "faketransport.h"
#include "logcapture.h"
#include "recordingparts.h"
#include "testenv.h"

namespace {

const QString kSocksHost = QStringLiteral("https://catalogue.test/s5");
const QString kAsnPath = QStringLiteral("/v2/get_asn_list");
const QString kZipPath = QStringLiteral("/v2/get_zip_list");

QStringList texts(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list << QString::fromUtf8(item);
    return list;
}

// {"code": code, "data": {country: [{key: name}, ...]}}; a name of null is an element
// that is no object.
QJsonObject listReply(const char *key, const QList<QPair<QString, QStringList>> &countries,
                      int code = 0)
{
    QJsonObject data;
    for (const auto &country : countries) {
        QJsonArray array;
        for (const QString &name : country.second)
            array.append(QJsonObject{{QLatin1String(key), name}});
        data.insert(country.first, array);
    }
    return QJsonObject{{QStringLiteral("code"), code},
                       {QStringLiteral("msg"), QStringLiteral("m")},
                       {QStringLiteral("data"), data}};
}

QJsonObject areaReply(const QStringList &codes)
{
    QJsonArray data;
    for (const QString &c : codes)
        data.append(QJsonObject{{QStringLiteral("code"), c},
                                {QStringLiteral("name"), c},
                                {QStringLiteral("state_list"), QJsonArray()}});
    return QJsonObject{{QStringLiteral("code"), 0}, {QStringLiteral("data"), data}};
}

QByteArray bodyOf(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The ISP data of the search table: German names with a repeat, an empty name and mixed
// case; the other countries in another order than the area tree.
QJsonObject ispData()
{
    return listReply(
        "isp", {{QStringLiteral("JP"), texts({"NTT", "KDDI Telecom"})},
                {QStringLiteral("DE"), texts({"Deutsche Telekom", "Vodafone", "", "Telefonica",
                                              "Deutsche Telekom", "TELE Columbus", "1&1"})},
                {QStringLiteral("US"), texts({"Comcast", "Vodafone", "AT&T"})}});
}

QJsonObject zipData()
{
    return listReply("zip", {{QStringLiteral("DE"), texts({"10115", "", "80331", "10115", ""})},
                             {QStringLiteral("US"), texts({"10001", "90001"})}});
}

} // namespace

class TestIspZipLists : public QObject
{
    Q_OBJECT

    TestEnv m_env;
    RecordingParts m_parts;
    FakeTransport m_transport;
    std::unique_ptr<Controller> c;

    QString asnKey() const { return kSocksHost + kAsnPath + QLatin1Char('|'); }
    QString zipKey() const { return kSocksHost + kZipPath + QLatin1Char('|'); }

private slots:
    void init()
    {
        AppEnvironment env = m_env.appEnvironment();
        env.deployment.catalogueHostSocks = kSocksHost;
        ControllerParts parts = m_parts.parts();
        parts.ispZipLists = nullptr; // the program's own
        parts.transport = &m_transport;
        m_parts.log.calls.clear();
        m_transport.requests.clear();
        c = std::make_unique<Controller>(env, parts);
        c->initCountryNameMapEn();
        c->initCountryNameMapCn();
        // Tree order: US, DE, JP, GB.
        c->dealAreaList(areaReply(texts({"US", "DE", "JP", "GB"})), true);
        QCOMPARE(c->getCountryItemList().size(), 4);
    }
    void cleanup() { c.reset(); }

    void requestsAreEmptyFormsOnTheCatalogueHost()
    {
        LogCapture log;
        c->getAsnList();
        c->getZipList();
        QCOMPARE(m_transport.requests.size(), 2);
        QCOMPARE(m_transport.requests.at(0).url, kSocksHost + kAsnPath);
        QCOMPARE(m_transport.requests.at(1).url, kSocksHost + kZipPath);
        for (const FakeTransport::Request &r : m_transport.requests) {
            QVERIFY(r.fields.isEmpty());
            QVERIFY(r.requestTag.isEmpty());
        }
        QVERIFY(log.contains(QStringLiteral("getAsnList----->")));
        QVERIFY(log.contains(QStringLiteral("getAsnList->interfaceStr:")));
        QVERIFY(log.contains(QStringLiteral("getZipList----->")));
        QVERIFY(log.contains(QStringLiteral("getZipList->interfaceStr:")));
        // The variant the line list uses is the host of both.
        c->changeResDomain(false);
        c->getAsnList();
        QCOMPARE(m_transport.requests.last().url, c->getWebDomain4Line() + kAsnPath);
    }

    void searches_data()
    {
        QTest::addColumn<bool>("zip");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");

        QTest::newRow("[DE] Germany, tele: any case, data order, no repeats")
            << false << "[DE] Germany"
            << "tele" << texts({"Deutsche Telekom", "Telefonica", "TELE Columbus"});
        QTest::newRow("DE, empty text: every name once, no empty one")
            << false << "DE"
            << "" << texts({"Deutsche Telekom", "Vodafone", "Telefonica", "TELE Columbus", "1&1"});
        QTest::newRow("DE, all") << false << "DE"
                                 << " all "
                                 << texts({"Deutsche Telekom", "Vodafone", "Telefonica",
                                           "TELE Columbus", "1&1"});
        QTest::newRow("text simplified") << false << "DE"
                                         << "  TELE   COL " << texts({"TELE Columbus"});
        QTest::newRow("random: no array") << false << "random"
                                          << "" << QStringList();
        QTest::newRow("unknown country") << false << "XX"
                                         << "" << QStringList();
        // Every country of the tree in tree order (US, DE, JP; GB has none), no repeats.
        QTest::newRow("empty country, all")
            << false << ""
            << "all"
            << texts({"Comcast", "Vodafone", "AT&T", "Deutsche Telekom", "Telefonica",
                      "TELE Columbus", "1&1", "NTT", "KDDI Telecom"});
        QTest::newRow("all countries, tele")
            << false << "all"
            << "TELE" << texts({"Deutsche Telekom", "Telefonica", "TELE Columbus", "KDDI Telecom"});
        QTest::newRow("ZIP: the empty code once") << true << "[DE] Germany"
                                                  << "" << texts({"10115", "", "80331"});
        QTest::newRow("ZIP: a text leaves the empty code") << true << "DE"
                                                           << "101" << texts({"10115"});
        QTest::newRow("ZIP: all countries") << true << ""
                                            << "0001" << texts({"10001", "90001"});
        QTest::newRow("ZIP: random") << true << "random"
                                     << "" << QStringList();
    }
    void searches()
    {
        QFETCH(bool, zip);
        QFETCH(QString, country);
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        QVERIFY(c->searchIspListV2(QStringLiteral("DE"), QString()).isEmpty());
        QVERIFY(c->searchZipList(QStringLiteral("DE"), QString()).isEmpty());
        c->routeReply(asnKey(), bodyOf(ispData()));
        c->routeReply(zipKey(), bodyOf(zipData()));
        LogCapture log;
        QCOMPARE(zip ? c->searchZipList(country, text) : c->searchIspListV2(country, text), names);
        if (zip) {
            QVERIFY(log.contains(QStringLiteral("<searchZipList-->:")));
            QCOMPARE(log.count(QStringLiteral("size: %1").arg(names.size())), 1);
        } else {
            QCOMPARE(log.count(QStringLiteral("isp size: %1").arg(names.size())), 1);
        }
    }

    // The bound of 1000 names, counted before repeats go: after it a country's array is
    // left, and each later country may add one more. The ISP test follows names, the ZIP
    // test every element, so an empty first ZIP code ends its country.
    void boundOfAThousand()
    {
        QStringList many;
        for (int i = 0; i < 1200; ++i)
            many << QStringLiteral("Z%1").arg(i % 600, 4, 10, QLatin1Char('0'));
        const QList<QPair<QString, QStringList>> countries = {
            {QStringLiteral("US"), many},
            {QStringLiteral("DE"), texts({"", "Z-de"})},
            {QStringLiteral("JP"), texts({"Q", "Z-jp"})},
            {QStringLiteral("GB"), texts({"Z-gb", "Z-gb2"})}};
        c->routeReply(asnKey(), bodyOf(listReply("isp", countries)));
        c->routeReply(zipKey(), bodyOf(listReply("zip", countries)));

        // 1000 collected from US are 600 names; DE's first name adds one, JP's first
        // name does not match and ends JP, GB adds one.
        const QStringList isp = c->searchIspListV2(QString(), QStringLiteral("z"));
        QCOMPARE(isp.size(), 602);
        QCOMPARE(isp.mid(600), texts({"Z-de", "Z-gb"}));
        // ZIP: DE's empty first code ends DE.
        const QStringList zip = c->searchZipList(QStringLiteral("all"), QStringLiteral("z"));
        QCOMPARE(zip.size(), 601);
        QCOMPARE(zip.last(), QStringLiteral("Z-gb"));
        // With every name asked for, DE's empty code is collected.
        const QStringList allZip = c->searchZipList(QString(), QString());
        QCOMPARE(allZip.mid(600), texts({"", "Q", "Z-gb"}));
        // One country alone stops at the bound.
        QCOMPARE(c->searchIspListV2(QStringLiteral("US"), QString()).size(), 600);
    }

    void ispReplies()
    {
        QSignalSpy status(c.get(), &Controller::getAsnListStatus);
        LogCapture log;
        // The cache read at start-up is taken into use and not written back.
        c->dealGetAsnList(ispData(), true);
        QCOMPARE(status.count(), 1);
        QCOMPARE(status.at(0).at(0).toBool(), true);
        QCOMPARE(m_parts.log.count(QStringLiteral("saveASNInfo")), 0);
        QVERIFY(log.contains(QStringLiteral("dealGetAsnList!")));
        QCOMPARE(c->searchIspListV2(QStringLiteral("JP"), QString()),
                 texts({"NTT", "KDDI Telecom"}));

        // A refused reply keeps the cached names.
        c->routeReply(asnKey(),
                      bodyOf(listReply("isp", {{QStringLiteral("JP"), texts({"X"})}}, -1)));
        QCOMPARE(status.count(), 2);
        QCOMPARE(status.at(1).at(0).toBool(), false);
        QCOMPARE(c->searchIspListV2(QStringLiteral("JP"), QString()),
                 texts({"NTT", "KDDI Telecom"}));
        QCOMPARE(m_parts.log.count(QStringLiteral("saveASNInfo")), 0);

        // The host's reply is saved and replaces the whole list.
        c->routeReply(asnKey(),
                      bodyOf(listReply("isp", {{QStringLiteral("GB"), texts({"BT", "Sky"})}})));
        QCOMPARE(status.count(), 3);
        QCOMPARE(status.at(2).at(0).toBool(), true);
        QCOMPARE(m_parts.log.count(QStringLiteral("saveASNInfo")), 1);
        QCOMPARE(c->searchIspListV2(QStringLiteral("GB"), QString()), texts({"BT", "Sky"}));
        QVERIFY(c->searchIspListV2(QStringLiteral("JP"), QString()).isEmpty());

        // A cache read that arrives after it is older: the host's list stays.
        c->dealGetAsnList(ispData(), true);
        QCOMPARE(status.count(), 3);
        QCOMPARE(c->searchIspListV2(QStringLiteral("GB"), QString()), texts({"BT", "Sky"}));
    }

    // Replies that cannot be used change nothing and crash nothing.
    void badReplies_data()
    {
        QTest::addColumn<bool>("zip");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("statusFalse"); // false statuses raised
        for (bool zip : {false, true}) {
            const QByteArray name = zip ? "ZIP " : "ISP ";
            QTest::newRow(name + "data not an object")
                << zip << QByteArray(R"({"code":0,"data":[{"isp":"A"}]})") << 1;
            QTest::newRow(name + "data missing") << zip << QByteArray(R"({"code":0})") << 1;
            QTest::newRow(name + "code as text")
                << zip << QByteArray(R"({"code":"0","data":{}})") << 1;
            QTest::newRow(name + "code missing") << zip << QByteArray(R"({"data":{}})") << 1;
            QTest::newRow(name + "not JSON") << zip << QByteArray("<html>502</html>") << 0;
        }
    }
    void badReplies()
    {
        QFETCH(bool, zip);
        QFETCH(QByteArray, body);
        QFETCH(int, statusFalse);
        c->routeReply(asnKey(), bodyOf(ispData()));
        c->routeReply(zipKey(), bodyOf(zipData()));
        const QStringList isp = c->searchIspListV2(QString(), QString());
        const QStringList zips = c->searchZipList(QString(), QString());
        m_parts.log.calls.clear();
        QSignalSpy status(c.get(),
                          zip ? &Controller::getZipListStatus : &Controller::getAsnListStatus);
        QSignalSpy jsonError(c.get(), &Controller::jsonError);
        c->routeReply(zip ? zipKey() : asnKey(), body);
        QCOMPARE(status.count(), statusFalse);
        for (const QList<QVariant> &args : status)
            QCOMPARE(args.at(0).toBool(), false);
        QCOMPARE(jsonError.count(), statusFalse ? 0 : 1);
        QCOMPARE(c->searchIspListV2(QString(), QString()), isp);
        QCOMPARE(c->searchZipList(QString(), QString()), zips);
        QCOMPARE(m_parts.log.count(QStringLiteral("saveASNInfo")), 0);
    }

    // Values of the wrong type are no names; the rest of the reply is used.
    void rowsOfWrongTypes()
    {
        const QByteArray body = R"({"code":0,"data":{
            "US":"Comcast","DE":[1,null,{"isp":5},{"zip":"x"},{"isp":"Telekom"},["isp"]],
            "JP":{"isp":"NTT"}}})";
        QSignalSpy status(c.get(), &Controller::getAsnListStatus);
        c->routeReply(asnKey(), body);
        QCOMPARE(status.count(), 1);
        QCOMPARE(c->searchIspListV2(QString(), QString()), texts({"Telekom"}));
        const QByteArray zipBody =
            R"({"code":0,"data":{"DE":[{"zip":10115},{"zip":""},{"zip":"80331"},"10117"]}})";
        c->routeReply(zipKey(), zipBody);
        QCOMPARE(c->searchZipList(QStringLiteral("DE"), QString()), texts({"", "80331"}));
    }

    void zipReplies()
    {
        QSignalSpy status(c.get(), &Controller::getZipListStatus);
        c->routeReply(zipKey(), bodyOf(zipData()));
        QCOMPARE(status.count(), 1);
        QCOMPARE(status.at(0).at(0).toBool(), true);
        c->routeReply(zipKey(),
                      bodyOf(listReply("zip", {{QStringLiteral("US"), texts({"X"})}}, 3)));
        QCOMPARE(status.count(), 2);
        QCOMPARE(status.at(1).at(0).toBool(), false);
        QCOMPARE(c->searchZipList(QStringLiteral("US"), QString()), texts({"10001", "90001"}));
        // The ZIP list has no cache.
        QCOMPARE(m_parts.log.calls.filter(QStringLiteral("save")).size(), 0);
    }

    // The window sends the ISP request again on each time-out; after three re-sends in a
    // row it stops and hears a false status. Only an answer starts the count again.
    void ispTimeoutsStopAfterThree()
    {
        QSignalSpy timeout(c.get(), &Controller::getAsnListTimeout);
        QSignalSpy status(c.get(), &Controller::getAsnListStatus);
        for (int i = 0; i < 3; ++i)
            c->dealReplyTimeOut(asnKey());
        QCOMPARE(timeout.count(), 3);
        QCOMPARE(status.count(), 0);
        // Network errors and time-outs count alike.
        c->dealReplyTimeOut(asnKey(), true);
        QCOMPARE(timeout.count(), 3);
        QCOMPARE(status.count(), 1);
        QCOMPARE(status.at(0).at(0).toBool(), false);
        // A user action or the hourly timer asks again: without an answer in between, that
        // request fails at once.
        c->dealReplyTimeOut(asnKey());
        QCOMPARE(timeout.count(), 3);
        QCOMPARE(status.count(), 2);
        c->routeReply(asnKey(), bodyOf(ispData()));
        QCOMPARE(status.count(), 3);
        for (int i = 0; i < 3; ++i)
            c->dealReplyTimeOut(asnKey());
        QCOMPARE(timeout.count(), 6);
        // The ZIP list's time-out is only logged.
        LogCapture log;
        c->dealReplyTimeOut(zipKey());
        QCOMPARE(timeout.count(), 6);
        QCOMPARE(status.count(), 3);
    }

    // The hourly refresh asks for both lists.
    void hourlyRefreshAsksForBoth()
    {
        c->refreshCatalogueHourly();
        QCOMPARE(m_transport.to(kAsnPath).size(), 1);
        QCOMPARE(m_transport.to(kZipPath).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestIspZipLists)
#include "tst_ispziplists.moc"
