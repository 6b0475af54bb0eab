#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Records every log message while it lives (and still prints them), so a test can
// assert on the log texts the program must write.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    QStringList messages() const;
    // Messages that contain the text.
    int count(const QString &text) const;
    bool contains(const QString &text) const { return count(text) > 0; }
    // The first captured number of every message the whole pattern matches, in order.
    QList<qint64> capturedNumbers(const QString &pattern) const;
    void clear();
    // Puts the capture in front again when a later handler took its place (the Qt Quick
    // test runner installs its own after the stand-ins are made). Messages then go on to
    // the handler the capture first replaced, not to the displaced one, which must not be
    // called once its test run has ended.
    void ensureInstalled();

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message);
    static LogCapture *s_current;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_messages;
};
