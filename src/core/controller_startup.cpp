#include "core/controller.h"

#include "core/controllerowners.h"

#include <QTimer>

#include "core/base/logging.h"
#include "platform/freeports.h"

void Controller::initAppData()
{
    initCountryNameTables();
    createPortForProgrameProxy();
    // A first run has no configuration file yet: that is when the guide is shown. A value
    // stored under "isNeedGuide" never decides.
    setIsNeedGuide(!readConfigAtStart());
    initPortTable();
    migrateOldTodayList();
}

void Controller::initCountryNameTables()
{
    initCountryNameMapCn();
    initCountryNameMapEn();
}

int Controller::createPortForProgrameProxy()
{
    m_state.engine.portForProgrameProxy = FreePorts::getOneFreeTcpPort(19000, 20000);
    qCDebug(lcCore) << "portForProgrameProxy = " << m_state.engine.portForProgrameProxy;
    return m_state.engine.portForProgrameProxy;
}

bool Controller::readConfigAtStart()
{
    return readConfigFromFile();
}

void Controller::initPortTable()
{
    createPortInfoList();
}

bool Controller::migrateOldTodayList()
{
    return d->listFiles.migrateOldTodayList();
}

void Controller::initTimer()
{
    // Created in this order; every one repeats and lives on the GUI thread.
    auto make = [this](QTimer *&timer, const char *name, int intervalMs) {
        timer = new QTimer(this);
        timer->setObjectName(QLatin1String(name));
        timer->setSingleShot(false);
        if (intervalMs > 0)
            timer->setInterval(intervalMs);
    };
    make(m_state.timers.bindExpiryTimer, "bindExpiryTimer", 120000);
    make(m_state.timers.hourTimer, "hourTimer", 3600000);
    make(m_state.timers.serverStatusTimer, "serverStatusTimer", 1000);
    make(m_state.timers.refreshListTimer, "refreshListTimer", 300000);
    make(m_state.timers.staticIpInfoTimer, "staticIpInfoTimer", 1000);
    // The two rotation timers get their interval and their tick when their mode starts.
    make(m_state.timers.autoProxyTimer, "autoProxyTimer", 0);
    make(m_state.timers.apiAutoProxyTimer, "apiAutoProxyTimer", 0);
    make(m_state.timers.refreshProxyListTimer, "refreshProxyListTimer", 0);
    make(m_state.timers.phoneStatusTimer, "phoneStatusTimer", 0);
    make(m_state.timers.googleLoginTimer, "googleLoginTimer", 2000);

    connect(m_state.timers.bindExpiryTimer, &QTimer::timeout, this, &Controller::onBindExpiryTick);
    connect(m_state.timers.hourTimer, &QTimer::timeout, this, &Controller::onHourTick);
    connect(m_state.timers.serverStatusTimer, &QTimer::timeout, this,
            &Controller::onServerStatusTick);
    connect(m_state.timers.refreshListTimer, &QTimer::timeout, this,
            &Controller::onRefreshListTick);
    connect(m_state.timers.staticIpInfoTimer, &QTimer::timeout, this,
            &Controller::onStaticIpInfoTick);
    connect(m_state.timers.phoneStatusTimer, &QTimer::timeout, this,
            &Controller::onPhoneStatusTick);
    connect(m_state.timers.googleLoginTimer, &QTimer::timeout, this,
            &Controller::onGoogleLoginTick);
}

void Controller::startHourTimer()
{
    qCDebug(lcCore) << "QTimer start";
    m_state.timers.hourTimer->start(3600000);
}

void Controller::stopTimer4GoogleLogin()
{
    if (m_state.timers.googleLoginTimer)
        m_state.timers.googleLoginTimer->stop();
}

void Controller::onBindExpiryTick()
{
    releaseExpiredBindings();
}

void Controller::onHourTick()
{
    // In this order: the area list, the ISP list, the ZIP list; then, only when billing is
    // by traffic (isAuthByIp false), the traffic balance.
    refreshCatalogueHourly();
}

void Controller::onServerStatusTick()
{
    getServerStatus();
}

void Controller::onRefreshListTick()
{
    // The today, favourite and static lists and the notices.
    d->lineLists.periodicRefresh();
}

void Controller::onStaticIpInfoTick()
{
    d->staticLines.updateStaticListExpiry();
}

void Controller::onPhoneStatusTick()
{
    d->phoneRelay.checkPhoneStatus();
}

void Controller::onGoogleLoginTick()
{
    checkGoogleStatus();
}

void Controller::readASNInfoByThread()
{
    d->listFiles.readASNInfoByThread();
}

void Controller::stopProgramProxy(bool operType)
{
    d->programProxy.stopProgramProxy(operType);
}
