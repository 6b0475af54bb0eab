#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class QThread;
class RateLimitedLog;

// The receiving end of the engine's datagrams: one UDP socket on every IPv4 interface (the
// engine is given the local address and may send from it) at a port the system chooses,
// read by a loop on a thread of its own for the whole run. Only datagrams from this
// computer reach the handler; everything else, and anything unreadable, is dropped with a
// log line and the loop goes on. The loop ends on the stop flag it was started with,
// which it tests at least every `waitMs` milliseconds.
class EngineListener
{
    Q_DISABLE_COPY(EngineListener)

public:
    struct Options
    {
        int bufferSize = 102400; // larger than any IPv4 datagram
        int waitMs = 200;        // receive time-out: how soon the stop flag is seen
        // This computer's own IPv4 addresses, asked again for every datagram that does not
        // come from 127.0.0.1 (addresses change with DHCP and VPNs). Called on the
        // listener's thread. Unset: the system's network interfaces.
        std::function<QStringList()> ownAddresses;
        // The limiter of the lines that datagrams cause ("[BUF]:", the dropped ones); the
        // loop also flushes it. Unset: one of the listener's own. Must outlive the loop.
        RateLimitedLog *log = nullptr;
    };
    // Called on the listener's thread with the text of every accepted datagram.
    using Handler = std::function<void(const QString &text)>;

    EngineListener();
    // Stops the loop (through its stop flag) and waits for it.
    ~EngineListener();

    // Binds the socket here, on the calling thread, so that the port is known before the
    // first engine start, then starts the loop. False (and nothing running) when the
    // socket cannot be made or bound. Only once per object.
    bool start(std::atomic<bool> *stopFlag, Handler handler, const Options &options);
    bool start(std::atomic<bool> *stopFlag, Handler handler)
    {
        return start(stopFlag, handler, {});
    }

    // The bound port; 0 before a successful start.
    int port() const { return m_port; }
    bool isRunning() const;
    // True once the loop has ended (also true when it never started); any thread.
    std::function<bool()> finishedProbe() const;
    // Waits up to `ms` for the loop to end; true when it has.
    bool wait(int ms);

    // The sender rule: the loopback address 127.0.0.1 or one of the computer's own IPv4
    // addresses. Anything else (another host, another loopback address, IPv6) is refused.
    static bool acceptsSender(const QHostAddress &sender, const QStringList &ownAddresses);
    // The system's own IPv4 addresses, from the interface list (no host-name lookup).
    static QStringList systemOwnAddresses();

private:
    void loop();

    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> *m_stop = nullptr;
    Handler m_handler;
    Options m_options;
    std::unique_ptr<RateLimitedLog> m_ownLog;
    std::shared_ptr<std::atomic<bool>> m_finished;
    std::unique_ptr<QThread> m_thread;
};
