#include "runtime/enginecontrol.h"

#include <QTimer>

#include "binding/linelists.h"
#include "binding/portbindings.h"
#include "core/base/appstate.h"
#include "core/base/clock.h"
#include "core/base/logging.h"
#include "core/base/workertracker.h"
#include "model/proxyserverinfo.h"
#include "model/userinfo.h"
#include "phone/phonerelay.h"
#include "platform/freeports.h"
#include "platform/processcontrol.h"
#include "platform/programlauncher.h"
#include "platform/sockettable.h"
#include "runtime/enginearguments.h"
#include "runtime/engineboundlines.h"
#include "runtime/enginelibrary.h"
#include "runtime/programproxy.h"
#include "service/accountrequests.h"
#include "service/cataloguelines.h"
#include "service/endpoints.h"
#include "service/replyrouter.h"
#include "service/servicedata.h"
#include "service/transport.h"
#include "storage/listfiles.h"

#include <cerrno>
#include <unistd.h>

namespace {

// The proxy server address is the text of "data"; a number is taken as its digits.
QString dataText(const QJsonObject &obj)
{
    const QJsonValue data = obj.value(QLatin1String("data"));
    return data.isString() ? data.toString() : data.toVariant().toString();
}

} // namespace

EngineControl::EngineControl(const Shared &shared, UserInfo &user, Transport &transport,
                             Clock &clock, ListFiles &listFiles, PortBindings &bindings,
                             CatalogueLines &catalogue, AccountRequests &account,
                             const Peers &peers)
    : m_shared(shared), m_user(user), m_transport(transport), m_clock(clock), m_bindings(bindings),
      m_catalogue(catalogue), m_account(account), m_lineLists(peers.lineLists),
      m_staticLines(peers.staticLines), m_listFiles(listFiles), m_serviceData(peers.serviceData),
      m_phoneRelay(peers.phoneRelay), m_programProxy(peers.programProxy),
      m_engineLog(QStringLiteral("engine messages"), &lcRuntime), m_engineHandover(m_engineLog)
{
    // Each datagram reaches its receivers on the GUI thread, one per turn of the event loop.
    connect(&m_engineHandover, &BoundedHandover::delivered, this,
            &EngineControl::getProxyServerInfoFromLocal);
}

EngineControl::~EngineControl()
{
    m_engineProcess.end();
}

void EngineControl::registerReplies(ReplyRouter &r)
{
    r.handle("dealGetServerStatus", this, &EngineControl::dealGetServerStatus);
    r.handle("dealResetPort", this, &EngineControl::dealResetPort);
    r.handle("dealRefreshUserIpBalance", this, &EngineControl::dealRefreshUserIpBalance);
}

void EngineControl::setIsStart(bool value)
{
    m_shared.engineFlags.setIsStart(value);
}

// ---- start and stop ------------------------------------------------------------------------

bool EngineControl::loadS5Dll()
{
    if (!m_engineLibrary)
        m_engineLibrary = new EngineLibrary(this);
    qCDebug(lcRuntime) << "dll path = " << EngineLibrary::pathIn(m_shared.environment.programDir);
    dllStatus = m_engineLibrary->load(m_shared.environment.programDir);
    if (!dllStatus)
        qCDebug(lcRuntime) << "engine library not used:" << m_engineLibrary->errorString();
    return dllStatus;
}

void EngineControl::freeDLL()
{
    if (dllStatus && m_engineLibrary)
        m_engineLibrary->unload();
    dllStatus = false;
}

void EngineControl::setEngineApiRanges(const EnginePorts::Range &library,
                                       const EnginePorts::Range &exe)
{
    m_libraryApiRange = library;
    m_executableApiRange = exe;
}

EngineStartValues EngineControl::engineStartValues() const
{
    EngineStartValues v;
    v.user = m_user.getUserName();
    v.password = m_user.getPassword();
    v.uuid = m_shared.identity.uuid;
    v.startPort = m_shared.settings.startPort;
    v.portNum = m_shared.settings.portNum;
    v.apiPort = m_shared.hosts.localPort;
    v.programPort = m_shared.engineFlags.portForProgrameProxy;
    v.localIp = m_shared.identity.localIp;
    v.messagePort = m_shared.hosts.localUDPPort;
    v.debugIp = m_shared.environment.debugIp;
    v.debugPort = m_shared.environment.debugPort;
    v.ipBalance = m_user.getIpNums();
    v.effectiveTime = m_shared.session.effectiveTime;
    return v;
}

bool EngineControl::startProxyV2()
{
    // The sweep and the poll run from here on, whatever follows.
    if (m_shared.timers.bindExpiryTimer)
        m_shared.timers.bindExpiryTimer->start(120000);
    if (m_shared.timers.serverStatusTimer)
        m_shared.timers.serverStatusTimer->start(m_serverStatusIntervalMs);
    m_awaitingReady = true;
    // A start while an engine executable of this client runs: that one would hold the API
    // port and the proxy ports.
    m_engineProcess.end();
    // The driver files are copied here when they changed.
    m_programProxy.checkDirverIsChanged();

    const EnginePorts::Range range = dllStatus ? m_libraryApiRange : m_executableApiRange;
    qCDebug(lcRuntime) << (dllStatus ? "dllStatus is true" : "dllStatus is true 2");
    m_shared.hosts.localPort =
        FreePorts::getOneFreeTcpPort(quint16(range.start), quint16(range.end));
    if (m_shared.hosts.localPort == 0) {
        // Port 0 would let the engine listen anywhere while every request goes to port 0:
        // the start could never become ready, so it is not made.
        qCWarning(lcRuntime) << "no free engine API port in" << range.start << range.end;
        if (m_shared.timers.bindExpiryTimer)
            m_shared.timers.bindExpiryTimer->stop();
        if (m_shared.timers.serverStatusTimer)
            m_shared.timers.serverStatusTimer->stop();
        m_proxyStartErrorMessage = QStringLiteral("Start failed: no free port in %1-%2")
                                       .arg(range.start)
                                       .arg(range.end - 1);
        emit proxyClientMessage(m_proxyStartErrorMessage);
        return false;
    }
    emit sendLocalPort(QString::number(m_shared.hosts.localPort));
    m_shared.hosts.engineApiBase = QStringLiteral("http://") + m_shared.identity.localIp +
                                   QLatin1Char(':') + QString::number(m_shared.hosts.localPort);

    // Signed in all along since the last stop: the lists that stop emptied come back.
    const QString user = m_user.getUserName();
    if (m_shared.session.isLogin && !m_stoppedWhileSignedIn.isEmpty() &&
        m_stoppedWhileSignedIn == user) {
        m_lineLists.refetchLists();
        if (m_shared.timers.refreshListTimer)
            m_shared.timers.refreshListTimer->start(300000);
    }
    m_stoppedWhileSignedIn.clear();

    if (dllStatus)
        return startProxyByDll();
    return startEngineExecutable();
}

bool EngineControl::startProxyByDll()
{
    // Reported before the engine is initialised: the library gives no result.
    setIsStart(true);
    emit proxyClientMessage(QStringLiteral("Start success  !"));
    m_engineLibrary->init(engineStartValues());
    return true;
}

bool EngineControl::startEngineExecutable()
{
    const EngineStartValues values = engineStartValues();
    const QString program =
        m_shared.environment.programDir + QLatin1Char('/') + m_shared.environment.engineExeName;
    const QString fileText = QLatin1Char('"') + program + QLatin1Char('"');
    qCDebug(lcRuntime).noquote() << "args = " << EngineArguments::logText(values);
    qint64 pid = 0;
    const int r = ProgramLauncher::startTool(program, EngineArguments::build(values),
                                             m_shared.environment.isDebug, &pid);
    m_engineProcess.record(pid);
    if (r <= 32) {
        qCWarning(lcRuntime) << " 启动失败----" << r << ":" << errno;
        if (r == ProgramLauncher::kFileNotFound)
            m_errorType = 2;
        m_proxyStartErrorMessage =
            QStringLiteral("Start failed:") + QString::number(r) + QLatin1Char(':') + fileText;
        m_account.feedback(m_user.getUserName(), m_user.getEmail(), m_proxyStartErrorMessage);
        emit proxyClientMessage(m_proxyStartErrorMessage);
        return false;
    }
    qCDebug(lcRuntime) << "执行成功-:" << r;
    emit proxyClientMessage(QStringLiteral("Start success!"));
    if (m_shared.timers.bindExpiryTimer)
        m_shared.timers.bindExpiryTimer->start(120000);
    if (m_shared.timers.serverStatusTimer)
        m_shared.timers.serverStatusTimer->start(m_serverStatusIntervalMs);
    setIsStart(true);
    return true;
}

void EngineControl::killEngineProcesses()
{
    // The engine this client started, by its record, with its children (the SOCKS5
    // servers among them); then by image name, within the kill scope, an engine that an
    // earlier run left.
    m_engineProcess.end();
    ProcessControl::killByImageName(m_shared.environment.engineExeName);
}

void EngineControl::stopProxyV2()
{
    qCDebug(lcRuntime) << "stopProxyV2111";
    // What the last binds changed reaches the files before the lists are emptied.
    m_listFiles.flushListSaves();
    m_phoneRelay.notifyPhonesOffline();
    // Both automatic modes end with the engine, while the relay can still tell the phones.
    m_programProxy.stopApiAutoProxy();
    if (m_shared.engineFlags.isStartProgramAutoProxy)
        m_programProxy.stopAutoProxy();
    // The phone relay ends; the engine listener serves the whole run and stays.
    m_shared.engineFlags.stopUdpClient.store(true);
    m_phoneRelay.closePhoneRelay();

    if (dllStatus && m_engineLibrary)
        m_engineLibrary->reset();
    else
        killEngineProcesses();
    // The NSQ client of this client's sign-in ended with the relay; this one reaches only
    // those of the kill scope.
    ProcessControl::killByImageName(m_shared.environment.nsqExeName);

    // The hourly catalogue refresh keeps running: it needs no engine.
    for (QTimer *timer : {m_shared.timers.bindExpiryTimer, m_shared.timers.serverStatusTimer,
                          m_shared.timers.refreshListTimer}) {
        if (timer)
            timer->stop();
    }
    // A poll still under way answers into a stopped engine: it changes nothing.
    m_awaitingReady = false;
    setIsStart(false);

    // None of the lines is deleted: views may still hold them.
    m_catalogue.clearLineList();
    m_todayListHeldByStop = true;
    m_staticListHeldByStop = true;
    if (m_shared.session.isLogin)
        m_stoppedWhileSignedIn = m_user.getUserName();

    // The static, today, favourite and extraction lists empty, then every session ends.
    m_bindings.releaseForEngineStop();
}

// ---- engine API ----------------------------------------------------------------------------

void EngineControl::getServerStatus()
{
    m_transport.postForm(m_shared.hosts.engineApiBase + QLatin1String(Api::getServerStatus), {},
                         QString());
}

void EngineControl::dealGetServerStatus(const QJsonObject &obj)
{
    if (obj.value(QLatin1String("code")).toInt(-1) != 0) {
        emit sendServerStatus(false, QString());
        return;
    }
    // Several polls can be under way at once; only the first ready answer of a start
    // restores the bindings, or every binding would be sent again per answer. One that
    // arrives after a stop finds no engine.
    if (!m_awaitingReady)
        return;
    m_awaitingReady = false;
    if (m_shared.timers.serverStatusTimer)
        m_shared.timers.serverStatusTimer->stop();
    setIsStart(true);
    m_staticLines.resendBindings();
    m_serviceData.createUserAgent(QStringLiteral("chrome:10-firefox:10"));
    m_shared.hosts.proxyServerAddress = dataText(obj);
    emit sendServerStatus(true, m_shared.hosts.proxyServerAddress);
}

QString EngineControl::setPortRange(const QString &startPortT, const QString &value)
{
    m_shared.settings.startPort = startPortT.toInt();
    m_shared.settings.portNum = value.toInt();
    const quint16 start = quint16(m_shared.settings.startPort);
    const quint16 end = quint16(m_shared.settings.startPort + m_shared.settings.portNum);
    const QString report = checkPortsUsable(start, end).join(QString());
    resetPort(QString::number(m_shared.settings.startPort), value);
    return report;
}

QStringList EngineControl::checkPortsUsable(quint16 start, quint16 end)
{
    // The engine's own listening ports count as usable: those of the executable, or
    // with the library those of this very process; each with the processes it started,
    // which may serve its ports (a bound line's port is the client's own, not taken).
    const qint64 pid =
        dllStatus ? qint64(::getpid())
                  : ProcessControl::pidsByImageName(m_shared.environment.engineExeName).value(0, 0);
    const QList<qint64> owners = pid > 0 ? ProcessControl::treeOf(pid) : QList<qint64>();
    return EnginePorts::portRangeReport(
        start, end, FreePorts::getAllTcpPortList(SocketTable::instance(), owners),
        m_shared.environment.currentLanguage == 0);
}

void EngineControl::resetPort(const QString &startPort, const QString &portNum)
{
    m_transport.postForm(
        m_shared.hosts.engineApiBase + QStringLiteral("/api/reset_port"),
        {{QStringLiteral("start_port"), startPort}, {QStringLiteral("port_num"), portNum}},
        QString());
}

void EngineControl::dealResetPort(const QJsonObject &obj)
{
    qCDebug(lcRuntime) << "dealResetPort=" << obj;
    if (obj.value(QLatin1String("code")).toInt(-1) == 0)
        qCDebug(lcRuntime) << "reset port success";
}

void EngineControl::refreshUserIpBalance(const QString &number)
{
    qCDebug(lcRuntime) << "refreshUserIpBalance->number:" << number;
    qCDebug(lcRuntime) << "refreshUserIpBalance->interfaceStr:" << m_shared.hosts.engineApiBase;
    m_transport.postForm(m_shared.hosts.engineApiBase + QLatin1String(Api::refreshUserIpBalance),
                         {{QStringLiteral("balance"), number}}, QString());
}

void EngineControl::dealRefreshUserIpBalance(const QJsonObject &obj)
{
    qCDebug(lcRuntime) << "userIpBalance->json:" << obj;
}

// ---- engine messages -----------------------------------------------------------------------

void EngineControl::createUDPServerThread()
{
    if (m_engineListener) {
        qCWarning(lcRuntime) << "createUDPServerThread: the engine listener runs already";
        return;
    }
    auto listener = std::make_unique<EngineListener>();
    // The loop only hands over: everything a message does happens on the GUI thread.
    const auto post = [this](const QString &text) { m_engineHandover.offer(text); };
    EngineListener::Options options = m_engineListenerOptions;
    if (!options.log)
        options.log = &m_engineLog;
    if (!options.engineProcesses) {
        options.engineProcesses = [this] {
            if (dllStatus.load())
                return QList<qint64>{qint64(::getpid())};
            // The record, not the bare id: an id the engine left may be another's now.
            if (!m_engineProcess.isRunning())
                return QList<qint64>{};
            return ProcessControl::treeOf(m_engineProcess.pid());
        };
    }
    if (listener->start(&m_shared.engineFlags.stopUdpServer, post, options)) {
        m_shared.hosts.localUDPPort = listener->port();
        WorkerTracker::instance().track(QStringLiteral("engine listener"),
                                        listener->finishedProbe());
    } else {
        qCWarning(lcRuntime) << "engine listener not started; engine messages stay unheard";
    }
    m_engineListener = std::move(listener);
    qCInfo(lcRuntime) << "createUDPServerThread over";
}

bool EngineControl::isEngineListenerRunning() const
{
    return m_engineListener && m_engineListener->isRunning();
}

void EngineControl::dealMsgFromLocalUDP(const QString &msg)
{
    // The log lines below are caused by a datagram: limited while the hand-over runs.
    if (RateLimitedLog::allowHere())
        qCDebug(lcRuntime).noquote() << "dealMsgFromLocalUDP:" << RateLimitedLog::excerpt(msg);
    const EngineMessage message = EngineMessage::parse(msg);
    switch (message.kind) {
    case EngineMessage::Ignored:
        return;
    case EngineMessage::PortsFreed:
        m_bindings.freeProxyPortLocal(message.ports);
        return;
    case EngineMessage::AllFreed:
        m_bindings.freeAllProxyPortLocal();
        return;
    case EngineMessage::BoundLines:
    case EngineMessage::Failure:
        dealProxyServerInfoFromLocal(message);
        return;
    }
}

void EngineControl::releaseUnheldLines()
{
    HeldLines held;
    held.add(m_catalogue.lineList());
    held.add(m_shared.engineFlags.autoProxyLine);
    m_bindings.collectHeldLines(held);
    const int released = m_engineLines.endGeneration(held);
    if (released > 0 && RateLimitedLog::allowHere())
        qCDebug(lcRuntime) << "lines released:" << released << "kept:" << m_engineLines.size();
}

void EngineControl::dealProxyServerInfoFromLocal(const EngineMessage &message)
{
    if (message.kind != EngineMessage::BoundLines) {
        if (!message.codeValid && RateLimitedLog::allowHere())
            qCWarning(lcRuntime) << "engine message without a valid code";
        emit getLineListFromLocalStatus(false, message.message);
        return;
    }

    EngineBoundLines::Context context;
    context.lists = m_bindings.bindingLists();
    context.countryNamesEn = &m_catalogue.getCountryNameMapEn();
    context.countryNamesCn = &m_catalogue.getCountryNameMapCn();
    context.cipher = &m_shared.cipher;
    context.uuid = m_shared.identity.uuid;
    context.keeper = &m_engineLines;
    const qint64 now = m_clock.nowSeconds();
    const EngineBoundLines::Effects effects =
        EngineBoundLines::apply(context, message.lines, now, unsigned(now));
    for (ProxyServerInfo *line : effects.trafficBilled)
        m_lineLists.addTodayList(line);
    if (RateLimitedLog::allowHere())
        qCDebug(lcRuntime) << "proxyServerInfoListForApi size = "
                           << (context.lists.extraction ? context.lists.extraction->size() : 0);
    if (RateLimitedLog::allowHere())
        qCDebug(lcRuntime) << "proxyTodayServerInfoList size = "
                           << (context.lists.today ? context.lists.today->size() : 0);
    m_listFiles.saveTodayListSoon();
    releaseUnheldLines();
    // The bound-port badges count today lines; these are new ones.
    m_bindings.checkInvalidBindPort();
    emit todayListChanged();
    emit getLineListFromLocalStatus(true, QString());
    if (effects.ipBilled > 0) {
        const int balance = m_user.getIpNums();
        m_user.setIpNums(qMax(0, balance - effects.ipBilled));
        emit getUserIpNumsStatus(true, QString());
        if (effects.ipBilled > balance) {
            // More than the balance known here could pay: the account host has the true
            // one; a balance below 0 is never shown.
            if (RateLimitedLog::allowHere())
                qCWarning(lcRuntime) << "engine bound" << effects.ipBilled
                                     << "line(s) billed by IP with a balance of" << balance;
            m_account.refreshIpBalanceOnce();
        }
    }
}
