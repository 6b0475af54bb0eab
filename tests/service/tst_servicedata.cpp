// The service data through the Controller: configuration, update check, user agents and
// notices answered by reply objects, and the plain rules beside them (image cache names,
// notice bodies without remote images). The wire and the image cache are in
// tst_servicedata_wire.
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>

#include "core/controller.h"
#include "faketransport.h"
#include "logcapture.h"
#include "model/noticeinfo.h"
#include "model/updateinfo.h"
#include "model/useragentinfo.h"
#include "recordingparts.h"
#include "service/imagecache.h"
#include "service/noticehtml.h"
#include "testenv.h"

namespace {

QJsonObject object(const char *text)
{
    // Swaps every apostrophe for a double quote before parsing, so JSON can be written in C++
    // literals without escapes. Text that does not parse gives an empty object, because a null
    // QJsonDocument has no object.
    return QJsonDocument::fromJson(QByteArray(text).replace('\'', '"')).object();
}

QJsonObject envelope(int code, const QString &key, const QJsonValue &payload)
{
    // Every reply built here has a numeric "code" and an empty "msg", the shape the Controller's
    // handlers are fed throughout these tests.
    QJsonObject o{{QStringLiteral("code"), code}, {QStringLiteral("msg"), QString()}};
    // The payload goes under the given key unless it is undefined, so the same helper builds both
    // successful and failed replies.
    if (!payload.isUndefined())
        o.insert(key, payload);
    return o;
}

QJsonObject fullConfig()
{
    // Both times are given as text ("45", "3600"), and the "every key" row in config_data expects
    // exactly these, so the handler accepts numeric text. The three URLs and the two image URLs
    // are what the success branch of config() compares against.
    return object("{'ucenter_url':'https://www.kiv.test/register',"
                  "'s5_help_url':'https://www.kiv.test/help',"
                  "'country_url':'https://www.kiv.test/locations',"
                  "'return_ip_time':'45','effective_time':'3600',"
                  "'s5_app_url':'https://www.kiv.test/app',"
                  "'check_ip_url':'https://check.kiv.test/ip',"
                  "'ip_price_image_url':'https://www.kiv.test/ip.png',"
                  "'flow_price_image_url':'https://www.kiv.test/flow.png'}");
}

// The full configuration with some keys replaced (an undefined value removes the key).
QJsonObject configWith(const QJsonObject &changes)
{
    // The base is always the full configuration, so each config_data row names only the keys it
    // changes.
    QJsonObject data = fullConfig();
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        // A null value (the `gone` of config_data) drops the key. Any other value, of any JSON
        // type, overwrites or adds it.
        if (it.value().isNull())
            data.remove(it.key());
        else
            data.insert(it.key(), it.value());
    }
    // Code 0 with the object under "ret_data" is the successful configuration reply.
    return envelope(0, QStringLiteral("ret_data"), data);
}

QJsonObject notice(int id, int top, const QString &describe = QString())
{
    // A null describe gives "<p>body N</p>", and title and subtitle always carry "title N" and
    // "sub N". notices() relies on these prefixes to check that no notice text reaches the log,
    // and on the same texts to check the top-notice signal.
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("describe"),
                        describe.isNull() ? QStringLiteral("<p>body %1</p>").arg(id) : describe},
                       {QStringLiteral("title"), QStringLiteral("title %1").arg(id)},
                       {QStringLiteral("subtitle"), QStringLiteral("sub %1").arg(id)},
                       {QStringLiteral("top"), top}};
}

QJsonObject noticeReply(const QJsonArray &rows)
{
    // A notice list reply is a successful envelope whose "ret_data" is the array of rows.
    return envelope(0, QStringLiteral("ret_data"), rows);
}

ControllerParts partsWith(RecordingParts &recording, FakeTransport &transport)
{
    // Starts from the recording parts so every other collaborator logs its calls, then swaps in
    // the real service data and the fake transport.
    ControllerParts p = recording.parts();
    p.serviceData = nullptr; // the program's own
    // The transport is borrowed, not owned. Fixture keeps it alive for as long as the Controller.
    p.transport = &transport;
    return p;
}

// A Controller with the real service data on a recording transport; the other parts
// record their calls.
struct Fixture
{
    // Members are built in declaration order and destroyed in reverse. env, parts and transport
    // therefore exist before `c` is constructed from them and outlive it.
    TestEnv env;
    RecordingParts parts;
    FakeTransport transport;
    // Each test makes its own Fixture, so every row starts from a fresh Controller.
    Controller c{env.appEnvironment(), partsWith(parts, transport)};

    // UpdateInfo is a process-wide instance, so an offer stored by one test or row would leak into
    // the next. It is reset on both construction and destruction. The "0.00" version is what
    // updateCheck expects when no offer was stored.
    Fixture() { resetUpdateInfo(); }
    ~Fixture() { resetUpdateInfo(); }

    static void resetUpdateInfo()
    {
        UpdateInfo *u = UpdateInfo::getInstance();
        u->setForceUpate(false);
        u->setIsNeedUpdate(false);
        u->setDesc(QString());
        u->setVersion(QStringLiteral("0.00"));
        u->setShowVersion(QStringLiteral("0.00"));
        u->setDownloadPath(QString());
        u->setDownUrl(QString());
    }

    QList<bool> readFlags() const
    {
        // Read flags in list order, one per stored notice. The cast assumes every element of the
        // notice list is a NoticeInfo.
        QList<bool> flags;
        for (QObject *o : c.getNoticeInfoList())
            flags << static_cast<NoticeInfo *>(o)->getIsRead();
        return flags;
    }
};

} // namespace

// Each private slot is one QtTest test function, and a slot ending in _data supplies the rows for
// the test of the same name.
class TestServiceData : public QObject
{
    Q_OBJECT

private slots:
    void requests();
    void config_data();
    void config();
    void updateCheck_data();
    void updateCheck();
    void noUpdateKeepsTheOffer();
    void resendsGiveUp_data();
    void resendsGiveUp();
    void userAgents();
    void notices_data();
    void notices();
    void readState();
    void failedNoticeReplyEmptiesTheList();
    void noticeBodiesLoseRemoteImages();
    void badReplies_data();
    void badReplies();
    void stripRemoteImages_data();
    void stripRemoteImages();
    void cacheNames_data();
    void cacheNames();
};

// What each operation sends, to which host, with which fields and tag.
void TestServiceData::requests()
{
    // The log capture is created before the calls, so the trace lines they write can be checked at
    // the end.
    Fixture f;
    LogCapture log;
    // The version set here is the one check_update must send, which shows the request reads it at
    // call time.
    f.c.setVersion(QStringLiteral("210"));
    // Seven operations follow but only six requests are expected, and the count check fails
    // otherwise. pushAnchorLog therefore sends nothing through this transport.
    f.c.getConfig();
    f.c.checkUpdate();
    f.c.createUserAgent(QStringLiteral("chrome:3-firefox:4"));
    f.c.getNoticeInfo();
    f.c.checkActivities(QStringLiteral("1"));
    f.c.getPartnerInfo();
    f.c.pushAnchorLog(3, QStringLiteral("click"));

    // Two hosts are used: the user-agent call goes to the engine base, every other call to the web
    // domain.
    const QString account = f.c.getWebDomain();
    const QString engine = f.c.getEngineApiBase();
    using Fields = Transport::Fields;
    // Expected requests in call order: each URL with its exact form fields. An empty field list
    // means the request carries none.
    const QList<QPair<QString, Fields>> expected{
        {account + QStringLiteral("/api/config"), {}},
        {account + QStringLiteral("/api/check_update"),
         {{QStringLiteral("version"), QStringLiteral("210")},
          {QStringLiteral("type"), QStringLiteral("install")}}},
        {engine + QStringLiteral("/api/create_useragent"),
         {{QStringLiteral("tag"), QStringLiteral("chrome:3-firefox:4")}}},
        {account + QStringLiteral("/api/bulletin"), {}},
        {account + QStringLiteral("/api/advert"),
         {{QStringLiteral("pos"), QStringLiteral("1")},
          {QStringLiteral("user_type"), QStringLiteral("3")}}},
        {account + QStringLiteral("/api/get_partner_info"), {}},
    };
    // The size check comes first, so a missing or extra request fails here rather than as an index
    // error in the loop.
    QCOMPARE(f.transport.requests.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const FakeTransport::Request &r = f.transport.requests.at(i);
        QCOMPARE(r.url, expected.at(i).first);
        QCOMPARE(r.fields, expected.at(i).second);
        // Only the advert is tagged, with its position.
        QCOMPARE(r.requestTag, i == 4 ? QStringLiteral("1") : QString());
    }
    // Each expected trace text is also the failure message, so a failing row names the missing
    // line.
    for (const char *text : {"getConfig----->", "getConfig->interfaceStr:", "checkUpdate! 210",
                             "createUserAgent: chrome:3-firefox:4", "checkActivities----->",
                             "pos: 1", "checkActivities->interfaceStr:", "getPartnerInfo----->",
                             "getPartnerInfo->interfaceStr:"})
        QVERIFY2(log.contains(QLatin1String(text)), text);
}

void TestServiceData::config_data()
{
    // Expected outcome columns: the status the signal reports and the values the Controller holds
    // afterwards.
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<bool>("status");
    QTest::addColumn<int>("effectiveTime");
    QTest::addColumn<int>("checkReturnIpTime");
    QTest::addColumn<QString>("checkIpUrl");
    QTest::addColumn<QString>("appUrl");
    QTest::addColumn<QString>("helpUrl");

    // The "old" URLs are those config() sets before the reply. A row expecting one shows that a
    // reply without that key leaves the earlier value in place.
    const QString newCheck = QStringLiteral("https://check.kiv.test/ip");
    const QString oldCheck = QStringLiteral("https://old.kiv.test/ip");
    const QString newApp = QStringLiteral("https://www.kiv.test/app");
    const QString oldApp = QStringLiteral("https://old.kiv.test/app");
    const QString help = QStringLiteral("https://www.kiv.test/help");
    const QString oldHelp = QStringLiteral("https://old.kiv.test/help");
    const QJsonValue gone = QJsonValue::Null;

    // With every key present the text times are used as given: 3600 and 45.
    QTest::newRow("every key") << configWith({}) << true << 3600 << 45 << newCheck << newApp
                               << help;
    // A JSON number is accepted for effective_time as well as a numeric text.
    QTest::newRow("effective_time as a number")
        << configWith({{QStringLiteral("effective_time"), 7200}}) << true << 7200 << 45 << newCheck
        << newApp << help;
    // Absent, "0", a fraction and non-numeric text all give 86400, so only a positive whole number
    // is kept.
    QTest::newRow("effective_time absent") << configWith({{QStringLiteral("effective_time"), gone}})
                                           << true << 86400 << 45 << newCheck << newApp << help;
    QTest::newRow("effective_time \"0\"")
        << configWith({{QStringLiteral("effective_time"), QStringLiteral("0")}}) << true << 86400
        << 45 << newCheck << newApp << help;
    QTest::newRow("effective_time a fraction")
        << configWith({{QStringLiteral("effective_time"), 12.5}}) << true << 86400 << 45 << newCheck
        << newApp << help;
    QTest::newRow("effective_time text")
        << configWith({{QStringLiteral("effective_time"), QStringLiteral("1h")}}) << true << 86400
        << 45 << newCheck << newApp << help;
    // return_ip_time falls back to 30 when missing, not numeric or negative.
    QTest::newRow("return_ip_time missing")
        << configWith({{QStringLiteral("return_ip_time"), gone}}) << true << 3600 << 30 << newCheck
        << newApp << help;
    QTest::newRow("return_ip_time as a number")
        << configWith({{QStringLiteral("return_ip_time"), 20}}) << true << 3600 << 20 << newCheck
        << newApp << help;
    // Unlike effective_time, "0" is accepted here and stored as 0.
    QTest::newRow("return_ip_time \"0\"")
        << configWith({{QStringLiteral("return_ip_time"), QStringLiteral("0")}}) << true << 3600
        << 0 << newCheck << newApp << help;
    QTest::newRow("return_ip_time not a number")
        << configWith({{QStringLiteral("return_ip_time"), QStringLiteral("soon")}}) << true << 3600
        << 30 << newCheck << newApp << help;
    QTest::newRow("return_ip_time negative") << configWith({{QStringLiteral("return_ip_time"), -5}})
                                             << true << 3600 << 30 << newCheck << newApp << help;
    // Missing check_ip_url and s5_app_url keep the URLs set before the reply.
    QTest::newRow("no check_ip_url, no s5_app_url")
        << configWith(
               {{QStringLiteral("check_ip_url"), gone}, {QStringLiteral("s5_app_url"), gone}})
        << true << 3600 << 45 << oldCheck << oldApp << help;
    // A missing help URL is handled differently: it replaces the old one with an empty string.
    QTest::newRow("no help page: empty") << configWith({{QStringLiteral("s5_help_url"), gone}})
                                         << true << 3600 << 45 << newCheck << newApp << QString();
    // Three failures: a nonzero code, ret_data absent, and ret_data not an object. Each reports
    // false, reads 86400 and 30, and keeps all three earlier URLs, the help URL included.
    QTest::newRow("failed reply") << envelope(1, QStringLiteral("ret_data"), fullConfig()) << false
                                  << 86400 << 30 << oldCheck << oldApp << oldHelp;
    QTest::newRow("ret_data missing") << envelope(0, QStringLiteral("ret_data"), QJsonValue())
                                      << false << 86400 << 30 << oldCheck << oldApp << oldHelp;
    QTest::newRow("ret_data an array")
        << envelope(0, QStringLiteral("ret_data"), QJsonArray{fullConfig()}) << false << 86400 << 30
        << oldCheck << oldApp << oldHelp;
}

void TestServiceData::config()
{
    QFETCH(QJsonObject, reply);
    QFETCH(bool, status);
    Fixture f;
    // Known earlier values, so the rows can tell "kept" from "replaced".
    f.c.setCheckIpUrl(QStringLiteral("https://old.kiv.test/ip"));
    f.c.setAppUrl(QStringLiteral("https://old.kiv.test/app"));
    f.c.setHelpUrl(QStringLiteral("https://old.kiv.test/help"));
    // Captured before the reply so a failure can be shown to leave it unchanged.
    const QString userCenterBefore = f.c.getUserCenterUrl();
    QSignalSpy spy(&f.c, &Controller::getConfigStatus);
    // The routing key used throughout is the request URL followed by "|". Nothing follows the bar
    // here because the config request is untagged.
    f.c.routeReply(f.c.getWebDomain() + QStringLiteral("/api/config|"),
                   QJsonDocument(reply).toJson());
    // Exactly one status per reply, with an empty string as the second argument in every row.
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first(), QVariantList({status, QString()}));
    QTEST(f.c.getEffectiveTime(), "effectiveTime");
    QTEST(f.c.getCheckReturnIpTime(), "checkReturnIpTime");
    QTEST(f.c.getCheckIpUrl(), "checkIpUrl");
    QTEST(f.c.getAppUrl(), "appUrl");
    QTEST(f.c.getHelpUrl(), "helpUrl");
    // On success the user-center and IP price image URLs come from the reply. On failure the
    // user-center URL is untouched and the image stays at the bundled "qrc:/image/adv.png".
    if (status) {
        QCOMPARE(f.c.getUserCenterUrl(), QStringLiteral("https://www.kiv.test/register"));
        QCOMPARE(f.c.getIpPriceImageUrl(), QStringLiteral("https://www.kiv.test/ip.png"));
    } else {
        QCOMPARE(f.c.getUserCenterUrl(), userCenterBefore);
        QCOMPARE(f.c.getIpPriceImageUrl(), QStringLiteral("qrc:/image/adv.png"));
    }
}

void TestServiceData::updateCheck_data()
{
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<bool>("status");
    QTest::addColumn<bool>("forced");

    // An offer is code plus a full ret_data object; only force_update varies between rows.
    const auto offer = [](int code, const QJsonValue &force) {
        return envelope(code, QStringLiteral("ret_data"),
                        QJsonObject{{QStringLiteral("force_update"), force},
                                    {QStringLiteral("desc"), QStringLiteral("<p>notes</p>")},
                                    {QStringLiteral("version"), QStringLiteral("211")},
                                    {QStringLiteral("show_version"), QStringLiteral("2.1.1")},
                                    {QStringLiteral("download_path"), QStringLiteral("/dl")},
                                    {QStringLiteral("down_url"),
                                     QStringLiteral("https://www.kiv.test/setup.exe")}});
    };
    // Only the exact text "true" forces the update. A JSON true, "false" and the upper-case "TRUE"
    // all leave it unforced.
    QTest::newRow("forced by the text") << offer(1, QStringLiteral("true")) << true << true;
    QTest::newRow("not forced by a boolean") << offer(1, true) << true << false;
    QTest::newRow("not forced by \"false\"") << offer(1, QStringLiteral("false")) << true << false;
    QTest::newRow("not forced by \"TRUE\"") << offer(1, QStringLiteral("TRUE")) << true << false;
    // Code 0 means no update even when a complete offer is attached, so the code decides and not
    // the payload.
    QTest::newRow("code 0: no update") << offer(0, QStringLiteral("true")) << false << false;
    // Code 1 still fails without an object under ret_data, whether the key is absent or holds
    // text.
    QTest::newRow("code 1 without ret_data")
        << envelope(1, QStringLiteral("ret_data"), QJsonValue()) << false << false;
    QTest::newRow("code 1 with a text ret_data")
        << envelope(1, QStringLiteral("ret_data"), QStringLiteral("soon")) << false << false;
}

void TestServiceData::updateCheck()
{
    QFETCH(QJsonObject, reply);
    QFETCH(bool, status);
    Fixture f;
    LogCapture log;
    // A malformed offer must still answer through updateStatus. The jsonError spy proves it is
    // never reported as unparsable JSON.
    QSignalSpy spy(&f.c, &Controller::updateStatus);
    QSignalSpy jsonError(&f.c, &Controller::jsonError);
    f.c.routeReply(f.c.getWebDomain() + QStringLiteral("/api/check_update|"),
                   QJsonDocument(reply).toJson());
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first(), QVariantList({status, QString()}));
    QCOMPARE(jsonError.size(), 0);
    UpdateInfo *u = UpdateInfo::getInstance();
    // The need-update flag always mirrors the reported status.
    QCOMPARE(u->getIsNeedUpdate(), status);
    QTEST(u->getForceUpate(), "forced");
    // The handler logs the reply code in every row, success or not.
    QVERIFY(log.contains(QStringLiteral("code:")));
    // On success every offer field is stored unchanged and logged as "name: value".
    if (status) {
        QCOMPARE(u->getDesc(), QStringLiteral("<p>notes</p>"));
        QCOMPARE(u->getVersion(), QStringLiteral("211"));
        QCOMPARE(u->getShowVersion(), QStringLiteral("2.1.1"));
        QCOMPARE(u->getDownloadPath(), QStringLiteral("/dl"));
        QCOMPARE(u->getDownUrl(), QStringLiteral("https://www.kiv.test/setup.exe"));
        for (const char *text : {"version: 211", "show_version: 2.1.1", "download_path: /dl",
                                 "down_url: https://www.kiv.test/setup.exe"})
            QVERIFY2(log.contains(QLatin1String(text)), text);
    } else {
        // Without an update the version keeps the "0.00" Fixture set, so no field was written.
        QCOMPARE(u->getVersion(), QStringLiteral("0.00"));
    }
}

// A later answer without an update clears only the flag.
void TestServiceData::noUpdateKeepsTheOffer()
{
    Fixture f;
    const QString key = f.c.getWebDomain() + QStringLiteral("/api/check_update|");
    // The offer is stored by calling the handler directly instead of routing. The spy is created
    // afterwards, so it counts only the routed reply's signal.
    f.c.dealUpdateInfo(object("{'code':1,'ret_data':{'force_update':'true','desc':'d',"
                              "'version':'212','show_version':'2.1.2','download_path':'p',"
                              "'down_url':'https://u.kiv.test/s.exe'}}"));
    QSignalSpy spy(&f.c, &Controller::updateStatus);
    // A bare code 0 reply with no ret_data at all.
    f.c.routeReply(key, R"({"code":0,"msg":""})");
    QCOMPARE(spy.size(), 1);
    UpdateInfo *u = UpdateInfo::getInstance();
    QVERIFY(!u->getIsNeedUpdate());
    // The force flag, version and download URL from the earlier offer survive.
    QVERIFY(u->getForceUpate());
    QCOMPARE(u->getVersion(), QStringLiteral("212"));
    QCOMPARE(u->getDownUrl(), QStringLiteral("https://u.kiv.test/s.exe"));
}

// The window sends both again on every time-out; three failures in a row (time-outs and
// network errors alike) are the last, and then the status reports false.
void TestServiceData::resendsGiveUp_data()
{
    QTest::addColumn<QString>("path");
    // One flag per time-out report. The first three are resent and the fourth gives up, whatever
    // mix of network errors and time-outs they are.
    QTest::addColumn<QList<bool>>("afterNetworkError");
    QTest::newRow("config, time-outs")
        << QStringLiteral("/api/config") << QList<bool>{false, false, false, false};
    QTest::newRow("config, mixed")
        << QStringLiteral("/api/config") << QList<bool>{true, false, true, false};
    QTest::newRow("update, network errors")
        << QStringLiteral("/api/check_update") << QList<bool>{true, true, true, true};
    QTest::newRow("update, mixed")
        << QStringLiteral("/api/check_update") << QList<bool>{false, true, false, true};
}

void TestServiceData::resendsGiveUp()
{
    QFETCH(QString, path);
    QFETCH(QList<bool>, afterNetworkError);
    Fixture f;
    // The same body covers both endpoints, so the signals are chosen as QMetaMethods, a form
    // QSignalSpy accepts for either.
    const bool config = path == QLatin1String("/api/config");
    QSignalSpy timeouts(&f.c, config ? QMetaMethod::fromSignal(&Controller::getConfigTimeout)
                                     : QMetaMethod::fromSignal(&Controller::updateTimeout));
    QSignalSpy status(&f.c, config ? QMetaMethod::fromSignal(&Controller::getConfigStatus)
                                   : QMetaMethod::fromSignal(&Controller::updateStatus));
    const QString key = f.c.getWebDomain() + path + QLatin1Char('|');
    // Each of the first three failures raises the endpoint's time-out signal (the cue to resend)
    // and no status.
    for (int i = 0; i < 3; ++i)
        f.c.dealReplyTimeOut(key, afterNetworkError.at(i));
    QCOMPARE(timeouts.size(), 3);
    QCOMPARE(status.size(), 0);
    // The fourth failure raises no time-out; instead it reports status false once.
    f.c.dealReplyTimeOut(key, afterNetworkError.at(3));
    QCOMPARE(timeouts.size(), 3);
    QCOMPARE(status.size(), 1);
    QCOMPARE(status.first(), QVariantList({false, QString()}));
    // A later request fails at once until an answer ends the run.
    f.c.dealReplyTimeOut(key, false);
    QCOMPARE(timeouts.size(), 3);
    QCOMPARE(status.size(), 2);
    // A reply, even a failing one (code 7), reports its own status and restarts the count. The
    // next three failures are again resent, giving six time-outs in all with no new status.
    f.c.routeReply(key, R"({"code":7})");
    QCOMPARE(status.size(), 3); // the answer's own false
    for (int i = 0; i < 3; ++i)
        f.c.dealReplyTimeOut(key, true);
    QCOMPARE(timeouts.size(), 6);
    QCOMPARE(status.size(), 3);
}

void TestServiceData::userAgents()
{
    Fixture f;
    // User agents come from the engine host, unlike the other endpoints.
    const QString key = f.c.getEngineApiBase() + QStringLiteral("/api/create_useragent|");
    QSignalSpy spy(&f.c, &Controller::useragentStatus);

    // A successful reply carries its rows under "data" rather than "ret_data".
    f.c.routeReply(key, R"({"code":0,"data":[{"id":7,"tag":"chrome","user_agent":"UA-c"},)"
                        R"({"id":8,"tag":"firefox","user_agent":"UA-f"}]})");
    QCOMPARE(spy.size(), 1);
    // takeFirst empties the spy, so each later check sees only the signal of the reply just
    // routed.
    QCOMPARE(spy.takeFirst(), QVariantList{true});
    const QList<QObject *> list = f.c.getUserAgentList();
    // Rows are kept in reply order, each with its id, tag and user_agent text.
    QCOMPARE(list.size(), 2);
    const auto *first = static_cast<UseragentInfo *>(list.at(0));
    const auto *second = static_cast<UseragentInfo *>(list.at(1));
    QCOMPARE(first->getId(), 7);
    QCOMPARE(first->getTag(), QStringLiteral("chrome"));
    QCOMPARE(first->getUseragent(), QStringLiteral("UA-c"));
    QCOMPARE(second->getTag(), QStringLiteral("firefox"));

    // Every answer replaces the list, a failed one with none: the browsers then start
    // without one.
    for (const QByteArray &failed :
         {QByteArray(R"({"code":3,"data":[]})"), QByteArray(R"({"code":0,"data":{"id":1}})"),
          QByteArray(R"({"code":0})"), QByteArray(R"({"code":0,"data":[1,2]})")}) {
        // Each failing reply follows a good one, so the emptying is observed on a list that had an
        // entry.
        f.c.routeReply(key, R"({"code":0,"data":[{"id":7,"tag":"chrome","user_agent":"UA"}]})");
        QCOMPARE(spy.takeFirst(), QVariantList{true});
        QCOMPARE(f.c.getUserAgentList().size(), 1);
        f.c.routeReply(key, failed);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.takeFirst(), QVariantList{false});
        QVERIFY(f.c.getUserAgentList().isEmpty());
    }

    // An empty "data" is an answer: no user agents.
    f.c.routeReply(key, R"({"code":0,"data":[]})");
    QCOMPARE(spy.takeFirst(), QVariantList{true});
    QVERIFY(f.c.getUserAgentList().isEmpty());
}

void TestServiceData::notices_data()
{
    // readIds uses the stored format: ids each followed by ";".
    QTest::addColumn<QString>("readIds");
    QTest::addColumn<QJsonArray>("rows");
    QTest::addColumn<QList<bool>>("read");
    QTest::addColumn<int>("topId"); // -1: no top notice signalled
    QTest::addColumn<int>("unread");

    // "3;" marks 3 read but not 13, so ids are matched whole, not as substrings.
    QTest::newRow("whole ids: 3 read, 13 not")
        << QStringLiteral("3;") << QJsonArray{notice(3, 0), notice(13, 0)}
        << QList<bool>{true, false} << -1 << 1;
    // Only the first unread notice with top 1 is signalled (5, not 6). All three count as unread,
    // including the non-top 4.
    QTest::newRow("two unread top notices: the first")
        << QString() << QJsonArray{notice(4, 0), notice(5, 1), notice(6, 1)}
        << QList<bool>{false, false, false} << 5 << 3;
    // A read top notice is never signalled, and with no other top notice nothing is sent.
    QTest::newRow("a read top notice: none")
        << QStringLiteral("2;5;") << QJsonArray{notice(5, 1), notice(6, 0)}
        << QList<bool>{true, false} << -1 << 1;
    // The signal skips the read top notice 5 and falls to the next unread one, 9.
    QTest::newRow("read top notice, later unread one")
        << QStringLiteral("5;") << QJsonArray{notice(5, 1), notice(9, 1)}
        << QList<bool>{true, false} << 9 << 1;
    // Only top equal to 1 marks a top notice.
    QTest::newRow("top 2 is no top notice")
        << QString() << QJsonArray{notice(8, 2)} << QList<bool>{false} << -1 << 1;
    // An empty list still succeeds, with zero unread.
    QTest::newRow("empty list") << QStringLiteral("1;") << QJsonArray() << QList<bool>{} << -1 << 0;
}

void TestServiceData::notices()
{
    QFETCH(QString, readIds);
    QFETCH(QJsonArray, rows);
    QFETCH(int, topId);
    QFETCH(int, unread);
    Fixture f;
    // Read ids are set before the reply, because the handler reads them while building the list.
    f.c.setReadNoticeId(readIds);
    QSignalSpy status(&f.c, &Controller::getNoticeStatus);
    // Log capture starts after the Fixture, so only the handler's lines are checked.
    QSignalSpy top(&f.c, &Controller::sendTopNotice);
    LogCapture log;
    // Compact JSON, so the byte count in the log matches body.size() exactly.
    const QByteArray body = QJsonDocument(noticeReply(rows)).toJson(QJsonDocument::Compact);
    f.c.routeReply(f.c.getWebDomain() + QStringLiteral("/api/bulletin|"), body);
    QTEST(f.readFlags(), "read");
    // The reply's size and count are logged, never its texts.
    QVERIFY2(log.contains(QStringLiteral("dealNoticeApi---->json: %1 bytes, %2 notices")
                              .arg(body.size())
                              .arg(rows.size())),
             qPrintable(log.messages().join(QLatin1Char('\n'))));
    // Every notice text in these rows contains "body " or "title ", so any logged line containing
    // one would reveal content.
    for (const QString &line : log.messages())
        QVERIFY2(!line.contains(QStringLiteral("body ")) &&
                     !line.contains(QStringLiteral("title ")),
                 qPrintable(line));
    QCOMPARE(status.size(), 1);
    // The status carries success, the unread count, 0, and the first notice's describe and id. An
    // empty list gives zeros and an empty string in those places.
    if (rows.isEmpty()) {
        QCOMPARE(status.first(), QVariantList({true, 0, 0, QString(), 0}));
    } else {
        const QJsonObject first = rows.first().toObject();
        QCOMPARE(status.first(),
                 QVariantList({true, unread, 0, first.value(QStringLiteral("describe")).toString(),
                               first.value(QStringLiteral("id")).toInt()}));
    }
    if (topId < 0) {
        QCOMPARE(top.size(), 0);
    } else {
        // The top signal carries the id, title, subtitle and body of the chosen notice.
        QCOMPARE(top.size(), 1);
        QCOMPARE(top.first(), QVariantList({topId, QStringLiteral("title %1").arg(topId),
                                            QStringLiteral("sub %1").arg(topId),
                                            QStringLiteral("<p>body %1</p>").arg(topId)}));
    }
    QCOMPARE(f.c.getReadNoticeId(), readIds); // a reply reads the ids, never writes them
}

// Marking notices read: the ids grow once per notice and are saved on every change.
void TestServiceData::readState()
{
    Fixture f;
    f.c.setReadNoticeId(QStringLiteral("13;"));
    // The reply repeats id 3 on purpose, to show marking acts on every notice with that id while
    // recording the id once.
    f.c.dealNoticeApi(noticeReply({notice(3, 0), notice(13, 0), notice(3, 0), notice(30, 0)}));
    // Only 13 starts read, from the ids set above.
    QCOMPARE(f.readFlags(), (QList<bool>{false, true, false, false}));
    const auto saves = [&f] { return f.parts.log.count(QStringLiteral("saveReadNoticeToFile")); };

    // Marking 3 returns 1, appends "3;" once, flags both copies of 3 and saves once.
    QCOMPARE(f.c.setNoticeIdIsRead(3), 1);
    QCOMPARE(f.c.getReadNoticeId(), QStringLiteral("13;3;"));
    QCOMPARE(f.readFlags(), (QList<bool>{true, true, true, false}));
    QCOMPARE(saves(), 1);
    // Marking 3 again leaves the ids unchanged, yet the save count still rises to 2.
    QCOMPARE(f.c.setNoticeIdIsRead(3), 1);
    QCOMPARE(f.c.getReadNoticeId(), QStringLiteral("13;3;"));
    QCOMPARE(saves(), 2);

    // The index of the first notice with the id; an id no notice has gives 0.
    QCOMPARE(f.c.viewNoticeDetail(30), 3);
    QCOMPARE(f.c.getReadNoticeId(), QStringLiteral("13;3;30;"));
    QCOMPARE(f.c.viewNoticeDetail(3), 0);
    QCOMPARE(f.c.getReadNoticeId(), QStringLiteral("13;3;30;"));
    QCOMPARE(saves(), 4);

    // A new list replaces the old one. 13 is already read from the stored ids.
    f.c.dealNoticeApi(noticeReply({notice(1, 0), notice(13, 0), notice(2, 1)}));
    // Reading all appends only the ids not yet stored (1 and 2, in list order), flags every notice
    // and saves once for the whole batch. The return value is 0.
    QCOMPARE(f.c.readAllNotice(), 0);
    QCOMPARE(f.c.getReadNoticeId(), QStringLiteral("13;3;30;1;2;"));
    QCOMPARE(f.readFlags(), (QList<bool>{true, true, true}));
    QCOMPARE(saves(), 5);
    // After everything is read, an id no notice has returns 0.
    QCOMPARE(f.c.setNoticeIdIsRead(77), 0);
}

void TestServiceData::failedNoticeReplyEmptiesTheList()
{
    Fixture f;
    // Two notices are stored first, so the emptying is visible.
    f.c.dealNoticeApi(noticeReply({notice(1, 0), notice(2, 0)}));
    QCOMPARE(f.c.getNoticeInfoList().size(), 2);
    QSignalSpy status(&f.c, &Controller::getNoticeStatus);
    // A nonzero code clears the list even though ret_data is a valid array.
    f.c.dealNoticeApi(object("{'code':5,'ret_data':[]}"));
    QVERIFY(f.c.getNoticeInfoList().isEmpty());
    QCOMPARE(status.size(), 1);
    // A failure reports false with zeros and an empty body.
    QCOMPARE(status.first(), QVariantList({false, 0, 0, QString(), 0}));
}

void TestServiceData::noticeBodiesLoseRemoteImages()
{
    Fixture f;
    // The remote image is dropped with its tag and attributes; the bundled qrc image stays.
    const QString body = QStringLiteral("<p>Sale<img src=\"https://track.example/p.gif\" width=1> "
                                        "now<img src='qrc:/image/a.png'></p>");
    const QString shown = QStringLiteral("<p>Sale now<img src='qrc:/image/a.png'></p>");
    QSignalSpy status(&f.c, &Controller::getNoticeStatus);
    QSignalSpy top(&f.c, &Controller::sendTopNotice);
    // top is 1, so this notice also reaches the top-notice signal.
    f.c.dealNoticeApi(noticeReply({notice(21, 1, body)}));
    // The stored notice, the status signal's body argument and the top signal's body argument all
    // carry the stripped text, so stripping happens before any of them.
    QCOMPARE(static_cast<NoticeInfo *>(f.c.getNoticeInfoList().first())->getDescribe(), shown);
    QCOMPARE(status.first().at(3).toString(), shown);
    QCOMPARE(top.first().at(3).toString(), shown);
}

// Replies that are not JSON, or whose payload has the wrong shape: the failure signal of
// the endpoint (jsonError for a body that is not JSON), nothing stored, no crash.
void TestServiceData::badReplies_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    // The failure column names the one signal expected. Every other status signal must stay
    // silent.
    QTest::addColumn<QByteArray>("failure"); // the signal expected, or "jsonError"

    const QList<QPair<const char *, const char *>> endpoints{
        {"/api/config", "getConfigStatus"},
        {"/api/check_update", "updateStatus"},
        {"/api/bulletin", "getNoticeStatus"},
        {"/api/advert", "checkActivitiesStatus"},
        {"/api/get_partner_info", "getPartnerInfoStatus"},
        {"/api/create_useragent", "useragentStatus"},
    };
    // Every endpoint gets the same five malformed replies.
    for (const auto &e : endpoints) {
        const QString path = QLatin1String(e.first);
        const bool engine = path == QLatin1String("/api/create_useragent");
        const bool update = path == QLatin1String("/api/check_update");
        // The payload key differs by host: "data" for the engine, "ret_data" for the web domain.
        const QByteArray payload = engine ? "data" : "ret_data";
        // For check_update a code 0 is already a valid no-update answer. The payload cases
        // therefore use code 1, where the payload is actually read.
        const QByteArray code = update ? "1" : "0";
        // Bodies that do not parse, plain HTML or truncated JSON, raise jsonError and no endpoint
        // status.
        QTest::addRow("%s not json", e.first)
            << path << QByteArray("<html>busy</html>") << QByteArray("jsonError");
        QTest::addRow("%s cut off", e.first)
            << path << QByteArray(R"({"code":0,"ret_data":{"img":)") << QByteArray("jsonError");
        QTest::addRow("%s payload missing", e.first)
            << path << QByteArray("{\"code\":" + code + "}") << QByteArray(e.second);
        QTest::addRow("%s payload a number", e.first)
            << path << QByteArray("{\"code\":" + code + ",\"" + payload + "\":5}")
            << QByteArray(e.second);
        // A code sent as the text "0" is a failure, so the code must be a JSON number.
        QTest::addRow("%s code a text", e.first)
            << path << QByteArray("{\"code\":\"0\",\"" + payload + "\":[]}")
            << QByteArray(e.second);
    }
    // Rows of the wrong type inside an otherwise valid array fail the whole reply.
    QTest::newRow("notice rows of numbers")
        << QStringLiteral("/api/bulletin") << QByteArray(R"({"code":0,"ret_data":[1,"x"]})")
        << QByteArray("getNoticeStatus");
    QTest::newRow("partner rows of texts")
        << QStringLiteral("/api/get_partner_info")
        << QByteArray(R"({"code":0,"ret_data":["https://a.kiv.test/x.png"]})")
        << QByteArray("getPartnerInfoStatus");
}

void TestServiceData::badReplies()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, failure);
    Fixture f;
    // Notices, partners and user agents are loaded by calling the handlers directly, so each
    // reply's effect on them can be checked afterwards.
    f.c.dealNoticeApi(noticeReply({notice(1, 0)}));
    f.c.dealGetPartnerInfo(
        object("{'code':0,'ret_data':[{'img':'qrc:/p.png','jump_url':'https://p.kiv.test'}]}"));
    f.c.dealUseragentList(object("{'code':0,'data':[{'id':1,'tag':'chrome','user_agent':'U'}]}"));
    // The pointer lists are kept, so the comparison below proves the very same objects remain.
    const QList<QObject *> partners = f.c.getPartnerInfoList();
    const QList<QObject *> agents = f.c.getUserAgentList();

    QSignalSpy jsonError(&f.c, &Controller::jsonError);
    QList<QPair<QByteArray, QSignalSpy *>> spies;
    const QList<QPair<const char *, QMetaMethod>> signalsOf{
        {"getConfigStatus", QMetaMethod::fromSignal(&Controller::getConfigStatus)},
        {"updateStatus", QMetaMethod::fromSignal(&Controller::updateStatus)},
        {"getNoticeStatus", QMetaMethod::fromSignal(&Controller::getNoticeStatus)},
        {"checkActivitiesStatus", QMetaMethod::fromSignal(&Controller::checkActivitiesStatus)},
        {"getPartnerInfoStatus", QMetaMethod::fromSignal(&Controller::getPartnerInfoStatus)},
        {"useragentStatus", QMetaMethod::fromSignal(&Controller::useragentStatus)},
    };
    // QSignalSpy cannot be copied, so the spies live on the heap, owned here. The list holds only
    // borrowed pointers paired with the signal names.
    std::vector<std::unique_ptr<QSignalSpy>> owned;
    for (const auto &s : signalsOf) {
        owned.push_back(std::make_unique<QSignalSpy>(&f.c, s.second));
        spies.append({QByteArray(s.first), owned.back().get()});
    }
    const QString host = path == QLatin1String("/api/create_useragent") ? f.c.getEngineApiBase()
                                                                        : f.c.getWebDomain();
    // A distinctive value, so any write to the effective time by a bad reply would be seen.
    f.c.setEffectiveTime(5000);
    f.c.routeReply(host + path + QLatin1Char('|'), body);

    // A parse failure raises jsonError and none of the status signals. Any other bad reply raises
    // only its endpoint's signal, with false as the first argument.
    QCOMPARE(jsonError.size(), failure == "jsonError" ? 1 : 0);
    for (const auto &s : spies) {
        QCOMPARE(s.second->size(), s.first == failure ? 1 : 0);
        if (s.first == failure)
            QCOMPARE(s.second->first().at(0).toBool(), false);
    }
    // No row changes the effective time or the partner list, including the partner rows that fail.
    QCOMPARE(f.c.getEffectiveTime(), 5000);
    QCOMPARE(f.c.getPartnerInfoList(), partners);
    // Only a user-agent reply that arrived empties the user agents.
    QCOMPARE(f.c.getUserAgentList().size(), failure == "useragentStatus" ? 0 : agents.size());
    // No bad update reply, including the code 1 ones, records an offer.
    QVERIFY(!UpdateInfo::getInstance()->getIsNeedUpdate());
    // Only a notice reply that arrived empties the notice list.
    QCOMPARE(f.c.getNoticeInfoList().size(), failure == "getNoticeStatus" ? 0 : 1);
}

void TestServiceData::stripRemoteImages_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("shown");

    // The row name plus the input HTML and the text expected after stripping, both read as UTF-8.
    const auto row = [](const char *name, const char *html, const char *shown) {
        QTest::newRow(name) << QString::fromUtf8(html) << QString::fromUtf8(shown);
    };
    row("plain text", "<p>Hello <b>all</b></p>", "<p>Hello <b>all</b></p>");
    // A picture tag whose source is anything but a qrc resource or an inline "data:image" is
    // removed whole. This includes relative, protocol-relative, file and entity-coded sources.
    row("https image", "a<img src=\"https://x.example/a.png\">b", "ab");
    row("http image, upper case", "a<IMG SRC='http://x.example/a.png' />b", "ab");
    row("unquoted source", "a<img width=2 src=http://x.example/a.png>b", "ab");
    row("protocol-relative", "a<img src=\"//x.example/a.png\">b", "ab");
    row("relative", "a<img src=\"a.png\">b", "ab");
    row("escaped scheme", "a<img src=\"h&#116;tps://x.example/a.png\">b", "ab");
    row("file address", "a<img src=\"file:///etc/a.png\">b", "ab");
    row("\">\" inside a quoted value", "a<img alt=\">\" src=\"https://x.example/a.png\">b", "ab");
    // Resource and inline image sources stay, and so does an image without a source.
    row("resource image kept", "a<img src=\"qrc:/image/a.png\">b",
        "a<img src=\"qrc:/image/a.png\">b");
    row("inline image kept", "<img src=\"data:image/png;base64,AAAA\">",
        "<img src=\"data:image/png;base64,AAAA\">");
    row("no source kept", "a<img alt=\"x\">b", "a<img alt=\"x\">b");
    row("other tag starting img", "<imgx src=\"https://x.example\">",
        "<imgx src=\"https://x.example\">");
    row("two images", "<img src=\"https://a.example/1.png\">x<img src=\"https://b.example/2.png\">",
        "x");
    // An image tag never closed takes the rest of the text with it.
    row("never closed", "text<img src=\"https://a.example/1.png\"", "text");
    row("text mentions img", "use the &lt;img&gt; tag", "use the &lt;img&gt; tag");
    // The rich-text view loads these pictures too.
    row("table background", "<table background=\"https://x.example/t.png\" width=2><tr>",
        "<table width=2><tr>");
    row("cell background, upper case, unquoted", "<TD BACKGROUND=http://x.example/c.png>x</TD>",
        "<TD>x</TD>");
    row("body background", "<body background='//x.example/b.png'>x</body>", "<body>x</body>");
    row("local background kept", "<td background=\"qrc:/image/a.png\">",
        "<td background=\"qrc:/image/a.png\">");
    row("remote after a local background",
        "<td background=\"qrc:/a.png\" background=\"https://x.example/c.png\">",
        "<td background=\"qrc:/a.png\">");
    row("background in the text", "<p>background=\"https://x.example/c.png\"</p>",
        "<p>background=\"https://x.example/c.png\"</p>");
    row("two remote backgrounds",
        "<td   background=\"https://x.example/1.png\" background=\"https://x.example/2.png\">",
        "<td>");
    // Pictures a style names: the declaration goes, the rest of the style stays.
    row("style picture",
        "<p style=\"color:red;background-image:url(https://x.example/a.png)\">x</p>",
        "<p style=\"color:red\">x</p>");
    row("style shorthand, upper case", "<TD STYLE='BACKGROUND:URL(http://x.example/a.png)'>x</TD>",
        "<TD>x</TD>");
    row("unquoted style", "<p style=background:url(//x.example/a.png)>x</p>", "<p>x</p>");
    row("entity-coded url", "<p style=\"background:u&#114;l(x.png)\">x</p>", "<p>x</p>");
    row("hex entity without its semicolon", "<p style=\"background:u&#x72l(x.png)\">x</p>",
        "<p>x</p>");
    row("escaped url", "<p style=\"background:u\\rl(x.png)\">x</p>", "<p>x</p>");
    row("hex-escaped url", "<p style=\"background:\\55 RL(x.png)\">x</p>", "<p>x</p>");
    row("comment before url", "<p style=\"background:/**/url(x.png)\">x</p>", "<p>x</p>");
    row("separator inside a comment", "<p style=\"color:red;x:u/*;*/rl(x.png)\">x</p>",
        "<p style=\"color:red\">x</p>");
    // Kept declarations are written again from their decoded form, so entity-coded separators
    // split them while entity-coded quotes come back encoded.
    row("encoded separator", "<p style=\"background:url(x.png)&#59;color:red\">x</p>",
        "<p style=\"color:red\">x</p>");
    row("kept declarations written again",
        "<p style=\"font-family:&quot;A&amp;B&quot;;background:url(x.png)\">x</p>",
        "<p style=\"font-family:&quot;A&amp;B&quot;\">x</p>");
    row("quoted separator", "<p style=\"x:'a;b';background:url(x.png)\">x</p>",
        "<p style=\"x:'a;b'\">x</p>");
    row("second style attribute", "<p style=\"color:red\"  style=\"background:url(x.png)\">x</p>",
        "<p style=\"color:red\">x</p>");
    row("style without a picture kept", "<p style=\"color:red; font-weight:bold\">x</p>",
        "<p style=\"color:red; font-weight:bold\">x</p>");
    row("url in the text", "<p>url(https://x.example/a.png)</p>",
        "<p>url(https://x.example/a.png)</p>");
    // Style sheets go with their content.
    row("style sheet", "a<style>p{background:url(https://x.example/a.png)}</style>b", "ab");
    row("style sheet, upper case, attributes",
        "a<STYLE type=\"text/css\">@import url(x.css);</STYLE >b", "ab");
    row("tags inside a style sheet", "<style>p{}<b>x</b></style>y", "y");
    row("style sheet never closed", "a<style>p{background:url(x.png)}<p>b</p>", "a");
    // A self-closed style tag is dropped alone; its following text and a stray closing tag stay.
    row("self-closed style tag", "a<style/>b</style>c", "ab</style>c");
    row("other tag starting style", "<styles>x</styles>", "<styles>x</styles>");
    // A linked style sheet is loaded, an inline one as well, and its pictures with it.
    row("linked style sheet",
        "<link rel=\"stylesheet\" type=\"text/css\" href=\"data:text/css,"
        "p%7Bbackground-image:url(http://x.example/x.png)%7D\"><p>b</p>",
        "<p>b</p>");
    row("link, upper case, self-closed", "a<LINK REL=stylesheet HREF=x.css />b", "ab");
    row("entity-coded link", "a<l&#105;nk rel=stylesheet href=\"https://x.example/x.css\">b", "ab");
    row("link without attributes", "a<link>b</link>c", "ab</link>c");
    row("other tag starting link", "<links>x</links>", "<links>x</links>");
    // No other attribute keeps an inline address that is not a picture.
    row("inline page in a link", "<a href=\"data:text/html,<b>x</b>\">x</a>", "<a>x</a>");
    row("inline style sheet, mixed case, blanks", "<p title=\" DaTa :text/css,x\" id=a>x</p>",
        "<p id=a>x</p>");
    row("entity-coded data address", "<a href=\"d&#97;ta:text/css,x\">x</a>", "<a>x</a>");
    row("control character in the scheme", "<a href=\"da\tta:text/css,x\">x</a>", "<a>x</a>");
    row("inline picture kept in any attribute", "<a title=\"data:image/png;base64,AAAA\">x</a>",
        "<a title=\"data:image/png;base64,AAAA\">x</a>");
    row("data in the text kept", "<p>data:text/css,x</p>", "<p>data:text/css,x</p>");
    // Tags read as the view reads them.
    row("blank after <", "a< img src=\"https://x.example/a.png\">b", "ab");
    row("line break after <", "a<\nimg src=\"https://x.example/a.png\">b", "ab");
    row("other blank before the source", "a<img\u00a0src=\"https://x.example/a.png\">b", "ab");
    row("entity-coded tag name", "a<&#105;mg src=\"https://x.example/a.png\">b", "ab");
    row("entity-coded style sheet", "<st&#121;le>p{background:url('x.png')}</style>b", "b");
    row("entity-coded attribute name", "<p st&#121;le=\"background:url('x.png')\">x</p>",
        "<p>x</p>");
    row("entity-coded background", "<td b&#97;ckground=\"https://x.example/a.png\">", "<td>");
    row("quoted attribute name", "<p 'style'=\"background:url('x.png')\">x</p>", "<p>x</p>");
    row("background of a slash", "<td background=/>x", "<td>x");
    row("remote last source", "a<img src=\"qrc:/a.png\" src=\"https://x.example/a.png\">b", "ab");
    // The view reads "s" and the first style only (the "=" ends the attributes); the "/"
    // of the rest closes the tag.
    row("text after a dropped attribute",
        "<p s style=url(=) style=background:url('https://x.example/a.png')>x", "<p s/>x");
    row("style of a kept image",
        "<img src=\"qrc:/a.png\" style=\"background:url('https://x.example/b.png')\">",
        "<img src=\"qrc:/a.png\">");
    row("style of an image without a source", "<&#105;mg st&#121;le=\"background:u\\rl('x')\">z",
        "<&#105;mg>z");
    row("quote inside an unquoted value",
        "<p title=x\" src=y><img src=\"https://x.example/a.png\">", "<p title=x\" src=y>");
    row("escaped quote in a single-quoted style",
        "<p style='color:red\\' ;background:url(\"x.png\")'>x</p>", "<p>x</p>");
    row("no tag made of the text after a tag", "<<img src=x>img src=\"https://x.example/a.png\">",
        "<<img src=x>img src=\"https://x.example/a.png\">");
    // Comments pass through untouched, even when they hold an image tag.
    row("comment", "<!-- <img src=\"https://x.example/a.png\"> -->",
        "<!-- <img src=\"https://x.example/a.png\"> -->");
    row("lone angle bracket", "1 < 2 and <b>bold</b>", "1 < 2 and <b>bold</b>");
    row("empty", "", "");
}

void TestServiceData::stripRemoteImages()
{
    QFETCH(QString, html);
    // The stripping function is static and takes the whole HTML text, so no Controller is needed
    // here.
    QTEST(NoticeHtml::stripRemoteImages(html), "shown");
}

void TestServiceData::cacheNames_data()
{
    QTest::addColumn<QString>("url");
    // Suffixes are expected in lower case, whatever the URL's case.
    QTest::addColumn<QString>("suffix"); // empty: not cached

    // Only the path's last segment supplies the suffix. A query is ignored, and a suffix found
    // only in the query does not count.
    QTest::newRow("https png") << QStringLiteral("https://cdn.kiv.test/ad/banner.png")
                               << QStringLiteral("png");
    QTest::newRow("upper-case suffix")
        << QStringLiteral("http://cdn.kiv.test/A.JPEG") << QStringLiteral("jpeg");
    QTest::newRow("query after the suffix")
        << QStringLiteral("https://cdn.kiv.test/a.webp?v=3") << QStringLiteral("webp");
    // Paths with no usable suffix, or a suffix outside the image types shown, give no cache name.
    QTest::newRow("ends in /") << QStringLiteral("https://cdn.kiv.test/ad/") << QString();
    QTest::newRow("no suffix") << QStringLiteral("https://cdn.kiv.test/ad/picture") << QString();
    QTest::newRow("other suffix") << QStringLiteral("https://cdn.kiv.test/ad/run.exe") << QString();
    QTest::newRow("suffix only in the query")
        << QStringLiteral("https://cdn.kiv.test/img?f=a.png") << QString();
    QTest::newRow("dot dot segment") << QStringLiteral("https://cdn.kiv.test/..") << QString();
    // Only http and https addresses with a host are cached; file, qrc, hostless and empty
    // addresses are not.
    QTest::newRow("file address") << QStringLiteral("file:///tmp/a.png") << QString();
    QTest::newRow("resource") << QStringLiteral("qrc:/image/adv.png") << QString();
    QTest::newRow("no host") << QStringLiteral("https:///a.png") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestServiceData::cacheNames()
{
    QFETCH(QString, url);
    QFETCH(QString, suffix);
    const QString name = ImageCache::fileName(url);
    // An uncacheable URL gives an empty name and an empty path, never a bare directory.
    if (suffix.isEmpty()) {
        QCOMPARE(name, QString());
        QCOMPARE(ImageCache::filePath(QStringLiteral("/c/adv_image"), url), QString());
        return;
    }
    const QByteArray hash =
        QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256).toHex();
    QCOMPARE(name, QString::fromLatin1(hash) + QLatin1Char('.') + suffix);
    // The path is the directory joined to the name with a single "/".
    QCOMPARE(ImageCache::filePath(QStringLiteral("/c/adv_image"), url),
             QStringLiteral("/c/adv_image/") + name);
}

// Runs the tests on a console application object, since nothing here needs a GUI.
QTEST_GUILESS_MAIN(TestServiceData)
#include "tst_servicedata.moc"
