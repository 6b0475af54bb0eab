// The engine in its library form, "libkivs5.so". InitS5Config runs the engine on a thread
// of its own and returns at once; ResetS5Config ends it and waits for that thread, so the
// library can be unloaded afterwards. ResetS5Config without an InitS5Config does nothing.
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QThread>

#include <dlfcn.h>

#include "enginefolder.h"
#include "runtime/kivs5.h"
#include "standinengine.h"

namespace {

// g_mutex guards g_thread and g_engine; InitS5Config sets both together and stopLocked clears both
// together.
QMutex g_mutex;
QThread *g_thread = nullptr;
StandinEngine *g_engine = nullptr;

// A null pointer or a length of 0 or less gives an empty string; otherwise exactly length bytes
// are read as UTF-8, so no terminator is needed.
QString text(const char *data, intptr_t length)
{
    return data && length > 0 ? QString::fromUtf8(data, int(length)) : QString();
}

// dladdr on a function of this library gives the path of the loaded .so, whose folder holds the
// record and the deployment file; when it fails, the current directory is used.
QString libraryFolder()
{
    Dl_info info = {};
    if (dladdr(reinterpret_cast<void *>(&InitS5Config), &info) == 0 || !info.dli_fname)
        return QDir::currentPath();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

// The engine is deleted on its own thread, which owns its sockets and timers, and the blocking
// call returns only once that is done; only then is the thread quit and joined.
void stopLocked()
{
    if (!g_thread)
        return;
    StandinEngine *engine = g_engine;
    QMetaObject::invokeMethod(
        engine,
        [engine] {
            engine->record({{QStringLiteral("event"), QStringLiteral("reset")}});
            delete engine;
        },
        Qt::BlockingQueuedConnection);
    g_engine = nullptr;
    g_thread->quit();
    g_thread->wait();
    delete g_thread;
    g_thread = nullptr;
}

} // namespace

extern "C" __attribute__((visibility("default"))) void
InitS5Config(const char *user, intptr_t userLength, const char *password, intptr_t passwordLength,
             const char *uuid, intptr_t uuidLength, intptr_t startPort, intptr_t portNum,
             intptr_t apiPort, intptr_t programPort, const char *localIp, intptr_t localIpLength,
             intptr_t messagePort, const char *debugIp, intptr_t debugIpLength, intptr_t debugPort,
             intptr_t ipBalance, intptr_t effectiveTime)
{
    EngineStartValues v;
    v.user = text(user, userLength);
    v.password = text(password, passwordLength);
    v.uuid = text(uuid, uuidLength);
    v.startPort = int(startPort);
    v.portNum = int(portNum);
    v.apiPort = int(apiPort);
    v.programPort = int(programPort);
    v.localIp = text(localIp, localIpLength);
    v.messagePort = int(messagePort);
    v.debugIp = text(debugIp, debugIpLength);
    v.debugPort = int(debugPort);
    v.ipBalance = int(ipBalance);
    v.effectiveTime = int(effectiveTime);

    QMutexLocker lock(&g_mutex);
    // A second InitS5Config first ends the engine that is already running.
    stopLocked();
    const QString folder = libraryFolder();
    g_thread = new QThread;
    g_thread->setObjectName(QStringLiteral("standin-engine"));
    g_thread->start();
    g_engine = new StandinEngine(StandinEngineFolder::recordPath(folder));
    g_engine->setCipherKey(StandinEngineFolder::cipherKey(folder));
    // Moved before start is invoked, so the server and its sockets are made on the engine thread.
    g_engine->moveToThread(g_thread);
    StandinEngine *engine = g_engine;
    // Blocking: InitS5Config returns once start has run, with the server listening or the failure
    // recorded.
    QMetaObject::invokeMethod(
        engine, [engine, v] { engine->start(v, QStringLiteral("library")); },
        Qt::BlockingQueuedConnection);
}

extern "C" __attribute__((visibility("default"))) void ResetS5Config(void)
{
    QMutexLocker lock(&g_mutex);
    stopLocked();
}
