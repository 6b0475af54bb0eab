#pragma once

// One Controller for a whole fuzz run, whose replies are handled by the client's own
// owners over a transport that only records and list files that only record: the reply
// handlers run as in the client, without a network, a window or a file. Every input starts
// from the same lists (begin()): two today lines, one of them bound, and one line of the
// rotation history, whose addresses the committed corpus uses; and it ends (end()) with
// whatever it made released, so that no run holds memory for the next one.
#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include "core/controller.h"
#include "fuzzcheck.h"
#include "model/portinfo.h"
#include "model/proxyserverinfo.h"
#include "model/userinfo.h"
#include "service/linesessionid.h"

#include "../tests/support/fakeclock.h"
#include "../tests/support/fakemachineidsource.h"
#include "../tests/support/fakenetworkcardsource.h"
#include "../tests/support/faketransport.h"
#include "../tests/support/recordingparts.h"

class ControllerWorld
{
public:
    static constexpr qint64 kNow = 1700000000;
    static constexpr int kStartPort = 40000;
    static constexpr int kPortNum = 5;
    static constexpr int kProgramPort = 19000;

    ControllerWorld() : m_dir(scratchTemplate())
    {
        static int argc = 1;
        static char name[] = "fuzz";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        // A fixed identity, so that the corpus can hold rows bound from "this device".
        MachineIdSource::setInstance(&m_machine);
        NetworkCardSource::setInstance(&m_cards);
        AppEnvironment env;
        env.programDir = m_dir.path() + QStringLiteral("/program");
        env.documentsDir = m_dir.path() + QStringLiteral("/Documents");
        env.deployment = Deployment::defaults();
        QDir().mkpath(env.programDir);
        QDir().mkpath(env.documentsDir);
        ControllerParts parts = m_parts.parts();
        useRealLineLists(parts); // the client's own today, favourite and port-check owners
        parts.transport = &transport;
        parts.clock = &m_clock;
        c = new Controller(env, parts);
        c->initCountryNameMapEn();
        c->initCountryNameMapCn();
        c->setWebDomain(QStringLiteral("https://account.test"));
        c->setEngineApiBase(QStringLiteral("http://127.0.0.1:9"));
        c->setPortForProgrameProxy(kProgramPort);
        c->setStartPort(kStartPort);
        c->setPortNum(kPortNum);
        c->createPortInfoList();
        UserInfo::getInstance()->setUserName(QStringLiteral("fuzz@kiv.test"));
        // The fixture's ciphered texts are made once: a token per input would cost more
        // than most replies it comes with.
        for (int i = 0; i < 3; ++i) {
            m_fixture.append(new ProxyServerInfo(c));
            const QString ip = QStringLiteral("9.9.9.%1").arg(i + 1);
            const QString sn =
                QString::fromLatin1(c->getTextCipher().encrypt("sn-" + ip.toLatin1()));
            m_sns.append(sn);
            m_sessions.append(LineSessionId::of(c->getTextCipher(), sn, c->getUuid()));
        }
        end();
    }

    // The lists every input starts from; the lines are the same objects each time.
    void begin()
    {
        ProxyServerInfo *bound = line(0, QStringLiteral("9.9.9.1"), 100);
        ProxyServerInfo *free = line(1, QStringLiteral("9.9.9.2"), 200);
        ProxyServerInfo *history = line(2, QStringLiteral("9.9.9.3"), 300);
        c->setProxyTodayServerInfoList({bound, free});
        c->setProxyServerInfoListAutoHistory({history});
        c->dealAllAndTodayProxyList(bound->getIp(), kStartPort + 1, false, true);
        UserInfo::getInstance()->setIpNums(10);
    }

    // Empty lists and free ports again, and the lines the input's replies made
    // deleted: the owners let a line go at the second list reply that finds it unheld,
    // and delete it later, from the event loop.
    void end()
    {
        for (QObject *object : c->getPortInfoList()) {
            auto *entry = static_cast<PortInfo *>(object);
            entry->setUsed(false);
            entry->setLineInfo(nullptr);
        }
        c->setProxyTodayServerInfoList({});
        c->setFavoriteProxyServerInfoList({});
        c->setProxyServerInfoListForApi({});
        c->setProxyServerInfoListAutoHistory({});
        // The table itself stays: each rebuild makes new entries that the table keeps for
        // as long as it lives (a view may still hold the old ones). Two generations of the
        // today lines' keeper (it holds the extraction lines too) and of the favourites'.
        const QByteArray empty("{\"code\":0,\"ret_data\":[]}");
        for (int i = 0; i < 2; ++i) {
            reply(QStringLiteral("https://account.test/v2/get_today_info"), QStringLiteral("0"),
                  empty);
            reply(QStringLiteral("https://account.test/api/fetch_collect_ips"), QString(), empty);
        }
        // Queued calls first (nothing runs an event loop here), then the deletions.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        transport.requests.clear();
        m_parts.log.calls.clear();
    }

    // Routes a reply as the transport does when one arrives.
    void reply(const QString &url, const QString &tag, const QByteArray &body)
    {
        c->routeReply(url + QLatin1Char('|') + tag, body);
    }

    QList<ProxyServerInfo *> lines(const QList<QObject *> &list) const
    {
        QList<ProxyServerInfo *> found;
        for (QObject *object : list)
            found.append(qobject_cast<ProxyServerInfo *>(object));
        return found;
    }

    // What holds after any reply: the port table in ascending port order, one entry per
    // port; no object listed twice in the today or the favourite list.
    void checkLists() const
    {
        const QList<QObject *> ports = c->getPortInfoList();
        for (int i = 1; i < ports.size(); ++i)
            check(static_cast<PortInfo *>(ports.at(i - 1))->getPort() <
                  static_cast<PortInfo *>(ports.at(i))->getPort());
        for (const QList<QObject *> &list :
             {c->getProxyTodayServerInfoList(), c->getFavoriteProxyServerInfoList()}) {
            QSet<QObject *> seen;
            for (QObject *object : list) {
                check(qobject_cast<ProxyServerInfo *>(object) != nullptr);
                check(!seen.contains(object));
                seen.insert(object);
            }
        }
    }

    Controller *c = nullptr;
    FakeTransport transport;

private:
    ProxyServerInfo *line(int i, const QString &ip, int age)
    {
        ProxyServerInfo *l = m_fixture.at(i);
        l->setId(i);
        l->setIp(ip);
        l->setSn(m_sns.at(i));
        l->setSessionId(m_sessions.at(i));
        l->setBindTime(int(kNow - age));
        l->setBindPort(0);
        l->setOnLine(true);
        l->setAuthType(0);
        l->setBindType(0);
        l->setIsExpired(false);
        l->setIsFavorite(false);
        l->setIsCheck(false);
        l->setRemark(QString());
        return l;
    }

    QTemporaryDir m_dir;
    FakeMachineIdSource m_machine{QStringLiteral("fuzz-machine")};
    FakeNetworkCardSource m_cards;
    FakeClock m_clock{kNow};
    RecordingParts m_parts;
    QList<ProxyServerInfo *> m_fixture;
    QStringList m_sns;      // of the fixture's lines, by index
    QStringList m_sessions; // their session ids
};
