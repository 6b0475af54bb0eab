/*
 * Checks how replies and time-outs are routed by a request key, which is host plus path, a '|' and
 * a tag. The static tables findReplyRoute and findTimeoutRoute are checked against the
 * Controller's routeReply and dealReplyTimeOut, which must land on the same rows and fire the
 * matching signals. The re-send runs are also checked: failures are counted per run and per port,
 * and the run gives up with a false status. ReplyBody::parse is checked as it sorts bodies into
 * Object, Ignored or NotJson, deciphering only port-session bodies first. Each test builds a
 * Controller on TestEnv directories and default deployment settings, feeds keys and bodies
 * straight in, and watches signals through QSignalSpy and log lines through LogCapture.
 */
#include <QtTest>

#include "core/controller.h"
#include "logcapture.h"
#include "service/httptransport.h"
#include "service/linelistreply.h"
#include "service/replybody.h"
#include "service/replyroutes.h"
#include "storage/textcipher.h"
#include "testenv.h"

// Registers TimeoutAction with the meta-type system so that timeoutList_data can use it as a QTest
// column type.
Q_DECLARE_METATYPE(TimeoutAction)

namespace {

// Host prefix of the keys built here; nothing is sent to it, the keys are only matched and routed.
const QString kHost = QStringLiteral("https://127.0.0.1:1");

QString keyOf(const QString &path, const QString &tag = QString())
{
    return kHost + path + QLatin1Char('|') + tag;
}

// The time-out signals, each spied on, so a test can tell which one fired and how often.
struct TimeoutSpies
{
    // Scans only the Controller's own methods, starting at methodOffset and so skipping QObject's.
    // It keeps the signals whose names end in "Timeout" or "TimeOut", since both spellings occur
    // (getNoticeInfoTimeOut). A "2" in front of the signature gives the string form QSignalSpy
    // takes for a signal. Since emplace never replaces an existing key, only the first signal of a
    // given name is spied.
    explicit TimeoutSpies(Controller *c)
    {
        const QMetaObject *mo = c->metaObject();
        for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
            const QMetaMethod m = mo->method(i);
            const QByteArray name = m.name();
            if (m.methodType() == QMetaMethod::Signal &&
                (name.endsWith("Timeout") || name.endsWith("TimeOut")))
                spies.emplace(name, std::make_unique<QSignalSpy>(c, ("2" + m.methodSignature())));
        }
    }
    // Sum over every spy, so a test can prove that exactly one time-out signal, or none at all,
    // fired for a key.
    int total() const
    {
        int n = 0;
        for (const auto &s : spies)
            n += s.second->count();
        return n;
    }
    // Keyed by bare signal name without arguments; timeoutSignals looks a row's name up with at(),
    // which throws if the scan did not find it.
    std::map<QByteArray, std::unique_ptr<QSignalSpy>> spies;
};

} // namespace

// Each slot with a _data twin runs once per row that the twin adds.
class TestReplyRoutes : public QObject
{
    Q_OBJECT
private slots:
    void everyRowReachesItsHandler_data();
    void everyRowReachesItsHandler();
    void rowsPointAtTheirNamedHandlers();
    void firstMatchWinsAndUnknownKeysMatchNothing();
    void tagIsTheSecondField_data();
    void tagIsTheSecondField();

    void timeoutList_data();
    void timeoutList();
    void timeoutSignals_data();
    void timeoutSignals();
    void timeoutOfUnknownKeyIsOnlyLogged();
    void failuresStopResendsAfterThree_data();
    void failuresStopResendsAfterThree();
    void resendRuns();

    void bodies_data();
    void bodies();
    void portSessionBodyIsDeciphered();
    void controllerRoutesBodies();
};

// One row per route path, named by the expected order so that a failing row shows its place in the
// table. A row can serve several paths, so orders 20, 29 and 41 each appear twice.
void TestReplyRoutes::everyRowReachesItsHandler_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("handler");
    QTest::addColumn<bool>("tagged");
    QTest::newRow("1 /api/check_update")
        << QStringLiteral("/api/check_update") << 1 << QStringLiteral("dealUpdateInfo") << false;
    QTest::newRow("2 /api/config")
        << QStringLiteral("/api/config") << 2 << QStringLiteral("dealConfigInfo") << false;
    QTest::newRow("3 /api/login") << QStringLiteral("/api/login") << 3
                                  << QStringLiteral("dealLoginInfo") << false;
    QTest::newRow("4 /api/auto_login")
        << QStringLiteral("/api/auto_login") << 4 << QStringLiteral("dealLoginInfo") << false;
    QTest::newRow("5 /api/google_login_status") << QStringLiteral("/api/google_login_status") << 5
                                                << QStringLiteral("dealCheckGoogleLogin") << false;
    QTest::newRow("6 /api/ver_register")
        << QStringLiteral("/api/ver_register") << 6 << QStringLiteral("dealRegisterInfo") << false;
    QTest::newRow("7 /api/register")
        << QStringLiteral("/api/register") << 7 << QStringLiteral("dealRegisterInfo") << false;
    QTest::newRow("8 /api/logout")
        << QStringLiteral("/api/logout") << 8 << QStringLiteral("dealLogoutInfo") << false;
    QTest::newRow("9 /api/getCaptcha")
        << QStringLiteral("/api/getCaptcha") << 9 << QStringLiteral("dealGetCaptcha") << false;
    QTest::newRow("10 /api/get_ip_balance")
        << QStringLiteral("/api/get_ip_balance") << 10 << QStringLiteral("dealUserIpNums") << false;
    QTest::newRow("11 /api/get_flow_balance")
        << QStringLiteral("/api/get_flow_balance") << 11 << QStringLiteral("dealUserFlow") << false;
    QTest::newRow("12 /api/set_port_session") << QStringLiteral("/api/set_port_session") << 12
                                              << QStringLiteral("dealSetPortSesssion") << true;
    QTest::newRow("13 /api/batch_set_port_session")
        << QStringLiteral("/api/batch_set_port_session") << 13
        << QStringLiteral("dealBatchSetPortSession") << true;
    QTest::newRow("14 /api/set_static_port_session")
        << QStringLiteral("/api/set_static_port_session") << 14
        << QStringLiteral("dealSetStaticPortSession") << true;
    QTest::newRow("15 /api/freed_proxy_port")
        << QStringLiteral("/api/freed_proxy_port") << 15 << QStringLiteral("dealFreePort") << false;
    QTest::newRow("16 /api/free_port") << QStringLiteral("/api/free_port") << 16
                                       << QStringLiteral("dealSomeProxyPortFreed") << false;
    QTest::newRow("17 /api/del_port_session") << QStringLiteral("/api/del_port_session") << 17
                                              << QStringLiteral("dealFreeOnePort") << true;
    QTest::newRow("18 /api/get_server_status") << QStringLiteral("/api/get_server_status") << 18
                                               << QStringLiteral("dealGetServerStatus") << false;
    QTest::newRow("19 /api/reset_port")
        << QStringLiteral("/api/reset_port") << 19 << QStringLiteral("dealResetPort") << false;
    QTest::newRow("20 /v2/get_line_list") << QStringLiteral("/v2/get_line_list") << 20
                                          << QStringLiteral("dealProxyServerInfoV2") << true;
    QTest::newRow("20 /i/get_line_list") << QStringLiteral("/i/get_line_list") << 20
                                         << QStringLiteral("dealProxyServerInfoV2") << true;
    QTest::newRow("21 /v2/get_asn_list")
        << QStringLiteral("/v2/get_asn_list") << 21 << QStringLiteral("dealGetAsnList") << false;
    QTest::newRow("22 /v2/get_zip_list")
        << QStringLiteral("/v2/get_zip_list") << 22 << QStringLiteral("dealGetZipList") << false;
    QTest::newRow("23 /api/get_static_line") << QStringLiteral("/api/get_static_line") << 23
                                             << QStringLiteral("dealGetStaticLine") << false;
    QTest::newRow("24 /v2/get_area_list")
        << QStringLiteral("/v2/get_area_list") << 24 << QStringLiteral("dealAreaList") << false;
    QTest::newRow("25 /api/check_ip")
        << QStringLiteral("/api/check_ip") << 25 << QStringLiteral("dealCheckIp") << false;
    QTest::newRow("26 /api/add_collect_ip") << QStringLiteral("/api/add_collect_ip") << 26
                                            << QStringLiteral("dealAddFavoriteList") << true;
    QTest::newRow("27 /api/del_collect_ip") << QStringLiteral("/api/del_collect_ip") << 27
                                            << QStringLiteral("dealDelFavoriteList") << true;
    QTest::newRow("28 /api/update_collect_ip") << QStringLiteral("/api/update_collect_ip") << 28
                                               << QStringLiteral("dealUpdateFavoriteList") << true;
    QTest::newRow("29 /v2/get_today_info") << QStringLiteral("/v2/get_today_info") << 29
                                           << QStringLiteral("dealGetTodayListV2") << true;
    QTest::newRow("29 /api/get_today_info") << QStringLiteral("/api/get_today_info") << 29
                                            << QStringLiteral("dealGetTodayListV2") << true;
    QTest::newRow("30 /i/sn_is_exist")
        << QStringLiteral("/i/sn_is_exist") << 30 << QStringLiteral("dealCheckSnIsExist") << true;
    QTest::newRow("31 /api/check_port_status") << QStringLiteral("/api/check_port_status") << 31
                                               << QStringLiteral("dealCheckPortStatus") << true;
    QTest::newRow("32 /api/fetch_collect_ips") << QStringLiteral("/api/fetch_collect_ips") << 32
                                               << QStringLiteral("dealGetFavoriteList") << false;
    QTest::newRow("33 /api/feedback")
        << QStringLiteral("/api/feedback") << 33 << QStringLiteral("dealFeedback") << false;
    QTest::newRow("34 /api/create_useragent") << QStringLiteral("/api/create_useragent") << 34
                                              << QStringLiteral("dealUseragentList") << false;
    QTest::newRow("35 /api/advert")
        << QStringLiteral("/api/advert") << 35 << QStringLiteral("dealCheckActivities") << false;
    QTest::newRow("36 /api/get_partner_info") << QStringLiteral("/api/get_partner_info") << 36
                                              << QStringLiteral("dealGetPartnerInfo") << false;
    QTest::newRow("37 /api/anchor_log")
        << QStringLiteral("/api/anchor_log") << 37 << QStringLiteral("dealPushAnchorLog") << false;
    QTest::newRow("38 /api/return_ip")
        << QStringLiteral("/api/return_ip") << 38 << QStringLiteral("dealReturnIp") << true;
    QTest::newRow("39 /user/exchange_ent_cdk_to_ip")
        << QStringLiteral("/user/exchange_ent_cdk_to_ip") << 39 << QStringLiteral("dealExchangeCdk")
        << false;
    QTest::newRow("40 /api/bulletin")
        << QStringLiteral("/api/bulletin") << 40 << QStringLiteral("dealNoticeApi") << false;
    QTest::newRow("41 /api/add_today_list") << QStringLiteral("/api/add_today_list") << 41
                                            << QStringLiteral("dealAddTodayList") << false;
    QTest::newRow("41 /api/add_today_list_batch")
        << QStringLiteral("/api/add_today_list_batch") << 41 << QStringLiteral("dealAddTodayList")
        << false;
    QTest::newRow("43 /api/refreshUserIpBalance")
        << QStringLiteral("/api/refreshUserIpBalance") << 43
        << QStringLiteral("dealRefreshUserIpBalance") << false;
}

void TestReplyRoutes::everyRowReachesItsHandler()
{
    QFETCH(QString, path);
    QFETCH(int, order);
    QFETCH(QString, handler);
    QFETCH(bool, tagged);

    // The lookup uses one tag and the Controller call below uses another ("7"), so the row found
    // must not depend on the tag's text.
    const ReplyRoute *route = findReplyRoute(keyOf(path, QStringLiteral("40001:1:1.2.3.4")));
    QVERIFY(route);
    QCOMPARE(route->order, order);
    QCOMPARE(QString::fromLatin1(route->handlerName), handler);
    Q_UNUSED(tagged) // every handler hears the tag; the column documents which use it

    // Through the Controller: the body reaches that row.
    TestEnv env;
    // The Controller is built from the directories and default deployment alone, without the
    // recording parts the other files use.
    AppEnvironment app{env.programDir(), env.documentsDir(), Deployment::defaults()};
    Controller c(app);
    // An error code: every handler takes its failure path, which sends and writes nothing.
    QByteArray body = R"({"code":-999,"msg":"test","data":{}})";
    // Bodies for this path are deciphered before parsing (see portSessionBodyIsDeciphered), so the
    // error body is enciphered with the default deployment key. A clear body would parse as
    // NotJson and raise jsonError.
    if (path == QLatin1String("/api/set_port_session")) {
        TextCipher cipher;
        cipher.setKey(Deployment::defaults().cipherKey.toLatin1());
        body = cipher.encrypt(body);
    }
    // jsonError staying at zero proves the body parsed as an object and was handed to the row's
    // handler.
    QSignalSpy jsonError(&c, &Controller::jsonError);
    // routeReply returns the row it used, and this compares it by pointer with the row
    // findReplyRoute found.
    QCOMPARE(c.routeReply(keyOf(path, QStringLiteral("7")), body), route);
    QCOMPARE(jsonError.count(), 0);
}

void TestReplyRoutes::rowsPointAtTheirNamedHandlers()
{
    // The table holds 43 rows numbered 1 to 43 in table order, so a row's order is its position
    // plus one. Inserting a row shifts the orders checked in everyRowReachesItsHandler_data.
    QCOMPARE(int(replyRoutes().size()), 43);
    int order = 0;
    for (const ReplyRoute &route : replyRoutes())
        QCOMPARE(route.order, ++order);

    // Every row's handler is registered: a row without one would take no reply.
    TestEnv env;
    Controller c(AppEnvironment{env.programDir(), env.documentsDir(), Deployment::defaults()});
    LogCapture log;
    // Routes each row's first path once. A row without a registered handler would log one of the
    // two messages checked after the loop.
    for (const ReplyRoute &route : replyRoutes()) {
        const QString key = kHost + QLatin1String(route.paths[0]) + QStringLiteral("|7");
        if (qstrcmp(route.paths[0], "/api/set_port_session") == 0)
            continue; // its body is a cipher token; everyRowReachesItsHandler covers it
        // An error code without a data field: each handler must still take it through its failure
        // path.
        const ReplyRoute *taken = c.routeReply(key, R"({"code":-999,"msg":"test"})");
        QVERIFY2(taken && taken == findReplyRoute(key), route.handlerName);
    }
    QVERIFY(!log.contains(QStringLiteral("no handler registered")));
    QVERIFY(!log.contains(QStringLiteral("not built yet")));
}

void TestReplyRoutes::firstMatchWinsAndUnknownKeysMatchNothing()
{
    // "/api/add_today_list" is a prefix of the batch path, and its earlier row wins.
    const ReplyRoute *batch = findReplyRoute(keyOf(QStringLiteral("/api/add_today_list_batch")));
    QVERIFY(batch);
    // Both paths resolve to order 41, the same row everyRowReachesItsHandler_data gives the batch
    // path.
    QCOMPARE(batch->order, 41);
    // Matching looks at the whole key, tag included.
    const ReplyRoute *byTag =
        findReplyRoute(keyOf(QStringLiteral("/api/feedback"), QStringLiteral("/api/check_update")));
    // The key holds "/api/feedback" (row 33) in its path and "/api/check_update" (row 1) in its
    // tag. Row 1 comes first in the table, so it wins.
    QCOMPARE(byTag->order, 1);
    // Case-sensitive.
    QVERIFY(!findReplyRoute(keyOf(QStringLiteral("/API/LOGIN"))));
    QVERIFY(!findReplyRoute(keyOf(QStringLiteral("/api/unknown"))));
    // An empty key matches no row.
    QVERIFY(!findReplyRoute(QString()));
    // The held paths are never routed.
    QVERIFY(!findReplyRoute(keyOf(QStringLiteral("/api/check_local"))));
    // "/api/bulletin_update" contains "/api/bulletin", so row 40 takes it even though it is no
    // route of its own.
    QCOMPARE(findReplyRoute(keyOf(QStringLiteral("/api/bulletin_update")))->order, 40);
}

// The tag is the text between the first and second '|', and portOfTag takes the tag's text before
// its first ':'. In "extra field" the tag is "2", and with no ':' the whole tag is the port.
void TestReplyRoutes::tagIsTheSecondField_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("port");
    QTest::newRow("port session") << "http://127.0.0.1:10086/api/set_port_session|40001:1:1.2.3.4"
                                  << "40001:1:1.2.3.4"
                                  << "40001";
    QTest::newRow("empty tag") << "https://h/api/login|"
                               << ""
                               << "";
    QTest::newRow("no separator") << "https://h/api/login"
                                  << ""
                                  << "";
    QTest::newRow("extra field") << "https://h/api/advert|2|x"
                                 << "2"
                                 << "2";
}

void TestReplyRoutes::tagIsTheSecondField()
{
    QFETCH(QString, key);
    QFETCH(QString, tag);
    QFETCH(QString, port);
    QCOMPARE(replyKeyTag(key), tag);
    QCOMPARE(portOfTag(replyKeyTag(key)), port);
}

// Maps each path's time-out to a TimeoutAction. Several paths share one action, e.g. both register
// paths give RegisterFailed and both line-list paths give LineListTimeout.
void TestReplyRoutes::timeoutList_data()
{
    using A = TimeoutAction;
    QTest::addColumn<QString>("path");
    QTest::addColumn<TimeoutAction>("action");
    QTest::newRow("check_update") << "/api/check_update" << A::UpdateTimeout;
    QTest::newRow("config") << "/api/config" << A::ConfigTimeout;
    QTest::newRow("login") << "/api/login" << A::LoginTimeout;
    QTest::newRow("auto_login") << "/api/auto_login" << A::AutoLoginAgain;
    QTest::newRow("logout") << "/api/logout" << A::LoginOutTimeout;
    QTest::newRow("ip balance") << "/api/get_ip_balance" << A::UserIpNumsTimeout;
    QTest::newRow("set_port_session") << "/api/set_port_session" << A::SetPortSessionTimeout;
    QTest::newRow("freed_proxy_port") << "/api/freed_proxy_port" << A::FreePortTimeout;
    QTest::newRow("del_port_session") << "/api/del_port_session" << A::FreeOnePortTimeout;
    QTest::newRow("line list socks") << "/v2/get_line_list" << A::LineListTimeout;
    QTest::newRow("line list http") << "/i/get_line_list" << A::LineListTimeout;
    QTest::newRow("area") << "/v2/get_area_list" << A::AreaListTimeout;
    QTest::newRow("check_port_status") << "/api/check_port_status" << A::CheckPortStatusTimeout;
    QTest::newRow("fetch_collect_ips") << "/api/fetch_collect_ips" << A::FavoriteListTimeout;
    QTest::newRow("add_collect_ip") << "/api/add_collect_ip" << A::AddFavoriteTimeout;
    QTest::newRow("del_collect_ip") << "/api/del_collect_ip" << A::DelFavoriteTimeout;
    QTest::newRow("today v2") << "/v2/get_today_info" << A::TodayListTimeout;
    QTest::newRow("static line") << "/api/get_static_line" << A::StaticProxyListTimeout;
    QTest::newRow("advert") << "/api/advert" << A::ActivitiesTimeout;
    QTest::newRow("partner") << "/api/get_partner_info" << A::PartnerInfoTimeout;
    QTest::newRow("asn") << "/v2/get_asn_list" << A::AsnListTimeout;
    QTest::newRow("return_ip") << "/api/return_ip" << A::ReturnIpTimeout;
    QTest::newRow("check_ip") << "/api/check_ip" << A::CheckIpAgain;
    QTest::newRow("bulletin") << "/api/bulletin" << A::NoticeTimeout;
    QTest::newRow("register") << "/api/register" << A::RegisterFailed;
    QTest::newRow("ver_register") << "/api/ver_register" << A::RegisterFailed;
    QTest::newRow("batch") << "/api/batch_set_port_session" << A::LogPath;
    QTest::newRow("cdk") << "/user/exchange_ent_cdk_to_ip" << A::ExchangeCdkFailed;
    QTest::newRow("flow") << "/api/get_flow_balance" << A::UserFlowFailed;
}

void TestReplyRoutes::timeoutList()
{
    QFETCH(QString, path);
    QFETCH(TimeoutAction, action);
    const TimeoutRoute *route = findTimeoutRoute(keyOf(path, QStringLiteral("1")));
    QVERIFY(route);
    QCOMPARE(int(route->action), int(action));
    // These paths have reply routes but no time-out row, so their time-outs fire no signal (see
    // timeoutSignals). "/api/get_today_info" differs from "/v2/get_today_info", which does have a
    // row.
    for (const char *unrouted : {"/api/get_today_info", "/api/getCaptcha", "/api/free_port",
                                 "/api/google_login_status", "/api/anchor_log"})
        QVERIFY2(!findTimeoutRoute(keyOf(QLatin1String(unrouted))), unrouted);
}

void TestReplyRoutes::timeoutSignals_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<QVariant>("argument");
    const QVariant none;
    QTest::newRow("update") << "/api/check_update"
                            << "" << QByteArray("updateTimeout") << none;
    QTest::newRow("config") << "/api/config"
                            << "" << QByteArray("getConfigTimeout") << none;
    QTest::newRow("login") << "/api/login"
                           << "" << QByteArray("loginTimeout") << none;
    QTest::newRow("logout") << "/api/logout"
                            << "" << QByteArray("loginOutTimeout") << none;
    QTest::newRow("balance") << "/api/get_ip_balance"
                             << "" << QByteArray("getUserIpNumsTimeout") << none;
    QTest::newRow("port session tag split")
        << "/api/set_port_session"
        << "40001:1:1.2.3.4" << QByteArray("setPortSessionTimeout")
        << QVariant(QStringLiteral("40001"));
    QTest::newRow("free") << "/api/freed_proxy_port"
                          << "" << QByteArray("freePortTimeout") << none;
    QTest::newRow("free one") << "/api/del_port_session"
                              << "40001" << QByteArray("freeOnePortTimeout") << none;
    QTest::newRow("line list http") << "/i/get_line_list"
                                    << "all" << QByteArray("getLineListTimeout") << QVariant(false);
    QTest::newRow("line list socks")
        << "/v2/get_line_list"
        << "auto" << QByteArray("getLineListTimeout") << QVariant(false);
    QTest::newRow("area") << "/v2/get_area_list"
                          << "" << QByteArray("getAreaListTimeout") << none;
    QTest::newRow("port check") << "/api/check_port_status"
                                << "1" << QByteArray("getCheckPortStatusApiTimeout") << none;
    QTest::newRow("favourites") << "/api/fetch_collect_ips"
                                << "" << QByteArray("getFavoriteListApiTimeout") << none;
    QTest::newRow("add favourite") << "/api/add_collect_ip"
                                   << "sn" << QByteArray("addFavoriteListTimeout") << none;
    QTest::newRow("del favourite") << "/api/del_collect_ip"
                                   << "sn" << QByteArray("delFavoriteListTimeout") << none;
    QTest::newRow("today") << "/v2/get_today_info"
                           << "0" << QByteArray("getTodayListTimeout") << none;
    QTest::newRow("static") << "/api/get_static_line"
                            << "" << QByteArray("getStaticProxyListTimeout") << none;
    QTest::newRow("advert position")
        << "/api/advert"
        << "3" << QByteArray("activitiesTimeout") << QVariant(QStringLiteral("3"));
    QTest::newRow("partner") << "/api/get_partner_info"
                             << "" << QByteArray("getPartnerInfoTimeout") << none;
    QTest::newRow("asn") << "/v2/get_asn_list"
                         << "" << QByteArray("getAsnListTimeout") << none;
    QTest::newRow("return") << "/api/return_ip"
                            << "40001" << QByteArray("returnIpTimeout") << none;
    QTest::newRow("notice") << "/api/bulletin"
                            << "" << QByteArray("getNoticeInfoTimeOut") << none;
    QTest::newRow("today api: none") << "/api/get_today_info"
                                     << "3" << QByteArray() << none;
    QTest::newRow("batch: none") << "/api/batch_set_port_session"
                                 << "all" << QByteArray() << none;
    QTest::newRow("auto login: none") << "/api/auto_login"
                                      << "" << QByteArray() << none;
    QTest::newRow("check ip: none") << "/api/check_ip"
                                    << "" << QByteArray() << none;
}

void TestReplyRoutes::timeoutSignals()
{
    QFETCH(QString, path);
    QFETCH(QString, tag);
    QFETCH(QByteArray, signal);
    QFETCH(QVariant, argument);

    TestEnv env;
    Controller c(AppEnvironment{env.programDir(), env.documentsDir(), Deployment::defaults()});
    TimeoutSpies spies(&c);
    // At least 21 spies, so a scan that found too few signals fails here rather than letting empty
    // rows pass.
    QVERIFY(spies.spies.size() >= 21);
    // A rotation's request ("auto") times out while its rotation runs.
    c.setIsStartProgramAutoProxy(true);
    c.dealReplyTimeOut(keyOf(path, tag));
    if (signal.isEmpty()) {
        QCOMPARE(spies.total(), 0);
        return;
    }
    // Exactly one signal in all, and it must be the named one.
    QCOMPARE(spies.total(), 1);
    QSignalSpy &spy = *spies.spies.at(signal);
    QCOMPARE(spy.count(), 1);
    if (argument.isValid())
        QCOMPARE(spy.at(0).value(0), argument);
}

void TestReplyRoutes::timeoutOfUnknownKeyIsOnlyLogged()
{
    TestEnv env;
    Controller c(AppEnvironment{env.programDir(), env.documentsDir(), Deployment::defaults()});
    TimeoutSpies spies(&c);
    LogCapture log;
    // An unknown path logs "dealReplyTimeOut api invailed" together with "<key> timeout". The
    // batch path has the LogPath action and logs "<path> time out" instead, so the first message
    // appears only once.
    c.dealReplyTimeOut(keyOf(QStringLiteral("/api/nothing")));
    c.dealReplyTimeOut(keyOf(QStringLiteral("/api/batch_set_port_session"), QStringLiteral("all")));
    QCOMPARE(spies.total(), 0);
    QCOMPARE(log.count(QStringLiteral("dealReplyTimeOut api invailed")), 1);
    QVERIFY(log.messages().contains(QStringLiteral("/api/batch_set_port_session time out")));
    QVERIFY(log.messages().contains(keyOf(QStringLiteral("/api/nothing")) +
                                    QStringLiteral(" timeout")));
}

// A request that is sent again when it fails (here the notices): time-outs and network
// errors count alike, and only an answer ends the run of failures. Three re-sends in a
// row, then the status says false, also for every later request of the run that fails.
void TestReplyRoutes::failuresStopResendsAfterThree_data()
{
    // The kind of each of five failures in a row: true means a network error, false a time-out.
    QTest::addColumn<QList<bool>>("afterNetworkError");
    QTest::newRow("time-outs") << QList<bool>{false, false, false, false, false};
    QTest::newRow("network errors") << QList<bool>{true, true, true, true, true};
    QTest::newRow("mixed") << QList<bool>{false, true, false, true, false};
}

void TestReplyRoutes::failuresStopResendsAfterThree()
{
    QFETCH(QList<bool>, afterNetworkError);
    TestEnv env;
    Controller c(AppEnvironment{env.programDir(), env.documentsDir(), Deployment::defaults()});
    QSignalSpy timeouts(&c, &Controller::getNoticeInfoTimeOut);
    QSignalSpy status(&c, &Controller::getNoticeStatus);
    const QString key = keyOf(QStringLiteral("/api/bulletin"));
    // The first three failures are each re-sent, which shows as three time-out signals and no
    // status yet.
    for (int i = 0; i < 3; ++i)
        c.dealReplyTimeOut(key, afterNetworkError.at(i));
    QCOMPARE(timeouts.count(), 3);
    QCOMPARE(status.count(), 0);
    // The fourth failure in a row stops re-sending: no new time-out signal, and the status carries
    // false, 0, 0, an empty string and 0.
    c.dealReplyTimeOut(key, afterNetworkError.at(3));
    QCOMPARE(timeouts.count(), 3);
    QCOMPARE(status.count(), 1);
    QCOMPARE(status.at(0), (QVariantList{false, 0, 0, QString(), 0}));
    // A later request of the run (a user action or a timer asked) is not sent again
    // either: it fails at once.
    c.dealReplyTimeOut(key, afterNetworkError.at(4));
    QCOMPARE(timeouts.count(), 3);
    QCOMPARE(status.count(), 2);
    // An answer ends the run.
    c.routeReply(key, R"({"code":0,"ret_data":[]})");
    QCOMPARE(status.count(), 3);
    for (int i = 0; i < 4; ++i)
        c.dealReplyTimeOut(key, afterNetworkError.at(i));
    QCOMPARE(timeouts.count(), 6);
    QCOMPARE(status.count(), 4);
    // An unreadable body is no answer.
    c.routeReply(key, "<html>");
    c.dealReplyTimeOut(key, afterNetworkError.at(0));
    // After the unreadable body the run is still at its limit, so this failure is not re-sent.
    QCOMPARE(timeouts.count(), 6);
    // Requests that are not sent again keep their signal every time.
    QSignalSpy ports(&c, &Controller::freePortTimeout);
    for (int i = 0; i < 5; ++i)
        c.dealReplyTimeOut(keyOf(QStringLiteral("/api/freed_proxy_port")), afterNetworkError.at(i));
    // All five freed_proxy_port failures fire freePortTimeout, with no limit.
    QCOMPARE(ports.count(), 5);
}

// Which requests share a run: a bind counts by its port (its re-send has a tag of its
// own), and of the requests of one run on their way side by side only the last to fail
// is sent again.
void TestReplyRoutes::resendRuns()
{
    TestEnv env;
    Controller c(AppEnvironment{env.programDir(), env.documentsDir(), Deployment::defaults()});
    QSignalSpy binds(&c, &Controller::setPortSessionTimeout);
    QSignalSpy bindStatus(&c, &Controller::setPortSessionStatus);
    // Bind keys use the engine's API base, with the tag "port:flag:ip".
    const QString engine = c.getEngineApiBase() + QStringLiteral("/api/set_port_session|");
    // Four failures, all re-sent (four signals). Port 40001 has now failed three times, counting
    // flags 1 and 0 and the network error alike, while 40002 has failed once.
    c.dealReplyTimeOut(engine + QStringLiteral("40001:1:203.0.113.5"));
    c.dealReplyTimeOut(engine + QStringLiteral("40001:0:203.0.113.5"));
    c.dealReplyTimeOut(engine + QStringLiteral("40002:0:203.0.113.6"));
    c.dealReplyTimeOut(engine + QStringLiteral("40001:0:203.0.113.5"), true);
    QCOMPARE(binds.count(), 4);
    // Port 40001's fourth failure gives up: no signal, and one false status with the engine
    // message.
    c.dealReplyTimeOut(engine + QStringLiteral("40001:0:203.0.113.5"));
    QCOMPARE(binds.count(), 4);
    QCOMPARE(bindStatus.count(), 1);
    QCOMPARE(bindStatus.at(0).at(0).toBool(), false);
    QCOMPARE(bindStatus.at(0).at(1).toString(),
             QStringLiteral("Binding the port failed: the proxy engine did not answer."));
    // The other port's run goes on.
    c.dealReplyTimeOut(engine + QStringLiteral("40002:0:203.0.113.6"));
    QCOMPARE(binds.count(), 5);

    // Two area requests on their way (the start-up asks twice): the first to fail waits
    // for the second, whose failure alone is sent again.
    QSignalSpy areas(&c, &Controller::getAreaListTimeout);
    QSignalSpy areaStatus(&c, &Controller::getAreaListStatus);
    const QString area = keyOf(QStringLiteral("/v2/get_area_list"));
    // Two requestPosted emissions mark two area requests on their way, so the time-out that
    // follows is not the last of them.
    emit c.transport()->requestPosted(area);
    emit c.transport()->requestPosted(area);
    c.dealReplyTimeOut(area);
    QCOMPARE(areas.count(), 0);
    c.dealReplyTimeOut(area, true);
    QCOMPARE(areas.count(), 1);
    for (int i = 0; i < 2; ++i) {
        emit c.transport()->requestPosted(area);
        c.dealReplyTimeOut(area);
    }
    QCOMPARE(areas.count(), 2);
    QCOMPARE(areaStatus.count(), 1);
    QCOMPARE(areaStatus.at(0).at(0).toBool(), false);
    QVERIFY(!areaStatus.at(0).at(1).toString().isEmpty());

    // The rotation's requests, each with its own number, are one run: the fourth failure
    // in a row gives up, whichever request it was.
    c.setIsStartProgramAutoProxy(true);
    QSignalSpy lines(&c, &Controller::getLineListTimeout);
    QSignalSpy rotation(&c, &Controller::getLineListForAutoStatus);
    // The key is built from the Controller's own line-list domain and API path, so it reaches the
    // line-list time-out row. Each request's tag comes from rotationTag with a different number.
    const QString lineList = c.getWebDomain4Line() + c.getLineListApi() + QLatin1Char('|');
    for (int i = 0; i < 4; ++i)
        c.dealReplyTimeOut(lineList + LineListReply::rotationTag(quint64(i)));
    // Four differently tagged rotation failures share one run: three re-sends and one false status
    // from getLineListForAutoStatus.
    QCOMPARE(lines.count(), 3);
    QCOMPARE(rotation.count(), 1);
    QCOMPARE(rotation.at(0).at(0).toBool(), false);
}

// Any JSON object is Object whatever its fields' types hold. An empty object and any array are
// Ignored. A body that does not parse is NotJson, from empty or HTML text to huge inputs.
void TestReplyRoutes::bodies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("kind");
    QTest::newRow("envelope") << QByteArray(R"({"code":0,"msg":"ok","ret_data":{}})")
                              << int(ReplyBody::Object);
    QTest::newRow("wrong types") << QByteArray(R"({"code":"zero","msg":7,"ret_data":[1,2]})")
                                 << int(ReplyBody::Object);
    QTest::newRow("empty object") << QByteArray("{}") << int(ReplyBody::Ignored);
    QTest::newRow("array") << QByteArray(R"([{"code":0}])") << int(ReplyBody::Ignored);
    QTest::newRow("empty array") << QByteArray("[]") << int(ReplyBody::Ignored);
    QTest::newRow("empty body") << QByteArray() << int(ReplyBody::NotJson);
    QTest::newRow("html") << QByteArray("<html>502 Bad Gateway</html>") << int(ReplyBody::NotJson);
    QTest::newRow("truncated") << QByteArray(R"({"code":0,"msg":)") << int(ReplyBody::NotJson);
    QTest::newRow("scalar") << QByteArray("0") << int(ReplyBody::NotJson);
    QTest::newRow("nul bytes") << QByteArray("{\0\0}", 4) << int(ReplyBody::NotJson);
    QTest::newRow("deep nesting") << QByteArray(100000, '[') << int(ReplyBody::NotJson);
    QTest::newRow("huge garbage") << QByteArray(8 * 1024 * 1024, 'x') << int(ReplyBody::NotJson);
}

void TestReplyRoutes::bodies()
{
    QFETCH(QByteArray, body);
    QFETCH(int, kind);
    // An empty decipher function: the config path is never deciphered.
    const ReplyBody parsed = ReplyBody::parse(keyOf(QStringLiteral("/api/config")), body, {});
    QCOMPARE(int(parsed.kind), kind);
    // The parse error is set exactly when the body is NotJson, so Ignored bodies parse without
    // error.
    QCOMPARE(parsed.kind == ReplyBody::NotJson, parsed.error != QJsonParseError::NoError);
}

void TestReplyRoutes::portSessionBodyIsDeciphered()
{
    TextCipher cipher;
    cipher.setKey("TestKey123456");
    // The decipher step handed to parse, used only for keys on the port-session path.
    auto decipher = [&cipher](const QByteArray &token) { return cipher.decrypt(token); };
    const QString key =
        keyOf(QStringLiteral("/api/set_port_session"), QStringLiteral("40001:1:ip"));

    // The enciphered envelope comes back as an object with its message intact.
    const ReplyBody ok =
        ReplyBody::parse(key, cipher.encrypt(R"({"code":0,"msg":"success"})"), decipher);
    QCOMPARE(int(ok.kind), int(ReplyBody::Object));
    QCOMPARE(ok.object.value(QStringLiteral("msg")).toString(), QStringLiteral("success"));
    // A clear JSON body is not a token of this key.
    QCOMPARE(int(ReplyBody::parse(key, R"({"code":0})", decipher).kind), int(ReplyBody::NotJson));
    // A token of another key deciphers to noise.
    TextCipher other;
    other.setKey("AnotherKey000");
    QCOMPARE(int(ReplyBody::parse(key, other.encrypt(R"({"code":0})"), decipher).kind),
             int(ReplyBody::NotJson));
    // Other endpoints are never deciphered.
    QCOMPARE(int(ReplyBody::parse(keyOf(QStringLiteral("/api/config")), R"({"code":0})", {}).kind),
             int(ReplyBody::Object));
}

void TestReplyRoutes::controllerRoutesBodies()
{
    TestEnv env;
    Controller c(AppEnvironment{env.programDir(), env.documentsDir(), Deployment::defaults()});
    QSignalSpy jsonError(&c, &Controller::jsonError);
    LogCapture log;

    // Text that is not JSON returns no route, raises jsonError once and logs the parse error.
    QVERIFY(!c.routeReply(keyOf(QStringLiteral("/api/config")), "not json"));
    QCOMPARE(jsonError.count(), 1);
    QVERIFY(log.contains(QStringLiteral("dealJsonData error:")));

    // Empty objects and arrays are dropped silently, with no jsonError and no unknown-path log.
    QVERIFY(!c.routeReply(keyOf(QStringLiteral("/api/config")), "{}"));
    QVERIFY(!c.routeReply(keyOf(QStringLiteral("/api/config")), "[]"));
    QCOMPARE(jsonError.count(), 1);
    QVERIFY(!log.contains(QStringLiteral("api is invailed")));

    // A readable body on an unknown path returns null and logs "api is invailed".
    QVERIFY(!c.routeReply(keyOf(QStringLiteral("/api/nothing")), R"({"code":0})"));
    QVERIFY(log.contains(QStringLiteral("api is invailed")));

    QVERIFY(c.routeReply(keyOf(QStringLiteral("/api/anchor_log")), R"({"code":0,"msg":"m"})"));
    QVERIFY(log.contains(QStringLiteral("dealPushAnchorLog:")));

    // Clears the log so the check below sees only the today reply's lines.
    log.clear();
    QVERIFY(c.routeReply(keyOf(QStringLiteral("/v2/get_today_info"), QStringLiteral("0")),
                         R"({"code":0})"));
    QVERIFY(log.contains(QStringLiteral("replyObject:")));
}

QTEST_MAIN(TestReplyRoutes)
#include "tst_replyroutes.moc"
