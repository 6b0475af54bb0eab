// The favourites through the Controller: the requests, the merge of a fetch with the today
// lines, the add and remove answers and their failures, on a fake transport.
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>

#include <memory>

#include "core/controller.h"
#include "fakeclock.h"
#include "faketransport.h"
#include "model/proxyserverinfo.h"
#include "model/userinfo.h"
#include "recordingparts.h"
#include "service/linesessionid.h"
#include "testenv.h"

namespace {

// Fixed "now" in seconds; the FakeClock starts here and every row's bind_time is kNow minus an
// age, so ages are fixed offsets. For example, an age of 3 * 86400 is three days old and an age of
// 50 falls within the day.
constexpr qint64 kNow = 1700000000;

// A list of texts from literals.
QStringList strings(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list << QString::fromLatin1(text);
    return list;
}

// QList::value returns nullptr for an index out of range, and qobject_cast passes null through, so
// a missing line comes back as null instead of failing an assert.
ProxyServerInfo *lineAt(const QList<QObject *> &list, int index)
{
    return qobject_cast<ProxyServerInfo *>(list.value(index));
}

// Keeps list order, so a comparison against the result checks order as well as content; every
// entry must be a ProxyServerInfo for the getIp call.
QStringList ipsOf(const QList<QObject *> &list)
{
    QStringList ips;
    for (QObject *o : list)
        ips << qobject_cast<ProxyServerInfo *>(o)->getIp();
    return ips;
}

} // namespace

// Each test slot starts with a fresh Controller built in init(). That Controller has a fake
// transport, a fake clock and recording parts. Server answers are injected through route() with no
// network, and what the Controller sent is read back from m_transport->requests.
class TestFavorites : public QObject
{
    Q_OBJECT

    TestEnv m_env;
    // The Controller is given raw pointers to the transport and the clock, so these must outlive
    // c; cleanup() destroys c first for that reason.
    std::unique_ptr<RecordingParts> m_parts;
    std::unique_ptr<FakeTransport> m_transport;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<Controller> c;

    // Encrypts a plain sn with the Controller's own text cipher, so rows and today lines carry sn
    // tokens in the form the Controller reads back.
    QString token(const QString &plain) const
    {
        return QString::fromLatin1(c->getTextCipher().encrypt(plain.toUtf8()));
    }

    // A favourite row; thisDevice gives it this device's session id.
    QJsonObject row(const QString &ip, const QString &snToken, qint64 age, bool thisDevice = true,
                    const QString &status = QStringLiteral("Online"),
                    const QString &remark = QString(), int type = 0) const
    {
        // bind_time is sent as a JSON double, kNow - age. session_id is built by LineSessionId::of
        // from the cipher, the sn token and this Controller's uuid, so the row counts as this
        // device's; any other text, here "elsewhere", makes it another device's.
        return QJsonObject{{QStringLiteral("bind_time"), double(kNow - age)},
                           {QStringLiteral("sn"), snToken},
                           {QStringLiteral("session_id"),
                            thisDevice
                                ? LineSessionId::of(c->getTextCipher(), snToken, c->getUuid())
                                : QStringLiteral("elsewhere")},
                           {QStringLiteral("country"), QStringLiteral("DE")},
                           {QStringLiteral("state"), QStringLiteral("Berlin")},
                           {QStringLiteral("city"), QStringLiteral("Berlin")},
                           {QStringLiteral("postal"), QStringLiteral("10115")},
                           {QStringLiteral("isp"), QStringLiteral("Example Net")},
                           {QStringLiteral("iso"), QStringLiteral("DE")},
                           {QStringLiteral("server"), QStringLiteral("server-token-as-sent")},
                           {QStringLiteral("type"), type},
                           {QStringLiteral("status"), status},
                           {QStringLiteral("ip"), ip},
                           {QStringLiteral("remark"), remark}};
    }

    // The reply key is the web domain, the path, '|' and a tag. The tag is the sn for add, remove
    // and remark answers, and empty in fetchReply. dealReplyTimeOut in timeouts() takes a key of
    // the same shape.
    void route(const QString &path, const QString &tag, const QByteArray &body)
    {
        c->routeReply(c->getWebDomain() + path + QLatin1Char('|') + tag, body);
    }
    void route(const QString &path, const QString &tag, const QJsonObject &obj)
    {
        route(path, tag, QJsonDocument(obj).toJson(QJsonDocument::Compact));
    }
    // Code 0 is the success answer. ret_data is left out only when rows is Undefined; a default
    // QJsonValue is Null and would still be inserted.
    void fetchReply(const QJsonValue &rows, int code = 0)
    {
        QJsonObject obj{{QStringLiteral("code"), code},
                        {QStringLiteral("msg"), QStringLiteral("m")}};
        if (!rows.isUndefined())
            obj.insert(QStringLiteral("ret_data"), rows);
        route(QStringLiteral("/api/fetch_collect_ips"), QString(), obj);
    }
    // Body of an add, remove or remark answer: only the code field, 0 for success.
    static QJsonObject code(int value) { return QJsonObject{{QStringLiteral("code"), value}}; }

    // Parented to the test object, so lines outlive the Controller of one test slot. The bind time
    // kNow - 50 is newer than any favourite row aged 100 or more, and well inside a day.
    ProxyServerInfo *todayLine(const QString &ip, const QString &snToken, bool online = true)
    {
        auto *line = new ProxyServerInfo(this);
        line->setIp(ip);
        line->setSn(snToken);
        line->setBindTime(int(kNow - 50));
        line->setOnLine(online);
        return line;
    }

    // Counts the recorded requests to write the today list, so a test can tell which answers touch
    // that file.
    int saves() const { return m_parts->log.count(QStringLiteral("saveTodayListSoon")); }

private slots:
    // QtTest runs this before every test function and every data row. The fakes are made before
    // the Controller because it keeps their pointers. The Controller then gets the country maps, a
    // local web domain used in every reply key, and a signed-in user name on the UserInfo
    // singleton.
    void init()
    {
        m_parts = std::make_unique<RecordingParts>();
        m_transport = std::make_unique<FakeTransport>();
        m_clock = std::make_unique<FakeClock>(kNow);
        ControllerParts parts = m_parts->parts();
        useRealLineLists(parts); // the real favourites and the lists around them
        parts.transport = m_transport.get();
        parts.clock = m_clock.get();
        c = std::make_unique<Controller>(m_env.appEnvironment(), parts);
        c->initCountryNameMapEn();
        c->initCountryNameMapCn();
        c->setWebDomain(QStringLiteral("https://127.0.0.1:9"));
        UserInfo::getInstance()->setUserName(QStringLiteral("alice@example.test"));
    }
    // Reverse order of init(): the Controller goes before the objects it points to.
    void cleanup()
    {
        c.reset();
        m_transport.reset();
        m_clock.reset();
        m_parts.reset();
    }

    // Each request: its path, its parts in order and its tag.
    void requests_data()
    {
        // fields holds the sent form fields as "key=value", compared in the order they were sent.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("tag");
        // A fetch sends no fields and an empty tag; the others tag the request with the sn so its
        // answer can be routed back to it.
        QTest::newRow("fetch") << "fetch"
                               << "/api/fetch_collect_ips" << QStringList() << QString();
        QTest::newRow("add") << "add"
                             << "/api/add_collect_ip" << strings({"sn=S1", "ip=1.2.3.4"}) << "S1";
        QTest::newRow("remove") << "del"
                                << "/api/del_collect_ip" << strings({"sn=S1", "ip=1.2.3.4"})
                                << "S1";
        QTest::newRow("remark") << "update"
                                << "/api/update_collect_ip"
                                << strings({"sn=S1", "ip=1.2.3.4", "remark=shop"}) << "S1";
    }
    // Each operation must send exactly one request to the web domain plus its path. The add is
    // expected to return true here because no favourite has been fetched yet.
    void requests()
    {
        QFETCH(QString, operation);
        QFETCH(QString, path);
        QFETCH(QStringList, fields);
        QFETCH(QString, tag);
        const QString sn = QStringLiteral("S1"), ip = QStringLiteral("1.2.3.4");
        if (operation == QLatin1String("fetch"))
            c->getFavoriteList();
        else if (operation == QLatin1String("add"))
            QVERIFY(c->addFavoriteList(sn, ip));
        else if (operation == QLatin1String("del"))
            c->delFavoriteList(sn, ip);
        else
            c->updateFavoriteList(sn, ip, QStringLiteral("shop"));
        QCOMPARE(m_transport->requests.size(), 1);
        const FakeTransport::Request r = m_transport->requests.at(0);
        QCOMPARE(r.url, c->getWebDomain() + path);
        QStringList sent;
        for (const auto &f : r.fields)
            sent << f.first + QLatin1Char('=') + f.second;
        QCOMPARE(sent, fields);
        QCOMPARE(r.requestTag, tag);
    }

    // A row becomes a line as the backend described it; "server" stays as it came.
    void lineFromRow()
    {
        // The fetch answer must emit this status once with true and the success text. The spy is
        // created before fetchReply because the answer is handled inside route().
        QSignalSpy status(c.get(), &Controller::getFavoriteListStatus);
        QJsonObject r = row(QStringLiteral("9.9.9.1"), token(QStringLiteral("sn-a")), 100, true,
                            QStringLiteral("Offline"), QStringLiteral("my note"), 3);
        r.insert(QStringLiteral("server_region"), QStringLiteral("eu"));
        // Rows older than a day stay: favourites have no age limit.
        QJsonObject old = row(QStringLiteral("9.9.9.2"), token(QStringLiteral("sn-b")), 3 * 86400);
        // The string entry is not an object and yields no line: two lines come from three entries.
        fetchReply(QJsonArray{QStringLiteral("not a row"), r, old});
        QCOMPARE(status.size(), 1);
        QCOMPARE(status.at(0).at(0).toBool(), true);
        QCOMPARE(status.at(0).at(1).toString(), QStringLiteral("Refresh favorite list success"));
        const QList<QObject *> list = c->getFavoriteProxyServerInfo();
        // Bind times kNow-100 and kNow-3*86400: the newer row is listed first.
        QCOMPARE(ipsOf(list), strings({"9.9.9.1", "9.9.9.2"})); // latest bind first
        ProxyServerInfo *line = lineAt(list, 0);
        QCOMPARE(line->getId(), 1);
        // The line's proxy IP is the row's "server" text unchanged.
        QCOMPARE(line->getProxyIp(), QStringLiteral("server-token-as-sent"));
        QCOMPARE(line->getBindType(), 3);
        // The row carries no auth field, yet the line is expected to report auth type 1.
        QCOMPARE(line->getAuthType(), 1);
        QCOMPARE(line->getRemark(), QStringLiteral("my note"));
        QCOMPARE(line->getRegion(), QStringLiteral("eu"));
        QCOMPARE(line->getZip(), QStringLiteral("10115"));
        // Status "Offline" maps to off-line; a row has no port, so the bind port stays 0.
        QCOMPARE(line->getOnLine(), false);
        QCOMPARE(line->getBindPort(), 0);
        QCOMPARE(line->getBindTime(), int(kNow - 100));
        QCOMPARE(line->getIsExpired(), false);
        QCOMPARE(line->getIsFromOtherDevice(), false);
        // Only a range is checked, so the exact ping value is not fixed by the test.
        QVERIFY(line->getPing() >= 20 && line->getPing() <= 99);
        QVERIFY(!line->getCountryEn().isEmpty());
        // The three-day-old row is kept but marked expired; the row aged 100 seconds is not.
        QCOMPARE(lineAt(list, 1)->getIsExpired(), true);
        QCOMPARE(saves(), 0); // the fetch writes no file
    }

    // Two rows of one sn (tokens differ, the plain sn is the same).
    void snMerge_data()
    {
        QTest::addColumn<bool>("firstThisDevice");
        QTest::addColumn<bool>("secondThisDevice");
        QTest::addColumn<QString>("ip");
        QTest::newRow("only the second of this device") << false << true << "7.7.7.2";
        QTest::newRow("only the first of this device") << true << false << "7.7.7.1";
        QTest::newRow("both of this device: the later") << true << true << "7.7.7.2";
        QTest::newRow("neither: the first") << false << false << "7.7.7.1";
    }
    void snMerge()
    {
        QFETCH(bool, firstThisDevice);
        QFETCH(bool, secondThisDevice);
        QFETCH(QString, ip);
        const QString plain = QStringLiteral("sn-same");
        fetchReply(QJsonArray{row(QStringLiteral("7.7.7.1"), token(plain), 10, firstThisDevice),
                              row(QStringLiteral("7.7.7.2"), token(plain), 20, secondThisDevice)});
        QCOMPARE(ipsOf(c->getFavoriteProxyServerInfo()), QStringList{ip});
    }

    // The favourite of a today IP is that today object: it takes the favourite's id and
    // remark and shows its star; a bind of the today line shows in both lists.
    void mergedFavoriteIsTheTodayLine()
    {
        // twin has the same IP as today but another sn; only today, the first today line of the
        // IP, may stand in for the favourite.
        ProxyServerInfo *today = todayLine(QStringLiteral("8.8.8.1"), token(QStringLiteral("t1")));
        ProxyServerInfo *twin = todayLine(QStringLiteral("8.8.8.1"), token(QStringLiteral("t2")));
        // Id 40 is a marker: after the fetch the line must carry the favourite's id instead.
        today->setId(40);
        c->setProxyTodayServerInfoList({today, twin});
        fetchReply(QJsonArray{row(QStringLiteral("5.5.5.5"), token(QStringLiteral("f0")), 5),
                              row(QStringLiteral("8.8.8.1"), token(QStringLiteral("f1")), 500, true,
                                  QStringLiteral("Online"), QStringLiteral("kept")),
                              // Another favourite of the same IP: the line is listed once.
                              row(QStringLiteral("8.8.8.1"), token(QStringLiteral("f2")), 600, true,
                                  QStringLiteral("Online"), QStringLiteral("other"))});
        const QList<QObject *> list = c->getFavoriteProxyServerInfo();
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.count(today), 1); // the first today line of the IP
        QCOMPARE(list.count(twin), 0);
        QCOMPARE(today->getId(), 1);
        QCOMPARE(today->getRemark(), QStringLiteral("kept"));
        QCOMPARE(today->getIsFavorite(), true);
        // Merging into a today line during a fetch still writes no file.
        QCOMPARE(saves(), 0);
        // Start port, port count and the program proxy port must be set, and the port list built,
        // before a bind to 40002 can be dealt with.
        c->setStartPort(40000);
        c->setPortNum(4);
        c->setPortForProgrameProxy(39990);
        c->createPortInfoList();
        c->dealAllAndTodayProxyList(QStringLiteral("8.8.8.1"), 40002, false, true);
        QCOMPARE(today->getBindPort(), 40002);
        // The favourites list holds the same pointer as the today list, so a bind made through the
        // today lists shows here without a copy.
        QCOMPARE(qobject_cast<ProxyServerInfo *>(list.at(list.indexOf(today)))->getBindPort(),
                 40002);
    }

    void addRefusedForAListedSn()
    {
        const QString sn = token(QStringLiteral("sn-x"));
        fetchReply(QJsonArray{row(QStringLiteral("4.4.4.4"), sn, 5)});
        // Cleared so that only requests made by the adds are counted.
        m_transport->requests.clear();
        // Refused because the sn is already a favourite: returns false and sends nothing.
        QCOMPARE(c->addFavoriteList(sn, QStringLiteral("4.4.4.4")), false);
        QVERIFY(m_transport->requests.isEmpty());
        // Same IP with another sn is accepted, so the check is by sn, not by IP.
        QCOMPARE(c->addFavoriteList(token(QStringLiteral("sn-y")), QStringLiteral("4.4.4.4")),
                 true);
        QCOMPARE(m_transport->requests.size(), 1);
    }

    // Two today lines of one sn: both starred, saved and put in front, the later first.
    void addPutsEveryTodayLineOfTheSnInFront()
    {
        const QString sn = token(QStringLiteral("sn-two"));
        fetchReply(QJsonArray{row(QStringLiteral("1.1.1.1"), token(QStringLiteral("o")), 5)});
        ProxyServerInfo *a = todayLine(QStringLiteral("2.2.2.1"), sn);
        ProxyServerInfo *other = todayLine(QStringLiteral("2.2.2.9"), token(QStringLiteral("z")));
        ProxyServerInfo *b = todayLine(QStringLiteral("2.2.2.2"), sn);
        c->setProxyTodayServerInfoList({a, other, b});
        QSignalSpy changed(c.get(), &Controller::favoriteProxyListChanged);
        // Only the server's answer is injected; no add call precedes it, so the answer alone
        // drives the change, keyed by its sn tag.
        route(QStringLiteral("/api/add_collect_ip"), sn, code(0));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toBool(), true);
        // The second argument is 1 for an add answer; the remove answer below reports 0.
        QCOMPARE(changed.at(0).at(1).toInt(), 1);
        // a and b have the same bind time kNow-50. b, later in the today list, comes first, and
        // both go ahead of the fetched 1.1.1.1.
        QCOMPARE(ipsOf(c->getFavoriteProxyServerInfo()),
                 strings({"2.2.2.2", "2.2.2.1", "1.1.1.1"}));
        QVERIFY(a->getIsFavorite() && b->getIsFavorite() && !other->getIsFavorite());
        // One write of the today list per add answer.
        QCOMPARE(saves(), 1);
    }

    // A remove for an sn listed twice takes both and unstars the merged today line.
    void removeTakesEveryFavoriteOfTheSn()
    {
        const QString sn = token(QStringLiteral("sn-dup"));
        ProxyServerInfo *a = todayLine(QStringLiteral("3.3.3.1"), sn);
        ProxyServerInfo *b = todayLine(QStringLiteral("3.3.3.2"), sn);
        c->setProxyTodayServerInfoList({a, b});
        fetchReply(QJsonArray{row(QStringLiteral("3.3.3.1"), sn, 5),
                              row(QStringLiteral("6.6.6.6"), token(QStringLiteral("keep")), 9)});
        route(QStringLiteral("/api/add_collect_ip"), sn, code(0));
        QCOMPARE(c->getFavoriteProxyServerInfo().size(), 3);
        QSignalSpy changed(c.get(), &Controller::favoriteProxyListChanged);
        // The add answer already saved once, so the remove is counted from here.
        const int savesBefore = saves();
        route(QStringLiteral("/api/del_collect_ip"), sn, code(0));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toBool(), true);
        QCOMPARE(changed.at(0).at(1).toInt(), 0);
        QCOMPARE(ipsOf(c->getFavoriteProxyServerInfo()), strings({"6.6.6.6"}));
        QVERIFY(!a->getIsFavorite() && !b->getIsFavorite());
        QCOMPARE(saves(), savesBefore + 1);
        // A remove only unstars the today lines; it never drops them from the today list.
        QCOMPARE(c->getProxyTodayServerInfoList().size(), 2); // the today lines stay
    }

    void removeAllOffline_data()
    {
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QStringList>("removed");
        QTest::newRow("no offline favourite") << strings({"Online", "Online"}) << QStringList();
        QTest::newRow("two of three, in list order")
            << strings({"Offline", "Online", "Offline"}) << strings({"10.0.0.0", "10.0.0.2"});
    }
    void removeAllOffline()
    {
        QFETCH(QStringList, statuses);
        QFETCH(QStringList, removed);
        QJsonArray rows;
        // Rows 10.0.0.i are aged 10 + i, so bind times fall with i and list order is row order,
        // which gives the expected order of remove requests.
        for (int i = 0; i < statuses.size(); ++i)
            rows.append(row(QStringLiteral("10.0.0.%1").arg(i), token(QStringLiteral("s%1").arg(i)),
                            10 + i, true, statuses.at(i)));
        fetchReply(rows);
        m_transport->requests.clear();
        c->delAllOfflineFavoriteList();
        QStringList sent;
        for (const FakeTransport::Request &r :
             m_transport->to(QStringLiteral("/api/del_collect_ip")))
            sent << r.field(QStringLiteral("ip"));
        QCOMPARE(sent, removed);
        // No request other than the removes may be sent.
        QCOMPARE(m_transport->requests.size(), removed.size());
    }

    // Refused answers report false and change nothing; unreadable ones change nothing.
    void failures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("signal"); // the status signal that reports false, if any
        QTest::newRow("fetch refused")
            << "/api/fetch_collect_ips" << QByteArray(R"({"code":1,"msg":"no"})")
            << "getFavoriteListStatus";
        QTest::newRow("fetch without rows")
            << "/api/fetch_collect_ips" << QByteArray(R"({"code":0,"ret_data":{"a":1}})")
            << "getFavoriteListStatus";
        QTest::newRow("fetch code of the wrong type")
            << "/api/fetch_collect_ips" << QByteArray(R"({"code":"0","ret_data":[]})")
            << "getFavoriteListStatus";
        QTest::newRow("fetch not JSON") << "/api/fetch_collect_ips" << QByteArray("<html>") << "";
        QTest::newRow("add refused")
            << "/api/add_collect_ip" << QByteArray(R"({"code":2})") << "favoriteProxyListChanged";
        QTest::newRow("remove refused")
            << "/api/del_collect_ip" << QByteArray(R"({"code":2})") << "favoriteProxyListChanged";
        QTest::newRow("remark refused") << "/api/update_collect_ip" << QByteArray(R"({"code":2})")
                                        << "updateFavoriteListStatus";
        QTest::newRow("remove not JSON") << "/api/del_collect_ip" << QByteArray("{") << "";
    }
    void failures()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, signal);
        // The favourite of sn is merged with a today line, so a failure that changed anything
        // would show on the star as well as on the list.
        const QString sn = token(QStringLiteral("sn-f"));
        ProxyServerInfo *today = todayLine(QStringLiteral("4.3.2.1"), sn);
        c->setProxyTodayServerInfoList({today});
        fetchReply(QJsonArray{row(QStringLiteral("4.3.2.1"), sn, 5),
                              row(QStringLiteral("4.3.2.2"), token(QStringLiteral("g")), 6)});
        const QList<QObject *> before = c->getFavoriteProxyServerInfo();
        QSignalSpy listStatus(c.get(), &Controller::getFavoriteListStatus);
        QSignalSpy changed(c.get(), &Controller::favoriteProxyListChanged);
        QSignalSpy remark(c.get(), &Controller::updateFavoriteListStatus);
        QSignalSpy jsonError(c.get(), &Controller::jsonError);
        route(path, sn, body);
        // The lists are compared pointer by pointer, so even rebuilding the same lines would fail.
        QCOMPARE(c->getFavoriteProxyServerInfo(), before);
        QCOMPARE(today->getIsFavorite(), true);
        QCOMPARE(saves(), 0);
        // A body that is not JSON reports jsonError and no status signal; a readable refusal
        // reports a status and no jsonError.
        QCOMPARE(jsonError.size(), signal.isEmpty() ? 1 : 0);
        // QSignalSpy::value(0) returns an empty list when nothing was emitted, so this is sound
        // for rows with no signal.
        const QList<QVariant> args =
            signal == QLatin1String("getFavoriteListStatus")      ? listStatus.value(0)
            : signal == QLatin1String("favoriteProxyListChanged") ? changed.value(0)
                                                                  : remark.value(0);
        QCOMPARE(listStatus.size() + changed.size() + remark.size(), signal.isEmpty() ? 0 : 1);
        if (!signal.isEmpty())
            QCOMPARE(args.value(0).toBool(), false);
        // Only the "fetch refused" body contains "no"; its msg must come through as the second
        // argument.
        if (signal == QLatin1String("getFavoriteListStatus") && body.contains("no"))
            QCOMPARE(args.at(1).toString(), QStringLiteral("no"));
    }

    // A bind time no line can hold (an int of seconds) reads as none: the favourite is an
    // expired one, never a time cut to some other value.
    void bindTimesNoLineCanHold_data()
    {
        // 2147483648 is one past the largest int, 2147483647; 3.4e9 and ±1e300 are further out of
        // range.
        QTest::addColumn<double>("bindTime");
        QTest::newRow("year 2077") << 3.4e9;
        QTest::newRow("just past int") << 2147483648.0;
        QTest::newRow("huge") << 1e300;
        QTest::newRow("huge negative") << -1e300;
    }
    void bindTimesNoLineCanHold()
    {
        QFETCH(double, bindTime);
        // Age 0 is overwritten by the next insert; only bindTime reaches the Controller.
        QJsonObject r = row(QStringLiteral("9.9.9.1"), token(QStringLiteral("sn-a")), 0);
        r.insert(QStringLiteral("bind_time"), bindTime);
        fetchReply(QJsonArray{r});
        ProxyServerInfo *line = lineAt(c->getFavoriteProxyServerInfo(), 0);
        QVERIFY(line);
        QCOMPARE(line->getBindTime(), 0);
        QVERIFY(line->getIsExpired());
    }

    // Rows of the wrong types give lines of empty texts, never a crash.
    void rowsOfWrongTypes()
    {
        // Three entries: an object whose fields have the wrong types, a null and the number 7.
        // Only the object yields a line, and its numeric ip reads as an empty text.
        fetchReply(QJsonArray{QJsonObject{{QStringLiteral("ip"), 5},
                                          {QStringLiteral("sn"), QJsonArray{}},
                                          {QStringLiteral("type"), QStringLiteral("3")},
                                          {QStringLiteral("bind_time"), QStringLiteral("x")}},
                              QJsonValue(), 7});
        QCOMPARE(c->getFavoriteProxyServerInfo().size(), 1);
        QCOMPARE(lineAt(c->getFavoriteProxyServerInfo(), 0)->getIp(), QString());
    }

    void timeouts_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("signal");
        QTest::newRow("fetch") << "/api/fetch_collect_ips"
                               << "getFavoriteListApiTimeout";
        QTest::newRow("add") << "/api/add_collect_ip"
                             << "addFavoriteListTimeout";
        QTest::newRow("remove") << "/api/del_collect_ip"
                                << "delFavoriteListTimeout";
        QTest::newRow("remark: only logged") << "/api/update_collect_ip" << QString();
    }
    void timeouts()
    {
        QFETCH(QString, path);
        QFETCH(QString, signal);
        QSignalSpy fetch(c.get(), &Controller::getFavoriteListApiTimeout);
        QSignalSpy add(c.get(), &Controller::addFavoriteListTimeout);
        QSignalSpy del(c.get(), &Controller::delFavoriteListTimeout);
        // The key has the same shape route() builds, here with tag "sn". A remark timeout must
        // raise none of these three signals.
        c->dealReplyTimeOut(c->getWebDomain() + path + QStringLiteral("|sn"));
        QCOMPARE(fetch.size(), signal == QLatin1String("getFavoriteListApiTimeout") ? 1 : 0);
        QCOMPARE(add.size(), signal == QLatin1String("addFavoriteListTimeout") ? 1 : 0);
        QCOMPARE(del.size(), signal == QLatin1String("delFavoriteListTimeout") ? 1 : 0);
    }

    void remarkEditorData()
    {
        // Stores the sn and IP for the remark editor and reads them back unchanged.
        c->saveTempData(QStringLiteral("S9"), QStringLiteral("9.8.7.6"));
        QCOMPARE(c->getCurrentSn(), QStringLiteral("S9"));
        QCOMPARE(c->getCurrentIp(), QStringLiteral("9.8.7.6"));
        QSignalSpy remark(c.get(), &Controller::updateFavoriteListStatus);
        // A code-0 answer tagged with that sn reports success once on the remark status.
        route(QStringLiteral("/api/update_collect_ip"), QStringLiteral("S9"), code(0));
        QCOMPARE(remark.size(), 1);
        QCOMPARE(remark.at(0).at(0).toBool(), true);
    }
};

// Runs the slots with a core application and no GUI. The moc include is needed because a Q_OBJECT
// class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestFavorites)
#include "tst_favorites.moc"
