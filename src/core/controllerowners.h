#pragma once

#include "core/appstate.h"
#include "core/clock.h"
#include "core/controller.h"
#include "core/controllerparts.h"
#include "core/notbuilt.h"
#include "service/replyrouter.h"

class HttpTransport;
class UpdateDownload;

// What the Controller forwards to: the shared values, the collaborators and the owner of
// each subsystem, created in this order by the Controller's constructor (the one
// composition place). It also hands the time-out router's calls to their owners.
struct Controller::Owners : public TimeoutTargets
{
    Owners(Controller &controller, const AppEnvironment &env, const ControllerParts &parts);
    ~Owners() override;

    void resendAutoLogin() override;
    void resendCheckIp() override;
    void dealCheckIpNetworkError() override;
    void dealLineListTimeout(const QString &requestTag) override;
    void dealSetPortSessionTimeout(const QString &requestTag) override;
    void dealRequestGaveUp(TimeoutAction action) override;
    void dealDialogRequestFailed(TimeoutAction action) override;

    Controller &controller;
    AppState state;

    SystemClock systemClock;
    NotBuilt notBuilt;
    Clock &clock;
    ListFiles &listFiles;
    LineLists &lineLists;
    ServiceData &serviceData;
    PhoneRelay &phoneRelay;
    ProgramProxy &programProxy;
    BrowserTools &browserTools;

    HttpTransport *http = nullptr; // the program's transport; null when a test hands one in
    Transport &transport;
    ReplyRouter router;
    UpdateDownload *updateDownload = nullptr; // child of the Controller, made on first use
};
