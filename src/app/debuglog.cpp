#include "app/debuglog.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <cstdio>

namespace {

std::atomic<bool> g_logToFile{false};
std::atomic<bool> g_logToConsole{false};
QMutex g_logMutex;
QString g_logPath; // written once by enableDebugLog before the handler is installed

} // namespace

QString formatLogRecord(const QDateTime &time, const QMessageLogContext &context,
                        const QString &message)
{
    // One multi-argument arg(): a "%1" inside a file name or message stays as it is.
    return QStringLiteral("[%1][File:%2][Line:%3][Function:%4]\r\n【msg】:[%5]\r\n")
        .arg(time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
             QString::fromUtf8(context.file ? context.file : ""), QString::number(context.line),
             QString::fromUtf8(context.function ? context.function : ""), message);
}

void enableDebugLog(const QString &logFilePath)
{
    {
        QMutexLocker lock(&g_logMutex);
        g_logPath = logFilePath;
    }
    g_logToFile = true;
    g_logToConsole = true;
}

bool isDebugLogEnabled()
{
    return g_logToFile;
}

void debugMessageHandler(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (g_logToFile) {
        const QByteArray record = (formatLogRecord(QDateTime::currentDateTime(), context, message) +
                                   QStringLiteral("\r\n"))
                                      .toUtf8();
        QMutexLocker lock(&g_logMutex);
        QFile file(g_logPath);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            file.write(record);
            file.flush();
            file.close();
        }
    }
    if (g_logToConsole) {
        // The locale codec is UTF-8 once start-up has set it.
        const QByteArray line = (message + QStringLiteral("\r\n")).toLocal8Bit() + '\n';
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        std::fflush(stdout);
    }
}
