// A today list of 1 MiB of JSON saved and read on the client's own path, with the real
// file I/O: saveTodayList of a list of fresh lines (each round a new one, as a sign-in's
// list is: the record text, the token, a whole file renamed into place and synced, off the
// GUI thread) and the sign-in's read (read ahead off the GUI thread, then the reader's rules). The
// floor, in interleaved rounds: writing and syncing the same bytes once, reading them back and one
// QJsonDocument parse of the list's JSON.
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include "../tests/support/teststate.h"
#include "benchsupport.h"
#include "binding/porttable.h"
#include "core/base/clock.h"
#include "model/proxyserverinfo.h"
#include "model/userinfo.h"
#include "storage/linerecord.h"
#include "storage/listfilehost.h"
#include "storage/listfilestore.h"

namespace {

constexpr int kRounds = 15;
const QString kUser = QStringLiteral("bench@kiv.test");

// The lists of the list files as the Controller's composition would hand them over.
class Host : public ListFileHost
{
public:
    Host() { ports.rebuild(40000, 3000, 39999); }
    PortTable &portTable() override { return ports; }
    QList<QObject *> todayList() const override { return today; }
    void setTodayList(const QList<QObject *> &l) override { today = l; }
    QList<QObject *> staticList() const override { return {}; }
    void setStaticList(const QList<QObject *> &) override {}
    QList<QObject *> autoProxyHistory() const override { return {}; }
    void setAutoProxyHistory(const QList<QObject *> &) override {}
    QList<ProxyIpCoolingItem> coolingList() const override { return {}; }
    void setCoolingList(const QList<ProxyIpCoolingItem> &) override {}
    CoolingChanges takeCoolingChanges() override { return {}; }
    void recountBindPorts() override {}
    bool isTodayListHeldByStop() const override { return false; }
    void setTodayListHeldByStop(bool) override {}
    bool isStaticListHeldByStop() const override { return false; }
    void setStaticListHeldByStop(bool) override {}
    const QMap<QString, QString> &countryNameMapEn() const override { return names; }
    const QMap<QString, QString> &countryNameMapCn() const override { return names; }
    void applyCachedAreaList(const QJsonObject &) override {}
    void applyCachedAsnList(const QJsonObject &) override {}

    PortTable ports;
    QList<QObject *> today;
    QMap<QString, QString> names{{QStringLiteral("US"), QStringLiteral("United States")}};
};

// Today lines whose compact records add up to 1 MiB of JSON, bound today; each `round`
// gives lines of their own (other ids, sessions and bind times), as a user's next list is.
QList<QObject *> todayLines(int round = 0)
{
    QList<QObject *> lines;
    qint64 bytes = 1;
    const int now = int(QDateTime::currentSecsSinceEpoch()) - round;
    for (int i = 0; bytes < (1 << 20); ++i) {
        auto *line = new ProxyServerInfo;
        line->setId(100000 + i + round * 10000);
        line->setProxyIp(QStringLiteral("gw%1.example.net:1080").arg(i % 10));
        line->setCountry(QStringLiteral("US"));
        line->setCity(QStringLiteral("Los Angeles"));
        line->setZip(QStringLiteral("90001"));
        line->setIsp(QStringLiteral("Example Broadband"));
        line->setIso(QStringLiteral("US"));
        line->setSn(QStringLiteral("c24xMjM0NTY3ODkwYWJjZGVm%1").arg(i));
        line->setIp(QStringLiteral("10.1.%1.%2").arg(i / 250).arg(i % 250));
        line->setState(QStringLiteral("California"));
        line->setBindPort(40000 + i);
        line->setBindTime(now - 60 - i);
        line->setSessionId(
            QStringLiteral("0123456789abcdef0123456789%1").arg(round, 6, 10, QLatin1Char('0')));
        line->setRegion(QStringLiteral("us-west"));
        lines.append(line);
        bytes += QJsonDocument(LineRecord::toJson(*line, LineRecord::Kind::Today))
                     .toJson(QJsonDocument::Compact)
                     .size() +
                 1;
    }
    return lines;
}

bool writeAndSync(const QString &path, const QByteArray &bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    ok = ::fsync(fd) == 0 && ok;
    return ::close(fd) == 0 && ok;
}

} // namespace

int main(int argc, char **argv)
{
    Bench::init();
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    AppEnvironment env;
    env.programDir = root.path();
    env.documentsDir = root.path();
    env.deployment = Deployment::defaults();
    TestState state(env);
    QDir().mkpath(state.environment.configDir);
    UserInfo::getInstance()->setUserName(kUser);
    SystemClock clock;
    Host host;
    ListFileStore store(state.environment, state.settings, state.session, state.engine,
                        state.textCipher, *UserInfo::getInstance(), host, clock);
    const QList<QObject *> lines = todayLines();
    const QString fileName = kUser + QStringLiteral("_todayList.json");
    const QString path = state.environment.configDir + QLatin1Char('/') + fileName;

    // The floor's bytes: the file the client writes, and the JSON inside it.
    host.today = lines;
    if (!store.saveTodayList())
        return 1;
    QFile written(path);
    if (!written.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray token = written.readAll();
    written.close();
    const QByteArray json = state.textCipher.decrypt(token);
    std::printf("today list: %d lines, %d bytes of JSON, a file of %d bytes\n", int(lines.size()),
                int(json.size()), int(token.size()));
    const QString floorPath = root.filePath(QStringLiteral("floor.json"));

    QList<QObject *> previousRead;
    bool failed = false;
    int round = 0;
    const Bench::Rounds rounds = Bench::interleaved(
        kRounds,
        [&] {
            const double t0 = Bench::processCpuMs();
            if (!writeAndSync(floorPath, token))
                failed = true;
            QFile f(floorPath);
            if (!f.open(QIODevice::ReadOnly))
                failed = true;
            const QByteArray back = f.readAll();
            const QJsonDocument doc = QJsonDocument::fromJson(json);
            failed = failed || back.size() != token.size() || doc.array().size() != lines.size();
            return Bench::processCpuMs() - t0;
        },
        [&] {
            const QList<QObject *> fresh = todayLines(++round);
            host.today = fresh;
            const double t0 = Bench::processCpuMs();
            failed = failed || !store.saveTodayList();
            bool prepared = false;
            store.prepareRead(fileName, [&prepared] { prepared = true; });
            while (!prepared)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            failed = failed || !store.readTodayListFile(fileName);
            const double ms = Bench::processCpuMs() - t0;
            failed = failed || host.today.size() != fresh.size();
            qDeleteAll(fresh);
            qDeleteAll(previousRead);
            previousRead = host.today;
            return ms;
        });
    if (failed) {
        std::fprintf(stderr, "a save or a read failed\n");
        return 1;
    }
    Bench::report("1 MiB today-list save+read with the file I/O (CPU of every thread)", rounds,
                  1.5);
    qDeleteAll(previousRead);
    qDeleteAll(lines);
    return 0;
}
