#include "core/controller.h"

#include "core/controllerowners.h"
#include "service/accountsession.h"
#include "service/httptransport.h"

#include <QDateTime>

#include <memory>

#include "core/logging.h"
#include "model/userinfo.h"

Controller *Controller::s_instance = nullptr;

namespace {
std::unique_ptr<AppEnvironment> &pendingEnvironment()
{
    static std::unique_ptr<AppEnvironment> env;
    return env;
}
} // namespace

Controller *Controller::getInstance()
{
    if (!s_instance) {
        std::unique_ptr<AppEnvironment> &env = pendingEnvironment();
        s_instance = new Controller(env ? *env : AppEnvironment::fromSystem());
    }
    return s_instance;
}

void Controller::setEnvironment(const AppEnvironment &env)
{
    pendingEnvironment() = std::make_unique<AppEnvironment>(env);
}

Controller::Owners::Owners(Controller &c, const AppEnvironment &env,
                           const ControllerParts &parts)
    : controller(c), state(env, &c), clock(parts.clock ? *parts.clock : systemClock),
      listFiles(parts.listFiles ? *parts.listFiles : notBuilt.listFiles),
      lineLists(parts.lineLists ? *parts.lineLists : notBuilt.lineLists),
      serviceData(parts.serviceData ? *parts.serviceData : notBuilt.serviceData),
      phoneRelay(parts.phoneRelay ? *parts.phoneRelay : notBuilt.phoneRelay),
      programProxy(parts.programProxy ? *parts.programProxy : notBuilt.programProxy),
      browserTools(parts.browserTools ? *parts.browserTools : notBuilt.browserTools),
      http(parts.transport ? nullptr : new HttpTransport(&c)),
      transport(parts.transport ? *parts.transport : *http), router(state.textCipher, *this)
{
    // The owners, in the order of their subsystems.

    // account
    account = std::make_unique<AccountSession>(state, *UserInfo::getInstance(), transport,
                                               listFiles, lineLists, serviceData, phoneRelay,
                                               browserTools, *this, *this);

    // catalogue

    // engine

    // ports
}

Controller::Owners::~Owners() = default;

Controller::Controller(const AppEnvironment &env, QObject *parent)
    : Controller(env, ControllerParts(), parent)
{
}

Controller::Controller(const AppEnvironment &env, const ControllerParts &parts, QObject *parent)
    : QObject(parent), d(std::make_unique<Owners>(*this, env, parts)), m_state(d->state)
{
    connect(&m_state, &AppState::localTranStatus, this, &Controller::localTranStatus);
    connect(&m_state, &AppState::showPhoneBindChanged, this, &Controller::showPhoneBindChanged);

    connectTransport();

    // owners' signals
    connectAccountSession();

    registerAccountReplies();
    registerCatalogueReplies();
    registerEngineReplies();
    registerBindingReplies();
    registerNotBuiltReplies();

    // The hourly refresh asks for the traffic balance when billing is by traffic.
    m_catalogueSeams.getUesrFlow = [this] { getUesrFlow(); };
    initBindingSeams();
    // The delayed balance refresh after a bind billed by IP count.
    m_bindingSeams.getUesrIpNumber = [this] { getUesrIpNumber(); };
}

void Controller::registerNotBuiltReplies()
{
    ReplyRouter &r = d->router;
    ServiceData *data = &d->serviceData;
    r.handle("dealUpdateInfo", data, &ServiceData::dealUpdateInfo);
    r.handle("dealConfigInfo", data, &ServiceData::dealConfigInfo);
    r.handle("dealGetAsnList", data, &ServiceData::dealGetAsnList);
    r.handle("dealGetZipList", data, &ServiceData::dealGetZipList);
    r.handle("dealUseragentList", data, &ServiceData::dealUseragentList);
    r.handle("dealCheckActivities", data, &ServiceData::dealCheckActivities);
    r.handle("dealGetPartnerInfo", data, &ServiceData::dealGetPartnerInfo);
    r.handle("dealNoticeApi", data, &ServiceData::dealNoticeApi);
    LineLists *lists = &d->lineLists;
    r.handle("dealBatchSetPortSession", lists, &LineLists::dealBatchSetPortSession);
    r.handle("dealSetStaticPortSession", lists, &LineLists::dealSetStaticPortSession);
    r.handle("dealFreePort", lists, &LineLists::dealFreePort);
    r.handle("dealSomeProxyPortFreed", lists, &LineLists::dealSomeProxyPortFreed);
    r.handle("dealFreeOnePort", lists, &LineLists::dealFreeOnePort);
    r.handle("dealGetStaticLine", lists, &LineLists::dealGetStaticLine);
    r.handle("dealAddFavoriteList", lists, &LineLists::dealAddFavoriteList);
    r.handle("dealDelFavoriteList", lists, &LineLists::dealDelFavoriteList);
    r.handle("dealUpdateFavoriteList", lists, &LineLists::dealUpdateFavoriteList);
    r.handle("dealGetTodayListV2", lists, &LineLists::dealGetTodayListV2);
    r.handle("dealCheckSnIsExist", lists, &LineLists::dealCheckSnIsExist);
    r.handle("dealCheckPortStatus", lists, &LineLists::dealCheckPortStatus);
    r.handle("dealGetFavoriteList", lists, &LineLists::dealGetFavoriteList);
    r.handle("dealReturnIp", lists, &LineLists::dealReturnIp);
    r.handle("dealAddTodayList", lists, &LineLists::dealAddTodayList);
}

Controller::~Controller()
{
    // The QML engine owns the singleton; never hand out a dangling pointer afterwards.
    if (s_instance == this)
        s_instance = nullptr;
}

int Controller::getCurrentTime() const
{
    return static_cast<int>(QDateTime::currentSecsSinceEpoch());
}

void Controller::setQShowPhoneBind(bool value)
{
    m_state.setQShowPhoneBind(value);
}

void Controller::setIsStart(bool value)
{
    m_state.setIsStart(value);
}

void Controller::externMessageReceived(const QString &message)
{
    emit sendExternMessageReceived(message);
}

// ---- relays between owners ---------------------------------------------------------------

QSet<QString> Controller::Owners::busyLineIps() const
{
    return controller.busyLineIps();
}

bool Controller::Owners::getIsAuthByIp() const
{
    return controller.getIsAuthByIp();
}

void Controller::Owners::clearSignInLists()
{
    controller.proxyIpCoolingList.clear();
    controller.proxyServerInfoListAutoHistory.clear();
}

void Controller::Owners::freeProxyPortLocal(const QString &ports)
{
    controller.freeProxyPortLocal(ports);
}

void Controller::Owners::freeAllProxyPortLocal()
{
    controller.freeAllProxyPortLocal();
}

LocalBinding::Lists Controller::Owners::bindingLists()
{
    return controller.localBinding().lists();
}

void Controller::Owners::checkInvalidBindPort()
{
    controller.checkInvalidBindPort();
}

void Controller::Owners::releaseForEngineStop()
{
    // None of these lines is deleted: views may still hold them.
    controller.proxyTodayServerInfoList.clear();
    controller.favoriteProxyServerInfoList.clear();
    controller.proxyServerInfoListForApi.clear();
    controller.localBinding().freeAll();
    controller.checkInvalidBindPort();
}

void Controller::Owners::getUesrIpNumber()
{
    account->getUesrIpNumber();
}

void Controller::Owners::getUesrFlow()
{
    account->getUesrFlow();
}

void Controller::Owners::feedback(const QString &name, const QString &email,
                                  const QString &detail)
{
    account->feedback(name, email, detail);
}

const QList<QObject *> &Controller::Owners::lineList() const
{
    return controller.proxyServerInfoList;
}

void Controller::Owners::clearLineList()
{
    controller.proxyServerInfoList.clear();
}

const QMap<QString, QString> &Controller::Owners::getCountryNameMapEn() const
{
    return controller.getCountryNameMapEn();
}

const QMap<QString, QString> &Controller::Owners::getCountryNameMapCn() const
{
    return controller.getCountryNameMapCn();
}

void Controller::Owners::computeDeviceCode(const QString &userName)
{
    controller.computeDeviceCode(userName);
}

void Controller::Owners::saveConfigToFile()
{
    controller.saveConfigToFile();
}
