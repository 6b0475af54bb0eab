#pragma once

#include <QLoggingCategory>
#include <QMutex>
#include <QString>

#include <functional>

// The log lines that outside input causes, limited per channel: any local process can send
// a channel as much as it likes, and every record costs a write. At most `perSecond` lines
// are written in a second (counted from the first line of that second); the lines beyond are
// left out and counted, and once the second is over one line says how many were left out
// (at the channel's next line or its next flush()). Thread-safe: a channel logs from its
// receiving thread and from the GUI thread alike.
class RateLimitedLog
{
    Q_DISABLE_COPY(RateLimitedLog)

public:
    using Category = const QLoggingCategory &(*)();
    // Milliseconds of a clock that only goes forward.
    using Milliseconds = std::function<qint64()>;
    static constexpr int kLinesPerSecond = 10;

    // `channel` names the channel in the "left out" line, written in `category`. `now`
    // unset: the system's monotonic clock.
    RateLimitedLog(const QString &channel, Category category, Milliseconds now = {},
                   int perSecond = kLinesPerSecond);

    // True when one more line may be written now (the caller writes it); false: the line
    // is left out and counted.
    bool allow();
    // Writes the "left out" line when its second is over. Channels call it now and then, so
    // that the count of a flood's last second is written too.
    void flush();
    // Lines left out and not reported yet.
    qint64 leftOut() const;

    // The text of outside input as a log line shows it: at most kExcerptLength characters,
    // then "..." and the whole length, so that a line costs the same whatever arrived.
    static constexpr int kExcerptLength = 200;
    static QString excerpt(const QString &text);

    QString channel() const { return m_channel; }
    Category category() const { return m_category; }

    // While a Scope lives, the calling thread handles input of `log`'s channel: code it runs
    // asks allowHere() before a line that this input causes. Scopes nest; null is allowed.
    class Scope
    {
        Q_DISABLE_COPY(Scope)

    public:
        explicit Scope(RateLimitedLog *log);
        ~Scope();

    private:
        RateLimitedLog *m_previous;
    };
    // allow() of the channel whose input the calling thread handles; true outside a Scope.
    static bool allowHere();

private:
    void writeLeftOut(qint64 count) const;

    const QString m_channel;
    const Category m_category;
    const Milliseconds m_now;
    const int m_perSecond;
    mutable QMutex m_mutex;
    bool m_inWindow = false;
    qint64 m_windowStart = 0;
    int m_written = 0;
    qint64 m_leftOut = 0;
};
