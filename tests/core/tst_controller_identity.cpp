/*
 * Tests how a Controller derives its local address, uuid, API example texts and device code from
 * the network cards and machine id it sees. TwoCards installs fake card and machine-id sources as
 * the global instances for one case and clears them in its destructor, so cases without it see no
 * cards. environmentOf can force the deployment's localIp. The uuid is expected to be the MD5 hex
 * of the machine id text followed by the first card's permanent MAC in dashed uppercase hex.
 */
#include <QtTest>

#include <QCryptographicHash>

#include "core/apiexampletext.h"
#include "core/controller.h"
#include "core/deviceidentity.h"
#include "fakemachineidsource.h"
#include "fakenetworkcardsource.h"
#include "testenv.h"

namespace {

// Starts from the TestEnv's own environment and overrides only deployment.localIp. With the empty
// default, the cases expect the address to be taken from the cards.
AppEnvironment environmentOf(const TestEnv &env, const QString &forcedIp = QString())
{
    AppEnvironment app = env.appEnvironment();
    app.deployment.localIp = forcedIp;
    return app;
}

// Returns the lowercase hex MD5 of the UTF-8 bytes, the form the uuid comparisons expect.
QString md5Hex(const QString &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

// A computer with a wired and a wireless card.
class TwoCards
{
public:
    // enp3s0 is listed first and is the only card with a permanent MAC, so the cases expect it to
    // supply both the local address and the MAC part of the uuid.
    TwoCards()
    {
        cards.cards = QStringList{QStringLiteral("enp3s0"), QStringLiteral("wlan0")};
        cards.adapterList = {NetworkAdapter{QStringLiteral("enp3s0"), QStringLiteral("10.1.2.3"),
                                            QStringLiteral("10.1.2.1")},
                             NetworkAdapter{QStringLiteral("wlan0"), QStringLiteral("192.168.5.7"),
                                            QStringLiteral("192.168.5.1")}};
        cards.permanent.insert(QStringLiteral("enp3s0"), QByteArray::fromHex("001a2b3c4d5e"));
        cards.addresses = QStringList{QStringLiteral("10.1.2.3"), QStringLiteral("192.168.5.7")};
        // A Controller reads these fakes only if it is built while this object is alive, so each
        // case constructs the Controller after its TwoCards.
        NetworkCardSource::setInstance(&cards);
        MachineIdSource::setInstance(&machine);
    }
    // Resetting to nullptr keeps later cases from reaching fakes whose storage is gone.
    ~TwoCards()
    {
        NetworkCardSource::setInstance(nullptr);
        MachineIdSource::setInstance(nullptr);
    }
    FakeNetworkCardSource cards;
    // The uuid comparisons hash this text exactly as given, including the trailing spaces and
    // carriage returns.
    FakeMachineIdSource machine{QStringLiteral("4C4C4544-0042-3510-8052-B4C04F4B4E32  \r\r")};
};

} // namespace

class TestControllerIdentity : public QObject
{
    Q_OBJECT
private slots:
    // Without TwoCards no card answers, so the address falls back to loopback and the example text
    // is built from 127.0.0.1.
    void testsStayOnLoopback()
    {
        TestEnv env;
        Controller c(environmentOf(env));
        QCOMPARE(c.getLocalIp(), QStringLiteral("127.0.0.1"));
        // No card answers, so the id is the machine id text alone.
        QCOMPARE(c.getUuid(), md5Hex(MachineIdSource::instance().machineUuidText()));
        // Called for its effect of filling the list that getAllLocalIpList then returns.
        c.getAllLocalIp();
        QCOMPARE(c.getAllLocalIpList(), QStringList{QStringLiteral("127.0.0.1")});
        QVERIFY(c.getApiExample().contains(QStringLiteral("http://127.0.0.1:1000/api/")));
        // The device code stays empty until computeDeviceCode has run.
        QVERIFY(c.getDeviceCode().isEmpty());
    }

    void identityFromTheCards()
    {
        TestEnv env;
        TwoCards computer;
        Controller c(environmentOf(env));
        QCOMPARE(c.getLocalIp(), QStringLiteral("10.1.2.3"));
        // Worked example: the permanent bytes 001a2b3c4d5e of enp3s0 become 00-1A-2B-3C-4D-5E,
        // which is appended to the machine text before hashing.
        QCOMPARE(c.getUuid(), md5Hex(computer.machine.text + QStringLiteral("00-1A-2B-3C-4D-5E")));
        c.getAllLocalIp();
        // Card addresses are expected in card order, with loopback appended last.
        QCOMPARE(c.getAllLocalIpList(),
                 (QStringList{QStringLiteral("10.1.2.3"), QStringLiteral("192.168.5.7"),
                              QStringLiteral("127.0.0.1")}));
        QCOMPARE(c.getApiExample(), ApiExampleText::english(QStringLiteral("10.1.2.3")));
        QCOMPARE(c.getApiExampleCN(), ApiExampleText::chinese(QStringLiteral("10.1.2.3")));

        // Same machine id, another first card: another uuid.
        computer.cards.permanent.insert(QStringLiteral("enp3s0"),
                                        QByteArray::fromHex("001a2b3c4d5f"));
        // The changed MAC is read when the second Controller is built, while c keeps the uuid it
        // computed at its own construction.
        Controller other(environmentOf(env));
        QVERIFY(other.getUuid() != c.getUuid());
    }

    void deploymentPinsTheAddress()
    {
        TestEnv env;
        TwoCards computer;
        // A forced valid localIp takes precedence over the cards for the address, but not for the
        // MAC.
        Controller c(environmentOf(env, QStringLiteral("127.0.0.1")));
        QCOMPARE(c.getLocalIp(), QStringLiteral("127.0.0.1"));
        // The MAC still comes from the card.
        QCOMPARE(c.getUuid(), md5Hex(computer.machine.text + QStringLiteral("00-1A-2B-3C-4D-5E")));

        // A forced value that is not a plain IPv4 address must log this warning and fall back to
        // the first card's address.
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("deployment localIp is not an IPv4")));
        Controller bad(environmentOf(env, QStringLiteral("localhost; rm")));
        QCOMPARE(bad.getLocalIp(), QStringLiteral("10.1.2.3"));
    }

    void changeCurrentLocalIp()
    {
        TestEnv env;
        Controller c(environmentOf(env));
        c.changeCurrentLocalIp(QStringLiteral("192.168.5.7"));
        QCOMPARE(c.getLocalIp(), QStringLiteral("192.168.5.7"));
        // Each example text is expected to hold nine API URLs built from the new address on port
        // 1000.
        QCOMPARE(c.getApiExample().count(QStringLiteral("http://192.168.5.7:1000/api/")), 9);
        QCOMPARE(c.getApiExampleCN().count(QStringLiteral("http://192.168.5.7:1000/api/")), 9);
        // A second change starts again from the fixed texts.
        c.changeCurrentLocalIp(QStringLiteral("10.0.0.2"));
        QVERIFY(!c.getApiExample().contains(QStringLiteral("192.168.5.7")));
        QCOMPARE(c.getApiExample(), ApiExampleText::english(QStringLiteral("10.0.0.2")));
        QCOMPARE(c.getApiExampleCN(), ApiExampleText::chinese(QStringLiteral("10.0.0.2")));

        // Each input must log a warning and leave the address and texts at 10.0.0.2. The inputs
        // are empty, three parts, markup, IPv6, trailing text and a leading zero.
        const QStringList refused = {QString(),
                                     QStringLiteral("10.0.0"),
                                     QStringLiteral("<b>10.0.0.3</b>"),
                                     QStringLiteral("::1"),
                                     QStringLiteral("10.0.0.3 -x"),
                                     QStringLiteral("010.0.0.3")};
        for (const QString &text : refused) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not an IPv4")));
            c.changeCurrentLocalIp(text);
            QCOMPARE(c.getLocalIp(), QStringLiteral("10.0.0.2"));
        }
        QCOMPARE(c.getApiExample(), ApiExampleText::english(QStringLiteral("10.0.0.2")));
    }

    void deviceCodeUsesThisRunsMachineId()
    {
        TestEnv env;
        TwoCards computer;
        Controller c(environmentOf(env));
        // The machine id is expected to be read once at construction, so later codes still use the
        // text saved here.
        const QString machineText = computer.machine.text;
        // A later change of the source does not reach this run's codes.
        computer.machine.text = QStringLiteral("something else");
        c.computeDeviceCode(QStringLiteral("user31@example.com"));
        QCOMPARE(c.getDeviceCode(), DeviceIdentity::computeDeviceCode(
                                        QStringLiteral("user31@example.com"), machineText));
        // The device code is expected to be nine characters long.
        QCOMPARE(c.getDeviceCode().size(), 9);
        c.computeDeviceCode(QStringLiteral("other@example.com"));
        QCOMPARE(c.getDeviceCode(), DeviceIdentity::computeDeviceCode(
                                        QStringLiteral("other@example.com"), machineText));
    }

    // With an empty machine id, the uuid is the hash of the MAC text alone and the device code is
    // computed with an empty machine text.
    void noMachineId()
    {
        TestEnv env;
        TwoCards computer;
        computer.machine.text.clear();
        Controller c(environmentOf(env));
        QCOMPARE(c.getUuid(), md5Hex(QStringLiteral("00-1A-2B-3C-4D-5E")));
        c.computeDeviceCode(QStringLiteral("u"));
        QCOMPARE(c.getDeviceCode(),
                 DeviceIdentity::computeDeviceCode(QStringLiteral("u"), QString()));
    }
};

// QTEST_GUILESS_MAIN runs the cases under a QCoreApplication, since no QML or GUI is involved
// here.
QTEST_GUILESS_MAIN(TestControllerIdentity)
#include "tst_controller_identity.moc"
