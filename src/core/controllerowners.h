#pragma once

#include "binding/favorites.h"
#include "binding/portbindings.h"
#include "binding/portcheck.h"
#include "binding/staticsessions.h"
#include "binding/todaylists.h"
#include "core/base/appstate.h"
#include "core/base/clock.h"
#include "core/controller.h"
#include "core/controllerparts.h"
#include "phone/phonerelay.h"
#include "runtime/browsertoolscontrol.h"
#include "runtime/programlistcontrol.h"
#include "runtime/programproxycontrol.h"
#include "service/accountrequests.h"
#include "service/cataloguelines.h"
#include "service/ispzipcatalogue.h"
#include "service/replyrouter.h"
#include "service/servicedataowner.h"
#include "service/signinhost.h"
#include "service/transport.h"
#include "storage/listfilehost.h"
#include "storage/listfilestore.h"
#include "storage/textcipher.h"

#include <memory>

class AccountSession;
class Catalogue;
class ConfigStore;
class EngineControl;
class HttpTransport;
class LanguageControl;
class PhoneControl;
class PortSessions;
class QNetworkAccessManager;
class UpdateDownload;

// What the Controller forwards to: the shared values, the collaborators and the owner of
// each subsystem, created in this order by the Controller's constructor (the one
// composition place). It also relays the calls between owners: the time-out router's,
// and those of an earlier subsystem into a later one, whose owner is created after it.
struct Controller::Owners : public TimeoutTargets,
                            public PortBindings,
                            public AccountRequests,
                            public CatalogueLines,
                            public SignInHost,
                            public ListFileHost,
                            public TodayListHost,
                            public FavoriteListHost,
                            public PortCheckHost,
                            public StaticLineHost,
                            public ProgramProxySeams,
                            public ProgramListHost,
                            public Transport
{
    Owners(Controller &controller, const AppEnvironment &env, const ControllerParts &parts);
    ~Owners() override;

    // PortBindings
    QSet<QString> busyLineIps() const override;
    bool getIsAuthByIp() const override;
    void clearSignInLists() override;
    void freeProxyPortLocal(const QString &ports) override;
    void freeAllProxyPortLocal() override;
    LocalBinding::Lists bindingLists() override;
    void checkInvalidBindPort() override;
    void releaseForEngineStop() override;
    // Also the catalogue's lists, the rotation's line and the phones' lines.
    void collectHeldLines(HeldLines &held) const override;
    // AccountRequests
    void getUesrIpNumber() override;
    void refreshIpBalanceOnce() override;
    void getUesrFlow() override;
    void feedback(const QString &name, const QString &email, const QString &detail) override;
    // CatalogueLines
    const QList<QObject *> &lineList() const override;
    void clearLineList() override;
    const QMap<QString, QString> &getCountryNameMapEn() const override;
    const QMap<QString, QString> &getCountryNameMapCn() const override;
    // SignInHost
    void computeDeviceCode(const QString &userName) override;
    void saveConfigToFile() override;
    // ListFileHost
    PortTable &portTable() override;
    QList<QObject *> todayList() const override;
    void setTodayList(const QList<QObject *> &lines) override;
    TodayListWork todayListWork() const override;
    void setTodayListMadeAhead(const QList<QObject *> &lines,
                               std::shared_ptr<TodayListAhead> ahead) override;
    QList<QObject *> staticList() const override;
    void setStaticList(const QList<QObject *> &lines) override;
    QList<QObject *> autoProxyHistory() const override;
    void setAutoProxyHistory(const QList<QObject *> &lines) override;
    QList<ProxyIpCoolingItem> coolingList() const override;
    void setCoolingList(const QList<ProxyIpCoolingItem> &items) override;
    void setCoolingListMadeAhead(const QList<ProxyIpCoolingItem> &items,
                                 QSet<QString> ips) override;
    CoolingChanges takeCoolingChanges() override;
    void recountBindPorts() override;
    bool isTodayListHeldByStop() const override;
    void setTodayListHeldByStop(bool value) override;
    bool isStaticListHeldByStop() const override;
    void setStaticListHeldByStop(bool value) override;
    const QMap<QString, QString> &countryNameMapEn() const override;
    const QMap<QString, QString> &countryNameMapCn() const override;
    void applyCachedAreaList(const QJsonObject &reply) override;
    void applyCachedAsnList(const QJsonObject &reply) override;
    // TodayListHost (beyond the lists above)
    QList<QObject *> extractionLines() const override;
    void setExtractionLines(const QList<QObject *> &lines) override;
    // FavoriteListHost, PortCheckHost (beyond the lists above)
    QList<QObject *> favoriteList() const override;
    void setFavoriteList(const QList<QObject *> &lines) override;
    void askListsAgain() override;
    // StaticLineHost (beyond the lists above)
    QList<QObject *> batchLines() const override;
    void clearBatchLines() override;
    void askBalanceAndListsAgain() override;
    // ProgramProxySeams
    void getLineListForAuto(const QString &countryName, const QString &stateName,
                            const QString &cityName, const QString &zipNum, const QString &isp,
                            const QString &startIp, const QString &endIp) override;
    // (also Transport's: the service data is made before the transport is chosen)
    void httpRequestByGet(const QString &url, const QString &query) override;
    bool resetLocalTimeZone() override;
    void freeOneProxyPort(int port) override;
    void sendProgramAutoProxyStatus() override;
    void dropRotationAnswers() override;
    bool admitAutomaticCharge(bool tellUser) override;
    // ProgramListHost
    bool sendMessageToDriver(const QString &command) override;
    bool refreshDNS() override;
    bool startChromeProgram() override;
    bool startFixefoxProgram(const QString &name, const QString &runParamStr) override;
    // Transport
    void postForm(const QString &url, const Fields &fields, const QString &requestTag) override;

    // The reply handlers of the owners that do not register their own.
    void registerOwnerReplies();

    // TimeoutTargets
    void resendAutoLogin() override;
    void resendCheckIp() override;
    void dealCheckIpNetworkError() override;
    void dealLineListTimeout(const QString &requestTag) override;
    bool dealSetPortSessionTimeout(const QString &requestTag, bool outcomeUnknown) override;
    void dealRequestGaveUp(TimeoutAction action, const QString &requestTag,
                           bool outcomeUnknown) override;
    void dealDialogRequestFailed(TimeoutAction action) override;
    bool takeBackgroundTimeout(TimeoutAction action, const QString &requestTag) override;
    bool dealOutcomeUnknown(TimeoutAction action, const QString &requestTag) override;

    AppState state;
    TextCipher textCipher; // on the deployment's cipherKey: list and cache files, tokens
    QNetworkAccessManager *networkManager = nullptr; // child of the Controller; no proxy

    SystemClock systemClock;
    Clock &clock;
    ListFileStore listFileStore; // the program's list files, unless a test hands its own in
    ListFiles &listFiles;
    ServiceDataOwner serviceDataOwner;
    ServiceData &serviceData;
    IspZipLists &ispZipLists;
    // The program list's owner; programList points at it unless a test hands one in.
    std::unique_ptr<ProgramListControl> programListControl;
    ProgramList &programList;
    // The owner of per-program proxying; null when a test hands its own ProgramProxy in.
    std::unique_ptr<ProgramProxyControl> programProxyControl;
    ProgramProxy &programProxy;
    // The phone owner; phoneRelay points at it unless a test hands one in.
    std::unique_ptr<PhoneControl> phone;
    PhoneRelay &phoneRelay;
    // The browser and system tools' owner (always made: the Controller's own operations
    // use it); browserTools points at it unless a test hands one in.
    std::unique_ptr<BrowserToolsControl> browserToolsControl;
    BrowserTools &browserTools;

    HttpTransport *http = nullptr; // the program's transport; null when a test hands one in
    Transport &transport;
    ReplyRouter router;
    // The ISP and ZIP lists; ispZipLists points here unless a test hands in its own.
    IspZipCatalogue ispZip;
    // The favourites' and the port checks' owners; favoriteLines and portChecks point at
    // them unless a test hands its own in.
    std::unique_ptr<Favorites> favorites;
    FavoriteLines &favoriteLines;
    std::unique_ptr<PortCheck> portCheck;
    PortChecks &portChecks;
    // The static lines, batch binds and restores; staticLines points at them unless a test
    // hands its own in.
    std::unique_ptr<StaticSessions> staticSessions;
    StaticLines &staticLines;
    // The today lists' owner; lineLists points at it unless a test hands one in.
    std::unique_ptr<TodayLists> todayLists;
    LineLists &lineLists;
    UpdateDownload *updateDownload = nullptr; // child of the Controller, made on first use

    // The owners, created in this order; declared after state, which they use until they
    // end (the engine listener sets its stop flag when it ends).
    std::unique_ptr<ConfigStore> config;
    std::unique_ptr<AccountSession> account;
    std::unique_ptr<Catalogue> catalogue;
    std::unique_ptr<EngineControl> engine;
    std::unique_ptr<PortSessions> portSessions;
    // The interface's language (catalogue, tag, index).
    std::unique_ptr<LanguageControl> languages;
};
