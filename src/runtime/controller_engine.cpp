#include "core/controller.h"

#include "core/controllerowners.h"

#include <QHttpMultiPart>
#include <QTimer>

#include "core/logging.h"
#include "model/userinfo.h"
#include "platform/freeports.h"
#include "platform/processcontrol.h"
#include "platform/programlauncher.h"
#include "platform/sockettable.h"
#include "runtime/enginearguments.h"
#include "runtime/enginelibrary.h"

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

bool Controller::loadS5Dll()
{
    if (!m_engineLibrary)
        m_engineLibrary = new EngineLibrary(this);
    qCDebug(lcRuntime) << "dll path = " << EngineLibrary::pathIn(m_state.env.programDir);
    dllStatus = m_engineLibrary->load(m_state.env.programDir);
    if (!dllStatus)
        qCDebug(lcRuntime) << "engine library not used:" << m_engineLibrary->errorString();
    return dllStatus;
}

void Controller::freeDLL()
{
    if (dllStatus && m_engineLibrary)
        m_engineLibrary->unload();
    dllStatus = false;
}

void Controller::setEngineApiRanges(const EnginePorts::Range &library,
                                    const EnginePorts::Range &exe)
{
    m_libraryApiRange = library;
    m_executableApiRange = exe;
}

EngineStartValues Controller::engineStartValues() const
{
    const UserInfo *user = UserInfo::getInstance();
    EngineStartValues v;
    v.user = user->getUserName();
    v.password = user->getPassword();
    v.uuid = m_state.uuid;
    v.startPort = m_state.settings.startPort;
    v.portNum = m_state.settings.portNum;
    v.apiPort = m_state.localPort;
    v.programPort = m_state.portForProgrameProxy;
    v.localIp = m_state.localIp;
    v.messagePort = m_state.localUDPPort;
    v.debugIp = m_state.debugIp;
    v.debugPort = m_state.debugPort;
    v.ipBalance = user->getIpNums();
    v.effectiveTime = m_state.effectiveTime;
    return v;
}

bool Controller::startProxyV2()
{
    // The sweep and the poll run from here on, whatever follows.
    if (m_state.timers.bindExpiryTimer)
        m_state.timers.bindExpiryTimer->start(120000);
    if (m_state.timers.serverStatusTimer)
        m_state.timers.serverStatusTimer->start(m_serverStatusIntervalMs);
    m_readyThisStart = false;
    // The driver files are copied here when they changed (checkDirverIsChanged).

    const EnginePorts::Range range = dllStatus ? m_libraryApiRange : m_executableApiRange;
    qCDebug(lcRuntime) << (dllStatus ? "dllStatus is true" : "dllStatus is true 2");
    m_state.localPort = FreePorts::getOneFreeTcpPort(quint16(range.start), quint16(range.end));
    if (m_state.localPort == 0) {
        // Port 0 would let the engine listen anywhere while every request goes to port 0:
        // the start could never become ready, so it is not made.
        qCWarning(lcRuntime) << "no free engine API port in" << range.start << range.end;
        if (m_state.timers.bindExpiryTimer)
            m_state.timers.bindExpiryTimer->stop();
        if (m_state.timers.serverStatusTimer)
            m_state.timers.serverStatusTimer->stop();
        m_state.proxyStartErrorMessage = QStringLiteral("Start failed: no free port in %1-%2")
                                     .arg(range.start)
                                     .arg(range.end - 1);
        emit proxyClientMessage(m_state.proxyStartErrorMessage);
        return false;
    }
    emit sendLocalPort(QString::number(m_state.localPort));
    m_state.engineApiBase =
        QStringLiteral("http://") + m_state.localIp + QLatin1Char(':') + QString::number(m_state.localPort);

    // Signed in all along since the last stop: the lists that stop emptied come back.
    const QString user = UserInfo::getInstance()->getUserName();
    if (m_state.isLogin && !m_stoppedWhileSignedIn.isEmpty() && m_stoppedWhileSignedIn == user) {
        if (m_engineSeams.refetchLists)
            m_engineSeams.refetchLists();
        if (m_state.timers.refreshListTimer)
            m_state.timers.refreshListTimer->start(300000);
    }
    m_stoppedWhileSignedIn.clear();

    if (dllStatus)
        return startProxyByDll();
    return startEngineExecutable();
}

bool Controller::startProxyByDll()
{
    // Reported before the engine is initialised: the library gives no result.
    setIsStart(true);
    emit proxyClientMessage(QStringLiteral("Start success  !"));
    m_engineLibrary->init(engineStartValues());
    return true;
}

bool Controller::startEngineExecutable()
{
    const EngineStartValues values = engineStartValues();
    const QString program = m_state.env.programDir + QLatin1Char('/') + m_state.engineExeName;
    const QString fileText = QLatin1Char('"') + program + QLatin1Char('"');
    qCDebug(lcRuntime).noquote() << "args = " << EngineArguments::logText(values);
    const int r = ProgramLauncher::open(program, EngineArguments::build(values), m_state.isDebug);
    if (r <= 32) {
        qCWarning(lcRuntime) << " 启动失败----" << r << ":" << errno;
        if (r == ProgramLauncher::kFileNotFound)
            m_state.errorType = 2;
        m_state.proxyStartErrorMessage =
            QStringLiteral("Start failed:") + QString::number(r) + QLatin1Char(':') + fileText;
        if (m_engineSeams.sendStartFailureFeedback)
            m_engineSeams.sendStartFailureFeedback(UserInfo::getInstance()->getUserName(),
                                                   UserInfo::getInstance()->getEmail(),
                                                   m_state.proxyStartErrorMessage);
        emit proxyClientMessage(m_state.proxyStartErrorMessage);
        return false;
    }
    qCDebug(lcRuntime) << "执行成功-:" << r;
    emit proxyClientMessage(QStringLiteral("Start success!"));
    if (m_state.timers.bindExpiryTimer)
        m_state.timers.bindExpiryTimer->start(120000);
    if (m_state.timers.serverStatusTimer)
        m_state.timers.serverStatusTimer->start(m_serverStatusIntervalMs);
    setIsStart(true);
    return true;
}

void Controller::killEngineProcesses()
{
    // By image name, with the children (the engine's SOCKS5 servers among them): an engine
    // left by an earlier run of the client ends too.
    ProcessControl::killByImageName(m_state.engineExeName);
}

void Controller::stopProxyV2()
{
    qCDebug(lcRuntime) << "stopProxyV2111";
    if (m_engineSeams.notifyPhonesOffline)
        m_engineSeams.notifyPhonesOffline();
    // The phone relay ends; the engine listener serves the whole run and stays.
    setStopUdpClient(true);
    if (m_engineSeams.closePhoneRelay)
        m_engineSeams.closePhoneRelay();

    if (dllStatus && m_engineLibrary)
        m_engineLibrary->reset();
    else
        killEngineProcesses();
    ProcessControl::killByImageName(m_state.nsqExeName);

    // The hourly catalogue refresh keeps running: it needs no engine.
    for (QTimer *timer : {m_state.timers.bindExpiryTimer, m_state.timers.serverStatusTimer, m_state.timers.refreshListTimer}) {
        if (timer)
            timer->stop();
    }
    m_readyThisStart = false;
    setIsStart(false);

    d->clearLineList();
    // The static list is emptied here as well, before the today list, once it is in.
    // The today, favourite and extraction lists are emptied with the port table below.
    m_todayListHeldByStop = true;
    m_staticListHeldByStop = true;
    if (m_state.isLogin)
        m_stoppedWhileSignedIn = UserInfo::getInstance()->getUserName();

    if (m_engineSeams.unbindPortTable)
        m_engineSeams.unbindPortTable();
}

void Controller::getServerStatus()
{
    postEngineForm(getServerStatusApi, {}, QString());
}

void Controller::dealGetServerStatus(const QJsonObject &obj)
{
    if (obj.value(QLatin1String("code")).toInt(-1) != 0) {
        emit sendServerStatus(false, QString());
        return;
    }
    // Several polls can be under way at once; only the first ready answer of a start
    // restores the bindings, or every binding would be sent again per answer.
    if (m_readyThisStart)
        return;
    m_readyThisStart = true;
    if (m_state.timers.serverStatusTimer)
        m_state.timers.serverStatusTimer->stop();
    setIsStart(true);
    if (m_engineSeams.resendBindings)
        m_engineSeams.resendBindings();
    if (m_engineSeams.createUserAgent)
        m_engineSeams.createUserAgent(QStringLiteral("chrome:10-firefox:10"));
    m_state.proxyServerAddress = dataText(obj);
    emit sendServerStatus(true, m_state.proxyServerAddress);
}

QString Controller::setPortRange(const QString &startPortT, const QString &value)
{
    m_state.settings.startPort = startPortT.toInt();
    m_state.settings.portNum = value.toInt();
    const quint16 start = quint16(m_state.settings.startPort);
    const quint16 end = quint16(m_state.settings.startPort + m_state.settings.portNum);
    const QString report = checkPortsUsable(start, end).join(QString());
    resetPort(QString::number(m_state.settings.startPort), value);
    return report;
}

QStringList Controller::checkPortsUsable(quint16 start, quint16 end)
{
    // The engine's own listening ports count as usable: those of the executable, or
    // with the library those of this very process.
    const qint64 pid =
        dllStatus ? qint64(::getpid()) : ProcessControl::pidsByImageName(m_state.engineExeName).value(0, 0);
    return EnginePorts::portRangeReport(start, end,
                                        FreePorts::getAllTcpPortList(SocketTable::instance(), pid));
}

void Controller::resetPort(const QString &startPort, const QString &portNum)
{
    postEngineForm(
        QStringLiteral("/api/reset_port"),
        {{QStringLiteral("start_port"), startPort}, {QStringLiteral("port_num"), portNum}},
        QString());
}

void Controller::dealResetPort(const QJsonObject &obj)
{
    qCDebug(lcRuntime) << "dealResetPort=" << obj;
    if (obj.value(QLatin1String("code")).toInt(-1) == 0)
        qCDebug(lcRuntime) << "reset port success";
}

void Controller::refreshUserIpBalance(const QString &number)
{
    qCDebug(lcRuntime) << "refreshUserIpBalance->number:" << number;
    qCDebug(lcRuntime) << "refreshUserIpBalance->interfaceStr:" << m_state.engineApiBase;
    postEngineForm(refreshUserIpBalanceApi, {{QStringLiteral("balance"), number}}, QString());
}

void Controller::dealRefreshUserIpBalance(const QJsonObject &obj)
{
    qCDebug(lcRuntime) << "userIpBalance->json:" << obj;
}

void Controller::postEngineForm(const QString &path, const QList<QPair<QString, QString>> &fields,
                                const QString &requestTag)
{
    QHttpMultiPart *form = newForm();
    for (const auto &field : fields)
        addFormData(form, field.first, field.second);
    httpRequestPost(m_state.engineApiBase + path, form, requestTag);
}

void Controller::registerEngineReplies()
{
    ReplyRouter &r = d->router;
    r.handle("dealGetServerStatus", this, &Controller::dealGetServerStatus);
    r.handle("dealResetPort", this, &Controller::dealResetPort);
    r.handle("dealRefreshUserIpBalance", this, &Controller::dealRefreshUserIpBalance);
}
