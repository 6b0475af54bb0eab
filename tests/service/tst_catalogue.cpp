#include <QtTest>

#include <QCryptographicHash>
#include <QJsonArray>

#include "core/controller.h"
#include "lineips.h"
#include "model/proxyipcoolingitem.h"
#include "model/proxyserverinfo.h"
#include "model/userinfo.h"
#include "recordingparts.h"
#include "service/httptransport.h"
#include "service/linesessionid.h"
#include "testenv.h"

namespace {

// Keeps the default deployment but redirects the hosts; the s5 and http path tails let hostVariant
// and hourlyRefreshOrder tell the two catalogue hosts apart.
AppEnvironment environmentOf(const TestEnv &env)
{
    AppEnvironment app;
    app.programDir = env.programDir();
    app.documentsDir = env.documentsDir();
    app.deployment = Deployment::defaults();
    app.deployment.catalogueHostSocks = QStringLiteral("https://127.0.0.1:1/s5");
    app.deployment.catalogueHostHttp = QStringLiteral("https://127.0.0.1:1/http");
    // The hourly refresh's traffic balance request goes nowhere either.
    app.deployment.accountHost = QStringLiteral("https://127.0.0.1:1/account");
    return app;
}

// Area reply in the server's envelope: code (0 by default), msg and a data array of countries
// without states, with code and name the same text.
QJsonObject areaReply(const QStringList &codes, int code = 0)
{
    QJsonArray data;
    for (const QString &c : codes)
        data.append(QJsonObject{{QStringLiteral("code"), c},
                                {QStringLiteral("name"), c},
                                {QStringLiteral("state_list"), QJsonArray()}});
    return QJsonObject{{QStringLiteral("code"), code},
                       {QStringLiteral("msg"), QStringLiteral("m")},
                       {QStringLiteral("data"), data}};
}

// Enciphers with the controller under test, because dealProxyServerInfoV2 keeps sn and server as
// received and replyLineFields deciphers them with that same cipher.
QJsonObject lineRow(const Controller &c, const QString &ip, const QString &sn)
{
    return QJsonObject{
        {QStringLiteral("country"), QStringLiteral("US")},
        {QStringLiteral("ip"), ip},
        {QStringLiteral("sn"), QString::fromLatin1(c.getTextCipher().encrypt(sn.toUtf8()))},
        {QStringLiteral("server"),
         QString::fromLatin1(c.getTextCipher().encrypt(QByteArrayLiteral("gw.test:9000")))}};
}

// A non-zero code carries msg "refused", which the status checks expect back.
QJsonObject lineReply(const QJsonArray &rows, int code = 0)
{
    return QJsonObject{{QStringLiteral("code"), code},
                       {QStringLiteral("msg"), code ? QStringLiteral("refused") : QString()},
                       {QStringLiteral("data"), rows}};
}

} // namespace

class TestCatalogue : public QObject
{
    Q_OBJECT

    TestEnv m_env;
    // Records the calls and saved files of the parts handed to the controller; tests read its log
    // and listFiles.
    std::unique_ptr<RecordingParts> m_parts;
    std::unique_ptr<Controller> c;

private slots:
    void init()
    {
        m_parts = std::make_unique<RecordingParts>();
        c = std::make_unique<Controller>(environmentOf(m_env), m_parts->parts());
        // Loads the name tables that labels and line country names are read from.
        c->initCountryNameMapEn();
        c->initCountryNameMapCn();
        // The rotation answers below answer a running rotation.
        c->setIsStartProgramAutoProxy(true);
    }
    void cleanup()
    {
        // The controller goes first, the reverse of construction order, so it never outlives the
        // parts it was built with.
        c.reset();
        m_parts.reset();
    }

    void areaReplyBuildsTreeAndCache()
    {
        // A reference into the recorder, so its size reflects saves made later.
        const QList<QJsonObject> &saved = m_parts->listFiles.savedAreaLists;
        QSignalSpy status(c.get(), &Controller::getAreaListStatus);
        const QJsonObject reply =
            areaReply({QStringLiteral("US"), QStringLiteral("tm"), QStringLiteral("GB")});
        // false marks a fresh reply, which is saved; true, as below, marks one read from the
        // cache.
        c->dealAreaList(reply, false);
        QCOMPARE(status.size(), 1);
        QCOMPARE(status.at(0).at(0).toBool(), true);
        QCOMPARE(status.at(0).at(1).toString(), QString());
        // tm is dropped and the labels are sorted, GB before US.
        QCOMPARE(c->getCountryNameListNoLimit(),
                 (QStringList{QStringLiteral("[GB] United Kiongdom"),
                              QStringLiteral("[US] United States of America")}));
        // The item list keeps reply order, so its first entry is US, whose Chinese name
        // replyLineFields also expects.
        QCOMPARE(c->getCountryItemList().at(0).nameCn, QStringLiteral("美國 "));
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.at(0), reply);
        // The cached copy is read without being written again.
        c->dealAreaList(reply, true);
        QCOMPARE(saved.size(), 1);
    }

    void badAreaReplyKeepsTree_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<bool>("status");
        // Status is false only when code is missing or non-zero; the other bad shapes report
        // success but change nothing.
        QTest::newRow("code not 0") << areaReply({QStringLiteral("JP")}, 3) << false;
        QTest::newRow("no code") << QJsonObject{{QStringLiteral("data"), QJsonArray()}} << false;
        QTest::newRow("empty data") << areaReply({}) << true;
        QTest::newRow("data not an array")
            << QJsonObject{{QStringLiteral("code"), 0},
                           {QStringLiteral("data"), QStringLiteral("x")}}
            << true;
        QTest::newRow("only skipped countries")
            << areaReply({QStringLiteral("CX"), QStringLiteral("im")}) << true;
    }
    void badAreaReplyKeepsTree()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(bool, status);
        const QList<QJsonObject> &saves = m_parts->listFiles.savedAreaLists;
        // A good reply first, so there is a tree and one save to compare against.
        c->dealAreaList(areaReply({QStringLiteral("US")}), false);
        QCOMPARE(saves.size(), 1);
        QSignalSpy spy(c.get(), &Controller::getAreaListStatus);
        c->dealAreaList(reply, false);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toBool(), status);
        // The message stays empty even for the row whose msg is "m".
        QCOMPARE(spy.at(0).at(1).toString(), QString());
        // The tree (and so the line list's country filter) survives, and the cache is
        // not overwritten with nothing.
        QCOMPARE(c->getCountryNameListNoLimit(),
                 QStringList{QStringLiteral("[US] United States of America")});
        QCOMPARE(saves.size(), 1);
    }

    void limitAppliesToTheLists()
    {
        c->dealAreaList(
            areaReply({QStringLiteral("US"), QStringLiteral("JP"), QStringLiteral("SA")}), true);
        // With a comma list, the limited lists shrink to 2 of 3 while the NoLimit ones ignore it.
        c->setLimitCountryCode(QStringLiteral("US,JP"));
        QCOMPARE(c->getCountryNameList().size(), 2);
        QCOMPARE(c->searchCountryNameList(QString()).size(), 2);
        QCOMPARE(c->getCountryNameListNoLimit().size(), 3);
        QCOMPARE(c->searchCountryNameListNoLimit(QStringLiteral("saudi")).size(), 1);
        // "all" in lower case lifts the limit again.
        c->setLimitCountryCode(QStringLiteral("all"));
        QCOMPARE(c->getCountryNameList().size(), 3);
    }

    void flagUrlIsBesideTheProgram()
    {
        QCOMPARE(c->getCountryImageUrl(QStringLiteral("[HK] China-Hongkong")),
                 QUrl::fromLocalFile(m_env.programDir() + QStringLiteral("/country_image/HK.png")));
    }

    void flagsShipBesideTheProgram()
    {
        AppEnvironment env = environmentOf(m_env);
        // Points at the directory the build produced, so the flags checked are the files shipped
        // beside the program.
        env.programDir = TestEnv::builtProgramDir();
        // Built from the environment alone, without the recording parts.
        Controller built(env);
        for (const char *name : {"US", "[GB] United Kiongdom", "[HK] China-Hongkong", "jp"}) {
            const QUrl url = built.getCountryImageUrl(QLatin1String(name));
            // Each form, plain code, label and lower-case code, must resolve to a non-empty file.
            QVERIFY2(QFileInfo(url.toLocalFile()).size() > 0, qPrintable(url.toString()));
        }
        QVERIFY(QFile::exists(env.programDir + QStringLiteral("/country_image/README.md")));
    }

    void hostVariant()
    {
        // The default host variant uses the v2 path.
        QCOMPARE(c->getLineListApi(), QStringLiteral("/v2/get_line_list"));
        // false selects the http host together with the /i/ path; true restores the s5 host and
        // v2.
        c->changeResDomain(false);
        QCOMPARE(c->getWebDomain4Line(), QStringLiteral("https://127.0.0.1:1/http"));
        QCOMPARE(c->getLineListApi(), QStringLiteral("/i/get_line_list"));
        c->changeResDomain(true);
        QCOMPARE(c->getWebDomain4Line(), QStringLiteral("https://127.0.0.1:1/s5"));
        QCOMPARE(c->getLineListApi(), QStringLiteral("/v2/get_line_list"));
    }

    void hourlyRefreshOrder_data()
    {
        QTest::addColumn<bool>("byIp");
        QTest::addColumn<QStringList>("calls");
        // By-IP accounts skip the flow balance request; the traffic row appends it last.
        const QStringList byIpCount{QStringLiteral("post:/s5/v2/get_area_list"),
                                    QStringLiteral("getAsnList"), QStringLiteral("getZipList")};
        QTest::newRow("by IP count") << true << byIpCount;
        QTest::newRow("by traffic")
            << false
            << (byIpCount + QStringList{QStringLiteral("post:/account/api/get_flow_balance")});
    }
    void hourlyRefreshOrder()
    {
        QFETCH(bool, byIp);
        QFETCH(QStringList, calls);
        CallLog &log = m_parts->log;
        // The requests that leave join the parts' calls in one order.
        connect(c->transport(), &HttpTransport::requestPosted, this, [&log](const QString &key) {
            log.record("post", QUrl(key.section(QLatin1Char('|'), 0, 0)).path());
        });
        c->setIsAuthByIp(byIp);
        c->refreshCatalogueHourly();
        QCOMPARE(log.calls, calls);
    }

    // Where a reply goes for each flag combination, and what the status says.
    void replyPlacement_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<bool>("append");
        QTest::addColumn<bool>("batch");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("lineList");
        QTest::addColumn<QStringList>("batchList");
        QTest::addColumn<QString>("autoLine");
        QTest::addColumn<int>("batchBinds");

        // old is the line already listed, fresh the two lines of the reply under test, oldAuto the
        // earlier rotation line.
        const QStringList old{QStringLiteral("10.0.0.1")};
        const QStringList fresh{QStringLiteral("10.0.1.1"), QStringLiteral("10.0.1.2")};
        const QStringList both = old + fresh;
        const QString oldAuto = QStringLiteral("10.9.9.9");
        // On success, the earlier batch entry b is gone in every row that does not refill the
        // batch list.
        QTest::newRow("all") << "all" << false << false << 0 << fresh << QStringList() << oldAuto
                             << 0;
        QTest::newRow("all append")
            << "all" << true << false << 0 << both << QStringList() << oldAuto << 0;
        // A batching all reply fills the batch list, leaves the main list alone and binds once
        // through batchSetPortSessionV2; append makes no difference.
        QTest::newRow("all batch") << "all" << false << true << 0 << old << fresh << oldAuto << 1;
        QTest::newRow("all append batch")
            << "all" << true << true << 0 << old << fresh << oldAuto << 1;
        // The rotation takes the last line of the reply, 10.0.1.2.
        QTest::newRow("auto") << "auto" << false << false << 0 << old << QStringList()
                              << fresh.last() << 0;
        // A rotation reply while a batch waits takes its line and leaves the batch waiting.
        QTest::newRow("auto batch")
            << "auto" << false << true << 0 << old << QStringList() << fresh.last() << 0;
        // An unknown tag changes no list or rotation line but still reports on the rotation
        // status.
        QTest::newRow("other tag")
            << "x" << false << false << 0 << old << QStringList() << oldAuto << 0;
        // On failure the list, the batch list and the rotation line stay as they were, though a
        // failing batch reply still logs one bind.
        QTest::newRow("all failed") << "all" << false << false << 1 << old
                                    << QStringList{QStringLiteral("b")} << oldAuto << 0;
        QTest::newRow("batch failed") << "all" << false << true << 1 << old
                                      << QStringList{QStringLiteral("b")} << oldAuto << 1;
        QTest::newRow("auto failed") << "auto" << false << false << 1 << old
                                     << QStringList{QStringLiteral("b")} << oldAuto << 0;
    }
    void replyPlacement()
    {
        QFETCH(QString, tag);
        QFETCH(bool, append);
        QFETCH(bool, batch);
        QFETCH(int, code);
        QFETCH(QStringList, lineList);
        QFETCH(QStringList, batchList);
        QFETCH(QString, autoLine);
        QFETCH(int, batchBinds);

        // Earlier state: one line in the list, one in the batch list, one rotation line.
        c->dealProxyServerInfoV2(
            lineReply({lineRow(*c, QStringLiteral("10.0.0.1"), QStringLiteral("a"))}),
            QStringLiteral("all"));
        c->dealProxyServerInfoV2(
            lineReply({lineRow(*c, QStringLiteral("10.9.9.9"), QStringLiteral("z"))}),
            QStringLiteral("auto"));
        c->setIsBatchSet(true);
        c->dealProxyServerInfoV2(lineReply({lineRow(*c, QStringLiteral("b"), QStringLiteral("b"))}),
                                 QStringLiteral("all"));
        QCOMPARE(ipsOf(c->getProxyAllServerInfoListForBatch()), QStringList{QStringLiteral("b")});

        // The flags as a getLineList call sets them (its send goes nowhere here).
        c->getLineList(QString(), QString(), QString(), QString(), QString(), QString(), QString(),
                       20, append, batch);
        QCOMPARE(c->getIsAppend(), append);
        QCOMPARE(c->getIsBatchSet(), batch);
        // Drops the setup calls so that only binds made by the reply under test are counted.
        m_parts->log.calls.clear();
        QSignalSpy allStatus(c.get(), &Controller::getLineListStatus);
        QSignalSpy autoStatus(c.get(), &Controller::getLineListForAutoStatus);

        c->dealProxyServerInfoV2(
            lineReply({lineRow(*c, QStringLiteral("10.0.1.1"), QStringLiteral("s1")),
                       lineRow(*c, QStringLiteral("10.0.1.2"), QStringLiteral("s2"))},
                      code),
            tag);

        QCOMPARE(ipsOf(c->getProxyServerInfo()), lineList);
        QCOMPARE(ipsOf(c->getProxyAllServerInfoListForBatch()), batchList);
        QVERIFY(c->getAutoProxyLine());
        QCOMPARE(c->getAutoProxyLine()->getIp(), autoLine);
        QCOMPARE(m_parts->log.count(QStringLiteral("batchSetPortSessionV2")), batchBinds);
        // all replies report on getLineListStatus with ok, append and message; every other tag, x
        // included, reports on the rotation status with ok and message.
        if (tag == QLatin1String("all")) {
            QCOMPARE(allStatus.size(), 1);
            QCOMPARE(autoStatus.size(), 0);
            QCOMPARE(allStatus.at(0).at(0).toBool(), code == 0);
            QCOMPARE(allStatus.at(0).at(1).toBool(), append);
            QCOMPARE(allStatus.at(0).at(2).toString(),
                     code ? QStringLiteral("refused") : QString());
        } else {
            QCOMPARE(allStatus.size(), 0);
            QCOMPARE(autoStatus.size(), 1);
            QCOMPARE(autoStatus.at(0).at(0).toBool(), code == 0);
            QCOMPARE(autoStatus.at(0).at(1).toString(),
                     code ? QStringLiteral("refused") : QString());
        }
    }

    void replyLineFields()
    {
        c->dealProxyServerInfoV2(
            lineReply({lineRow(*c, QStringLiteral("203.0.113.7"), QStringLiteral("sn-7")),
                       lineRow(*c, QStringLiteral("10.1.2"), QStringLiteral("sn-8"))}),
            QStringLiteral("all"));
        QCOMPARE(c->getProxyServerInfo().size(), 2);
        auto *a = qobject_cast<ProxyServerInfo *>(c->getProxyServerInfo().at(0));
        auto *b = qobject_cast<ProxyServerInfo *>(c->getProxyServerInfo().at(1));
        // Ids are positions within the reply.
        QCOMPARE(a->getId(), 0);
        QCOMPARE(b->getId(), 1);
        // The last two parts of a four-part IP are masked; 10.1.2 has three parts and gets an
        // empty hidden form.
        QCOMPARE(a->getHideIp(), QStringLiteral("203.0.***.***"));
        QCOMPARE(b->getHideIp(), QString());
        QCOMPARE(a->getCountryEn(), QStringLiteral("United States of America"));
        QCOMPARE(a->getCountryCn(), QStringLiteral("美國 "));
        // Both tokens are kept as received and still decipher.
        QCOMPARE(c->getTextCipher().decrypt(a->getSn().toUtf8()), QByteArrayLiteral("sn-7"));
        QCOMPARE(c->getTextCipher().decrypt(a->getProxyIp().toUtf8()),
                 QByteArrayLiteral("gw.test:9000"));
        // The session id is the MD5 hex of the plain sn followed by the controller uuid;
        // LineSessionId::of yields the same from the enciphered sn.
        QCOMPARE(a->getSessionId(),
                 QString::fromLatin1(
                     QCryptographicHash::hash(QByteArrayLiteral("sn-7") + c->getUuid().toUtf8(),
                                              QCryptographicHash::Md5)
                         .toHex()));
        QCOMPARE(a->getSessionId(),
                 LineSessionId::of(c->getTextCipher(), a->getSn(), c->getUuid()));
        QVERIFY(a->getOnLine());
        QVERIFY(a->getIsFromOtherDevice());
        QCOMPARE(a->getBindPort(), 0);
        // Ping is only required to fall between 20 and 99.
        QVERIFY(a->getPing() >= 20 && a->getPing() < 100);
        // Lines are created without a QObject parent.
        QVERIFY(!a->parent());

        // An appended page restarts its ids at 0.
        c->getLineList(QString(), QString(), QString(), QString(), QString(), QString(), QString(),
                       20, true);
        // The page is appended, so the list grows to 3 while the new line's id is 0 again rather
        // than 2.
        c->dealProxyServerInfoV2(
            lineReply({lineRow(*c, QStringLiteral("198.51.100.1"), QStringLiteral("x"))}),
            QStringLiteral("all"));
        QCOMPARE(c->getProxyServerInfo().size(), 3);
        QCOMPARE(qobject_cast<ProxyServerInfo *>(c->getProxyServerInfo().at(2))->getId(), 0);
    }

    void busyIpsAreDropped()
    {
        // A today line (other sn) and a cooling entry of any age, by exact IP text.
        auto *today = new ProxyServerInfo(c.get());
        today->setIp(QStringLiteral("203.0.113.7"));
        c->setProxyTodayServerInfoList({today});
        c->setProxyIpCoolingList({ProxyIpCoolingItem{QStringLiteral("198.51.100.9"), 0}});
        const QJsonArray rows{
            lineRow(*c, QStringLiteral("203.0.113.7"), QStringLiteral("other-sn")),
            lineRow(*c, QStringLiteral("198.51.100.9"), QStringLiteral("s")),
            lineRow(*c, QStringLiteral("198.51.100.90"), QStringLiteral("s")),
            lineRow(*c, QStringLiteral("10.1.2"), QStringLiteral("s"))};
        // The today IP is dropped although its sn differs, and so is the cooling IP.
        c->dealProxyServerInfoV2(lineReply(rows), QStringLiteral("all"));
        QCOMPARE(ipsOf(c->getProxyServerInfo()),
                 (QStringList{QStringLiteral("198.51.100.90"), QStringLiteral("10.1.2")}));
        c->setIsBatchSet(true);
        // The batch list gets the same filter.
        c->dealProxyServerInfoV2(lineReply(rows), QStringLiteral("all"));
        QCOMPARE(ipsOf(c->getProxyAllServerInfoListForBatch()),
                 (QStringList{QStringLiteral("198.51.100.90"), QStringLiteral("10.1.2")}));
        // The rotation is not filtered here.
        c->setIsBatchSet(false);
        c->dealProxyServerInfoV2(lineReply({rows.at(0)}), QStringLiteral("auto"));
        QCOMPARE(c->getAutoProxyLine()->getIp(), QStringLiteral("203.0.113.7"));
    }

    void badRowsDoNotStopTheOthers()
    {
        // A number, an object of wrong types, a row whose sn does not decipher, and one good row.
        const QJsonArray rows{QJsonValue(42),
                              QJsonObject{{QStringLiteral("ip"), 5},
                                          {QStringLiteral("sn"), QJsonObject()},
                                          {QStringLiteral("server_region"), QJsonArray()}},
                              QJsonObject{{QStringLiteral("ip"), QStringLiteral("10.0.0.3")},
                                          {QStringLiteral("sn"), QStringLiteral("%%%")}},
                              lineRow(*c, QStringLiteral("10.0.0.4"), QStringLiteral("ok"))};
        QSignalSpy spy(c.get(), &Controller::getLineListStatus);
        c->dealProxyServerInfoV2(lineReply(rows), QStringLiteral("all"));
        QCOMPARE(spy.size(), 1);
        QVERIFY(spy.at(0).at(0).toBool());
        // The number is dropped, the wrong-typed row stays with an empty IP, and success is still
        // reported.
        QCOMPARE(ipsOf(c->getProxyServerInfo()),
                 (QStringList{QString(), QStringLiteral("10.0.0.3"), QStringLiteral("10.0.0.4")}));
        auto *bad = qobject_cast<ProxyServerInfo *>(c->getProxyServerInfo().at(1));
        // Ids follow the reply index, counting the dropped number: the %%% row is third in the
        // reply, so its id is 2.
        QCOMPARE(bad->getId(), 2);
        // Its sn does not decipher, so no session id is made; the good row still gets one.
        QVERIFY(bad->getSessionId().isEmpty());
        QVERIFY(!qobject_cast<ProxyServerInfo *>(c->getProxyServerInfo().at(2))
                     ->getSessionId()
                     .isEmpty());
    }

    void emptySuccessEmptiesTheList()
    {
        c->dealProxyServerInfoV2(
            lineReply({lineRow(*c, QStringLiteral("10.0.0.1"), QStringLiteral("a"))}),
            QStringLiteral("all"));
        QSignalSpy spy(c.get(), &Controller::getLineListStatus);
        // Code 0 with no data clears the list and reports success.
        c->dealProxyServerInfoV2(QJsonObject{{QStringLiteral("code"), 0}}, QStringLiteral("all"));
        QCOMPARE(spy.size(), 1);
        QVERIFY(spy.at(0).at(0).toBool());
        QVERIFY(c->getProxyServerInfo().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
