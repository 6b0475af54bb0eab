// One isolated bind answer on the client's own path, with the saves it causes, at 250,
// 1,000, 10,000 and 50,000 bound ports: a bind sent through setPortSessionV2, answered
// through the reply router (the engine's enciphered answer under the request's key), and the
// coalesced saves of the lists it changed (today and IP cooling) written to real files after
// the pause that ends the burst. The cost is the CPU time of every thread of the process
// from the send until both files are written; the time between, in which the save waits for
// the burst to end, is spent asleep. The floor is the same at 250 ports, in the same run, in
// interleaved rounds; the goal is a cost that does not grow with the list (at most 1.5x at
// 10,000 ports and 2x at 50,000).
//
// Each Controller holds its bound lines and as many IP cooling entries, saved once before
// the rounds. Each bind takes a catalogue line that was never listed to a free port; after
// it, its port is freed again and that save written, untimed, so the lists keep their size.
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
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "benchsupport.h"
#include "core/base/deployment.h"
#include "core/controller.h"
#include "core/controllerparts.h"
#include "model/proxyserverinfo.h"
#include "model/userinfo.h"
#include "service/transport.h"
#include "storage/textcipher.h"

namespace {

constexpr int kRounds = 6;
constexpr int kBindsPerSample = 6;
constexpr int kSizes[] = {250, 1000, 10000, 50000};
constexpr int kStartPort = 10000;
constexpr unsigned kQuietWaitMs = 300; // past the pause after which a coalesced save is due

const QString kUser = QStringLiteral("bench@kiv.test");

QByteArray oneStamp(const QString &path)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QByteArray();
    return QByteArray::number(qulonglong(st.st_ino)) + ':' +
           QByteArray::number(qlonglong(st.st_size)) + ':' +
           QByteArray::number(qlonglong(st.st_ctim.tv_sec)) + '.' +
           QByteArray::number(qlonglong(st.st_ctim.tv_nsec));
}

// The inode, size and change time of a list file and of the record of changes beside it: a
// save renames a new file into place or appends to that record.
QByteArray fileStamp(const QString &path)
{
    return oneStamp(path) + '|' + oneStamp(path + QStringLiteral(".changes"));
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
        m_c->setPortNum(bound + kSpare);
        m_c->createPortInfoList();
        const QString configDir = app.documentsDir + QStringLiteral("/KIV_Config/");
        m_todayFile = configDir + kUser + QStringLiteral("_todayList.json");
        m_coolingFile = configDir + kUser + QStringLiteral("_proxyIpCooling.json");

        // The catalogue's lines, through its own reply: the bound ones and the spare ones
        // that the rounds bind.
        const int lines = bound + kSpare;
        m_c->getLineList({}, {}, {}, {}, {}, {}, {}, lines, false, false);
        for (int i = 0; i < lines; ++i)
            m_ips.append(
                QStringLiteral("10.%1.%2.%3").arg(i / 65536).arg((i / 256) % 256).arg(i % 256));
        route(m_transport.lastKey(), Bench::lineListReply(m_ips, cipher()));
        QList<ProxyIpCoolingItem> cooling;
        for (int i = 0; i < bound; ++i) {
            m_c->dealAllAndTodayProxyList(m_ips.at(i), kStartPort + i, true, true);
            cooling.append(ProxyIpCoolingItem{m_ips.at(i), 1700000000 + i});
        }
        m_c->setProxyIpCoolingList(cooling);
        if (m_c->getProxyTodayServerInfoList().size() != bound ||
            m_c->getQTotalBindPort() != bound) {
            std::fprintf(stderr, "the set-up did not bind %d ports\n", bound);
            std::exit(1);
        }
        m_answer = cipher().encrypt(R"({"code":0,"msg":"ok"})");
        QObject::connect(m_c.get(), &Controller::setPortSessionStatus,
                         [this](bool ok, const QString &) { m_statuses += ok ? 1 : 0; });
        // The lists as they stand are written whole once, as after a sign-in's replies.
        bindOnce();
    }

    // The CPU time of every thread per bind answer with its saves (ms), over a few binds
    // one after the other, each after the saves of the one before.
    double sample()
    {
        double cpu = 0;
        for (int i = 0; i < kBindsPerSample; ++i)
            cpu += bindOnce();
        return cpu / kBindsPerSample;
    }

private:
    static constexpr int kSpare = kRounds * kBindsPerSample * 4 + 16;

    double bindOnce()
    {
        if (m_next >= kSpare) {
            std::fprintf(stderr, "no spare line left\n");
            std::exit(1);
        }
        const int n = m_bound + m_next++;
        const int port = kStartPort + n;
        const QByteArray today = fileStamp(m_todayFile);
        const QByteArray cooling = fileStamp(m_coolingFile);
        m_transport.keys.clear();
        const double cpu0 = Bench::processCpuMs();
        m_c->setPortSessionV2(QStringLiteral("residential"), QString(), QString(), m_ips.at(n),
                              port, QStringLiteral("server"), QStringLiteral("sn"), 0,
                              QStringLiteral("US-Dallas-Texas"), QString(), true, false, true);
        for (const QString &key : qAsConst(m_transport.keys))
            route(key, m_answer);
        waitForWrites(today, cooling);
        const double cpu = Bench::processCpuMs() - cpu0;
        if (m_c->getQTotalBindPort() != m_bound + 1 || m_statuses != 1) {
            std::fprintf(stderr, "the bind did not bind its port\n");
            std::exit(1);
        }
        m_statuses = 0;
        // Untimed: the port is freed and that save written.
        const QByteArray freedToday = fileStamp(m_todayFile);
        m_c->freeProxyPortLocal(QString::number(port));
        QThread::msleep(kQuietWaitMs);
        QCoreApplication::processEvents();
        waitFor([&] { return fileStamp(m_todayFile) != freedToday; });
        return cpu;
    }

    // The coalesced saves are due after the pause; the bench sleeps through it (no CPU),
    // lets the event loop hand them over, and waits for the files without spinning.
    void waitForWrites(const QByteArray &today, const QByteArray &cooling)
    {
        QThread::msleep(kQuietWaitMs);
        QCoreApplication::processEvents();
        waitFor(
            [&] { return fileStamp(m_todayFile) != today && fileStamp(m_coolingFile) != cooling; });
        QCoreApplication::processEvents(); // the results of the writes
    }

    static void waitFor(const std::function<bool()> &done)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done()) {
            if (waited.elapsed() > 60000) {
                std::fprintf(stderr, "the lists were not written\n");
                std::exit(1);
            }
            QThread::usleep(200);
        }
    }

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

    int m_bound;
    int m_next = 0;
    int m_statuses = 0;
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
    std::vector<std::unique_ptr<Client>> clients;
    for (int size : kSizes) {
        const double t0 = Bench::nowMs();
        clients.push_back(std::make_unique<Client>(size));
        std::printf("set up %d bound ports in %.0f ms\n", size, Bench::nowMs() - t0);
        std::fflush(stdout);
    }
    // Each round samples every size once, in an order that turns from round to round.
    const size_t sizes = clients.size();
    std::vector<std::vector<double>> samples(sizes);
    for (int round = 0; round < kRounds; ++round) {
        for (size_t k = 0; k < sizes; ++k) {
            const size_t i = (k + size_t(round)) % sizes;
            samples[i].push_back(clients[i]->sample());
        }
    }
    std::printf("one isolated bind answer with its saves, CPU of every thread per bind (ms), "
                "floor %d bound ports\n",
                kSizes[0]);
    const double targets[] = {0, 1.5, 1.5, 2.0};
    const char *names[] = {"250", "1,000", "10,000", "50,000"};
    for (size_t i = 1; i < sizes; ++i) {
        Bench::Rounds rounds;
        rounds.floor = samples[0];
        rounds.path = samples[i];
        Bench::report(std::string("bind answer with its saves at ") + names[i] +
                          " vs 250 bound ports",
                      rounds, targets[i]);
    }
    return 0;
}
