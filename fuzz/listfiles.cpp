// The list-file readers over arbitrary file content: never crash, and whatever a file
// reads as is saved so that the next read parses. The first byte picks the reader and
// whether the rest is enciphered first (so the fuzzer reaches the JSON rules).
#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "binding/porttable.h"
#include "model/phoneinfo.h"
#include "model/processinfo.h"
#include "model/proxyserverinfo.h"
#include "storage/savefile.h"
#include "storeworld.h"

namespace {

struct World : StoreWorld
{
    World() : StoreWorld(20)
    {
        static int argc = 1;
        static char name[] = "fuzz";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
    }
    QString path(const char *suffix) const
    {
        return configPath(QStringLiteral("fuzz") + QLatin1String(suffix));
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
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static World w;
    if (size < 1)
        return 0;
    const int reader = data[0] % 6;
    const QByteArray content = w.contentOf(data, size);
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
