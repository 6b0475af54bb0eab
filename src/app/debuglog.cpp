#include "app/debuglog.h"

#include <QMutexLocker>

#include <atomic>
#include <cstdio>

namespace {

std::atomic<bool> g_logToFile{false};
std::atomic<bool> g_logToConsole{false};

// Never destroyed: a message logged while statics are torn down still finds it.
DebugLogFile &logFile()
{
    static DebugLogFile *file = new DebugLogFile;
    return *file;
}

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

bool DebugLogFile::open(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    if (m_file.isOpen())
        m_file.close();
    m_file.setFileName(path);
    return m_file.open(QIODevice::WriteOnly | QIODevice::Append);
}

void DebugLogFile::close()
{
    QMutexLocker lock(&m_mutex);
    m_file.close();
}

bool DebugLogFile::isOpen() const
{
    QMutexLocker lock(&m_mutex);
    return m_file.isOpen();
}

QString DebugLogFile::path() const
{
    QMutexLocker lock(&m_mutex);
    return m_file.fileName();
}

bool DebugLogFile::append(const QByteArray &record)
{
    QMutexLocker lock(&m_mutex);
    if (!m_file.isOpen())
        return false;
    const bool written = m_file.write(record) == record.size();
    return m_file.flush() && written;
}

void enableDebugLog(const QString &logFilePath)
{
    if (!logFile().open(logFilePath)) {
        // Not through the handler: it may be the one being set up.
        const QByteArray line = "log file not opened: " + logFilePath.toLocal8Bit() + '\n';
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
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
        logFile().append(record);
    }
    if (g_logToConsole) {
        // The locale codec is UTF-8 once start-up has set it.
        const QByteArray line = (message + QStringLiteral("\r\n")).toLocal8Bit() + '\n';
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        std::fflush(stdout);
    }
}
