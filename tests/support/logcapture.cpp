/*
 * Every capture sets one static pointer, and a single static handler appends each Qt message to
 * that capture's list under its mutex, then passes it to the handler that was installed before.
 * The readers copy or scan the list under the same mutex, so messages logged from other threads do
 * no harm.
 */
#include "logcapture.h"

#include <QMutexLocker>
#include <QRegularExpression>

LogCapture *LogCapture::s_current = nullptr;

LogCapture::LogCapture()
{
    // The pointer is set before the handler goes in, so a message logged right after installation
    // already has a capture to land in.
    s_current = this;
    m_previous = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture()
{
    // The earlier handler is restored first, so the static handler stops being called before the
    // pointer is cleared.
    qInstallMessageHandler(m_previous);
    s_current = nullptr;
}

QStringList LogCapture::messages() const
{
    QMutexLocker lock(&m_mutex);
    return m_messages;
}

int LogCapture::count(const QString &text) const
{
    QMutexLocker lock(&m_mutex);
    int n = 0;
    for (const QString &m : m_messages) {
        if (m.contains(text))
            ++n;
    }
    return n;
}

QList<qint64> LogCapture::capturedNumbers(const QString &pattern) const
{
    // The whole message must match: "sent (\\d+)" yields 5 for "sent 5" but skips "sent 5 more". A
    // capture that is not a number gives 0.
    const QRegularExpression re(QRegularExpression::anchoredPattern(pattern));
    QMutexLocker lock(&m_mutex);
    QList<qint64> numbers;
    for (const QString &m : m_messages) {
        const QRegularExpressionMatch match = re.match(m);
        if (match.hasMatch())
            numbers << match.captured(1).toLongLong();
    }
    return numbers;
}

void LogCapture::clear()
{
    QMutexLocker lock(&m_mutex);
    m_messages.clear();
}

void LogCapture::ensureInstalled()
{
    // m_previous is left as it was, so forwarding still skips the handler that is displaced here.
    qInstallMessageHandler(&LogCapture::handler);
    s_current = this;
}

void LogCapture::handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    LogCapture *self = s_current;
    if (!self)
        return;
    {
        QMutexLocker lock(&self->m_mutex);
        // The lock is released before forwarding, so the earlier handler runs without the mutex
        // held.
        self->m_messages.append(message);
    }
    if (self->m_previous)
        self->m_previous(type, context, message);
}
