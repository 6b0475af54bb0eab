/*
 * Runs a program with an argument list under QProcess and waits first for it to start, then for it
 * to finish, each within the time limit. The Result records what happened: a failed start, a kill
 * at the limit with the output so far, a crash, or a normal exit with its code.
 */
#include "platform/toolrunner.h"

#include <QProcess>

#include "core/base/logging.h"

ToolRunner::Result ToolRunner::run(const QString &program, const QStringList &arguments,
                                   int timeLimitMs)
{
    Result result;
    // An empty program is refused before any process exists, and started stays false.
    if (program.isEmpty()) {
        result.error = QStringLiteral("no program");
        return result;
    }
    QProcess process;
    // Separate channels keep standard error out of the output; only standard output is read.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments, QIODevice::ReadOnly);
    // The limit applies to the start and again to the finish, so the whole wait can reach twice
    // the limit.
    if (!process.waitForStarted(timeLimitMs)) {
        result.error = process.errorString();
        qCWarning(lcPlatform).noquote() << "tool did not start:" << program << result.error;
        return result;
    }
    result.started = true;
    // Closing stdin lets a tool that reads input see end of file instead of waiting for it.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeLimitMs)) {
        process.kill();
        process.waitForFinished(1000);
        result.output = process.readAllStandardOutput();
        result.error = QStringLiteral("killed after %1 ms").arg(timeLimitMs);
        qCWarning(lcPlatform).noquote() << "tool" << program << result.error;
        return result;
    }
    result.output = process.readAllStandardOutput();
    result.finished = process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    if (!result.finished)
        result.error = QStringLiteral("crashed");
    return result;
}
