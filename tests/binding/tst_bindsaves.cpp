// The saves that bind answers make, through a Controller with the program's own list
// files: a burst of answers is not written answer by answer, and every path that ends the
// session or the program writes what is still waiting before it goes on.
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>

#include <memory>

#include "app/shellsteps.h"
#include "core/controller.h"
#include "core/controllerparts.h"
#include "faketransport.h"
#include "model/userinfo.h"
#include "testenv.h"
#include "testtime.h"

namespace {

// The user every slot signs in as and whose list files must hold the burst. The sign-in row
// switches away from this user.
const QString kAlice = QStringLiteral("alice@example.test");
// The burst binds ports 40000 to 40004, inside the ten ports that init sets up.
constexpr int kStartPort = 40000;
// Each of the five binds is charged one IP count, well within the 100 counts set in init.
constexpr int kBinds = 5;

QString ipOf(int i)
{
    return QStringLiteral("7.7.7.%1").arg(i + 1);
}

// Builds a catalogue answer with one US line per burst IP. The sn and server fields are enciphered
// with the controller's own text cipher so that dealProxyServerInfoV2 can decipher them.
QJsonObject lineReply(const Controller &c)
{
    QJsonArray rows;
    for (int i = 0; i < kBinds; ++i) {
        rows.append(QJsonObject{
            {QStringLiteral("country"), QStringLiteral("US")},
            {QStringLiteral("ip"), ipOf(i)},
            {QStringLiteral("sn"),
             QString::fromLatin1(c.getTextCipher().encrypt(ipOf(i).toUtf8()))},
            {QStringLiteral("server"),
             QString::fromLatin1(c.getTextCipher().encrypt(QByteArrayLiteral("gw.test:9000")))}});
    }
    // Code 0 with an empty msg makes the answer a success.
    return QJsonObject{{QStringLiteral("code"), 0},
                       {QStringLiteral("msg"), QString()},
                       {QStringLiteral("data"), rows}};
}

// A successful sign-in answer for another user, with a new session id and 3 IP counts, used to
// switch users mid-session.
QJsonObject signInReply(const QString &userName)
{
    const QJsonObject info{{QStringLiteral("username"), userName},
                           {QStringLiteral("email"), userName},
                           {QStringLiteral("ip_nums"), 3}};
    return {{QStringLiteral("code"), 0},
            {QStringLiteral("msg"), QString()},
            {QStringLiteral("ret_data"),
             QJsonObject{{QStringLiteral("session_id"), QStringLiteral("sess-2")},
                         {QStringLiteral("info"), info}}}};
}

} // namespace

class TestBindSaves : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> m_env;
    FakeTransport m_transport;
    std::unique_ptr<Controller> c;

    // Per-user list files sit under KIV_Config in the documents folder, named by the user name
    // plus a suffix such as _todayList.json.
    QString userFile(const QString &user, const char *suffix) const
    {
        return m_env->documentsDir() + QStringLiteral("/KIV_Config/") + user +
               QLatin1String(suffix);
    }
    // The IPs a list file holds, in its order; empty when it is missing.
    QStringList ipsIn(const QString &path) const
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList ips;
        const QJsonArray array =
            QJsonDocument::fromJson(c->getTextCipher().decrypt(file.readAll())).array();
        for (const QJsonValue &v : array)
            ips << v.toObject().value(QStringLiteral("ip")).toString();
        // Sorting makes the comparison ignore the order in which the records were written.
        ips.sort();
        return ips;
    }
    QStringList boundIps() const
    {
        QStringList ips;
        for (int i = 0; i < kBinds; ++i)
            ips << ipOf(i);
        return ips;
    }

    // The binds of the burst, each sent and answered as the engine answers it.
    void bindAndAnswer()
    {
        // All five binds are sent before any answer arrives, each charged and by IP, to ports
        // 40000 to 40004.
        for (int i = 0; i < kBinds; ++i) {
            c->setPortSessionV2(QStringLiteral("pool"), QStringLiteral("op"), QString(), ipOf(i),
                                kStartPort + i, QStringLiteral("server"), QStringLiteral("sn"), 0,
                                QStringLiteral("US"), QString(), true, false, true);
        }
        // The spy is created after the sends, so it counts only the statuses that the answers
        // produce.
        QSignalSpy status(c.get(), &Controller::setPortSessionStatus);
        // Every request the fake transport recorded for set_port_session is answered, in the order
        // sent, with an enciphered success under that request's reply key.
        for (const FakeTransport::Request &r :
             m_transport.to(QStringLiteral("/api/set_port_session")))
            c->routeReply(r.replyKey(), c->getTextCipher().encrypt(R"({"code":0,"msg":"ok"})"));
        // One status per answer confirms that every answer was matched to its bind.
        QCOMPARE(status.size(), kBinds);
    }

private slots:
    // Each slot gets a new TestEnv and Controller, so no row sees files from another. The
    // FakeTransport member outlives the slots, so its request log is cleared here.
    void init()
    {
        m_env = std::make_unique<TestEnv>();
        m_transport.requests.clear();
        ControllerParts parts;
        parts.transport = &m_transport;
        c = std::make_unique<Controller>(m_env->appEnvironment(), parts);
        c->initCountryNameMapEn();
        c->initCountryNameMapCn();
        c->setPortForProgrameProxy(39990);
        c->setStartPort(kStartPort);
        c->setPortNum(10);
        // The table holds the program port 39990 and ports counted from 40000, so the burst ports
        // exist in it.
        c->createPortInfoList();
        // UserInfo is one object shared by the whole process, so the user set here is cleared
        // again in cleanup.
        UserInfo *user = UserInfo::getInstance();
        user->setUserName(kAlice);
        user->setSessionId(QStringLiteral("sess-1"));
        user->setIpNums(100);
        c->setIsLogin(true);
        // The five burst lines are loaded into the catalogue before any bind refers to them.
        c->dealProxyServerInfoV2(lineReply(*c), QStringLiteral("all"));
    }
    void cleanup()
    {
        // The Controller is destroyed before the TestEnv whose folders it writes to.
        c.reset();
        m_env.reset();
        UserInfo::getInstance()->setUserName(QString());
    }

    // The answers of a burst write nothing while they come; the lists are written once
    // the burst is over.
    void burstIsWrittenAfterIt()
    {
        bindAndAnswer();
        // Right after the answers, neither list file exists, which shows the writes are deferred.
        QVERIFY(!QFile::exists(userFile(kAlice, "_todayList.json")));
        QVERIFY(!QFile::exists(userFile(kAlice, "_proxyIpCooling.json")));
        // QTRY keeps the event loop running, which lets the deferred save run. Each list must
        // appear with all five IPs within the TestTime allowance.
        QTRY_COMPARE_WITH_TIMEOUT(ipsIn(userFile(kAlice, "_todayList.json")), boundIps(),
                                  TestTime::ms(5000));
        QTRY_COMPARE_WITH_TIMEOUT(ipsIn(userFile(kAlice, "_proxyIpCooling.json")), boundIps(),
                                  TestTime::ms(5000));
    }

    // Each way the session or the program ends writes the burst's lists before anything
    // else happens, to the files of the user who bound them.
    void endingPathsWriteWhatWaits_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("engine stop") << QStringLiteral("stop");
        QTest::newRow("sign-out") << QStringLiteral("sign-out");
        QTest::newRow("sign-out answer") << QStringLiteral("sign-out answer");
        QTest::newRow("Quit and SIGTERM") << QStringLiteral("quit");
        // Signing in as another user must write the first user's waiting lists to that first
        // user's files.
        QTest::newRow("another user's sign-in") << QStringLiteral("sign-in");
    }
    void endingPathsWriteWhatWaits()
    {
        QFETCH(QString, path);
        bindAndAnswer();
        QVERIFY(!QFile::exists(userFile(kAlice, "_todayList.json")));
        // Each branch runs one ending path and then checks with plain QCOMPARE, without waiting.
        // The lists must therefore already be on disk when the call returns.
        if (path == QLatin1String("stop")) {
            c->stopProxyV2();
        } else if (path == QLatin1String("sign-out")) {
            c->loginOut();
        } else if (path == QLatin1String("sign-out answer")) {
            // Even a sign-out answer carrying code 1 must write what waits.
            c->dealLogoutInfo(QJsonObject{{QStringLiteral("code"), 1}});
        } else if (path == QLatin1String("quit")) {
            ShellSteps::quitSequence(*c); // what "Quit", SIGTERM and SIGINT run
        } else {
            // The login flag is cleared before the sign-in answer arrives, as it is for a fresh
            // sign-in.
            c->setIsLogin(false);
            c->dealLoginInfo(signInReply(QStringLiteral("bob@example.test")));
            // This confirms the switch happened, so the file checks below test a real change of
            // user.
            QCOMPARE(UserInfo::getInstance()->getUserName(), QStringLiteral("bob@example.test"));
        }
        // Both lists hold exactly the burst IPs under the first user's name.
        QCOMPARE(ipsIn(userFile(kAlice, "_todayList.json")), boundIps());
        QCOMPARE(ipsIn(userFile(kAlice, "_proxyIpCooling.json")), boundIps());
        // The new user's today list may be missing or empty, but it must not receive the first
        // user's binds.
        QVERIFY(!QFile::exists(userFile(QStringLiteral("bob@example.test"), "_todayList.json")) ||
                ipsIn(userFile(QStringLiteral("bob@example.test"), "_todayList.json")).isEmpty());
    }
};

QTEST_MAIN(TestBindSaves)
#include "tst_bindsaves.moc"
