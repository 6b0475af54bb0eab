/*
 * Implements the per-channel line budget. allow() counts lines in a one-second window under a
 * mutex and writes the left-out count when a new window starts; flush() writes it once a window
 * has passed. A thread-local pointer set by Scope lets allowHere() find the channel whose input
 * this thread handles.
 */
#include "core/base/ratelimitedlog.h"

#include <QElapsedTimer>
#include <QMutexLocker>

namespace {

constexpr qint64 kSecondMs = 1000;

// Per thread, so scopes on different threads never see each other.
thread_local RateLimitedLog *t_current = nullptr;

qint64 monotonicMs()
{
    QElapsedTimer timer;
    timer.start();
    return timer.msecsSinceReference();
}

} // namespace

// A negative perSecond becomes 0, which leaves every line out.
RateLimitedLog::RateLimitedLog(const QString &channel, Category category, Milliseconds now,
                               int perSecond)
    : m_channel(channel), m_category(category), m_now(now ? std::move(now) : &monotonicMs),
      m_perSecond(qMax(0, perSecond))
{
}

QString RateLimitedLog::excerpt(const QString &text)
{
    if (text.size() <= kExcerptLength)
        return text;
    // For example, 250 characters give the first 200 followed by "... (250 characters)".
    return text.left(kExcerptLength) + QStringLiteral("... (%1 characters)").arg(text.size());
}

bool RateLimitedLog::allow()
{
    qint64 report = 0;
    bool allowed = false;
    {
        QMutexLocker lock(&m_mutex);
        const qint64 now = m_now();
        // A clock that went back starts a new second as well.
        if (!m_inWindow || now - m_windowStart >= kSecondMs || now < m_windowStart) {
            report = m_leftOut;
            m_leftOut = 0;
            m_inWindow = true;
            m_windowStart = now;
            m_written = 0;
        }
        if (m_written < m_perSecond) {
            ++m_written;
            allowed = true;
        } else {
            ++m_leftOut;
        }
    }
    // Written outside the lock: the message handler may take locks of its own.
    if (report > 0)
        writeLeftOut(report);
    return allowed;
}

void RateLimitedLog::flush()
{
    qint64 report = 0;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_inWindow || m_leftOut == 0)
            return;
        const qint64 now = m_now();
        if (now - m_windowStart < kSecondMs && now >= m_windowStart)
            return;
        report = m_leftOut;
        m_leftOut = 0;
        // Closing the window lets the next allow() start a fresh one without reporting the same
        // lines again.
        m_inWindow = false;
    }
    writeLeftOut(report);
}

qint64 RateLimitedLog::leftOut() const
{
    QMutexLocker lock(&m_mutex);
    return m_leftOut;
}

void RateLimitedLog::writeLeftOut(qint64 count) const
{
    qCWarning(m_category).noquote() << QStringLiteral("%1: %2 log lines left out (more than %3 a "
                                                      "second)")
                                           .arg(m_channel)
                                           .arg(count)
                                           .arg(m_perSecond);
}

// The previous pointer is restored on destruction, so nested scopes unwind in order.
RateLimitedLog::Scope::Scope(RateLimitedLog *log) : m_previous(t_current)
{
    t_current = log;
}

RateLimitedLog::Scope::~Scope()
{
    t_current = m_previous;
}

bool RateLimitedLog::allowHere()
{
    return !t_current || t_current->allow();
}
