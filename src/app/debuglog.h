#pragma once

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QString>
#include <QtGlobal>

// The log of "--debug": every message of every category and thread is appended to
// "log.txt" in the program folder and written to the console. Without "--debug" the
// handler is never installed and no file is written.

// "[time][File:f][Line:n][Function:fn]\r\n【msg】:[text]\r\n" with the local time as
// "yyyy-MM-dd hh:mm:ss"; a message without context has an empty file and function
// and the line 0.
QString formatLogRecord(const QDateTime &time, const QMessageLogContext &context,
                        const QString &message);

// The file the records go to: opened once and kept open for the run, each record appended
// and flushed at once, so a crash keeps every record before it. Opening the file per
// record made a flood of records cost an open and a close each. Thread-safe.
class DebugLogFile
{
    Q_DISABLE_COPY(DebugLogFile)

public:
    DebugLogFile() = default;

    // Opens `path` for appending (creating it); a file open before is closed first.
    bool open(const QString &path);
    void close();
    bool isOpen() const;
    QString path() const;
    // False when the file is not open or the write failed.
    bool append(const QByteArray &record);

private:
    mutable QMutex m_mutex;
    QFile m_file;
};

// Sets both debug flags and opens the file the records go to; does not install the
// handler.
void enableDebugLog(const QString &logFilePath);
bool isDebugLogEnabled();

// The Qt message handler of debug mode.
void debugMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);
