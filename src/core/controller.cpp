/*
 * Builds the application's central singleton and the subsystems behind it. Owners creates every
 * subsystem from shared state, and ControllerParts may replace several of them with outside
 * implementations. It then connects the HTTP transport to a ReplyRouter, which sends each reply
 * key to the subsystem method registered for it. Subsystems that need one another call through
 * Owners itself, whose relay methods forward to the subsystem holding the data. The Controller
 * constructor forwards the owners' signals to its own. setEnvironment only has an effect if it is
 * called before the first getInstance.
 */
#include "core/controller.h"

#include "core/controllerowners.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkProxy>

#include <memory>

#include "binding/portsessions.h"
#include "core/base/logging.h"
#include "core/languagecontrol.h"
#include "core/localidentity.h"
#include "model/phoneinfo.h"
#include "model/userinfo.h"
#include "phone/phonecontrol.h"
#include "runtime/enginecontrol.h"
#include "service/accountsession.h"
#include "service/catalogue.h"
#include "service/heldlines.h"
#include "service/httptransport.h"
#include "storage/configstore.h"

Controller *Controller::s_instance = nullptr;

namespace {
// Function-local statics hold what setEnvironment supplied until getInstance builds the
// Controller. This avoids depending on the order in which static objects are initialised.
std::unique_ptr<AppEnvironment> &pendingEnvironment()
{
    static std::unique_ptr<AppEnvironment> env;
    return env;
}

// Returns a cipher that already has its key, so every owner given textCipher in Owners gets a
// usable cipher from the start.
TextCipher keyedCipher(const QByteArray &key)
{
    TextCipher cipher;
    cipher.setKey(key);
    return cipher;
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
        // The Controller is built once, on the first call. It uses the stored environment if
        // setEnvironment ran earlier, otherwise AppEnvironment::fromSystem(). Later setEnvironment
        // calls leave the existing instance as it is.
        s_instance = new Controller(env ? *env : AppEnvironment::fromSystem(), pendingParts());
    }
    return s_instance;
}

void Controller::setEnvironment(const AppEnvironment &env)
{
    // This overload resets the stored parts to defaults, so parts passed by an earlier
    // two-argument call are discarded.
    setEnvironment(env, ControllerParts());
}

void Controller::setEnvironment(const AppEnvironment &env, const ControllerParts &parts)
{
    // This only stores the values. They take effect when getInstance next constructs a Controller.
    pendingEnvironment() = std::make_unique<AppEnvironment>(env);
    pendingParts() = parts;
}

// Each pair of the form "x(parts.x ? *parts.x : own)" binds a reference either to a supplied part
// or to the owner's own object. The rest of the code uses only the reference, so a supplied part
// fully replaces the built-in one. Only programProxyControl and http are left null when a part is
// given. The other own objects are still built. Owners passes itself as `*this` to later owners,
// and the relay methods below dereference portSessions, account, catalogue and engine. Those four
// are created in the body, so no relay may be called before the body has run.
Controller::Owners::Owners(Controller &c, const AppEnvironment &env, const ControllerParts &parts)
    : state(env, LocalIdentity::prepareRun(env)),
      textCipher(keyedCipher(state.environment.cipherKey())),
      clock(parts.clock ? *parts.clock : systemClock),
      listFileStore(state.environment, state.settings, state.session, state.engine, textCipher,
                    *UserInfo::getInstance(), *this, clock),
      listFiles(parts.listFiles ? *parts.listFiles : listFileStore),
      serviceDataOwner(
          state.environment, state.hosts, state.session, *this, listFiles,
          [&c](const QString &url) { c.httpRequestFile(url); },
          [this] {
              // http is null when a transport part is supplied, and then Qt's default TLS
              // configuration is used instead. The lambda reads http only when it is called, not
              // now.
              return http ? http->tlsConfiguration() : QSslConfiguration::defaultConfiguration();
          }),
      serviceData(parts.serviceData ? *parts.serviceData : serviceDataOwner),
      ispZipLists(parts.ispZipLists ? *parts.ispZipLists : ispZip),
      programListControl(std::make_unique<ProgramListControl>(
          state.environment, state.session, *UserInfo::getInstance(), listFiles, *this, &c)),
      programList(parts.programList ? *parts.programList : *programListControl),
      programProxyControl(parts.programProxy
                              ? nullptr
                              : std::make_unique<ProgramProxyControl>(
                                    ProgramProxyControl::Shared{
                                        state.environment, state.settings, state.identity,
                                        state.hosts, state.session, state.engine, state.timers},
                                    listFiles, programList, *this, *this, &c)),
      programProxy(parts.programProxy ? *parts.programProxy : *programProxyControl),
      phone(std::make_unique<PhoneControl>(
          PhoneControl::Shared{state.environment, state.settings, state.identity, state.hosts,
                               state.session, state.engine},
          *UserInfo::getInstance(), listFiles, programProxy, *this)),
      phoneRelay(parts.phoneRelay ? *parts.phoneRelay : *phone),
      browserToolsControl(std::make_unique<BrowserToolsControl>(state.environment, state.settings,
                                                                state.session, programList, &c)),
      browserTools(parts.browserTools ? *parts.browserTools : *browserToolsControl),
      http(parts.transport ? nullptr : new HttpTransport(&c)),
      transport(parts.transport ? *parts.transport : *http), router(textCipher, *this),
      ispZip(state.hosts, transport, listFiles, [this] { return catalogue->countryCodes(); }),
      favorites(std::make_unique<Favorites>(
          Favorites::Shared{state.identity, state.hosts, state.session, state.engine, textCipher},
          transport, clock, listFiles, *this, *this, *this, &c)),
      favoriteLines(parts.favoriteLines ? *parts.favoriteLines : *favorites),
      portCheck(std::make_unique<PortCheck>(state.environment, state.hosts, state.session,
                                            *UserInfo::getInstance(), transport, clock, *this,
                                            *this, *this, &c)),
      portChecks(parts.portChecks ? *parts.portChecks : *portCheck),
      staticSessions(std::make_unique<StaticSessions>(
          StaticSessions::Shared{state.environment, state.settings, state.hosts, state.session,
                                 textCipher},
          *UserInfo::getInstance(), transport, clock, listFiles, *this, *this, &c)),
      staticLines(parts.staticLines ? *parts.staticLines : *staticSessions),
      todayLists(std::make_unique<TodayLists>(
          TodayLists::Shared{state.settings, state.identity, state.hosts, state.session,
                             state.engine, textCipher},
          *UserInfo::getInstance(), transport, clock, listFiles, *this, *this, *this,
          TodayLists::Peers{serviceData, staticLines, favoriteLines}, &c)),
      lineLists(parts.lineLists ? *parts.lineLists : *todayLists)
{
    // The owners, in the order of their subsystems. Where an owner takes `*this`, the call
    // goes to a later owner (or to the Controller core) through the relays below.
    UserInfo &user = *UserInfo::getInstance();
    // Headers, CA certificates and the reply routing are set up only on the HttpTransport this
    // class creates. A supplied transport is used as it is.
    if (http) {
        const UserInfo *account = &user;
        // The lambda keeps the UserInfo pointer and reads the session id and user name each time
        // it runs, so the headers follow login and logout without being set again.
        http->setHeaderSource([this, account] {
            CommonHeaders h;
            h.sessionId = account->getSessionId();
            h.language = state.environment.language;
            h.unionId = state.identity.uuid;
            h.version = state.environment.showVersion;
            h.username = account->getUserName();
            return h;
        });
        // Loads the extra CA certificates from the deployment's CA file, so TLS checks accept
        // certificates signed by them.
        http->setExtraCaCertificates(
            HttpTransport::loadCaFile(state.environment.deployment.extraCaFile));
        // With router as the context object, the connection ends if the router is destroyed. Each
        // reply is dispatched by its key to whatever registerReplies and handle() registered for
        // it.
        QObject::connect(http, &HttpTransport::replyArrived, &router,
                         [this](const QString &replyKey, const QByteArray &body) {
                             router.routeReply(replyKey, body);
                         });
        QObject::connect(http, &HttpTransport::requestTimedOut, &router,
                         &ReplyRouter::dealReplyTimeOut);
    }
    // The manager is given NoProxy, so its requests never go through a proxy setting made
    // elsewhere in the application.
    networkManager = new QNetworkAccessManager(&c);
    networkManager->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    config = std::make_unique<ConfigStore>(state.environment, state.settings, state.session, user);
    account = std::make_unique<AccountSession>(
        AccountSession::Shared{state.environment, state.identity, state.hosts, state.session,
                               state.timers, textCipher},
        user, transport, listFiles,
        AccountSession::Peers{lineLists, favoriteLines, staticLines, serviceData, phoneRelay,
                              browserTools},
        *this, *this);
    catalogue = std::make_unique<Catalogue>(
        Catalogue::Shared{state.environment, state.settings, state.identity, state.hosts,
                          state.session, state.engine, textCipher},
        user, transport, listFiles, ispZipLists, staticLines, *this, *this);
    engine = std::make_unique<EngineControl>(
        EngineControl::Shared{state.environment, state.settings, state.identity, state.hosts,
                              state.session, state.engine, state.timers, textCipher},
        user, transport, clock, listFiles, *this, *this, *this,
        EngineControl::Peers{lineLists, staticLines, serviceData, phoneRelay, programProxy});
    portSessions = std::make_unique<PortSessions>(
        PortSessions::Shared{state.environment, state.settings, state.identity, state.hosts,
                             state.session, state.engine, textCipher},
        user, transport, clock, *this, *this, listFiles,
        PortSessions::Peers{lineLists, programProxy, browserTools}, &c);
    languages = std::make_unique<LanguageControl>(state.environment, state.settings, state.engine);

    // The subsystems created in the body register their reply handlers here, after all of them
    // exist. registerOwnerReplies then adds the handlers for the owners built in the initialiser
    // list.
    account->registerReplies(router);
    catalogue->registerReplies(router);
    engine->registerReplies(router);
    portSessions->registerReplies(router);
    IspZipLists *isp = &ispZipLists;
    // Network replies pass false as the second argument, while applyCachedAsnList passes true for
    // a cached reply. The lambda exists to supply that fixed flag.
    router.handle("dealGetAsnList", [isp](const QJsonObject &obj, const QString &) {
        isp->dealGetAsnList(obj, false);
    });
    router.handle("dealGetZipList", isp, &IspZipLists::dealGetZipList);
    registerOwnerReplies();
}

Controller::Owners::~Owners() = default;

Controller::Controller(const AppEnvironment &env, QObject *parent)
    : Controller(env, ControllerParts(), parent)
{
}

Controller::Controller(const AppEnvironment &env, const ControllerParts &parts, QObject *parent)
    : QObject(parent), d(std::make_unique<Owners>(*this, env, parts)), m_state(d->state)
{
    // Re-emits the flag objects' change signals as Controller signals, so listeners connected to
    // the Controller receive them.
    connect(&m_state.engine, &EngineFlags::localTranStatus, this, &Controller::localTranStatus);
    connect(&m_state.session, &SessionFlags::showPhoneBindChanged, this,
            &Controller::showPhoneBindChanged);

    // The connect helpers reach the owners through d, so they run only after the Owners object
    // exists.
    connectTransport();

    // owners' signals
    connect(d->config.get(), &ConfigStore::proxyClientMessage, this,
            &Controller::proxyClientMessage);
    connect(d->config.get(), &ConfigStore::timeZoneChanged, this, &Controller::timeZoneChanged);
    connect(&d->listFileStore, &ListFileStore::proxyClientMessage, this,
            &Controller::proxyClientMessage);
    connectCatalogue();
    connectIspZipLists();
    connectPortSessions();
    connectTodayLists();
    connectFavorites();
    connectStaticSessions();
    connectEngineControl();
    connectProgramProxy();
    connectAccountSession();
    connectPhoneControl();
    connectServiceData();
    connectBrowserTools();
    connectLanguages();
}

void Controller::Owners::registerOwnerReplies()
{
    // Each handle() call maps a reply key to a member function of the current implementation
    // behind the reference. The pointers taken here therefore target either a supplied part or the
    // built-in owner.
    ReplyRouter &r = router;
    ServiceData *data = &serviceData;
    r.handle("dealUpdateInfo", data, &ServiceData::dealUpdateInfo);
    r.handle("dealConfigInfo", data, &ServiceData::dealConfigInfo);
    r.handle("dealUseragentList", data, &ServiceData::dealUseragentList);
    r.handle("dealCheckActivities", data, &ServiceData::dealCheckActivities);
    r.handle("dealGetPartnerInfo", data, &ServiceData::dealGetPartnerInfo);
    r.handle("dealNoticeApi", data, &ServiceData::dealNoticeApi);
    LineLists *lists = &lineLists;
    r.handle("dealFreePort", lists, &LineLists::dealFreePort);
    r.handle("dealSomeProxyPortFreed", lists, &LineLists::dealSomeProxyPortFreed);
    r.handle("dealFreeOnePort", lists, &LineLists::dealFreeOnePort);
    r.handle("dealGetTodayListV2", lists, &LineLists::dealGetTodayListV2);
    r.handle("dealCheckSnIsExist", lists, &LineLists::dealCheckSnIsExist);
    r.handle("dealAddTodayList", lists, &LineLists::dealAddTodayList);
    StaticLines *statics = &staticLines;
    r.handle("dealBatchSetPortSession", statics, &StaticLines::dealBatchSetPortSession);
    r.handle("dealSetStaticPortSession", statics, &StaticLines::dealSetStaticPortSession);
    r.handle("dealGetStaticLine", statics, &StaticLines::dealGetStaticLine);
    FavoriteLines *favourites = &favoriteLines;
    r.handle("dealAddFavoriteList", favourites, &FavoriteLines::dealAddFavoriteList);
    r.handle("dealDelFavoriteList", favourites, &FavoriteLines::dealDelFavoriteList);
    r.handle("dealUpdateFavoriteList", favourites, &FavoriteLines::dealUpdateFavoriteList);
    r.handle("dealGetFavoriteList", favourites, &FavoriteLines::dealGetFavoriteList);
    PortChecks *checks = &portChecks;
    r.handle("dealCheckPortStatus", checks, &PortChecks::dealCheckPortStatus);
    r.handle("dealReturnIp", checks, &PortChecks::dealReturnIp);
}

Controller::~Controller()
{
    // The QML engine owns the singleton; never hand out a dangling pointer afterwards.
    if (s_instance == this)
        s_instance = nullptr;
}

int Controller::getCurrentTime() const
{
    // Returns the current time as whole seconds since the Unix epoch, narrowed to int.
    return static_cast<int>(QDateTime::currentSecsSinceEpoch());
}

const TextCipher &Controller::getTextCipher() const
{
    return d->textCipher;
}

// The Controller keeps none of these flags itself. Each setter writes to the shared flag object,
// which emits its own change signal.
void Controller::setQShowPhoneBind(bool value)
{
    m_state.session.setQShowPhoneBind(value);
}

void Controller::setIsStart(bool value)
{
    m_state.engine.setIsStart(value);
}

void Controller::externMessageReceived(const QString &message)
{
    // Passes a message from outside the process straight on as a signal and keeps no copy of it.
    emit sendExternMessageReceived(message);
}

// ---- relays between owners ---------------------------------------------------------------

QSet<QString> Controller::Owners::busyLineIps() const
{
    // Relays like this one let owners built earlier reach PortSessions, which is created later in
    // the body.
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
    // Gathers the lines in use from port sessions, the catalogue's own lines and every phone into
    // one HeldLines.
    portSessions->collectHeldLines(held);
    catalogue->collectOwnLines(held);
    for (QObject *object : state.session.phoneInfoList) {
        // Entries in phoneInfoList that are not PhoneInfo are skipped by qobject_cast.
        if (auto *phone = qobject_cast<PhoneInfo *>(object))
            held.add(phone->getLineInfo());
    }
}

void Controller::Owners::getUesrIpNumber()
{
    account->getUesrIpNumber();
}

void Controller::Owners::refreshIpBalanceOnce()
{
    account->refreshIpBalanceOnce();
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
    // Writes the device code into the shared identity state, so every owner holding state.identity
    // sees it.
    LocalIdentity::computeDeviceCode(state.identity, userName);
}

void Controller::Owners::saveConfigToFile()
{
    config->saveConfigToFile();
}

PortTable &Controller::Owners::portTable()
{
    return portSessions->portTable();
}

QList<QObject *> Controller::Owners::todayList() const
{
    return portSessions->getProxyTodayServerInfoList();
}

void Controller::Owners::setTodayList(const QList<QObject *> &lines)
{
    portSessions->setProxyTodayServerInfoList(lines);
}

ListFileHost::TodayListWork Controller::Owners::todayListWork() const
{
    // Returns a pointer to PortSessions::todayListAhead without calling it. The caller decides
    // where and when that work runs.
    return &PortSessions::todayListAhead;
}

void Controller::Owners::setTodayListMadeAhead(const QList<QObject *> &lines,
                                               std::shared_ptr<TodayListAhead> ahead)
{
    portSessions->setProxyTodayServerInfoList(lines, std::move(ahead));
}

QList<QObject *> Controller::Owners::extractionLines() const
{
    return portSessions->getProxyServerInfoListForApi();
}

void Controller::Owners::setExtractionLines(const QList<QObject *> &lines)
{
    portSessions->setProxyServerInfoListForApi(lines);
}

QList<QObject *> Controller::Owners::favoriteList() const
{
    return portSessions->getFavoriteProxyServerInfoList();
}

void Controller::Owners::setFavoriteList(const QList<QObject *> &lines)
{
    portSessions->setFavoriteProxyServerInfoList(lines);
}

QList<QObject *> Controller::Owners::staticList() const
{
    return portSessions->getStaticProxyServerInfoList();
}

void Controller::Owners::setStaticList(const QList<QObject *> &lines)
{
    portSessions->setStaticProxyServerInfoList(lines);
}

QList<QObject *> Controller::Owners::batchLines() const
{
    return catalogue->getProxyAllServerInfoListForBatch();
}

void Controller::Owners::clearBatchLines()
{
    catalogue->clearBatchLines();
}

void Controller::Owners::askListsAgain()
{
    lineLists.refetchLists();
}

void Controller::Owners::askBalanceAndListsAgain()
{
    // Which balance is asked for depends on the authorisation mode. In IP mode it asks for the IP
    // count, otherwise for the traffic. The lists are fetched again in both cases.
    if (getIsAuthByIp())
        getUesrIpNumber();
    else
        getUesrFlow();
    lineLists.refetchLists();
}

QList<QObject *> Controller::Owners::autoProxyHistory() const
{
    return portSessions->getProxyServerInfoListAutoHistory();
}

void Controller::Owners::setAutoProxyHistory(const QList<QObject *> &lines)
{
    portSessions->setProxyServerInfoListAutoHistory(lines);
}

QList<ProxyIpCoolingItem> Controller::Owners::coolingList() const
{
    return portSessions->getProxyIpCoolingList();
}

ListFileHost::CoolingChanges Controller::Owners::takeCoolingChanges()
{
    return portSessions->takeCoolingChanges();
}

void Controller::Owners::setCoolingList(const QList<ProxyIpCoolingItem> &items)
{
    portSessions->setProxyIpCoolingList(items);
}

void Controller::Owners::setCoolingListMadeAhead(const QList<ProxyIpCoolingItem> &items,
                                                 QSet<QString> ips)
{
    portSessions->setProxyIpCoolingList(items, std::move(ips));
}

void Controller::Owners::recountBindPorts()
{
    // Uses the same PortSessions call as checkInvalidBindPort, under a second name.
    portSessions->checkInvalidBindPort();
}

bool Controller::Owners::isTodayListHeldByStop() const
{
    return engine->isTodayListHeldByStop();
}

void Controller::Owners::setTodayListHeldByStop(bool value)
{
    engine->setTodayListHeldByStop(value);
}

bool Controller::Owners::isStaticListHeldByStop() const
{
    return engine->isStaticListHeldByStop();
}

void Controller::Owners::setStaticListHeldByStop(bool value)
{
    engine->setStaticListHeldByStop(value);
}

const QMap<QString, QString> &Controller::Owners::countryNameMapEn() const
{
    // Returns the same maps as getCountryNameMapEn and getCountryNameMapCn above.
    return catalogue->getCountryNameMapEn();
}

const QMap<QString, QString> &Controller::Owners::countryNameMapCn() const
{
    return catalogue->getCountryNameMapCn();
}

void Controller::Owners::applyCachedAreaList(const QJsonObject &reply)
{
    // true marks the reply as coming from a cache rather than the network, the same flag
    // convention as applyCachedAsnList.
    catalogue->dealAreaList(reply, true);
}

void Controller::Owners::applyCachedAsnList(const QJsonObject &reply)
{
    ispZipLists.dealGetAsnList(reply, true);
}

void Controller::Owners::getLineListForAuto(const QString &countryName, const QString &stateName,
                                            const QString &cityName, const QString &zipNum,
                                            const QString &isp, const QString &startIp,
                                            const QString &endIp)
{
    catalogue->getLineListForAuto(countryName, stateName, cityName, zipNum, isp, startIp, endIp);
}

void Controller::Owners::postForm(const QString &url, const Fields &fields,
                                  const QString &requestTag)
{
    // Goes to whichever transport the reference holds, either the supplied part or the
    // HttpTransport created here.
    transport.postForm(url, fields, requestTag);
}

void Controller::Owners::httpRequestByGet(const QString &url, const QString &query)
{
    transport.httpRequestByGet(url, query);
}

bool Controller::Owners::resetLocalTimeZone()
{
    return browserTools.resetLocalTimeZone();
}

void Controller::Owners::freeOneProxyPort(int port)
{
    lineLists.freeOneProxyPort(port);
}

void Controller::Owners::sendProgramAutoProxyStatus()
{
    phoneRelay.sendProgramAutoProxyStatus();
}

void Controller::Owners::dropRotationAnswers()
{
    catalogue->dropRotationAnswersInFlight();
}

bool Controller::Owners::admitAutomaticCharge(bool tellUser)
{
    // Passes tellUser through unchanged and returns PortSessions' decision on whether the
    // automatic charge may go ahead.
    return portSessions->admitAutomaticCharge(tellUser);
}
