#pragma once

#include <QByteArray>
#include <QMutex>

#include <atomic>
#include <functional>
#include <memory>

class QThread;
class RateLimitedLog;

// This computer's end of the channel to the NSQ client process: one UDP socket bound to
// 127.0.0.1 and owned by a task on a thread of its own, which creates it, receives on it
// and closes it. After its first wait the task sends "start" to the NSQ client's port,
// again every `resendMs` until a datagram arrives (a client that binds late still learns
// where to send). Only datagrams from 127.0.0.1 (any port) reach the handler; a failed
// receive or a datagram that does not fit the buffer is dropped with a log line and the
// loop goes on. The loop ends on its stop flag, which it tests at least every `waitMs`.
class RelayChannel
{
    Q_DISABLE_COPY(RelayChannel)

public:
    struct Options
    {
        int startDelayMs = 1000;
        int waitMs = 200;
        int resendMs = 1000;
        int bufferSize = 1024;
        RateLimitedLog *log = nullptr; // required; must outlive the task
    };
    // On the task's thread: the datagram's bytes up to its first zero byte, and the
    // sender's port (the sender is 127.0.0.1).
    using Handler = std::function<void(const QByteArray &text, quint16 senderPort)>;

    RelayChannel();
    // Stops the task (through its stop flag) and waits for it.
    ~RelayChannel();

    // Starts the task; false when one was started on this object already.
    bool start(quint16 nsqPort, std::atomic<bool> *stopFlag, Handler handler,
               const Options &options);

    // Any thread: sends one datagram to 127.0.0.1:port; false while no socket exists.
    bool send(const QByteArray &bytes, quint16 port);
    // Wakes a task that waits in its receive, so that it sees its stop flag at once.
    void wake();
    bool wait(int ms);
    bool isRunning() const;
    // True once the task has ended (also when it never started); any thread.
    std::function<bool()> finishedProbe() const;
    // The socket's own port; 0 while there is none.
    quint16 localPort() const;

private:
    void run();

    std::atomic<bool> *m_stop = nullptr;
    quint16 m_nsqPort = 0;
    Handler m_handler;
    Options m_options;
    mutable QMutex m_socketMutex; // m_fd and m_localPort: the task closes, others send
    int m_fd = -1;
    quint16 m_localPort = 0;
    std::shared_ptr<std::atomic<bool>> m_finished;
    std::unique_ptr<QThread> m_thread;
};
