#pragma once

#include "binding/portbindings.h"
#include "core/appstate.h"
#include "core/clock.h"
#include "core/controller.h"
#include "core/controllerparts.h"
#include "core/notbuilt.h"
#include "service/accountrequests.h"
#include "service/cataloguelines.h"
#include "service/replyrouter.h"
#include "service/servicedataowner.h"
#include "service/signinhost.h"
#include "service/transport.h"

#include <memory>

class AccountSession;
class Catalogue;
class ConfigStore;
class EngineControl;
class HttpTransport;
class PortSessions;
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
    // Transport: the service data is made before the transport is chosen.
    void postForm(const QString &url, const Fields &fields, const QString &requestTag) override;
    void httpRequestByGet(const QString &url, const QString &query) override;

    // The reply handlers of the parts not built yet.
    void registerNotBuiltReplies();

    // TimeoutTargets
    void resendAutoLogin() override;
    void resendCheckIp() override;
    void dealCheckIpNetworkError() override;
    void dealLineListTimeout(const QString &requestTag) override;
    void dealSetPortSessionTimeout(const QString &requestTag) override;
    void dealRequestGaveUp(TimeoutAction action, const QString &requestTag) override;
    void dealDialogRequestFailed(TimeoutAction action) override;

    AppState state;

    SystemClock systemClock;
    NotBuilt notBuilt;
    Clock &clock;
    ListFiles &listFiles;
    LineLists &lineLists;
    ServiceDataOwner serviceDataOwner;
    ServiceData &serviceData;
    IspZipLists &ispZipLists;
    PhoneRelay &phoneRelay;
    ProgramProxy &programProxy;
    BrowserTools &browserTools;

    HttpTransport *http = nullptr; // the program's transport; null when a test hands one in
    Transport &transport;
    ReplyRouter router;
    UpdateDownload *updateDownload = nullptr; // child of the Controller, made on first use

    // The owners, created in this order; declared after state, which they use until they
    // end (the engine listener sets its stop flag when it ends).
    std::unique_ptr<ConfigStore> config;
    std::unique_ptr<AccountSession> account;
    std::unique_ptr<Catalogue> catalogue;
    std::unique_ptr<EngineControl> engine;
    std::unique_ptr<PortSessions> portSessions;
};
