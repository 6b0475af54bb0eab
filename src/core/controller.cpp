#include "core/controller.h"

#include "core/controllerowners.h"

#include <QDateTime>

#include <memory>

#include "binding/portsessions.h"
#include "core/logging.h"
#include "model/phoneinfo.h"
#include "model/userinfo.h"
#include "runtime/enginecontrol.h"
#include "service/accountsession.h"
#include "service/catalogue.h"
#include "service/heldlines.h"
#include "service/httptransport.h"
#include "storage/configstore.h"

Controller *Controller::s_instance = nullptr;

namespace {
std::unique_ptr<AppEnvironment> &pendingEnvironment()
{
    static std::unique_ptr<AppEnvironment> env;
    return env;
}

ControllerParts &pendingParts()
{
    static ControllerParts parts;
    return parts;
}
} // namespace

Controller *Controller::getInstance()
{
    if (!s_instance) {
        std::unique_ptr<AppEnvironment> &env = pendingEnvironment();
        s_instance = new Controller(env ? *env : AppEnvironment::fromSystem(), pendingParts());
    }
    return s_instance;
}

void Controller::setEnvironment(const AppEnvironment &env)
{
    setEnvironment(env, ControllerParts());
}

void Controller::setEnvironment(const AppEnvironment &env, const ControllerParts &parts)
{
    pendingEnvironment() = std::make_unique<AppEnvironment>(env);
    pendingParts() = parts;
}

Controller::Owners::Owners(Controller &c, const AppEnvironment &env, const ControllerParts &parts)
    : state(env, &c), clock(parts.clock ? *parts.clock : systemClock),
      listFiles(parts.listFiles ? *parts.listFiles : notBuilt.listFiles),
      lineLists(parts.lineLists ? *parts.lineLists : notBuilt.lineLists),
      serviceDataOwner(
          state, *this, listFiles, [&c](const QString &url) { c.httpRequestFile(url); },
          [this] {
              return http ? http->tlsConfiguration() : QSslConfiguration::defaultConfiguration();
          }),
      serviceData(parts.serviceData ? *parts.serviceData : serviceDataOwner),
      ispZipLists(parts.ispZipLists ? *parts.ispZipLists : notBuilt.ispZipLists),
      phoneRelay(parts.phoneRelay ? *parts.phoneRelay : notBuilt.phoneRelay),
      programProxy(parts.programProxy ? *parts.programProxy : notBuilt.programProxy),
      browserTools(parts.browserTools ? *parts.browserTools : notBuilt.browserTools),
      http(parts.transport ? nullptr : new HttpTransport(&c)),
      transport(parts.transport ? *parts.transport : *http), router(state.textCipher, *this)
{
    // The owners, in the order of their subsystems. Where an owner takes `*this`, the call
    // goes to a later owner (or to the Controller core) through the relays below.
    UserInfo &user = *UserInfo::getInstance();
    if (http) {
        const UserInfo *account = &user;
        http->setHeaderSource([this, account] {
            CommonHeaders h;
            h.sessionId = account->getSessionId();
            h.language = state.language;
            h.unionId = state.uuid;
            h.version = state.showVersion;
            h.username = account->getUserName();
            return h;
        });
        http->setExtraCaCertificates(HttpTransport::loadCaFile(state.env.deployment.extraCaFile));
        QObject::connect(http, &HttpTransport::replyArrived, &router,
                         [this](const QString &replyKey, const QByteArray &body) {
                             router.routeReply(replyKey, body);
                         });
        QObject::connect(http, &HttpTransport::requestTimedOut, &router,
                         &ReplyRouter::dealReplyTimeOut);
    }
    config = std::make_unique<ConfigStore>(state, user);
    account = std::make_unique<AccountSession>(state, user, transport, listFiles, lineLists,
                                               serviceData, phoneRelay, browserTools, *this, *this);
    catalogue = std::make_unique<Catalogue>(state, user, transport, listFiles, ispZipLists,
                                            lineLists, *this, *this);
    engine = std::make_unique<EngineControl>(state, user, transport, clock, *this, *this, *this,
                                             lineLists, listFiles, serviceData, phoneRelay,
                                             programProxy);
    portSessions =
        std::make_unique<PortSessions>(state, user, transport, clock, *this, *this, listFiles,
                                       lineLists, programProxy, browserTools, &c);

    account->registerReplies(router);
    catalogue->registerReplies(router);
    engine->registerReplies(router);
    portSessions->registerReplies(router);
    registerNotBuiltReplies();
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
    connect(d->config.get(), &ConfigStore::proxyClientMessage, this,
            &Controller::proxyClientMessage);
    connect(d->config.get(), &ConfigStore::timeZoneChanged, this, &Controller::timeZoneChanged);
    connectCatalogue();
    connectPortSessions();
    connectEngineControl();
    connectAccountSession();
    connectServiceData();
}

void Controller::Owners::registerNotBuiltReplies()
{
    ReplyRouter &r = router;
    ServiceData *data = &serviceData;
    r.handle("dealUpdateInfo", data, &ServiceData::dealUpdateInfo);
    r.handle("dealConfigInfo", data, &ServiceData::dealConfigInfo);
    r.handle("dealUseragentList", data, &ServiceData::dealUseragentList);
    r.handle("dealCheckActivities", data, &ServiceData::dealCheckActivities);
    r.handle("dealGetPartnerInfo", data, &ServiceData::dealGetPartnerInfo);
    r.handle("dealNoticeApi", data, &ServiceData::dealNoticeApi);
    IspZipLists *isp = &ispZipLists;
    r.handle("dealGetAsnList",
             [isp](const QJsonObject &obj, const QString &) { isp->dealGetAsnList(obj, false); });
    r.handle("dealGetZipList", isp, &IspZipLists::dealGetZipList);
    LineLists *lists = &lineLists;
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
    return portSessions->busyLineIps();
}

bool Controller::Owners::getIsAuthByIp() const
{
    return portSessions->getIsAuthByIp();
}

void Controller::Owners::clearSignInLists()
{
    portSessions->clearSignInLists();
}

void Controller::Owners::freeProxyPortLocal(const QString &ports)
{
    portSessions->freeProxyPortLocal(ports);
}

void Controller::Owners::freeAllProxyPortLocal()
{
    portSessions->freeAllProxyPortLocal();
}

LocalBinding::Lists Controller::Owners::bindingLists()
{
    return portSessions->bindingLists();
}

void Controller::Owners::checkInvalidBindPort()
{
    portSessions->checkInvalidBindPort();
}

void Controller::Owners::releaseForEngineStop()
{
    portSessions->releaseForEngineStop();
}

void Controller::Owners::collectHeldLines(HeldLines &held) const
{
    portSessions->collectHeldLines(held);
    catalogue->collectOwnLines(held);
    for (QObject *object : state.phoneInfoList) {
        if (auto *phone = qobject_cast<PhoneInfo *>(object))
            held.add(phone->getLineInfo());
    }
}

void Controller::Owners::getUesrIpNumber()
{
    account->getUesrIpNumber();
}

void Controller::Owners::getUesrFlow()
{
    account->getUesrFlow();
}

void Controller::Owners::feedback(const QString &name, const QString &email, const QString &detail)
{
    account->feedback(name, email, detail);
}

const QList<QObject *> &Controller::Owners::lineList() const
{
    return catalogue->lineList();
}

void Controller::Owners::clearLineList()
{
    catalogue->clearLineList();
}

const QMap<QString, QString> &Controller::Owners::getCountryNameMapEn() const
{
    return catalogue->getCountryNameMapEn();
}

const QMap<QString, QString> &Controller::Owners::getCountryNameMapCn() const
{
    return catalogue->getCountryNameMapCn();
}

void Controller::Owners::computeDeviceCode(const QString &userName)
{
    state.computeDeviceCode(userName);
}

void Controller::Owners::saveConfigToFile()
{
    config->saveConfigToFile();
}

void Controller::Owners::postForm(const QString &url, const Fields &fields,
                                  const QString &requestTag)
{
    transport.postForm(url, fields, requestTag);
}

void Controller::Owners::httpRequestByGet(const QString &url, const QString &query)
{
    transport.httpRequestByGet(url, query);
}
