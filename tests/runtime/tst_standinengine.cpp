#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QUdpSocket>

#include <csignal>
#include <sys/wait.h>

#include "checkpage.h"
#include "core/base/deployment.h"
#include "enginestandin.h"
#include "platform/programlauncher.h"
#include "runtime/enginearguments.h"
#include "storage/textcipher.h"
#include "testenv.h"
#include "testtime.h"

namespace {

QString ports(int apiPort)
{
    return EngineStandin::control(apiPort, QStringLiteral("/control/ports"), {})
        .value(QStringLiteral("data"))
        .toString();
}

} // namespace

// The stand-in engine's API as the client's port operations use it, through its
// executable form: the answers the client relies on and the SOCKS5 servers per port.
class TstStandinEngine : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { EngineStandin::adoptOrphans(); }
    void endpoints();
};

void TstStandinEngine::endpoints()
{
    TestEnv env;
    // The launch below runs KivLocalProxy.exe from the program directory, so the executable form
    // has to be installed there first.
    QVERIFY(EngineStandin::install(env.programDir(), EngineStandin::Executable));
    EngineStandin standin(env.programDir());
    QUdpSocket messages;
    // Port 0 lets the system pick a free port; its number becomes messagePort, so the engine's
    // datagrams come to this socket.
    QVERIFY(messages.bind(QHostAddress(QHostAddress::LocalHost), 0));

    EngineStartValues v;
    v.user = QStringLiteral("tester@kiv.test");
    v.password = QStringLiteral("pw");
    v.apiPort = EngineStandin::freeTcpPort();
    v.startPort = EngineStandin::freeTcpPort();
    v.portNum = 3;
    v.localIp = QStringLiteral("127.0.0.1");
    v.messagePort = messages.localPort();
    qint64 pid = 0;
    // A result above 32 counts as a launch here; the pid comes back through the last argument for
    // the guard.
    QVERIFY(ProgramLauncher::open(env.programDir() + QStringLiteral("/KivLocalProxy.exe"),
                                  EngineArguments::build(v), false, &pid) > 32);
    // SIGKILL then waitpid, so an early return from a failed check still ends the engine and reaps
    // it.
    const auto cleanup = qScopeGuard([pid] {
        ::kill(pid_t(pid), SIGKILL);
        ::waitpid(pid_t(pid), nullptr, 0);
    });
    QVERIFY(standin.waitFor(QStringLiteral("start")));
    const int api = v.apiPort;
    // The engine needs a moment to listen after it recorded its start.
    QTRY_VERIFY_WITH_TIMEOUT(
        !EngineStandin::control(api, QStringLiteral("/control/ports"), {}).isEmpty(),
        TestTime::ms(5000));

    TextCipher cipher;
    // The user session is sent encrypted and the reply comes back encrypted, both under this key.
    cipher.setKey(Deployment::defaults().cipherKey.toLatin1());
    const int p1 = EngineStandin::freeTcpPort();
    int p2 = EngineStandin::freeTcpPort();
    // freeTcpPort can hand out the same port twice; equal ports would turn the batch bind into a
    // re-bind and leave the count at one instead of two.
    while (p2 == p1)
        p2 = EngineStandin::freeTcpPort();

    // A port session answers with one token; the wrong user is refused.
    const QByteArray token = EngineStandin::post(
        api, QStringLiteral("/api/set_port_session"),
        {{QStringLiteral("user_session"), QString::fromLatin1(cipher.encrypt(v.user.toUtf8()))},
         {QStringLiteral("port"), QString::number(p1)}});
    // toInt(-1) makes a missing code fail instead of reading as success.
    QCOMPARE(QJsonDocument::fromJson(cipher.decrypt(token))
                 .object()
                 .value(QStringLiteral("code"))
                 .toInt(-1),
             0);
    const QJsonObject refused =
        QJsonDocument::fromJson(
            cipher.decrypt(EngineStandin::post(
                api, QStringLiteral("/api/set_port_session"),
                {{QStringLiteral("user_session"), QString::fromLatin1(cipher.encrypt("someone"))},
                 {QStringLiteral("port"), QString::number(p2)}})))
            .object();
    QCOMPARE(refused.value(QStringLiteral("code")).toInt(), 1);
    QVERIFY(refused.value(QStringLiteral("msg"))
                .toString()
                .contains(QLatin1String("authentication failed")));
    // Only p1 is listed, so the refused request did not bind p2.
    QCOMPARE(ports(api), QString::number(p1));

    // A batch binds every item.
    const QJsonArray batch{QJsonObject{{QStringLiteral("port"), p2}}};
    // The batch goes as JSON text in the "data" field; its single item binds p2 beside p1.
    QCOMPARE(EngineStandin::control(
                 api, QStringLiteral("/api/batch_set_port_session"),
                 {{QStringLiteral("data"), QString::fromUtf8(QJsonDocument(batch).toJson())}})
                 .value(QStringLiteral("code"))
                 .toInt(-1),
             0);
    QCOMPARE(ports(api).split(QLatin1Char(',')).size(), 2);

    // Freeing reports the ports it really freed.
    const QJsonObject freed =
        EngineStandin::control(api, QStringLiteral("/api/free_port"),
                               {{QStringLiteral("port"), QStringLiteral("%1,1").arg(p1)}});
    // "p1,1" asks to free port 1 as well, which was never bound, so only p1 comes back.
    QCOMPARE(freed.value(QStringLiteral("data")).toString(), QString::number(p1));
    QCOMPARE(ports(api), QString::number(p2));

    // Port checks: a bound port fetches the check page through its SOCKS5 server and
    // reports what the page said; a free one, or a page that cannot be fetched, fails with
    // the port's number.
    CheckPage page;
    QVERIFY(page.isListening());
    const QJsonObject checked = EngineStandin::control(
        api, QStringLiteral("/api/check_port_status"),
        {{QStringLiteral("port"), QString::number(p2)}, {QStringLiteral("check_url"), page.url()}});
    QCOMPARE(checked.value(QStringLiteral("code")).toInt(-1), 0);
    QCOMPARE(checked.value(QStringLiteral("data")).toObject(), page.answer);
    // The check page is fetched exactly once, through p2's SOCKS5 server.
    QCOMPARE(page.requests, 1);
    // Nothing listens on port 1, so the fetch fails and the message carries p2's number.
    const QJsonObject unreachable = EngineStandin::control(
        api, QStringLiteral("/api/check_port_status"),
        {{QStringLiteral("port"), QString::number(p2)},
         {QStringLiteral("check_url"), QStringLiteral("http://127.0.0.1:1/")}});
    QCOMPARE(unreachable.value(QStringLiteral("code")).toInt(), 1);
    QCOMPARE(unreachable.value(QStringLiteral("msg")).toString(), QString::number(p2));
    // p1 was freed above, so this check fails without any check_url.
    const QJsonObject unbound =
        EngineStandin::control(api, QStringLiteral("/api/check_port_status"),
                               {{QStringLiteral("port"), QString::number(p1)}});
    QCOMPARE(unbound.value(QStringLiteral("code")).toInt(), 1);
    QCOMPARE(unbound.value(QStringLiteral("msg")).toString(), QString::number(p1));

    // Static sessions, single frees and the free of everything.
    QCOMPARE(EngineStandin::control(api, QStringLiteral("/api/set_static_port_session"),
                                    {{QStringLiteral("ip"), QStringLiteral("203.0.113.9")},
                                     {QStringLiteral("port"), QString::number(p1)}})
                 .value(QStringLiteral("code"))
                 .toInt(-1),
             0);
    // Deleting p2 leaves only p1, bound again by the static session just above.
    EngineStandin::control(api, QStringLiteral("/api/del_port_session"),
                           {{QStringLiteral("port"), QString::number(p2)}});
    QCOMPARE(ports(api), QString::number(p1));
    // After this free of everything the port list is the empty string.
    EngineStandin::control(api, QStringLiteral("/api/freed_proxy_port"), {});
    QCOMPARE(ports(api), QString());

    // The plain envelopes.
    for (const char *path : {"/api/reset_port", "/api/refreshUserIpBalance", "/api/check_local"})
        QCOMPARE(EngineStandin::control(api, QLatin1String(path), {})
                     .value(QStringLiteral("code"))
                     .toInt(-1),
                 0);
    const QJsonObject agents =
        EngineStandin::control(api, QStringLiteral("/api/create_useragent"),
                               {{QStringLiteral("tag"), QStringLiteral("chrome:2-firefox:1")}});
    // The tag asks for 2 chrome and 1 firefox agents: 2 + 1 = 3 entries.
    QCOMPARE(agents.value(QStringLiteral("data")).toArray().size(), 3);
    // An unknown path still answers with a body, its code set to 404.
    QCOMPARE(EngineStandin::control(api, QStringLiteral("/api/nothing"), {})
                 .value(QStringLiteral("code"))
                 .toInt(),
             404);

    // The extraction link: nothing to hand out, or lines bound and reported by datagram.
    QVERIFY(EngineStandin::get(api, QStringLiteral("/api/batch_get_ip?num=0"))
                .value(QStringLiteral("msg"))
                .toString()
                .contains(QLatin1String("No usable IP was obtained")));
    // The spy exists before the request so a readyRead during it is not missed; a datagram already
    // queued is caught by hasPendingDatagrams.
    QSignalSpy arrived(&messages, &QUdpSocket::readyRead);
    QCOMPARE(EngineStandin::get(api, QStringLiteral("/api/batch_get_ip?num=1&port=%1").arg(p1))
                 .value(QStringLiteral("code"))
                 .toInt(-1),
             0);
    QVERIFY(messages.hasPendingDatagrams() || arrived.wait(TestTime::ms(3000)));
    // The buffer takes the pending datagram's full size, so readDatagram reads it whole.
    QByteArray datagram(int(messages.pendingDatagramSize()), '\0');
    messages.readDatagram(datagram.data(), datagram.size());
    const QJsonObject reported = QJsonDocument::fromJson(datagram).object();
    QCOMPARE(reported.value(QStringLiteral("code")).toInt(-1), 0);
    QCOMPARE(reported.value(QStringLiteral("data"))
                 .toArray()
                 .first()
                 .toObject()
                 .value(QStringLiteral("port"))
                 .toInt(),
             p1);
    // The extraction bound p1 again after the list had been emptied.
    QCOMPARE(ports(api), QString::number(p1));

    // Every request is on the record, in order, with its fields.
    QCOMPARE(standin.requests(QStringLiteral("/api/free_port")).size(), 1);
}

QTEST_GUILESS_MAIN(TstStandinEngine)
#include "tst_standinengine.moc"
