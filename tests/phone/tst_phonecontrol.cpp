// The phone owner over real sockets on 127.0.0.1: this test stands where the NSQ client
// process would, receives every datagram the PC sends and sends its own to the relay.
// What the dispatch must not answer is shown by a marker the test has the PC send right
// after: the next datagram is the marker.
#include <QtTest>

#include <QNetworkDatagram>
#include <QUdpSocket>

#include "fakeaccountrequests.h"
#include "model/phoneinfo.h"
#include "model/proxyserverinfo.h"
#include "model/userinfo.h"
#include "phone/phonecontrol.h"
#include "platform/programlauncher.h"
#include "recordingparts.h"
#include "testenv.h"
#include "testports.h"
#include "teststate.h"
#include "testtime.h"

namespace {

// Upper bound for each wait on a datagram; when it passes, next() returns an empty array, which
// also ends the loop in sentUntilMarker.
constexpr int kWaitMs = 10000;
// sentUntilMarker stops at this payload, so it must differ from every datagram the PhoneControl
// itself can send.
const QByteArray kMarker("marker");
// Device code set on the identity by the fixture; it has the nine-digit form startNSQClient
// accepts and appears in the PC topic "kiv_pc_123456789".
const QString kDevice = QStringLiteral("123456789");

// Builds a phone request as compact JSON: the fields of extra first, then info_type and a
// device_info object holding the phone's name and uuid. A key in extra named info_type or
// device_info is overwritten.
QByteArray message(int kind, const QString &name, const QString &uuid,
                   const QJsonObject &extra = {})
{
    QJsonObject o = extra;
    o.insert(QStringLiteral("info_type"), kind);
    o.insert(QStringLiteral("device_info"), QJsonObject{{QStringLiteral("phone_name"), name},
                                                        {QStringLiteral("phone_uuid"), uuid}});
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// The keys every answer carries, written out as the phone app reads them.
QByteArray answer(int kind, bool online, const QString &uuid, const QByteArray &beforeResult = {},
                  const QByteArray &afterResult = {}, const QByteArray &beforePcTopic = {})
{
    // Concatenates bytes, so the expected text fixes the key order. beforePcTopic goes in before
    // pc_topic, beforeResult before result and afterResult after it, each bringing its own comma.
    // For example, answer(5, true, "P1") gives
    // {"info_type":5,"is_online":true,"is_start_program_auto_proxy":false,"pc_topic":"kiv_pc_123456789","phone_topic":"kiv_phone_P1","result":1}.
    return "{\"info_type\":" + QByteArray::number(kind) +
           ",\"is_online\":" + (online ? "true" : "false") +
           ",\"is_start_program_auto_proxy\":false," + beforePcTopic +
           "\"pc_topic\":\"kiv_pc_123456789\",\"phone_topic\":\"kiv_phone_" + uuid.toUtf8() +
           "\"," + beforeResult + "\"result\":1" + afterResult + "}";
}

// Expected program_params_info for a fresh fixture's settings, passed as beforeResult; its
// trailing comma is part of the fragment. auto_switch_time 60 is the default one hour in minutes.
const QByteArray kParams =
    "\"program_params_info\":{\"auto_change_time_zone\":false,\"auto_close\":true,"
    "\"auto_run\":false,\"auto_switch_time\":60,\"city\":\"\",\"country\":\"\","
    "\"delay_time\":30,\"is_start\":false,\"proxy_ip\":\"\",\"proxy_rule\":1,\"state\":\"\"},";
// Expected pc_info of a kind 13 answer or probe, passed as beforePcTopic so pc_topic follows its
// comma.
const QByteArray kPcInfo =
    "\"pc_info\":{\"check_route\":\"http://127.0.0.1:10086/api/check_local\","
    "\"local_ip\":\"127.0.0.1\"},";

} // namespace

// Every test builds its own Fixture, so the phone list, settings and relay socket never carry over
// between tests; only the UserInfo instance is shared across them.
class TstPhoneControl : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        // Members are initialised in declaration order, so the environment comes first, the state
        // built from it next, and the phone last, after everything it is given.
        TestEnv env;
        TestState state{env.appEnvironment()};
        // Records the calls PhoneControl makes into its parts in log.calls, compared as strings
        // such as "changeProxyModel:2".
        RecordingParts parts;
        // The fake account requests write into the same log as parts, so the feedback call and
        // part calls appear in one ordered list.
        FakeAccountRequests account{parts.log};
        PhoneControl phone{PhoneControl::Shared{state.environment, state.settings, state.identity,
                                                state.hosts, state.session, state.engine},
                           *UserInfo::getInstance(), parts.listFiles, parts.programProxy, account};
        QUdpSocket nsq; // where the NSQ client process would be
        // Names of PhoneControl and session signals in firing order, filled by the connections
        // made in the constructor.
        QStringList signalsSeen;

        // Sets the values the answers and calls read: ip_balance 7 in kind 11 answers comes from
        // setIpNums(7), and the user name and email appear in the authorisation feedback call.
        Fixture()
        {
            state.identity.deviceCode = kDevice;
            UserInfo::getInstance()->setIpNums(7);
            UserInfo::getInstance()->setUserName(QStringLiteral("demo@kiv.test"));
            UserInfo::getInstance()->setEmail(QStringLiteral("demo@kiv.test"));
            // note(name) returns a slot that appends name, so each connection records its signal
            // without its arguments.
            const auto note = [this](const char *name) {
                return [this, name] { signalsSeen.append(QLatin1String(name)); };
            };
            QObject::connect(&phone, &PhoneControl::requestControllerByPhone,
                             note("requestControllerByPhone"));
            QObject::connect(&phone, &PhoneControl::allowAuthByPhone, note("allowAuthByPhone"));
            QObject::connect(&phone, &PhoneControl::cancleAuthByPhone, note("cancleAuthByPhone"));
            QObject::connect(&phone, &PhoneControl::autoProxyParamChangeByPhone,
                             note("autoProxyParamChangeByPhone"));
            QObject::connect(&phone, &PhoneControl::startAutoProxyByPhone,
                             note("startAutoProxyByPhone"));
            QObject::connect(&phone, &PhoneControl::stopAutoProxyByPhone,
                             note("stopAutoProxyByPhone"));
            QObject::connect(&phone, &PhoneControl::phoneStatusChanged, note("phoneStatusChanged"));
            QObject::connect(&state.session, &SessionFlags::showPhoneBindChanged,
                             note("showPhoneBindChanged"));
            // The bool goes into the recorded name so tests can tell true and false reports apart.
            QObject::connect(&phone, &PhoneControl::nsqdServerStatus, [this](bool s) {
                signalsSeen.append(s ? QStringLiteral("nsqdServerStatus:true")
                                     : QStringLiteral("nsqdServerStatus:false"));
            });
        }
        // Deletes the PhoneInfo objects the tests made with new and left without a parent; objects
        // that have a parent are left to it.
        ~Fixture()
        {
            for (QObject *o : state.session.phoneInfoList) {
                if (!o->parent())
                    delete o;
            }
        }

        // Binds the test's socket and starts the relay towards it; true once "start" came.
        bool startRelay(int startDelayMs = 0)
        {
            // Port 0 lets the system choose a free port, which localPort then gives to the relay
            // as its target.
            if (!nsq.bind(QHostAddress::LocalHost, 0))
                return false;
            phone.setRelayStartDelay(startDelayMs);
            phone.startRelay(nsq.localPort());
            // The relay's first datagram must be "start"; any other text, or the empty array from
            // a timeout, makes the fixture fail.
            return next() == "start";
        }
        QByteArray next(int timeoutMs = kWaitMs)
        {
            // Polls the event loop until a datagram waits, returning an empty array on timeout.
            if (!QTest::qWaitFor([this] { return nsq.hasPendingDatagrams(); },
                                 TestTime::ms(timeoutMs)))
                return QByteArray();
            return nsq.receiveDatagram().data();
        }
        // The next datagram that is not "start".
        QByteArray nextMessage()
        {
            QByteArray d;
            // The relay may repeat "start" until it hears from the client, so repeats are skipped
            // here.
            do
                d = next();
            while (d == "start");
            return d;
        }
        // What the PC sent before the marker.
        QList<QByteArray> sentUntilMarker()
        {
            // The marker goes out through the PC's own send path, after whatever the step under
            // test sent.
            phone.sendUdpToNsq(QString::fromLatin1(kMarker));
            QList<QByteArray> got;
            // Stops at the marker, which is not kept, or at an empty array after a timeout.
            for (QByteArray d = nextMessage(); d != kMarker && !d.isEmpty(); d = nextMessage())
                got.append(d);
            return got;
        }
        // Sends from the test's socket to the relay, as the NSQ client would.
        void toRelay(const QByteArray &d)
        {
            // Writes to the relay's local socket from the test's socket; the relay takes the
            // sender as its peer, as relayChannel checks with nsqPeerPort.
            nsq.writeDatagram(d, QHostAddress::LocalHost, quint16(phone.relayLocalPort()));
        }
        PhoneInfo *addPhone(const QString &name, const QString &uuid, int port)
        {
            // The uuid is stored with the "kiv_phone_" prefix, matching the phone_topic of
            // answers; the object has no parent, so the destructor deletes it.
            auto *p = new PhoneInfo;
            p->setName(name);
            p->setUuid(QStringLiteral("kiv_phone_") + uuid);
            p->setPort(port);
            state.session.phoneInfoList.append(p);
            return p;
        }
        PhoneInfo *phoneAt(int i)
        {
            // qobject_cast gives null if the entry is not a PhoneInfo.
            return qobject_cast<PhoneInfo *>(state.session.phoneInfoList.at(i));
        }
    };

private slots:
    void dispatchByKindGateAndSender_data();
    void dispatchByKindGateAndSender();
    void programParamsAreChecked_data();
    void programParamsAreChecked();
    void programParamsAnswer();
    void cancelRemovesEveryPhoneOfTheName();
    void startDuringARotationReportsItsStatus();
    void authorisation_data();
    void authorisation();
    void newPhonesTakeTheLowestFreePort();
    void connectAndDisconnect();
    void probe();
    void relayChannel();
    void relayResendsStartUntilItHears();
    void badInput_data();
    void badInput();
    void startNSQClient_data();
    void startNSQClient();
};

// Each row is one text given to dispatch with the controller gate open or closed. It gives the
// datagrams expected before the marker, the part calls, the signals, and a summary of the settings
// and the listed phone.
void TstPhoneControl::dispatchByKindGateAndSender_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("gateOpen");
    QTest::addColumn<QList<QByteArray>>("answers");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("signalNames");
    // phones=N delay=D rule=R online=O lan=L of the listed phone "kiv_phone_P1"
    QTest::addColumn<QString>("after");

    // Summary of the untouched state: one phone, delay 30, rule 1, offline, not on the LAN.
    const QString unchanged = QStringLiteral("phones=1 delay=30 rule=1 online=0 lan=0");
    const QString listed = QStringLiteral("P1");
    const QString other = QStringLiteral("X9");
    // Kind 4 payload with delay 20 and rule 2. For a listed sender it changes both settings and
    // passes the rule on as changeProxyModel:2.
    const QJsonObject setParams{
        {QStringLiteral("program_params_info"),
         QJsonObject{{QStringLiteral("delay_time"), 20}, {QStringLiteral("proxy_rule"), 2}}}};
    // Kind 14 payload marking the phone on the LAN; for a listed sender the summary becomes
    // online=1 lan=1.
    const QJsonObject lan{
        {QStringLiteral("phone_info"),
         QJsonObject{{QStringLiteral("is_lan"), true}, {QStringLiteral("is_wifi"), true}}}};
    using L = QList<QByteArray>;
    const L none;

    struct Sender
    {
        const char *tag;
        QString uuid;
    };
    // Each open row is added once for P1, the listed phone, and once for X9, which no phone holds.
    // The helpers below keep answers, calls and signals only for the listed sender, and give the
    // unchanged summary otherwise.
    for (const Sender &s : {Sender{"listed", listed}, Sender{"unlisted", other}}) {
        const bool isListed = s.uuid == listed;
        const auto row = [&](const char *kind) -> QTestData & {
            return QTest::addRow("open %s %s", kind, s.tag);
        };
        const auto only = [&](const L &a) { return isListed ? a : L(); };
        const auto onlyCalls = [&](const QStringList &c) { return isListed ? c : QStringList(); };
        const auto onlyAfter = [&](const QString &a) { return isListed ? a : unchanged; };

        // Kind 1 draws no answer and only raises the controller request signal, for listed and
        // unlisted senders alike.
        row("1") << message(1, QStringLiteral("Pixel"), s.uuid) << true << none << QStringList()
                 << QStringList{QStringLiteral("requestControllerByPhone")} << unchanged;
        // Kind 3 answers with the current program parameters and changes nothing.
        row("3") << message(3, QStringLiteral("Pixel"), s.uuid) << true
                 << only({answer(3, true, s.uuid, kParams)}) << QStringList() << QStringList()
                 << unchanged;
        row("4") << message(4, QStringLiteral("Pixel"), s.uuid, setParams) << true
                 << only({answer(4, true, s.uuid)})
                 << onlyCalls({QStringLiteral("changeProxyModel:2")})
                 << onlyCalls({QStringLiteral("autoProxyParamChangeByPhone")})
                 << onlyAfter(QStringLiteral("phones=1 delay=20 rule=2 online=0 lan=0"));
        // Kind 5 starts the rotation through the part; kind 6 below stops it. Both send the plain
        // answer to a listed sender.
        row("5") << message(5, QStringLiteral("Pixel"), s.uuid) << true
                 << only({answer(5, true, s.uuid)})
                 << onlyCalls({QStringLiteral("startAutoProxy:,,,,,,")})
                 << onlyCalls({QStringLiteral("startAutoProxyByPhone")}) << unchanged;
        row("6") << message(6, QStringLiteral("Pixel"), s.uuid) << true
                 << only({answer(6, true, s.uuid)}) << onlyCalls({QStringLiteral("stopAutoProxy")})
                 << onlyCalls({QStringLiteral("stopAutoProxyByPhone")}) << unchanged;
        // Kind 11 answers with the user's ip_balance, 7 from the fixture, placed after result.
        row("11") << message(11, QStringLiteral("Pixel"), s.uuid) << true
                  << only({answer(11, true, s.uuid, {}, ",\"user_info\":{\"ip_balance\":7}")})
                  << QStringList() << QStringList() << unchanged;
        // By the listed phone's own name: the Part removes by name.
        row("12") << message(12, QStringLiteral("Alice"), s.uuid) << true
                  << only({answer(12, true, s.uuid)})
                  << onlyCalls({QStringLiteral("savePhoneInfoList")})
                  << onlyCalls({QStringLiteral("cancleAuthByPhone")})
                  << onlyAfter(QStringLiteral("phones=0"));
        // Kind 13 answers with pc_info ahead of pc_topic and changes nothing.
        row("13") << message(13, QStringLiteral("Pixel"), s.uuid) << true
                  << only({answer(13, true, s.uuid, {}, {}, kPcInfo)}) << QStringList()
                  << QStringList() << unchanged;
        // From anyone; only a listed phone comes online.
        row("14") << message(14, QStringLiteral("Pixel"), s.uuid, lan) << true
                  << L{answer(14, true, s.uuid)} << QStringList()
                  << (isListed ? QStringList{QStringLiteral("showPhoneBindChanged"),
                                             QStringLiteral("phoneStatusChanged")}
                               : QStringList{QStringLiteral("phoneStatusChanged")})
                  << onlyAfter(QStringLiteral("phones=1 delay=30 rule=1 online=1 lan=1"));
        // An unknown kind draws no answer, call or signal.
        row("99") << message(99, QStringLiteral("Pixel"), s.uuid) << true << none << QStringList()
                  << QStringList() << unchanged;

        // Closed: every text is answered with its own kind and "is_online" false, and
        // nothing happens.
        for (int kind : {1, 3, 4, 5, 6, 11, 12, 13, 14, 99}) {
            // Closed rows use the listed name Alice for every kind, so even kind 12 from the
            // listed phone removes nothing while the gate is shut.
            QTest::addRow("closed %d %s", kind, s.tag)
                << message(kind, QStringLiteral("Alice"), s.uuid,
                           kind == 4 ? setParams : (kind == 14 ? lan : QJsonObject()))
                << false << L{answer(kind, false, s.uuid)} << QStringList() << QStringList()
                << unchanged;
        }
    }
    // Text that is not JSON, here close to a relay status line, draws nothing while the gate is
    // open.
    QTest::newRow("open non-JSON") << QByteArray("nsqd status:1x") << true << none << QStringList()
                                   << QStringList() << unchanged;
    // With the gate closed even non-JSON text is answered, as kind 0 whose phone_topic is only the
    // prefix.
    QTest::newRow("closed non-JSON")
        << QByteArray("hello") << false << L{answer(0, false, QString())} << QStringList()
        << QStringList() << unchanged;
}

void TstPhoneControl::dispatchByKindGateAndSender()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, gateOpen);
    QFETCH(QList<QByteArray>, answers);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, signalNames);
    QFETCH(QString, after);

    // The phone is listed before the gate flag is set, and the gate is the session's
    // isAllowController.
    Fixture f;
    QVERIFY(f.startRelay());
    PhoneInfo *alice = f.addPhone(QStringLiteral("Alice"), QStringLiteral("P1"), 41100);
    f.state.session.isAllowController = gateOpen;

    f.phone.dispatch(QString::fromUtf8(text));

    QCOMPARE(f.sentUntilMarker(), answers);
    QCOMPARE(f.parts.log.calls, calls);
    QCOMPARE(f.signalsSeen, signalNames);
    // After a removal only "phones=0" is compared, because alice may no longer exist; otherwise
    // the phone count, delay, rule and alice's flags are formatted as in the rows.
    const QString state = f.state.session.phoneInfoList.isEmpty()
                              ? QStringLiteral("phones=0")
                              : QStringLiteral("phones=%1 delay=%2 rule=%3 online=%4 lan=%5")
                                    .arg(f.state.session.phoneInfoList.size())
                                    .arg(f.state.settings.delayTimeBeforeRuning)
                                    .arg(f.state.settings.proxyModel)
                                    .arg(int(alice->getIsOnline()))
                                    .arg(int(alice->getIsLan()));
    QCOMPARE(state, after);
}

// Each row sends one program_params_info object in a kind 4 request from the listed phone and
// gives the settings afterwards. A refused field leaves its setting at the default, as the last
// row shows: the country is refused but the city in the same object is still stored.
void TstPhoneControl::programParamsAreChecked_data()
{
    QTest::addColumn<QByteArray>("params");
    // hours delay autoRun autoClose timeZone rule country state city
    QTest::addColumn<QString>("after");
    // Defaults: 1 hour, delay 30, no auto run, auto close, no time-zone change, rule 1, and empty
    // country, state and city.
    const QString defaults = QStringLiteral("1 30 0 1 0 1 || ");

    // auto_switch_time arrives in minutes and is stored as hours, so 90 gives 1.5 and 360 gives 6.
    QTest::newRow("90 minutes") << QByteArray(R"({"auto_switch_time":90})")
                                << QStringLiteral("1.5 30 0 1 0 1 || ");
    QTest::newRow("only the delay")
        << QByteArray(R"({"delay_time":45})") << QStringLiteral("1 45 0 1 0 1 || ");
    QTest::newRow("every field")
        << QByteArray(R"({"auto_switch_time":360,"delay_time":1,"auto_run":true,)"
                      R"("auto_close":false,"auto_change_time_zone":true,"proxy_rule":0,)"
                      R"("country":"US","state":"Texas","city":"Austin",)"
                      R"("is_start":true,"proxy_ip":"1.2.3.4"})")
        << QStringLiteral("6 1 1 0 1 0 US|Texas|Austin ");
    // 0, 5 and 420 minutes, and minutes sent as text, are refused, while 90 and 360 are taken.
    QTest::newRow("0 minutes") << QByteArray(R"({"auto_switch_time":0})") << defaults;
    QTest::newRow("5 minutes") << QByteArray(R"({"auto_switch_time":5})") << defaults;
    QTest::newRow("7 hours") << QByteArray(R"({"auto_switch_time":420})") << defaults;
    QTest::newRow("minutes as text") << QByteArray(R"({"auto_switch_time":"90"})") << defaults;
    // A delay of 0, 61 or 2.5 is refused, while 1, 30 and 45 are taken.
    QTest::newRow("delay 0") << QByteArray(R"({"delay_time":0})") << defaults;
    QTest::newRow("delay 61") << QByteArray(R"({"delay_time":61})") << defaults;
    QTest::newRow("delay 2.5") << QByteArray(R"({"delay_time":2.5})") << defaults;
    // Rule 3 and -1 are refused; rule 0 is taken in the every-field row.
    QTest::newRow("rule 3") << QByteArray(R"({"proxy_rule":3})") << defaults;
    QTest::newRow("rule -1") << QByteArray(R"({"proxy_rule":-1})") << defaults;
    // The flags must be JSON booleans, so 1 is refused.
    QTest::newRow("flag as number") << QByteArray(R"({"auto_run":1})") << defaults;
    // A 65-character country is refused while the city beside it is kept.
    QTest::newRow("country of 65, city kept")
        << (R"({"country":")" + QByteArray(65, 'a') + R"(","city":"Paris"})")
        << QStringLiteral("1 30 0 1 0 1 ||Paris ");
}

void TstPhoneControl::programParamsAreChecked()
{
    QFETCH(QByteArray, params);
    QFETCH(QString, after);

    Fixture f;
    QVERIFY(f.startRelay());
    f.addPhone(QStringLiteral("Alice"), QStringLiteral("P1"), 41100);
    f.phone.dispatch(QString::fromUtf8(message(
        4, QStringLiteral("Alice"), QStringLiteral("P1"),
        {{QStringLiteral("program_params_info"), QJsonDocument::fromJson(params).object()}})));

    // Answered whatever was ignored.
    QCOMPARE(f.sentUntilMarker(), QList<QByteArray>{answer(4, true, QStringLiteral("P1"))});
    const Settings &s = f.state.settings;
    // %7|%8|%9 takes the engine's country, state and city in one arg call, after the six settings
    // in the row's order.
    QCOMPARE(QStringLiteral("%1 %2 %3 %4 %5 %6 %7|%8|%9 ")
                 .arg(s.autoSwitchTimerHourForAutoProxy)
                 .arg(s.delayTimeBeforeRuning)
                 .arg(int(s.autoRunAppWhenProxyChange))
                 .arg(int(s.autoCloseApp))
                 .arg(int(s.autoChangeTimeZone))
                 .arg(s.proxyModel)
                 .arg(f.state.engine.autoProxyCountry, f.state.engine.autoProxyState,
                      f.state.engine.autoProxyCity),
             after);
    // The change signal fires even when every field was refused.
    QCOMPARE(f.signalsSeen, QStringList{QStringLiteral("autoProxyParamChangeByPhone")});
    // is_start and proxy_ip are not the phone's to set.
    QVERIFY(!f.state.engine.isStartProgramAutoProxy);
}

// Checks that the kind 3 parameters come from the engine state: the bound line's IP as proxy_ip,
// the country, and 1.5 hours sent back as 90 minutes.
void TstPhoneControl::programParamsAnswer()
{
    Fixture f;
    QVERIFY(f.startRelay());
    f.addPhone(QStringLiteral("Alice"), QStringLiteral("P1"), 41100);
    ProxyServerInfo line;
    line.setIp(QStringLiteral("5.6.7.8"));
    f.state.engine.autoProxyLine = &line;
    f.state.engine.autoProxyCountry = QStringLiteral("DE");
    f.state.settings.autoSwitchTimerHourForAutoProxy = 1.5;
    f.phone.dispatch(QString::fromUtf8(message(3, QStringLiteral("Alice"), QStringLiteral("P1"))));
    const QList<QByteArray> sent = f.sentUntilMarker();
    QCOMPARE(sent.size(), 1);
    const QJsonObject params = QJsonDocument::fromJson(sent.first())
                                   .object()
                                   .value(QStringLiteral("program_params_info"))
                                   .toObject();
    QCOMPARE(params.value(QStringLiteral("proxy_ip")).toString(), QStringLiteral("5.6.7.8"));
    QCOMPARE(params.value(QStringLiteral("country")).toString(), QStringLiteral("DE"));
    QCOMPARE(params.value(QStringLiteral("auto_switch_time")).toDouble(), 90.0);
    // Cleared because the engine points at the local ProxyServerInfo, which is about to be
    // destroyed.
    f.state.engine.autoProxyLine = nullptr;
}

void TstPhoneControl::cancelRemovesEveryPhoneOfTheName()
{
    Fixture f;
    QVERIFY(f.startRelay());
    f.addPhone(QStringLiteral("Alice"), QStringLiteral("P1"), 41100);
    f.addPhone(QStringLiteral("Bob"), QStringLiteral("P2"), 41101);
    f.addPhone(QStringLiteral("Alice"), QStringLiteral("P3"), 41102);
    // The request comes from P3 under the name Alice. Both Alice entries go, P1 included, while
    // Bob stays, and the list is saved once.
    f.phone.dispatch(QString::fromUtf8(message(12, QStringLiteral("Alice"), QStringLiteral("P3"))));
    QCOMPARE(f.sentUntilMarker(), QList<QByteArray>{answer(12, true, QStringLiteral("P3"))});
    QCOMPARE(f.state.session.phoneInfoList.size(), 1);
    QCOMPARE(f.phoneAt(0)->getName(), QStringLiteral("Bob"));
    QCOMPARE(f.parts.log.calls, QStringList{QStringLiteral("savePhoneInfoList")});
}

// A second start while the rotation runs still reaches the rotation's owner, which starts
// nothing more but reports the current status to the phones and the page (tst_automodes).
void TstPhoneControl::startDuringARotationReportsItsStatus()
{
    Fixture f;
    QVERIFY(f.startRelay());
    f.addPhone(QStringLiteral("Alice"), QStringLiteral("P1"), 41100);
    f.state.engine.isStartProgramAutoProxy = true;
    f.phone.dispatch(QString::fromUtf8(message(5, QStringLiteral("Alice"), QStringLiteral("P1"))));
    QByteArray expected = answer(5, true, QStringLiteral("P1"));
    // With the rotation already marked running, the answer differs from the plain one only in
    // is_start_program_auto_proxy.
    expected.replace("\"is_start_program_auto_proxy\":false",
                     "\"is_start_program_auto_proxy\":true");
    QCOMPARE(f.sentUntilMarker(), QList<QByteArray>{expected});
    QCOMPARE(f.parts.log.calls, QStringList{QStringLiteral("startAutoProxy:,,,,,,")});
    QCOMPARE(f.signalsSeen, QStringList{QStringLiteral("startAutoProxyByPhone")});
}

// flag is the answer given to the phone's request, 1 to allow and 0 to refuse. Allowing a name
// that is already listed adds no second entry, yet both allow signals still fire.
void TstPhoneControl::authorisation_data()
{
    QTest::addColumn<int>("flag");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("phonesAfter");
    QTest::addColumn<QStringList>("signalNames");

    const QStringList allowed{QStringLiteral("allowAuthByPhone"),
                              QStringLiteral("showPhoneBindChanged")};
    QTest::newRow("allowed") << 1 << QStringLiteral("Pixel") << 2 << allowed;
    QTest::newRow("refused") << 0 << QStringLiteral("Pixel") << 1 << QStringList();
    QTest::newRow("allowed, name listed") << 1 << QStringLiteral("Alice") << 1 << allowed;
}

void TstPhoneControl::authorisation()
{
    QFETCH(int, flag);
    QFETCH(QString, name);
    QFETCH(int, phonesAfter);
    QFETCH(QStringList, signalNames);

    Fixture f;
    QVERIFY(f.startRelay());
    f.addPhone(QStringLiteral("Alice"), QStringLiteral("P1"), 41100);
    const QString topic = QStringLiteral("kiv_phone_N1");
    const QString pc = QStringLiteral("kiv_pc_123456789");
    // Answers the request of a phone on topic kiv_phone_N1 with the row's flag.
    f.phone.isAuthByPhone(name, topic, pc, flag);

    const QList<QByteArray> sent = f.sentUntilMarker();
    QVERIFY(!sent.isEmpty());
    // The first datagram is the kind 1 answer whose result is the flag itself.
    QCOMPARE(sent.first(), QByteArray("{\"info_type\":1,\"is_online\":true,"
                                      "\"is_start_program_auto_proxy\":false,"
                                      "\"pc_topic\":\"kiv_pc_123456789\","
                                      "\"phone_topic\":\"kiv_phone_N1\",\"result\":") +
                               QByteArray::number(flag) + "}");
    // The report goes out whatever the answer.
    QStringList calls{QStringLiteral("feedback:demo@kiv.test|demo@kiv.test|") + name +
                      QLatin1Char(':') + topic + QLatin1Char(':') + pc};
    // Only a newly added phone causes a save; a refusal or an already listed name saves nothing.
    if (phonesAfter == 2)
        calls << QStringLiteral("savePhoneInfoList");
    QCOMPARE(f.parts.log.calls, calls);
    QCOMPARE(f.state.session.phoneInfoList.size(), phonesAfter);
    QCOMPARE(f.signalsSeen, signalNames);
    // An authorisation ends with the probe of every listed phone.
    QCOMPARE(sent.size(), flag == 1 ? 1 + phonesAfter : 1);
    if (phonesAfter == 2) {
        PhoneInfo *added = f.phoneAt(1);
        QCOMPARE(added->getUuid(), topic);
        QCOMPARE(added->getName(), name);
        // The auth time is the current time in seconds since the epoch, checked to within a
        // minute.
        QVERIFY(qAbs(added->getAuthTime() - QDateTime::currentSecsSinceEpoch()) < 60);
        QVERIFY(!added->getLineInfo());
        // The probe marked it offline until it answers.
        QVERIFY(!added->getIsOnline());
    }
}

void TstPhoneControl::newPhonesTakeTheLowestFreePort()
{
    Fixture f;
    QVERIFY(f.startRelay());
    f.state.settings.startPort = 40000;
    f.state.settings.portNum = 100;
    // The first phone port is expected at startPort plus portNum plus 1000, here 40000 + 100 +
    // 1000 = 41100.
    const int base = 40000 + 100 + 1000;
    const QString pc = QStringLiteral("kiv_pc_123456789");
    f.phone.isAuthByPhone(QStringLiteral("A"), QStringLiteral("kiv_phone_a"), pc, 1);
    f.phone.isAuthByPhone(QStringLiteral("B"), QStringLiteral("kiv_phone_b"), pc, 1);
    QCOMPARE(f.phoneAt(0)->getPort(), base);
    QCOMPARE(f.phoneAt(1)->getPort(), base + 1);

    // Removing A frees 41100, so C takes that port, the lowest free one.
    f.phone.delAndCancleAuth(QStringLiteral("A"), QStringLiteral("kiv_phone_a"));
    f.phone.isAuthByPhone(QStringLiteral("C"), QStringLiteral("kiv_phone_c"), pc, 1);
    QCOMPARE(f.state.session.phoneInfoList.size(), 2);
    QCOMPARE(f.phoneAt(0)->getName(), QStringLiteral("B"));
    QCOMPARE(f.phoneAt(1)->getPort(), base); // not base + 1, which B holds

    // The withdrawal that removed A.
    bool sawRevoke = false;
    // Looks at kind 2 datagrams from the PC (device_info first) and keeps the outcome for the last
    // one seen.
    for (const QByteArray &d : f.sentUntilMarker()) {
        if (d.startsWith("{\"device_info\":{\"pc_device_code\":\"123456789\"},\"info_type\":2,"))
            sawRevoke =
                d.contains("\"phone_topic\":\"kiv_phone_a\"") && d.endsWith("\"result\":1}");
    }
    QVERIFY(sawRevoke);
}

void TstPhoneControl::connectAndDisconnect()
{
    Fixture f;
    QVERIFY(f.startRelay());
    PhoneInfo *alice = f.addPhone(QStringLiteral("Alice"), QStringLiteral("P1"), 41100);
    alice->setIsLan(true);
    alice->setIsOnline(true);
    const QString topic = QStringLiteral("kiv_phone_P1");

    // On the LAN and online, but no bound line: no connect_info, still connected.
    f.phone.letPhoneConnect(topic);
    // Kind 15 is the connect answer; kind 16 below is the disconnect answer.
    QByteArray plain = answer(15, true, QStringLiteral("P1"));
    QCOMPARE(f.sentUntilMarker(), QList<QByteArray>{plain});
    QVERIFY(alice->getIsConnected());

    ProxyServerInfo line;
    line.setIp(QStringLiteral("9.8.7.6"));
    alice->setLineInfo(&line);
    f.phone.letPhoneConnect(topic);
    // With a bound line, connect_info comes first, holding the local address, the phone's port as
    // a string and the line's IP. plain.mid(1) drops the plain answer's opening brace so the two
    // join.
    QCOMPARE(f.sentUntilMarker(),
             QList<QByteArray>{"{\"connect_info\":{\"local_ip\":\"127.0.0.1\",\"local_port\":"
                               "\"41100\",\"proxy_ip\":\"9.8.7.6\"}," +
                               plain.mid(1)});

    f.phone.letPhoneDisconnect(topic);
    QCOMPARE(f.sentUntilMarker(), QList<QByteArray>{answer(16, true, QStringLiteral("P1"))});
    QVERIFY(!alice->getIsConnected());

    // An unlisted topic: nothing to connect.
    f.phone.letPhoneConnect(QStringLiteral("kiv_phone_zz"));
    // An unlisted topic sends nothing.
    QCOMPARE(f.sentUntilMarker(), QList<QByteArray>());
    // Unbinds the local ProxyServerInfo before it is destroyed.
    alice->setLineInfo(nullptr);
}

void TstPhoneControl::probe()
{
    Fixture f;
    QVERIFY(f.startRelay());
    // No phones: only the flag, nothing sent.
    f.state.session.qShowPhoneBind = true;
    // With no phones, the probe clears qShowPhoneBind and signals the change.
    f.phone.checkPhoneStatus();
    QCOMPARE(f.sentUntilMarker(), QList<QByteArray>());
    QCOMPARE(f.signalsSeen, QStringList{QStringLiteral("showPhoneBindChanged")});
    QVERIFY(!f.state.session.qShowPhoneBind);

    PhoneInfo *a = f.addPhone(QStringLiteral("A"), QStringLiteral("a"), 1);
    PhoneInfo *b = f.addPhone(QStringLiteral("B"), QStringLiteral("b"), 2);
    a->setIsOnline(true);
    a->setIsLan(true);
    f.phone.checkPhoneStatus();
    // A probe is the kind 13 text with result 0, sent to each listed phone in list order; each
    // probe marks its phone offline and off the LAN until it answers.
    QByteArray probeA = answer(13, true, QStringLiteral("a"), {}, {}, kPcInfo);
    probeA.replace("\"result\":1", "\"result\":0");
    QByteArray probeB = answer(13, true, QStringLiteral("b"), {}, {}, kPcInfo);
    probeB.replace("\"result\":1", "\"result\":0");
    QCOMPARE(f.sentUntilMarker(), (QList<QByteArray>{probeA, probeB}));
    QVERIFY(!a->getIsOnline());
    QVERIFY(!a->getIsLan());
    QVERIFY(!b->getIsOnline());

    // The engine stop's offline notice and the rotation's state go to every phone.
    f.phone.notifyPhonesOffline();
    f.phone.sendProgramAutoProxyStatus();
    // The datagrams of the two calls arrive in call order: both offline notices, then both status
    // answers.
    QCOMPARE(f.sentUntilMarker(),
             (QList<QByteArray>{
                 answer(11, false, QStringLiteral("a"), {}, ",\"user_info\":{\"ip_balance\":7}"),
                 answer(11, false, QStringLiteral("b"), {}, ",\"user_info\":{\"ip_balance\":7}"),
                 answer(14, true, QStringLiteral("a")), answer(14, true, QStringLiteral("b"))}));
}

void TstPhoneControl::relayChannel()
{
    Fixture f;
    QVERIFY(f.startRelay());
    f.addPhone(QStringLiteral("Alice"), QStringLiteral("P1"), 41100);
    const QByteArray ask = message(11, QStringLiteral("Alice"), QStringLiteral("P1"));
    const QByteArray expected =
        answer(11, true, QStringLiteral("P1"), {}, ",\"user_info\":{\"ip_balance\":7}");

    // The status line probes the listed phone and reports the broker's state.
    f.toRelay("nsqd status:1");
    // nextMessage skips any repeated start; the status line itself draws a probe of the listed
    // phone.
    QByteArray probe = f.nextMessage();
    QVERIFY2(probe.contains("\"info_type\":13") && probe.contains("\"result\":0"), probe);
    // The status line ending in 1 is reported as true.
    QTRY_COMPARE_WITH_TIMEOUT(f.signalsSeen.filter(QStringLiteral("nsqd")),
                              QStringList{QStringLiteral("nsqdServerStatus:true")},
                              TestTime::ms(5000));

    // A sender at another loopback address changes nothing.
    QUdpSocket stranger;
    QVERIFY(stranger.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0));
    stranger.writeDatagram(message(12, QStringLiteral("Alice"), QStringLiteral("P1")),
                           QHostAddress::LocalHost, quint16(f.phone.relayLocalPort()));
    stranger.writeDatagram("nsqd status:2", QHostAddress::LocalHost,
                           quint16(f.phone.relayLocalPort()));
    // Larger than the buffer: dropped whole (not cut to its first 1024 bytes), and the
    // relay goes on.
    f.toRelay("nsqd status:2" + QByteArray(1100, ' '));
    // Exactly 1024 bytes without a zero byte: read whole.
    QByteArray full = "nsqd status:2";
    // Pads to exactly 1024 bytes: the 13 characters of "nsqd status:2" plus 1011 spaces.
    full.append(QByteArray(1024 - full.size(), ' '));
    f.toRelay(full);
    // The one false report comes from the 1024-byte datagram, since the stranger's and the
    // oversized ones were dropped.
    QTRY_COMPARE_WITH_TIMEOUT(f.signalsSeen.filter(QStringLiteral("nsqd")),
                              (QStringList{QStringLiteral("nsqdServerStatus:true"),
                                           QStringLiteral("nsqdServerStatus:false")}),
                              TestTime::ms(5000));
    f.toRelay(ask);
    QCOMPARE(f.nextMessage(), expected);
    // Still two reports: nothing else has reached the status signal since.
    QCOMPARE(f.signalsSeen.filter(QStringLiteral("nsqd")).size(), 2);
    QCOMPARE(f.state.session.phoneInfoList.size(), 1);
    // The relay's peer is the test socket, the last sender.
    QCOMPARE(f.phone.nsqPeerPort(), int(f.nsq.localPort()));

    // Answers go to the last sender.
    QUdpSocket moved;
    QVERIFY(moved.bind(QHostAddress::LocalHost, 0));
    // The same request from a new local socket moves the peer to that socket, and the answer goes
    // there.
    moved.writeDatagram(ask, QHostAddress::LocalHost, quint16(f.phone.relayLocalPort()));
    QVERIFY(QTest::qWaitFor([&] { return moved.hasPendingDatagrams(); }, TestTime::ms(kWaitMs)));
    QCOMPARE(moved.receiveDatagram().data(), expected);
    QCOMPARE(f.phone.nsqPeerPort(), int(moved.localPort()));

    // The stop flag ends the task; nothing is sent afterwards.
    f.phone.closePhoneRelay();
    // Stopping is not immediate, so this polls; once stopped, the relay's port reads 0.
    QTRY_VERIFY_WITH_TIMEOUT(!f.phone.isRelayRunning(), TestTime::ms(5000));
    QCOMPARE(f.phone.relayLocalPort(), 0);
    f.phone.sendUdpToNsq(QStringLiteral("after"));
    QVERIFY(!moved.hasPendingDatagrams());
}

void TstPhoneControl::relayResendsStartUntilItHears()
{
    Fixture f;
    QVERIFY(f.startRelay());
    // The NSQ client missed the first "start": another comes.
    QCOMPARE(f.next(), QByteArray("start"));
    f.toRelay("nsqd status:2");
    // The status line is the relay hearing from the client.
    QTRY_VERIFY_WITH_TIMEOUT(!f.signalsSeen.isEmpty(), TestTime::ms(5000));
    // Once it has heard, only what the PC sends.
    QCOMPARE(f.sentUntilMarker(), QList<QByteArray>());
    QVERIFY(!f.nsq.hasPendingDatagrams());

    // A second start leaves one task, on a new socket.
    f.phone.startRelay(f.nsq.localPort());
    QCOMPARE(f.next(), QByteArray("start"));
    QVERIFY(f.phone.isRelayRunning());
    QVERIFY(f.phone.relayLocalPort() != 0);
}

// Malformed texts: nesting 5000 and 3000 levels deep, a string of 1 << 20 bytes, kinds that are
// text, fractions or out of range, fields of the wrong type, and names carrying control characters
// and path parts.
void TstPhoneControl::badInput_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("deeply nested") << QByteArray(5000, '[');
    QTest::newRow("deep object") << (QByteArray("{\"a\":").repeated(3000) + "1" +
                                     QByteArray(3000, '}'));
    QTest::newRow("huge") << QByteArray(1 << 20, 'x');
    QTest::newRow("kind as text") << QByteArray(
        R"({"info_type":"3","device_info":{"phone_name":"Alice","phone_uuid":"P1"}})");
    QTest::newRow("kind as fraction") << QByteArray(
        R"({"info_type":3.5,"device_info":{"phone_name":"Alice","phone_uuid":"P1"}})");
    QTest::newRow("kind huge") << QByteArray(
        R"({"info_type":1e300,"device_info":{"phone_name":"Alice","phone_uuid":"P1"}})");
    QTest::newRow("device info as text") << QByteArray(R"({"info_type":3,"device_info":"P1"})");
    QTest::newRow("uuid as number")
        << QByteArray(R"({"info_type":12,"device_info":{"phone_name":"Alice","phone_uuid":1}})");
    QTest::newRow("params as list")
        << QByteArray(R"({"info_type":4,"program_params_info":[1,2],)"
                      R"("device_info":{"phone_name":"Alice","phone_uuid":"P1"}})");
    QTest::newRow("control characters")
        << QByteArray("{\"info_type\":12,\"device_info\":{\"phone_name\":\"Al\\u0000ice\\n;rm\","
                      "\"phone_uuid\":\"../P1\\u0007\"}}");
}

void TstPhoneControl::badInput()
{
    QFETCH(QByteArray, text);
    Fixture f;
    QVERIFY(f.startRelay());
    f.addPhone(QStringLiteral("Alice"), QStringLiteral("P1"), 41100);
    f.phone.dispatch(QString::fromUtf8(text));
    // At most an answer to a listed kind; nothing removed, set or started.
    for (const QByteArray &d : f.sentUntilMarker())
        QVERIFY2(QJsonDocument::fromJson(d).isObject(), d);
    QCOMPARE(f.state.session.phoneInfoList.size(), 1);
    QCOMPARE(f.parts.log.calls, QStringList());
    // The delay is still 30, so the list-typed params changed no setting.
    QCOMPARE(f.state.settings.delayTimeBeforeRuning, 30);
}

// launchResult is what the replaced launcher returns, started what startNSQClient must return, and
// launched whether the launcher runs at all. The device code must be nine digits: empty, 8 or 10
// digits, and text with a space are refused before any launch.
void TstPhoneControl::startNSQClient_data()
{
    QTest::addColumn<QString>("deviceCode");
    QTest::addColumn<bool>("debug");
    QTest::addColumn<int>("launchResult");
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("launched");

    QTest::newRow("device code") << kDevice << false << int(ProgramLauncher::kStarted) << true
                                 << true;
    QTest::newRow("shown with --debug")
        << kDevice << true << int(ProgramLauncher::kStarted) << true << true;
    // The launcher runs but reports a failure, so the call returns false.
    QTest::newRow("start failed") << kDevice << false << int(ProgramLauncher::kFileNotFound)
                                  << false << true;
    QTest::newRow("empty code") << QString() << false << int(ProgramLauncher::kStarted) << false
                                << false;
    QTest::newRow("8 digits") << QStringLiteral("12345678") << false
                              << int(ProgramLauncher::kStarted) << false << false;
    QTest::newRow("10 digits") << QStringLiteral("1234567890") << false
                               << int(ProgramLauncher::kStarted) << false << false;
    QTest::newRow("not digits") << QStringLiteral("12345678 -x") << false
                                << int(ProgramLauncher::kStarted) << false << false;
}

void TstPhoneControl::startNSQClient()
{
    QFETCH(QString, deviceCode);
    QFETCH(bool, debug);
    QFETCH(int, launchResult);
    QFETCH(bool, started);
    QFETCH(bool, launched);

    Fixture f;
    f.state.identity.deviceCode = deviceCode;
    f.state.environment.isDebug = debug;
    // Reserves two test ports. The range given runs from first to first + 2, and the client's port
    // must come out as first or first + 1.
    const int first = TestPorts::take(2);
    f.phone.setNsqPortRange({quint16(first), quint16(first + 2)});
    QStringList launches;
    // Replaces program launching with a lambda that records the program, its arguments and its
    // visibility, then returns the row's result.
    ProgramLauncher::setLauncher(
        [&](const QString &program, const QStringList &arguments, bool visible, qint64 *pid) {
            launches << program << arguments
                     << (visible ? QStringLiteral("shown") : QStringLiteral("hidden"));
            if (pid)
                *pid = launchResult > 32 ? 999999 : 0;
            return launchResult;
        });
    const bool result = f.phone.startNSQClient();
    // Restores the default launcher before any check can return early.
    ProgramLauncher::setLauncher({});

    QCOMPARE(result, started);
    if (!launched) {
        QCOMPARE(launches, QStringList());
        QCOMPARE(f.phone.nsqPort(), 0);
        // No relay either.
        f.phone.createUDPClientThread();
        QVERIFY(!f.phone.isRelayRunning());
        return;
    }
    const int port = f.phone.nsqPort();
    QVERIFY(port == first || port == first + 1);
    // The client is nsqclient.exe in the program directory, given -uuid and -port, and its window
    // is shown only when the environment is in debug mode.
    QCOMPARE(launches, (QStringList{f.env.programDir() + QStringLiteral("/nsqclient.exe"),
                                    QStringLiteral("-uuid=") + deviceCode,
                                    QStringLiteral("-port=") + QString::number(port),
                                    debug ? QStringLiteral("shown") : QStringLiteral("hidden")}));
}

QTEST_GUILESS_MAIN(TstPhoneControl)
#include "tst_phonecontrol.moc"
