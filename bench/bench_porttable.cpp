// One bind answer on the client's own path, at 250 and at 10,000 bound ports: a burst of
// 1,000 binds sent through setPortSessionV2 and answered through the reply router (the engine's
// enciphered answer under the request's key), with the saves of the lists they change
// (today and IP cooling, written to real files). The cost per bind is the GUI thread's:
// the sends, the answers and the handing over of the saves after the burst; the writes
// themselves, off the GUI thread, are printed apart. The floor is the same burst at 250
// ports, in the same run, in interleaved rounds; the goal is a flat cost (at most 1.5x).
//
// Each Controller holds its bound lines and as many IP cooling entries; every round binds
// the same 1,000 lines of its today list again (their ports were freed after the round
// before, untimed), so the lists keep their size from round to round. The burst is the
// same at both sizes (1,000 answers, as a restore or the re-sends after time-outs bring
// them); only the number of ports already bound differs.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "benchsupport.h"
#include "core/base/deployment.h"
#include "core/controller.h"
#include "core/controllerparts.h"
#include "model/proxyserverinfo.h"
#include "model/userinfo.h"
#include "service/transport.h"
#include "storage/textcipher.h"

namespace {

constexpr int kBurst = 1000;
constexpr int kRounds = 6;
constexpr int kSmall = 250;
constexpr int kLarge = 10000;
constexpr int kStartPort = 20000;
constexpr qint64 kQuietWaitMs = 400; // past the pause after which a coalesced save is due

const QString kUser = QStringLiteral("bench@kiv.test");

// The inode and change time of a file: a save renames a new file into place.
QByteArray fileStamp(const QString &path)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QByteArray();
    return QByteArray::number(qulonglong(st.st_ino)) + ':' +
           QByteArray::number(qlonglong(st.st_ctim.tv_sec)) + '.' +
           QByteArray::number(qlonglong(st.st_ctim.tv_nsec));
}

class Client
{
public:
    explicit Client(int bound) : m_bound(bound)
    {
        const AppEnvironment app = Bench::environmentIn(m_dir.path());
        ControllerParts parts;
        parts.transport = &m_transport;
        m_c = std::make_unique<Controller>(app, parts);
        m_c->initCountryNameMapEn();
        m_c->initCountryNameMapCn();
        m_c->setIsLogin(true);
        m_c->setIsAuthByIp(true);
        m_c->setStartPort(kStartPort);
        m_c->setPortNum(bound + kBurst);
        m_c->createPortInfoList();
        const QString configDir = app.documentsDir + QStringLiteral("/KIV_Config/");
        m_todayFile = configDir + kUser + QStringLiteral("_todayList.json");
        m_coolingFile = configDir + kUser + QStringLiteral("_proxyIpCooling.json");

        // The catalogue's lines, through its own reply.
        const int lines = bound + kBurst;
        m_c->getLineList({}, {}, {}, {}, {}, {}, {}, lines, false, false);
        for (int i = 0; i < lines; ++i)
            m_ips.append(
                QStringLiteral("10.%1.%2.%3").arg(i / 65536).arg((i / 256) % 256).arg(i % 256));
        route(m_transport.lastKey(), Bench::lineListReply(m_ips, cipher()));
        // The bound lines, and the lines of the bursts (bound once, then freed).
        QList<ProxyIpCoolingItem> cooling;
        for (int i = 0; i < lines; ++i) {
            m_c->dealAllAndTodayProxyList(m_ips.at(i), kStartPort + i, true, true);
            cooling.append(ProxyIpCoolingItem{m_ips.at(i), 1700000000 + i});
        }
        m_c->setProxyIpCoolingList(cooling);
        freeBurstPorts();
        if (m_c->getProxyTodayServerInfoList().size() != lines ||
            m_c->getQTotalBindPort() != bound) {
            std::fprintf(stderr, "the set-up did not bind %d ports\n", bound);
            std::exit(1);
        }
        m_answer = cipher().encrypt(R"({"code":0,"msg":"ok"})");
    }

    // One burst: the GUI thread's time per bind (ms), and the time until the files were
    // written (ms from the save's hand-over; 0 when they were written during the burst).
    double burst(double *writeMs)
    {
        const QByteArray today = fileStamp(m_todayFile);
        const QByteArray cooling = fileStamp(m_coolingFile);
        m_transport.keys.clear();
        const double t0 = Bench::nowMs();
        for (int i = 0; i < kBurst; ++i) {
            const int n = m_bound + i;
            m_c->setPortSessionV2(QStringLiteral("residential"), QString(), QString(), m_ips.at(n),
                                  kStartPort + n, QStringLiteral("server"), QStringLiteral("sn"), 0,
                                  QStringLiteral("US-Dallas-Texas"), QString(), true, false, true);
        }
        for (const QString &key : qAsConst(m_transport.keys))
            route(key, m_answer);
        const double t1 = Bench::nowMs();
        const bool writtenInBurst = fileStamp(m_todayFile) != today;
        const int status = m_statuses;
        // The pause after the burst, in which nothing runs; then the event loop's next pass,
        // which hands a coalesced save over.
        QThread::msleep(kQuietWaitMs);
        const double t2 = Bench::nowMs();
        QCoreApplication::processEvents();
        const double t3 = Bench::nowMs();
        QElapsedTimer waited;
        waited.start();
        while (fileStamp(m_todayFile) == today || fileStamp(m_coolingFile) == cooling) {
            if (waited.elapsed() > 30000) {
                std::fprintf(stderr, "the lists were not written after the burst\n");
                std::exit(1);
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::usleep(500);
        }
        *writeMs = writtenInBurst ? 0 : Bench::nowMs() - t3;
        if (m_c->getQTotalBindPort() != m_bound + kBurst || status != kBurst) {
            std::fprintf(stderr, "the burst did not bind every port\n");
            std::exit(1);
        }
        m_statuses = 0;
        freeBurstPorts(); // untimed, and its saves with it
        return ((t1 - t0) + (t3 - t2)) / kBurst;
    }

private:
    static const TextCipher &cipher()
    {
        static const TextCipher c = [] {
            TextCipher t;
            t.setKey(Deployment::defaults().cipherKey.toLatin1());
            return t;
        }();
        return c;
    }

    void route(const QString &key, const QByteArray &body)
    {
        if (!m_c->routeReply(key, body))
            std::abort();
    }

    void freeBurstPorts()
    {
        QStringList ports;
        for (int i = 0; i < kBurst; ++i)
            ports << QString::number(kStartPort + m_bound + i);
        m_c->freeProxyPortLocal(ports.join(QLatin1Char(',')));
        // Whatever the free still writes is written before the next burst.
        Bench::settle(int(kQuietWaitMs * 2));
    }

public:
    int m_statuses = 0;
    Controller *controller() const { return m_c.get(); }

private:
    int m_bound;
    QTemporaryDir m_dir;
    Bench::RecordingTransport m_transport;
    std::unique_ptr<Controller> m_c;
    QStringList m_ips;
    QString m_todayFile;
    QString m_coolingFile;
    QByteArray m_answer;
};

} // namespace

int main(int argc, char **argv)
{
    Bench::init();
    QCoreApplication app(argc, argv);
    UserInfo::getInstance()->setUserName(kUser);
    UserInfo::getInstance()->setIpNums(1 << 30);
    Client small(kSmall);
    Client large(kLarge);
    for (Client *c : {&small, &large}) {
        QObject::connect(c->controller(), &Controller::setPortSessionStatus,
                         [c](bool ok, const QString &) { c->m_statuses += ok ? 1 : 0; });
    }
    std::vector<double> writesSmall;
    std::vector<double> writesLarge;
    const Bench::Rounds rounds = Bench::interleaved(
        kRounds,
        [&] {
            double write = 0;
            const double perBind = small.burst(&write);
            writesSmall.push_back(write);
            return perBind;
        },
        [&] {
            double write = 0;
            const double perBind = large.burst(&write);
            writesLarge.push_back(write);
            return perBind;
        });
    std::printf("bursts of %d bind answers; per bind on the GUI thread at %d bound ports "
                "(path) and at %d (floor)\n",
                kBurst, kLarge, kSmall);
    std::printf("  the lists written off the GUI thread after each burst: median %.1f ms at "
                "%d ports, %.1f ms at %d\n",
                Bench::stats(writesLarge).median, kLarge, Bench::stats(writesSmall).median, kSmall);
    Bench::report("bind answer at 10,000 vs 250 bound ports", rounds, 1.5);
    return 0;
}
