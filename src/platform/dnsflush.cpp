/*
 * Empties the resolver cache through an installable function. flush() copies the installed flusher
 * under a mutex, calls it outside the lock, and runs resolvectl when none is installed.
 * setFlusher() replaces the function under the same mutex.
 */
#include "platform/dnsflush.h"

#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QStandardPaths>

#include "core/base/logging.h"

namespace {

QMutex &flusherMutex()
{
    static QMutex mutex;
    return mutex;
}

DnsFlush::Flusher &installedFlusher()
{
    static DnsFlush::Flusher flusher;
    return flusher;
}

bool runResolvectl()
{
    // The test environment: this machine's resolver is not touched.
    if (qEnvironmentVariableIsSet("KIV_NO_SYSTEM_CHANGES"))
        return true;
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("resolvectl"));
    if (tool.isEmpty())
        return true;
    QProcess process;
    process.start(tool, {QStringLiteral("flush-caches")});
    if (!process.waitForStarted(DnsFlush::kTimeLimitMs)) {
        qCWarning(lcPlatform) << "DNS flush could not start:" << process.errorString();
        return false;
    }
    if (!process.waitForFinished(DnsFlush::kTimeLimitMs)) {
        // The timed-out tool is killed and waited on for up to a second more before the flush
        // reports false.
        process.kill();
        process.waitForFinished(1000);
        qCWarning(lcPlatform) << "DNS flush did not finish in time";
        return false;
    }
    // A crashed tool counts as failed even if its exit code reads 0.
    const bool ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!ok)
        qCWarning(lcPlatform) << "DNS flush failed with code" << process.exitCode();
    return ok;
}

} // namespace

bool DnsFlush::flush()
{
    Flusher flusher;
    {
        QMutexLocker lock(&flusherMutex());
        // A copy is taken so that a slow flusher does not hold the lock, and a setFlusher() during
        // a flush cannot destroy the function being called.
        flusher = installedFlusher();
    }
    return flusher ? flusher() : runResolvectl();
}

void DnsFlush::setFlusher(Flusher flusher)
{
    QMutexLocker lock(&flusherMutex());
    installedFlusher() = std::move(flusher);
}
