#include "runtime/programproxycontrol.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSysInfo>
#include <QThread>
#include <QUdpSocket>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "binding/portbindings.h"
#include "binding/porttable.h"
#include "core/base/appstate.h"
#include "core/base/boundedhandover.h"
#include "core/base/logging.h"
#include "core/base/workertracker.h"
#include "model/portinfo.h"
#include "model/proxyserverinfo.h"
#include "platform/dnsflush.h"
#include "platform/elevatedlauncher.h"
#include "platform/processcontrol.h"
#include "platform/sockettable.h"
#include "runtime/driverarguments.h"
#include "runtime/drivermessage.h"
#include "runtime/programlist.h"
#include "storage/dircopy.h"
#include "storage/listfiles.h"
#include "storage/textcipher.h"

namespace {

// Receive buffer size. Because the receive uses MSG_TRUNC, a longer datagram reports its real
// length and is dropped instead of cut.
constexpr int kBufferSize = 1024;
// Receive timeout in milliseconds. It bounds how long the loop can go without rechecking the stop
// flags, even when no wake comes.
constexpr int kReceiveWaitMs = 200;

// Function-local statics, so the scale and its mutex exist before first use from any thread.
QMutex &scaleMutex()
{
    static QMutex mutex;
    return mutex;
}

ProgramProxyControl::TimerScale &installedScale()
{
    static ProgramProxyControl::TimerScale scale;
    return scale;
}

// Address in host byte order, converted with htonl at bind. The default binds the channel to
// loopback only.
std::atomic<quint32> g_channelAddress{INADDR_LOOPBACK};

QString toolName()
{
    return QLatin1String(ProgramProxyControl::kToolName);
}

} // namespace

void ProgramProxyControl::setTimerScale(const TimerScale &scale)
{
    // Installed under the mutex, so a reader on another thread never sees a half-copied scale.
    QMutexLocker lock(&scaleMutex());
    installedScale() = scale;
}

void ProgramProxyControl::setChannelBindAddress(quint32 address)
{
    g_channelAddress.store(address);
}

ProgramProxyControl::TimerScale ProgramProxyControl::timerScale()
{
    // Returns a copy, taken under the same mutex.
    QMutexLocker lock(&scaleMutex());
    return installedScale();
}

// m_finished starts true: no channel is running yet, so a tracker checking it sees no work
// pending.
ProgramProxyControl::ProgramProxyControl(const Shared &shared, ListFiles &listFiles,
                                         ProgramList &programList, PortBindings &bindings,
                                         ProgramProxySeams &seams, QObject *parent)
    : QObject(parent), m_shared(shared), m_listFiles(listFiles), m_programList(programList),
      m_bindings(bindings), m_seams(seams), m_log(QStringLiteral("driver channel"), &lcRuntime),
      m_handover(std::make_unique<BoundedHandover>(m_log)),
      m_finished(std::make_shared<std::atomic<bool>>(true))
{
    // Text the channel thread offers to the handover comes back to dealDriverMessage through this
    // connection.
    connect(m_handover.get(), &BoundedHandover::delivered, this,
            &ProgramProxyControl::dealDriverMessage);
    m_delayedRun.setSingleShot(true);
    m_delayedRun.setObjectName(QStringLiteral("delayedAutoRunApps"));
    // The timer is single-shot, so each delayedAutoRunApps call asks for at most one start of the
    // listed programs.
    connect(&m_delayedRun, &QTimer::timeout, this, [this] {
        qCDebug(lcRuntime) << "delay:" << m_delayedRun.interval();
        m_programList.autoRunAppWhenProxyChangeFunc();
    });
}

ProgramProxyControl::~ProgramProxyControl()
{
    // The flags are cleared before the wake. The loop then leaves on the receive's return instead
    // of going back to wait, and the wait below ends.
    if (m_thread) {
        m_shared.engineFlags.isDriverRun.store(false);
        m_stopRequested.store(true);
        wakeChannel();
        m_thread->wait();
    }
    // Ends the recorded tool even when no channel thread exists.
    m_toolProcess.end();
}

// ---- driver files -------------------------------------------------------------------------

void ProgramProxyControl::checkDirverIsChanged()
{
    qCDebug(lcRuntime) << "checkDirverIsChanged!";
    // With program proxying off, nothing is copied and the tool is not started.
    if (!m_shared.session.isOpenProgramFun)
        return;
    const QString target = m_shared.environment.dirverPath;
    QDir().mkpath(target);
    qCDebug(lcRuntime).noquote() << "this->dirverPath:" << target;
    const QString source = m_shared.environment.programDir + QStringLiteral("/kivdriver/");
    DirCopy::copyDirectoryFiles(source, target + QLatin1Char('/'));
    qCDebug(lcRuntime).noquote() << QString::fromUtf8("拷贝成功!");

    // Only "i386" and "x86_64" get the npf files and the architecture folder. On any other
    // architecture only the top-level driver files are copied.
    const QString arch = QSysInfo::currentCpuArchitecture();
    QString bits;
    if (arch == QLatin1String("i386")) {
        qCDebug(lcRuntime).noquote() << "32 Bit ";
        bits = QStringLiteral("win32/");
    } else if (arch == QLatin1String("x86_64")) {
        qCDebug(lcRuntime).noquote() << "64 Bit ";
        bits = QStringLiteral("win64/");
    }
    if (!bits.isEmpty()) {
        DirCopy::copyDirectoryFiles(source + QStringLiteral("npf/"),
                                    m_shared.environment.configDir + QStringLiteral("/npf/"));
        DirCopy::copyDirectoryFiles(source + bits, target + QLatin1Char('/'));
    }
    // Runs after the copies, so a start that was waiting for the files finds them in place.
    startToolWhenInPlace();
}

void ProgramProxyControl::startToolWhenInPlace()
{
    // On a first run the main window asks before any engine start has copied the files;
    // after a stop of program proxying the tool has ended. Either way the files are in
    // place now.
    if (m_toolWanted && !m_shared.engineFlags.isDriverRun.load())
        startProgramProxyThread();
}

// ---- the channel --------------------------------------------------------------------------

bool ProgramProxyControl::channelFinished() const
{
    return m_finished->load();
}

bool ProgramProxyControl::getIsDriverRun() const
{
    return m_shared.engineFlags.isDriverRun.load();
}

void ProgramProxyControl::startProgramProxyThread()
{
    qCDebug(lcRuntime) << "isDriverRun:-----" << m_shared.engineFlags.isDriverRun.load();
    // Recorded before every early return, so that a later checkDirverIsChanged can still start the
    // tool.
    m_toolWanted = true;
    if (m_shared.engineFlags.isDriverRun.load())
        return;
    const QString tool = m_shared.environment.dirverPath + QLatin1Char('/') + toolName();
    if (!QFileInfo(tool).isFile()) {
        qCInfo(lcRuntime).noquote()
            << "driver tool not in place yet; it starts once the engine start has copied"
            << "the driver files:" << tool;
        return;
    }
    if (m_thread) {
        // The earlier task sees the cleared flag within one receive wait.
        if (!m_thread->wait(2000)) {
            qCWarning(lcRuntime) << "driver channel: the last task has not ended; no new start";
            return;
        }
        m_thread.reset();
    }
    // A tool of an earlier launch that still runs (the channel ended without it) ends
    // before another one starts.
    m_toolProcess.end();
    // One launch starts here: a new command port and rule must come from this tool.
    m_commandPort = 0;
    m_listenPortSeen = false;
    m_exitSent.store(false);
    m_stopRequested.store(false);
    m_shared.engineFlags.isDriverRun.store(true);

    LaunchValues values;
    values.programPort = m_shared.engineFlags.portForProgrameProxy;
    values.dirverPath = m_shared.environment.dirverPath;
    values.driverKey = m_shared.environment.deployment.driverKey;
    values.isDebug = m_shared.environment.isDebug;
    // Set before the thread exists, so the tracker never sees the old true value for this launch.
    m_finished->store(false);
    m_thread.reset(QThread::create([this, values] { channelTask(values); }));
    m_thread->setObjectName(QStringLiteral("driver channel"));
    // The tracker holds its own shared_ptr copy of the flag, so its check stays valid even after
    // this object is gone.
    std::shared_ptr<std::atomic<bool>> finished = m_finished;
    WorkerTracker::instance().track(QStringLiteral("driver channel"),
                                    [finished] { return finished->load(); });
    m_thread->start();
}

void ProgramProxyControl::channelTask(const LaunchValues &values)
{
    qCDebug(lcRuntime).noquote() << QString::fromUtf8("开启进程代理!");
    // Every exit path of the task calls this, which marks the channel finished for channelFinished
    // and the tracker.
    const auto end = [this] {
        qCDebug(lcRuntime).noquote() << QString::fromUtf8("驱动UDP服务接收器结束 ");
        m_finished->store(true);
    };

    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        qCWarning(lcRuntime).noquote()
            << QString::fromUtf8("Failed to create driver server socket ！\n")
            << std::strerror(errno);
        // Clearing isDriverRun lets a later startProgramProxyThread try again.
        m_shared.engineFlags.isDriverRun.store(false);
        end();
        return;
    }
    // With 200 ms this gives tv_sec 0 and tv_usec 200000. A receive with nothing to read returns
    // EAGAIN after that time.
    timeval timeout{};
    timeout.tv_sec = kReceiveWaitMs / 1000;
    timeout.tv_usec = (kReceiveWaitMs % 1000) * 1000;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(g_channelAddress.load());
    // Port 0 lets the system pick a free port. getsockname then reads the chosen port back into
    // `address`.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        // Without a channel the tool could never be told anything: nothing is launched.
        qCWarning(lcRuntime) << "driver channel: bind failed, the driver tool is not started:"
                             << std::strerror(errno);
        ::close(fd);
        m_shared.engineFlags.isDriverRun.store(false);
        end();
        return;
    }
    const int port = ntohs(address.sin_port);
    m_channelPort.store(port);
    {
        QMutexLocker lock(&m_socketMutex);
        // The descriptor is published under the mutex so that wakeChannel on another thread can
        // shut it down.
        m_socket = fd;
    }
    qCDebug(lcRuntime) << "uiUdpPort = " << port;

    qint64 pid = 0;
    // The launch can take time. A stop during it has already cleared the flags, so the tool that
    // was just started is ended here.
    if (runProgramProxy(values, port, &pid) && m_stopRequested.load()) {
        // Stopped while the launch was waiting: the tool just started must not run on.
        qCWarning(lcRuntime) << "driver tool stopped during its launch; ending" << pid;
        m_toolProcess.end();
        m_shared.engineFlags.isDriverRun.store(false);
    }

    // The port the launched tool first speaks from: state messages come from there only,
    // so that no other local process can redirect the commands or end the channel.
    quint16 toolPort = 0;
    QByteArray buffer(kBufferSize, '\0');
    // The loop ends when either flag clears, either from a stop, from an "exitOK" answer, or from
    // a failed launch that cleared isDriverRun.
    while (m_shared.engineFlags.isDriverRun.load() && !m_stopRequested.load()) {
        m_log.flush();
        // The buffer is cleared each time, so text from an earlier, longer datagram never follows
        // the new bytes.
        std::memset(buffer.data(), 0, size_t(buffer.size()));
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t received = ::recvfrom(fd, buffer.data(), size_t(buffer.size()), MSG_TRUNC,
                                            reinterpret_cast<sockaddr *>(&from), &fromLength);
        if (received < 0) {
            // A timeout or an interrupt just goes back to recheck the flags. Other errors are
            // logged at a limited rate, and the 200 ms sleep keeps a persistent error from
            // spinning.
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                if (m_log.allow())
                    qCWarning(lcRuntime)
                        << "driver channel: receive failed:" << std::strerror(errno);
                if (m_shared.engineFlags.isDriverRun.load() && !m_stopRequested.load())
                    QThread::msleep(kReceiveWaitMs);
            }
            continue;
        }
        if (!m_shared.engineFlags.isDriverRun.load() || m_stopRequested.load())
            break; // stopped while waiting (the wake makes the receive return 0)
        if (from.sin_family != AF_INET || ntohl(from.sin_addr.s_addr) != INADDR_LOOPBACK) {
            if (m_log.allow())
                qCWarning(lcRuntime) << "driver channel: datagram not from 127.0.0.1 dropped";
            continue;
        }
        if (received > buffer.size()) {
            if (m_log.allow())
                qCWarning(lcRuntime) << "driver channel: datagram of" << qint64(received)
                                     << "bytes dropped (larger than" << buffer.size() << ")";
            continue;
        }
        const quint16 fromPort = ntohs(from.sin_port);
        // The first datagram from a port that isToolPort accepts fixes toolPort for this launch.
        // Until then, datagrams from any other port are dropped, because they cannot equal a
        // nonzero port.
        if (toolPort == 0 && isToolPort(fromPort)) {
            toolPort = fromPort;
        } else if (fromPort != toolPort) {
            if (m_log.allow())
                qCWarning(lcRuntime) << "driver channel: datagram from port" << fromPort
                                     << "dropped (not the driver tool's)";
            continue;
        }
        const QByteArray bytes = buffer.left(int(received));
        const int zero = bytes.indexOf('\0');
        // Text ends at the first NUL byte, if any, and is read as UTF-8.
        const QString text = QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
        // "exitOK" ends the loop only if this client sent "Exit" or the recorded tool is no longer
        // running. Otherwise it is not passed on at all.
        if (DriverMessage::parse(text).kind == DriverMessage::ExitOk) {
            if (m_exitSent.load()) {
                // The answer to this client's "Exit".
                m_shared.engineFlags.isDriverRun.store(false);
            } else if (!m_toolProcess.isRunning()) {
                if (m_log.allow())
                    qCWarning(lcRuntime) << "driver channel: exitOK unasked; the tool has ended";
                m_shared.engineFlags.isDriverRun.store(false);
            } else {
                if (m_log.allow())
                    qCWarning(lcRuntime)
                        << "driver channel: exitOK unasked while the tool runs; ignored";
                continue;
            }
        }
        // Exit answers that are accepted are still passed on, so dealDriverMessage sees them after
        // the loop has ended.
        if (!m_handover->offer(text) && m_log.allow())
            qCWarning(lcRuntime) << "driver channel: message dropped (too many waiting)";
        if (m_log.allow())
            qCDebug(lcRuntime).noquote() << "[BUF]:" << RateLimitedLog::excerpt(text);
    }
    {
        // The descriptor is reset to -1 under the mutex before it is closed, so wakeChannel never
        // shuts down a descriptor that is already closed.
        QMutexLocker lock(&m_socketMutex);
        m_socket = -1;
        ::close(fd);
    }
    end();
}

void ProgramProxyControl::wakeChannel()
{
    QMutexLocker lock(&m_socketMutex);
    // Shutting down the read side makes a waiting recvfrom return 0 at once.
    if (m_socket >= 0)
        ::shutdown(m_socket, SHUT_RD);
}

bool ProgramProxyControl::runProgramProxy(const LaunchValues &values, int channelPort, qint64 *pid)
{
    qCDebug(lcRuntime) << "runProgramProxy--->";
    TextCipher cipher;
    // The cipher is keyed with the deployment's driverKey and used by DriverArguments::build.
    cipher.setKey(values.driverKey.toUtf8());
    QStringList ids;
    // The ids of tool processes already running under the tool's name go to the new tool as a
    // comma-separated list.
    for (qint64 id : ProcessControl::pidsByImageName(toolName()))
        ids << QString::number(id);
    DriverArguments::Values v;
    v.programPort = values.programPort;
    v.channelPort = channelPort;
    v.pidList = ids.join(QLatin1Char(','));
    const QStringList arguments = DriverArguments::build(v, cipher);
    qCDebug(lcRuntime).noquote() << "run param:" << DriverArguments::logText(arguments);
    const int result = ElevatedLauncher::startTool(
        values.dirverPath + QLatin1Char('/') + toolName(), arguments, values.isDebug, pid);
    // A result of 32 or less counts as a failed launch. isDriverRun is cleared, so the channel
    // loop never runs.
    if (result <= 32) {
        qCWarning(lcRuntime) << "Execute failed:" << result;
        m_shared.engineFlags.isDriverRun.store(false);
        return false;
    }
    // A missing pid is recorded as 0. isToolPort then accepts the first sender as the tool.
    m_toolProcess.record(pid ? *pid : 0);
    qCDebug(lcRuntime) << "Execute success:" << (pid ? *pid : 0);
    return true;
}

bool ProgramProxyControl::isToolPort(quint16 port) const
{
    const qint64 pid = m_toolProcess.pid();
    // A start that names no process: the first sender is taken for the tool.
    if (pid <= 0)
        return true;
    const SocketTable &table = SocketTable::instance();
    QSet<quint64> inodes;
    // Collects the socket inodes of the tool and its process tree. A helper process of the tool
    // can therefore be the sender.
    for (qint64 p : ProcessControl::treeOf(pid))
        inodes.unite(table.socketInodesOf(p));
    // The port counts as the tool's only if a UDP socket bound to it has an inode owned by that
    // tree.
    for (const SocketRow &row : table.udpRows()) {
        if (row.localPort == port && row.inode != 0 && inodes.contains(row.inode))
            return true;
    }
    return false;
}

void ProgramProxyControl::dealDriverMessage(const QString &text)
{
    const DriverMessage message = DriverMessage::parse(text);
    // Text that is not a JSON object is logged at a limited rate and otherwise ignored.
    if (message.kind == DriverMessage::NotAnObject) {
        if (RateLimitedLog::allowHere())
            qCWarning(lcRuntime).noquote() << "driver channel: not a JSON object:" << text.left(80);
        return;
    }
    if (message.kind == DriverMessage::RunOk) {
        qCDebug(lcRuntime) << "runOK";
        emit programProxyStatus(QStringLiteral("Start program success!"));
    } else if (message.kind == DriverMessage::ListenPort) {
        // Once per launch, and only a port number: any other sender would otherwise
        // redirect every later command to itself.
        if (m_listenPortSeen || !m_shared.engineFlags.isDriverRun.load()) {
            if (RateLimitedLog::allowHere())
                qCWarning(lcRuntime) << "driver channel: another listenPort ignored";
            return;
        }
        const int port = message.port;
        // A port of 0 is left unaccepted, and a later listenPort with a usable port can still set
        // it.
        if (port == 0) {
            if (RateLimitedLog::allowHere())
                qCWarning(lcRuntime) << "driver channel: listenPort without a usable Port ignored";
            return;
        }
        m_listenPortSeen = true;
        m_commandPort = port;
        qCDebug(lcRuntime) << "sendUdpPort=" << port;
        // Once the command port is known, the stored rule is sent again, so a rule chosen before
        // the tool ran takes effect.
        changeProxyModel(m_shared.settings.proxyModel);
    } else if (message.kind == DriverMessage::AddProcessOk) {
        qCDebug(lcRuntime) << "addProcessOK";
        emit programProxyStatus(QStringLiteral("Add program success!"));
    } else if (message.kind == DriverMessage::DelProcess) {
        qCDebug(lcRuntime) << "delProcessOK";
        emit programProxyStatus(QStringLiteral("Delete program success!"));
    } else if (message.kind == DriverMessage::ExitOk) {
        // The channel's thread has ended the channel already: the tool answered "Exit", or
        // it has gone.
        qCDebug(lcRuntime) << "exitOK";
    }
}

// ---- commands -----------------------------------------------------------------------------

bool ProgramProxyControl::sendMessageToDriver(const QString &command)
{
    // Both a running tool and a known command port are needed. Otherwise false is returned and
    // nothing is sent.
    if (!m_shared.engineFlags.isDriverRun.load())
        return false;
    if (m_commandPort == 0) {
        qCDebug(lcRuntime).noquote() << "sendMessageToDriver: no command port yet:" << command;
        return false;
    }
    qCDebug(lcRuntime).noquote() << "sendMessageToDriver :" << command;
    // Set before sending, so the channel thread already accepts the answer if it arrives quickly.
    if (command == QLatin1String("Exit"))
        m_exitSent.store(true);
    QUdpSocket socket;
    const qint64 sent =
        socket.writeDatagram(command.toUtf8(), QHostAddress::LocalHost, quint16(m_commandPort));
    return sent >= 0;
}

void ProgramProxyControl::startOrStopGlobl(const QString &type)
{
    sendMessageToDriver(QStringLiteral("InitProcessProxyflag") + type);
    // Any type other than "0" counts as global. For example, "1" sets m_global and "0" clears it.
    m_global = type != QLatin1String("0");
}

void ProgramProxyControl::changeProxyModel(int model)
{
    if (model < 0 || model > 2) {
        qCWarning(lcRuntime) << "changeProxyModel: no such rule" << model;
        return;
    }
    // The rule is stored even while the tool is not running. dealDriverMessage sends it once the
    // tool gives its port.
    m_shared.settings.proxyModel = model;
    if (!m_shared.engineFlags.isDriverRun.load())
        return;
    // Rule 0 turns global mode on. Rule 1 turns it off and sends "AppStart false". Rule 2 turns it
    // off and sends three commands, ending with "AppStart true".
    if (model == 0) {
        startOrStopGlobl(QStringLiteral("1"));
    } else if (model == 1) {
        startOrStopGlobl(QStringLiteral("0"));
        sendMessageToDriver(QStringLiteral("AppStart false"));
    } else {
        qCDebug(lcRuntime).noquote() << QString::fromUtf8("除---: ")
                                     << m_shared.session.programNameList.join(QLatin1Char(','))
                                     << QString::fromUtf8(" 外全屏蔽");
        startOrStopGlobl(QStringLiteral("0"));
        sendMessageToDriver(QStringLiteral("AppAD chrome.exe"));
        sendMessageToDriver(QStringLiteral("ChangeProWB false"));
        sendMessageToDriver(QStringLiteral("AppStart true"));
    }
}

bool ProgramProxyControl::refreshDNS()
{
    qCDebug(lcRuntime) << "refreshDNS------------->";
    if (!DnsFlush::flush())
        qCWarning(lcRuntime) << "refreshDNS: the flush failed";
    // A failed flush is only logged. The function always returns true.
    return true;
}

void ProgramProxyControl::stopProgramProxy(bool operType)
{
    // With the channel gone, only the recorded tool is ended. The port, the lists and the time
    // zone are left as they are.
    if (!m_shared.engineFlags.isDriverRun.load()) {
        // The channel has ended (a failed launch, the tool's own end): a tool this client
        // started that still runs ends all the same.
        m_toolProcess.end();
        return;
    }
    refreshDNS();
    // "Exit" must go before isDriverRun is cleared, because sendMessageToDriver sends nothing once
    // the flag is false.
    sendMessageToDriver(QStringLiteral("Exit"));
    m_stopRequested.store(true);
    m_shared.engineFlags.isDriverRun.store(false);
    wakeChannel();
    m_seams.resetLocalTimeZone();
    // When operType is true, the seams free the program port. Otherwise the port is freed in the
    // local binding tables and the today and static lists are saved.
    if (operType) {
        m_seams.freeOneProxyPort(m_shared.engineFlags.portForProgrameProxy);
    } else {
        freeProgramPortLocally();
        m_listFiles.saveTodayList();
        m_listFiles.saveStaticList();
    }
    // The tool this client started, by its record; then, within the kill scope, any other
    // of its name.
    m_toolProcess.end();
    ProcessControl::killByImageName(toolName());
}

void ProgramProxyControl::freeProgramPortLocally()
{
    const LocalBinding::Lists lists = m_bindings.bindingLists();
    // Without a port table, or without an entry for the program port, nothing changes.
    PortInfo *entry =
        lists.ports ? lists.ports->entry(m_shared.engineFlags.portForProgrameProxy) : nullptr;
    if (!entry)
        return;
    entry->setUsed(false);
    // The bound line, if any, is unbound by setting its bind port to 0, before the binding check
    // runs.
    if (auto *line = qobject_cast<ProxyServerInfo *>(entry->getLineInfo()))
        line->setBindPort(0);
    m_bindings.checkInvalidBindPort();
}

// ---- the program list's part in the rotation ----------------------------------------------

void ProgramProxyControl::autoCloseFilterProgram()
{
    m_programList.autoCloseFilterProgram();
}

void ProgramProxyControl::delayedAutoRunApps()
{
    const int seconds = AutoIntervals::checkedDelay(m_shared.settings.delayTimeBeforeRuning);
    // A new call restarts the single-shot timer, so only the latest delay counts. For example, a
    // checked delay of 5 seconds at 1000 ms per second gives 5000 ms, and int() drops any
    // fraction.
    m_delayedRun.start(int(seconds * timerScale().msPerSecond));
}

// ---- API auto proxy -----------------------------------------------------------------------

QString ProgramProxyControl::createApiLink(const QString &country, const QString &state,
                                           const QString &city, const QString &zip,
                                           const QString &isp, const QString &startIp,
                                           const QString &endIp, const QString &num,
                                           const QString &startPort, const QString &dataType)
{
    ApiLink::Input in;
    in.country = country;
    in.state = state;
    in.city = city;
    in.zip = zip;
    in.isp = isp;
    in.startIp = startIp;
    in.endIp = endIp;
    in.num = num;
    in.startPort = startPort;
    in.dataType = dataType;
    in.authByIp = m_bindings.getIsAuthByIp();
    in.selectRegion = m_shared.settings.selectRegion;
    in.localIp = m_shared.identity.localIp;
    in.apiPort = m_shared.hosts.localPort;
    // The link is kept, so a later startApiAutoProxy calls the most recently built link.
    m_keptLink = ApiLink::build(in);
    return m_keptLink.text;
}

bool ProgramProxyControl::startApiAutoProxy()
{
    QTimer *timer = m_shared.timers.apiAutoProxyTimer;
    // A second start while the mode is running changes nothing and reports success.
    if (m_apiAutoRunning) {
        qCDebug(lcRuntime) << "startApiAutoProxy: already running";
        return true;
    }
    // The link calls the engine's API: without the engine nothing would ever answer, and
    // the engine's stop would end the mode anyway.
    if (!m_shared.engineFlags.isStart) {
        qCInfo(lcRuntime) << "startApiAutoProxy: the engine has not started";
        return false;
    }
    m_apiAutoRunning = true;
    // Reset on each start, so the no-balance dialog can be shown once again.
    m_apiAutoToldNoBalance = false;
    m_apiAutoLink = m_keptLink;
    if (timer) {
        timer->start(AutoIntervals::apiMs(m_shared.settings.autoSwitchTimerForApi,
                                          timerScale().msPerMinute));
        // UniqueConnection keeps a restart from adding a second call per tick.
        connect(timer, &QTimer::timeout, this, &ProgramProxyControl::onApiAutoProxyTimer,
                Qt::UniqueConnection);
    }
    qCDebug(lcRuntime).noquote() << "autoExtractLink:" << m_apiAutoLink.base;
    qCDebug(lcRuntime).noquote() << "apiExtractQuery:" << ApiLink::queryText(m_apiAutoLink.query);
    // The link is called once right away, before the timer's first interval.
    onApiAutoProxyTimer();
    return true;
}

void ProgramProxyControl::onApiAutoProxyTimer()
{
    // Each call has the engine bind and charge lines: one the balance cannot pay for is
    // not made. The user hears it (the buy dialog) once per start: a tick every few
    // minutes must not put it over a dialog the user has open, such as the voucher's.
    if (!m_seams.admitAutomaticCharge(!m_apiAutoToldNoBalance)) {
        m_apiAutoToldNoBalance = true;
        qCInfo(lcRuntime) << "API auto proxy: no balance; the link is not called";
        return;
    }
    m_seams.httpRequestByGet(m_apiAutoLink.base, ApiLink::queryText(m_apiAutoLink.query));
}

bool ProgramProxyControl::stopApiAutoProxy()
{
    if (QTimer *timer = m_shared.timers.apiAutoProxyTimer) {
        timer->stop();
        // Disconnects every connection from the timer's timeout to this object, so a later start
        // connects it afresh.
        disconnect(timer, &QTimer::timeout, this, nullptr);
    }
    m_apiAutoRunning = false;
    return true;
}

// ---- automatic rotation -------------------------------------------------------------------

bool ProgramProxyControl::startAutoProxy(const QString &countryName, const QString &stateName,
                                         const QString &cityName, const QString &zipNum,
                                         const QString &isp, const QString &startIp,
                                         const QString &endIp)
{
    // Only the country name is converted to a code. The seven filters keep the order that
    // getLineListTask2 reads by index.
    const QStringList filters{
        ApiLink::countryCode(countryName), stateName, cityName, zipNum, isp, startIp, endIp};
    if (!m_shared.engineFlags.isStartProgramAutoProxy) {
        qCDebug(lcRuntime) << "startAutoProxy ---- >";
        // Set before the list goes to the driver, and checked above so that a repeated start
        // neither restarts the timer nor adds a second connection.
        m_shared.engineFlags.isStartProgramAutoProxy = true;
        m_programList.addAllProxyProgramToDriver();
        const TimerScale scale = timerScale();
        if (QTimer *timer = m_shared.timers.autoProxyTimer) {
            timer->start(AutoIntervals::rotationMs(
                m_shared.settings.autoSwitchTimerHourForAutoProxy,
                m_shared.settings.delayTimeBeforeRuning, scale.msPerHour, scale.msPerSecond));
            // The lambda holds its own copy of the filters. stopAutoProxy removes this connection.
            connect(timer, &QTimer::timeout, this, [this, filters] { getLineListTask2(filters); });
        }
        // The first line request is made right away. The timer only repeats it.
        getLineListTask2(filters);
    } else {
        qCDebug(lcRuntime) << "startAutoProxy: the rotation runs already";
    }
    // Both the status signal and the seam's report happen even when the rotation was already
    // running.
    emit startAutoProxyStatus(true);
    m_seams.sendProgramAutoProxyStatus();
    return true;
}

void ProgramProxyControl::getLineListTask2(const QStringList &filters)
{
    // Relies on exactly seven filters, which startAutoProxy always builds.
    m_seams.getLineListForAuto(filters.at(0), filters.at(1), filters.at(2), filters.at(3),
                               filters.at(4), filters.at(5), filters.at(6));
}

bool ProgramProxyControl::stopAutoProxy()
{
    // The driver is told to drop the programs first. The timer, the pending delayed start and the
    // deferred start are then cancelled, so none of them can start the programs again.
    m_programList.delAllProxyProgramToDriver();
    if (QTimer *timer = m_shared.timers.autoProxyTimer) {
        timer->stop();
        disconnect(timer, &QTimer::timeout, this, nullptr);
    }
    m_delayedRun.stop();
    // Nothing of this rotation acts after its stop: neither a start of the programs that
    // waits for the ended ones to exit, nor a line answer still on its way.
    m_programList.cancelDeferredRun();
    m_shared.engineFlags.isStartProgramAutoProxy = false;
    // Answers to line requests that are still on their way are dropped, so they do not act after
    // the stop.
    m_seams.dropRotationAnswers();
    emit stopAutoProxyStatus(true);
    m_seams.sendProgramAutoProxyStatus();
    return true;
}
