// The list-file readers over arbitrary file content: never crash, and whatever a file
// reads as is saved so that the next read parses. The first byte picks the reader and
// whether the rest is enciphered first (so the fuzzer reaches the JSON rules).
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "../tests/support/teststate.h"
#include "binding/porttable.h"
#include "core/base/clock.h"
#include "fuzzcheck.h"
#include "model/phoneinfo.h"
#include "model/processinfo.h"
#include "model/proxyserverinfo.h"
#include "model/userinfo.h"
#include "storage/listfilestore.h"
#include "storage/savefile.h"

#include "../tests/storage/fakelisthost.h"

namespace {

class FixedClock : public Clock
{
public:
    qint64 nowSeconds() const override { return 1700000000; }
};

struct World
{
    World() : dir(scratchTemplate())
    {
        static int argc = 1;
        static char name[] = "fuzz";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        env.documentsDir = dir.path();
        env.programDir = dir.path();
        env.deployment = Deployment::defaults();
        state = new TestState(env);
        QDir().mkpath(state->environment.configDir);
        UserInfo::getInstance()->setUserName(QStringLiteral("fuzz"));
        store =
            new ListFileStore(state->environment, state->settings, state->session, state->engine,
                              state->textCipher, *UserInfo::getInstance(), host, clock);
    }
    QString path(const char *suffix) const
    {
        return state->environment.configDir + QStringLiteral("/fuzz") + QLatin1String(suffix);
    }
    // Every object a read made, so that no run leaks into the next.
    void clear()
    {
        for (QObject *o : host.ports.entries())
            o->setProperty("qLineInfo", QVariant::fromValue<QObject *>(nullptr));
        qDeleteAll(host.today);
        qDeleteAll(host.statics);
        qDeleteAll(host.history);
        host.today.clear();
        host.statics.clear();
        host.history.clear();
        host.cooling.clear();
        host.areas.clear();
        host.asns.clear();
        for (QObject *o : state->session.phoneInfoList) {
            delete qobject_cast<PhoneInfo *>(o)->getLineInfo();
            delete o;
        }
        state->session.phoneInfoList.clear();
        qDeleteAll(state->session.processInfoList);
        state->session.processInfoList.clear();
        state->session.programNameList.clear();
    }

    QTemporaryDir dir;
    AppEnvironment env;
    TestState *state = nullptr;
    FixedClock clock;
    FakeHost host{40000, 20, 19000};
    ListFileStore *store = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static World w;
    if (size < 1)
        return 0;
    const int reader = data[0] % 6;
    const bool encipher = data[0] & 0x80;
    QByteArray content(reinterpret_cast<const char *>(data + 1), int(size - 1));
    if (encipher)
        content = w.state->textCipher.encrypt(content);
    static const char *const suffixes[] = {"_todayList.json",     "_staticList.json",
                                           "_autoProxyList.json", "_phoneInfoList.json",
                                           "_progameList.json",   "_proxyIpCooling.json"};
    const QString path = w.path(suffixes[reader]);
    QFile::remove(path + QStringLiteral(".damaged"));
    if (!SaveFile::write(path, content))
        std::abort();
    bool opened = false;
    bool saved = false;
    switch (reader) {
    case 0:
        opened = w.store->readTodayListFile(QStringLiteral("fuzz_todayList.json"));
        saved = w.store->saveTodayList();
        break;
    case 1:
        opened = w.store->readStaticListFile();
        saved = w.store->saveStaticList();
        break;
    case 2:
        opened = w.store->readAutoProxyListFile();
        saved = w.store->saveAutoProxyList();
        break;
    case 3:
        opened = w.store->readPhoneInfoListFile();
        saved = w.store->savePhoneInfoList();
        break;
    case 4:
        opened = w.store->readProgramListFile(QStringLiteral("fuzz_progameList.json"));
        saved = w.store->saveProgramList(QStringLiteral("fuzz_progameList.json"));
        break;
    default:
        opened = w.store->readProxyIpCoolingFile();
        saved = w.store->saveProxyIpCoolingList();
        break;
    }
    if (!opened || !saved)
        std::abort();
    // What was saved reads back as a JSON array.
    bool ok = false;
    const QByteArray back = SaveFile::read(path, SaveFile::kListReadLimit, &ok);
    if (!ok || !QJsonDocument::fromJson(w.state->textCipher.decrypt(back)).isArray())
        std::abort();
    w.clear();
    // The writer reports back through the event loop: its reports are delivered here, so
    // that each input ends with what it allocated released (and libFuzzer's leak check,
    // a scan of the whole heap, has no cause to run).
    QCoreApplication::sendPostedEvents();
    return 0;
}
