#pragma once

#include <QDateTime>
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

// Sets both debug flags and the file the records go to; does not install the handler.
void enableDebugLog(const QString &logFilePath);
bool isDebugLogEnabled();

// The Qt message handler of debug mode.
void debugMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);
