#pragma once

#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "platform/sockettable.h"

#include <atomic>
#include <functional>
#include <memory>

class QThread;
class RateLimitedLog;

// The receiving end of the engine's datagrams: one UDP socket on every IPv4 interface (the
// engine is given the local address and may send from it) at a port the system chooses,
// read by a loop on a thread of its own for the whole run. Only datagrams that the engine
// sent reach the handler: from this computer, and from a socket the engine's processes
// hold. Any process of any user on the computer can send to the port, and a datagram
// binds lines and bills them; everything else, and anything unreadable, is dropped with a
// rate-limited log line on the listener's thread (it never reaches the GUI thread) and
// the loop goes on. The loop ends on the stop flag it was started with, which it tests at
// least every `waitMs` milliseconds.
// The socket rule: a datagram from `sender`:`port` is the engine's when the UDP sockets
// on that address and port (bound to it or to every address) are all ones the engine's
// processes hold; two sockets share a port only when both asked to, and the datagram may
// be either one's. The port may change hands between two datagrams, so the socket table is
// read after each datagram arrived: one reading serves every datagram that had arrived
// before it began (a burst costs one), for at most kTableFor. What was learnt of a socket
// is kept, so the processes are asked, and their sockets listed, only for a socket not
// seen before, and for an engine's socket once a second (a process that stopped being the
// engine's loses its sockets' datagrams within that second): a flood from one socket costs
// one look.
class EngineSocketCheck
{
public:
    // The clock of the arrival times (nanoseconds); unset: the system's real-time clock,
    // the one the kernel stamps datagrams with.
    using Clock = std::function<qint64()>;
    static constexpr qint64 kTableFor = 100 * 1000 * 1000;

    EngineSocketCheck(const SocketTable &table, std::function<QList<qint64>()> processes,
                      Clock clock = {});

    // `arrivedAt`: when the datagram arrived, on the clock; 0 when unknown (the table is
    // read again).
    bool accepts(const QHostAddress &sender, quint16 port, qint64 arrivedAt = 0);

    static qint64 systemClock();

private:
    void look();

    const SocketTable &m_table;
    std::function<QList<qint64>()> m_processes;
    Clock m_clock;
    QList<SocketRow> m_rows;
    qint64 m_rowsReadAt = -1; // when the reading of m_rows began
    QList<qint64> m_lastProcesses;
    QSet<quint64> m_engine; // held by the engine's processes at the last look
    QElapsedTimer m_lookedAt;
    QSet<quint64> m_foreign; // listed before a look that found them held by none of them
};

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
        // The processes whose sockets send the engine's messages, asked on the listener's
        // thread when a datagram comes from a socket not seen before. Unset: this process
        // alone (the engine library runs inside it).
        std::function<QList<qint64>()> engineProcesses;
        // Where those sockets are looked up. Unset: the system's table.
        const SocketTable *socketTable = nullptr;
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
