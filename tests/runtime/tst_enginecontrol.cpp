// The engine control against fakes of everything around it: what it hands its neighbours
// and in which order, where the Controller's tests only see the combined effect.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include "binding/portbindings.h"
#include "binding/porttable.h"
#include "fakeclock.h"
#include "faketransport.h"
#include "model/portinfo.h"
#include "model/proxyserverinfo.h"
#include "model/userinfo.h"
#include "recordingparts.h"
#include "runtime/enginecontrol.h"
#include "service/accountrequests.h"
#include "service/cataloguelines.h"
#include "service/heldlines.h"
#include "testenv.h"
#include "teststate.h"

namespace {

// The relays of the other owners, recording into the parts' log.
class RecordingRelays : public PortBindings, public CatalogueLines, public AccountRequests
{
public:
    // Every relay call is written into the same CallLog the recording parts use, so relay calls
    // and part calls interleave in one ordered list that the tests compare.
    explicit RecordingRelays(CallLog &log) : m_log(log) {}

    QSet<QString> busyLineIps() const override { return {}; }
    bool getIsAuthByIp() const override { return true; }
    void clearSignInLists() override { m_log.record("clearSignInLists"); }
    void freeProxyPortLocal(const QString &ports) override
    {
        m_log.record("freeProxyPortLocal", ports);
    }
    void freeAllProxyPortLocal() override { m_log.record("freeAllProxyPortLocal"); }
    // Hands out pointers to this object's own members, so whatever the engine binds through these
    // lists lands in ports, today and extraction, where the tests inspect it directly.
    LocalBinding::Lists bindingLists() override
    {
        LocalBinding::Lists lists;
        lists.ports = &ports;
        lists.today = &today;
        lists.extraction = &extraction;
        return lists;
    }
    void checkInvalidBindPort() override { m_log.record("checkInvalidBindPort"); }
    void releaseForEngineStop() override { m_log.record("releaseForEngineStop"); }
    // Adds both lists, then the line of each port entry; each entry in ports is cast to PortInfo.
    void collectHeldLines(HeldLines &held) const override
    {
        held.add(today);
        held.add(extraction);
        for (QObject *entry : ports.entries())
            held.add(qobject_cast<PortInfo *>(entry)->getLineInfo());
    }

    // These only record the call; balanceNeverBelowZero counts the refreshIpBalanceOnce entries to
    // see whether the balance was asked for again.
    void getUesrIpNumber() override { m_log.record("getUesrIpNumber"); }
    void refreshIpBalanceOnce() override { m_log.record("refreshIpBalanceOnce"); }
    void getUesrFlow() override { m_log.record("getUesrFlow"); }
    // The three strings are kept as one entry so failedStartReportsItself can compare the user,
    // e-mail and text exactly.
    void feedback(const QString &name, const QString &email, const QString &detail) override
    {
        feedbacks.append({name, email, detail});
        m_log.record("feedback");
    }

    const QList<QObject *> &lineList() const override { return catalogue; }
    void clearLineList() override { m_log.record("clearLineList"); }
    const QMap<QString, QString> &getCountryNameMapEn() const override { return namesEn; }
    const QMap<QString, QString> &getCountryNameMapCn() const override { return namesCn; }

    PortTable ports;
    QList<QObject *> today;
    QList<QObject *> extraction;
    QList<QObject *> catalogue;
    // Only "US" is mapped; boundLinesTakeTheClockAndTheCountryNames expects these two names on a
    // line whose country is "US".
    QMap<QString, QString> namesEn{{QStringLiteral("US"), QStringLiteral("United States")}};
    QMap<QString, QString> namesCn{{QStringLiteral("US"), QStringLiteral("美国")}};
    QList<QStringList> feedbacks;

private:
    CallLog &m_log;
};

AppEnvironment environmentOf(const TestEnv &env)
{
    AppEnvironment app = env.appEnvironment();
    app.deployment.localIp = QStringLiteral("127.0.0.1");
    return app;
}

// Members are initialised in declaration order, and later ones use earlier ones: state reads env,
// relays takes parts.log, and engine takes references to all of them. Moving engine above any of
// those would hand it objects that are not yet constructed.
struct OwnerFixture
{
    TestEnv env;
    TestState state{environmentOf(env)};
    FakeTransport transport;
    FakeClock clock;
    RecordingParts parts;
    RecordingRelays relays{parts.log};
    // A reference to the UserInfo singleton rather than a fixture-owned object; the constructor
    // sets name, e-mail and an IP balance of 10 each time a fixture is built.
    UserInfo &user = *UserInfo::getInstance();
    // The same relays object is passed three times, once for each interface it implements.
    EngineControl engine{EngineControl::Shared{state.environment, state.settings, state.identity,
                                               state.hosts, state.session, state.engine,
                                               state.timers, state.textCipher},
                         user,
                         transport,
                         clock,
                         parts.listFiles,
                         relays,
                         relays,
                         relays,
                         EngineControl::Peers{parts.lineLists, parts.lineLists, parts.serviceData,
                                              parts.phoneRelay, parts.programProxy}};

    OwnerFixture()
    {
        user.setUserName(QStringLiteral("owner@kiv.test"));
        user.setEmail(QStringLiteral("mail@kiv.test"));
        user.setIpNums(10);
    }
};

} // namespace

class TstEngineControl : public QObject
{
    Q_OBJECT
private slots:
    void failedStartReportsItself();
    void stopReleasesAfterThePhoneRelay();
    void boundLinesTakeTheClockAndTheCountryNames();
    void balanceNeverBelowZero_data();
    void balanceNeverBelowZero();
};

// No engine in the program folder: the start fails and the account's feedback gets the
// user, the e-mail and the text the window shows.
void TstEngineControl::failedStartReportsItself()
{
    OwnerFixture f;
    // The program folder from TestEnv has no engine installed, so loading fails here and the start
    // below cannot succeed.
    QVERIFY(!f.engine.loadS5Dll());
    QSignalSpy messages(&f.engine, &EngineControl::proxyClientMessage);
    QVERIFY(!f.engine.startProxyV2());
    QCOMPARE(messages.size(), 1);
    const QString text = messages.at(0).at(0).toString();
    // The spy's first argument is the text the window shows; that same string must reach feedback
    // unchanged.
    QVERIFY2(text.startsWith(QLatin1String("Start failed:2:")), qPrintable(text));
    QCOMPARE(f.relays.feedbacks, QList<QStringList>({{QStringLiteral("owner@kiv.test"),
                                                      QStringLiteral("mail@kiv.test"), text}}));
    // The driver files are looked at before anything is started.
    QCOMPARE(f.parts.log.calls,
             QStringList({QStringLiteral("checkDirverIsChanged"), QStringLiteral("feedback")}));
}

// The coalesced saves are written while the lists still hold what they saved; the phones
// hear of the stop before the relay closes (its stop flag set by then); the catalogue's
// list empties before the port sessions are released, with the lists already held from
// their files.
void TstEngineControl::stopReleasesAfterThePhoneRelay()
{
    OwnerFixture f;
    // Marked as running so the hook below can see that isStart has already been cleared when the
    // port sessions are released.
    f.state.engine.isStart = true;
    bool relayFlag = false;
    bool heldAtRelease = false;
    bool stoppedAtRelease = false;
    // Runs at each recorded call and samples the engine's state at two moments: when the relay
    // closes and when the port sessions are released.
    f.parts.log.onCall = [&](const QString &call) {
        if (call == QLatin1String("closePhoneRelay"))
            relayFlag = f.state.engine.stopUdpClient.load();
        if (call == QLatin1String("releaseForEngineStop")) {
            heldAtRelease = f.engine.isTodayListHeldByStop() && f.engine.isStaticListHeldByStop();
            stoppedAtRelease = !f.state.engine.isStart;
        }
    };
    f.engine.stopProxyV2();
    QCOMPARE(
        f.parts.log.calls,
        QStringList({QStringLiteral("flushListSaves"), QStringLiteral("notifyPhonesOffline"),
                     QStringLiteral("stopApiAutoProxy"), QStringLiteral("closePhoneRelay"),
                     QStringLiteral("clearLineList"), QStringLiteral("releaseForEngineStop")}));
    QVERIFY(relayFlag);
    QVERIFY(heldAtRelease);
    QVERIFY(stoppedAtRelease);
}

// The bind time of an engine-bound line is the clock's, its country names the
// catalogue's; it is reported, saved and counted in that order.
void TstEngineControl::boundLinesTakeTheClockAndTheCountryNames()
{
    OwnerFixture f;
    // Bind time 1700001234 is expected back unchanged on the bound line.
    f.clock.set(1700001234);
    const QJsonObject line{{QStringLiteral("country"), QStringLiteral("US")},
                           {QStringLiteral("ip"), QStringLiteral("5.6.7.8")},
                           {QStringLiteral("port"), 40001},
                           {QStringLiteral("check_type"), 1}};
    QSignalSpy status(&f.engine, &EngineControl::getLineListFromLocalStatus);
    QSignalSpy balance(&f.engine, &EngineControl::getUserIpNumsStatus);
    // One line with check_type 1; as the check at the end shows, that kind of line leaves the IP
    // balance untouched.
    f.engine.dealMsgFromLocalUDP(
        QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("code"), 0},
                                                    {QStringLiteral("data"), QJsonArray{line}}})
                              .toJson(QJsonDocument::Compact)));

    // The line reaches today, extraction and ports through the pointers bindingLists handed out.
    QCOMPARE(f.relays.today.size(), 1);
    auto *bound = qobject_cast<ProxyServerInfo *>(f.relays.today.at(0));
    QVERIFY(bound);
    QCOMPARE(bound->getBindTime(), 1700001234);
    QCOMPARE(bound->getCountryEn(), QStringLiteral("United States"));
    QCOMPARE(bound->getCountryCn(), QStringLiteral("美国"));
    QCOMPARE(f.relays.extraction, f.relays.today);
    QVERIFY(f.relays.ports.entry(40001));
    QCOMPARE(f.parts.lineLists.addedToday, QList<ProxyServerInfo *>{bound});
    QCOMPARE(f.parts.log.calls,
             QStringList({QStringLiteral("addTodayList"), QStringLiteral("saveTodayListSoon"),
                          QStringLiteral("checkInvalidBindPort")}));
    // One status signal for the whole message, not one per line.
    QCOMPARE(status.size(), 1);
    // Billed by traffic: the IP balance stays.
    QCOMPARE(balance.size(), 0);
    QCOMPARE(f.user.getIpNums(), 10);
}

// Lines the engine bound and billed by IP count take the balance down, never below 0;
// more than it held means the balance known here was wrong: it is asked for again.
void TstEngineControl::balanceNeverBelowZero_data()
{
    // Trace of "one more than the balance": a balance of 1 minus 2 lines would be -1, so it stops
    // at 0 and refreshIpBalanceOnce is called once. "the last IP" reaches 0 exactly and asks for
    // nothing.
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("after");
    QTest::addColumn<bool>("askedAgain");
    QTest::newRow("paid for") << 3 << 2 << 1 << false;
    QTest::newRow("the last IP") << 2 << 2 << 0 << false;
    QTest::newRow("one more than the balance") << 1 << 2 << 0 << true;
    QTest::newRow("none left") << 0 << 1 << 0 << true;
}

void TstEngineControl::balanceNeverBelowZero()
{
    QFETCH(int, before);
    QFETCH(int, lines);
    QFETCH(int, after);
    QFETCH(bool, askedAgain);
    OwnerFixture f;
    f.user.setIpNums(before);
    QJsonArray data;
    for (int i = 0; i < lines; ++i)
        data.append(QJsonObject{{QStringLiteral("country"), QStringLiteral("US")},
                                {QStringLiteral("ip"), QStringLiteral("5.6.7.%1").arg(i + 1)},
                                {QStringLiteral("port"), 40001 + i},
                                {QStringLiteral("check_type"), 0}});
    QSignalSpy balance(&f.engine, &EngineControl::getUserIpNumsStatus);
    f.engine.dealMsgFromLocalUDP(QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("code"), 0}, {QStringLiteral("data"), data}})
            .toJson(QJsonDocument::Compact)));
    QCOMPARE(f.user.getIpNums(), after);
    // The balance signal fires once in every row, including those where the balance was already 0.
    QCOMPARE(balance.size(), 1);
    QCOMPARE(f.parts.log.count(QStringLiteral("refreshIpBalanceOnce")), askedAgain ? 1 : 0);
}

QTEST_GUILESS_MAIN(TstEngineControl)
#include "tst_enginecontrol.moc"
