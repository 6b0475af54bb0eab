// The phone relay against the stand-in NSQ client, started by real sign-ins on the
// stand-in backend: the command line, the status line and its probe, a phone's question
// and its answer, and what an engine stop and later sign-ins leave running.
#include <QtTest>

#include <QUdpSocket>

#include <csignal>

#include "enginestandin.h"
#include "model/phoneinfo.h"
#include "nsqstandin.h"
#include "platform/processcontrol.h"
#include "proctree.h"
#include "signinfixture.h"
#include "testports.h"
#include "testtime.h"

namespace {

QByteArray question(int kind, const QString &uuid)
{
    return QJsonDocument(
               QJsonObject{{QStringLiteral("info_type"), kind},
                           {QStringLiteral("device_info"),
                            QJsonObject{{QStringLiteral("phone_name"), QStringLiteral("Alice")},
                                        {QStringLiteral("phone_uuid"), uuid}}}})
        .toJson(QJsonDocument::Compact);
}

} // namespace

class TstPhoneRelayStandin : public QObject
{
    Q_OBJECT

    struct Fixture : SignInFixture
    {
        NsqStandin nsq{env.programDir()};
        int firstPort = 0;

        Fixture() : SignInFixture(false, true)
        {
            firstPort = TestPorts::take(4);
            c->setNsqPortRange(quint16(firstPort), quint16(firstPort + 4));
            // The sign-in reads the phone list: one listed phone.
            CallLog &log = parts.log;
            auto before = log.onCall;
            log.onCall = [this, before](const QString &call) {
                if (before)
                    before(call);
                if (call == QLatin1String("readPhoneInfoList")) {
                    auto *p = new PhoneInfo(c.get());
                    p->setName(QStringLiteral("Alice"));
                    p->setUuid(QStringLiteral("kiv_phone_P1"));
                    p->setPort(41100);
                    c->setPhoneInfoList({p});
                }
            };
        }
        ~Fixture()
        {
            // Whatever the test left of the stand-ins (they are this test's own).
            c->stopProxyV2();
        }

        bool signIn()
        {
            QSignalSpy spy(c.get(), &Controller::loginStatus);
            c->login(account->userName, account->password);
            return waitFor(spy) && spy.first().at(0).toBool();
        }
        bool signOut()
        {
            QSignalSpy spy(c.get(), &Controller::loginOutStatus);
            c->loginOut();
            return waitFor(spy) && !c->getIsLogin();
        }
        QList<qint64> runningStandins() const
        {
            QList<qint64> alive;
            for (const QJsonObject &r : nsq.records(QStringLiteral("started"))) {
                const qint64 pid = r.value(QStringLiteral("pid")).toVariant().toLongLong();
                if (ProcTree::alive(pid))
                    alive.append(pid);
            }
            return alive;
        }
        // A listed phone's question is answered through the stand-in.
        bool answers()
        {
            // The stand-in knows where the PC is once "start" came.
            if (nsq.waitForPcPort() <= 0)
                return false;
            nsq.send(question(11, QStringLiteral("P1")));
            QJsonObject a = QJsonDocument::fromJson(nsq.nextFromPc()).object();
            // The probe that the status line caused may come first.
            if (a.value(QStringLiteral("info_type")).toInt() == 13)
                a = QJsonDocument::fromJson(nsq.nextFromPc()).object();
            return a.value(QStringLiteral("info_type")).toInt() == 11 &&
                   a.value(QStringLiteral("phone_topic")).toString() ==
                       QLatin1String("kiv_phone_P1") &&
                   a.value(QStringLiteral("user_info")).isObject();
        }
    };

private slots:
    void initTestCase()
    {
        // What the client starts detached comes back to this process, inside the scope of
        // its kills by image name.
        EngineStandin::adoptOrphans();
    }

    void signInStartsTheClientAndTheRelay()
    {
        Fixture f;
        QVERIFY(f.ok);
        QVERIFY(NsqStandin::install(f.env.programDir()));
        QSignalSpy status(f.c.get(), &Controller::nsqdServerStatus);
        QVERIFY(f.signIn());

        QVERIFY(f.nsq.waitForStarts(1));
        const QJsonObject started = f.nsq.records(QStringLiteral("started")).first();
        const QString code = f.c->getDeviceCode();
        QCOMPARE(code.size(), 9);
        const int port = started.value(QStringLiteral("port")).toInt();
        QVERIFY2(port >= f.firstPort && port < f.firstPort + 4, qPrintable(QString::number(port)));
        QCOMPARE(port, f.c->getNsqPort());
        // Two arguments, nothing else.
        QCOMPARE(started.value(QStringLiteral("arguments")).toString(),
                 QStringLiteral("-uuid=") + code + QStringLiteral("\n-port=") +
                     QString::number(port));

        // "start", then the status line: the broker is up and the listed phone is probed.
        QVERIFY(f.nsq.connectControl());
        QVERIFY(f.nsq.waitForPcPort() > 0);
        const QJsonObject probe = QJsonDocument::fromJson(f.nsq.nextFromPc()).object();
        QCOMPARE(probe.value(QStringLiteral("info_type")).toInt(), 13);
        QCOMPARE(probe.value(QStringLiteral("result")).toInt(), 0);
        QCOMPARE(probe.value(QStringLiteral("phone_topic")).toString(),
                 QStringLiteral("kiv_phone_P1"));
        QCOMPARE(probe.value(QStringLiteral("pc_topic")).toString(),
                 QStringLiteral("kiv_pc_") + code);
        QVERIFY(waitFor(status));
        QCOMPARE(status.first().at(0).toBool(), true);

        QVERIFY(f.answers());
        // A phone the list does not hold reads nothing.
        f.nsq.send(question(11, QStringLiteral("X9")));
        QVERIFY(f.answers());

        f.nsq.sendStatus(2);
        QVERIFY(waitFor(status, 2));
        QCOMPARE(status.at(1).at(0).toBool(), false);
    }

    void lateClientStillHearsStart()
    {
        Fixture f;
        QVERIFY(f.ok);
        NsqStandin::Switches late;
        late.lateBindMs = 1500; // after the relay's first "start"
        QVERIFY(NsqStandin::install(f.env.programDir(), late));
        QVERIFY(f.signIn());
        QVERIFY(f.nsq.connectControl());
        QVERIFY(f.nsq.waitForPcPort() > 0);
        QVERIFY(f.answers());
    }

    void engineStopThenSignIn()
    {
        Fixture f;
        QVERIFY(f.ok);
        QVERIFY(NsqStandin::install(f.env.programDir()));
        QVERIFY(f.signIn());
        QVERIFY(f.nsq.connectControl());
        QVERIFY(f.answers());

        // The stop tells the phone, ends the relay and the NSQ client.
        f.c->stopProxyV2();
        const QJsonObject offline = QJsonDocument::fromJson(f.nsq.nextFromPc()).object();
        QCOMPARE(offline.value(QStringLiteral("info_type")).toInt(), 11);
        QCOMPARE(offline.value(QStringLiteral("is_online")).toBool(true), false);
        QTRY_VERIFY_WITH_TIMEOUT(!f.c->isPhoneRelayRunning(), TestTime::ms(kWaitMs));
        QTRY_COMPARE_WITH_TIMEOUT(f.runningStandins(), QList<qint64>(), TestTime::ms(kWaitMs));

        QVERIFY(f.signOut());
        QVERIFY(f.signIn());
        QVERIFY(f.nsq.waitForStarts(2));
        QVERIFY(f.nsq.connectControl());
        QVERIFY(f.answers());
        QCOMPARE(f.runningStandins().size(), 1);
    }

    void secondSignInLeavesOneRelayAndOneClient()
    {
        Fixture f;
        QVERIFY(f.ok);
        QVERIFY(NsqStandin::install(f.env.programDir()));
        QVERIFY(f.signIn());
        QVERIFY(f.nsq.waitForStarts(1));
        const int firstRelay = f.c->relayLocalPort();
        // Signed out with the engine left as it was: the relay still runs.
        QVERIFY(f.signOut());
        QVERIFY(f.c->isPhoneRelayRunning());
        QVERIFY(f.signIn());
        QVERIFY(f.nsq.waitForStarts(2));
        QTRY_COMPARE_WITH_TIMEOUT(f.runningStandins().size(), 1, TestTime::ms(kWaitMs));
        QCOMPARE(f.runningStandins().first(), f.nsq.records(QStringLiteral("started"))
                                                  .last()
                                                  .value(QStringLiteral("pid"))
                                                  .toVariant()
                                                  .toLongLong());
        QVERIFY(f.c->isPhoneRelayRunning());
        QVERIFY(f.nsq.connectControl());
        QVERIFY(f.answers());
        Q_UNUSED(firstRelay);
    }

    void noClientWithoutAFreePort()
    {
        Fixture f;
        QVERIFY(f.ok);
        QVERIFY(NsqStandin::install(f.env.programDir()));
        // Every port of the range taken.
        QList<QUdpSocket *> held;
        for (int p = f.firstPort; p < f.firstPort + 4; ++p) {
            auto *s = new QUdpSocket(f.c.get());
            QVERIFY(s->bind(QHostAddress::LocalHost, quint16(p)));
            held.append(s);
        }
        QVERIFY(f.signIn());
        QCOMPARE(f.c->getNsqPort(), 0);
        QVERIFY(!f.c->isPhoneRelayRunning());
        QVERIFY(!f.c->startNSQClient());
        QCOMPARE(f.nsq.records(QStringLiteral("started")).size(), 0);
    }
};

QTEST_GUILESS_MAIN(TstPhoneRelayStandin)
#include "tst_phonerelay_standin.moc"
