#pragma once

#include "model/userinfo.h"
#include "recordingparts.h"
#include "runtime/programlistcontrol.h"
#include "testenv.h"
#include "teststate.h"

// The program list's owner on its own, with a host that has no driver tool and no
// browsers, and recorded list files.
struct ProgramListOwner
{
    struct QuietHost : ProgramListHost
    {
        bool sendMessageToDriver(const QString &) override { return false; }
        bool refreshDNS() override { return true; }
        bool startChromeProgram() override { return false; }
        bool startFixefoxProgram(const QString &, const QString &) override { return false; }
    };

    TestEnv env;
    TestState state{env.appEnvironment()};
    CallLog log;
    RecordingListFiles files{log};
    QuietHost host;
    ProgramListControl owner{state.environment, state.session, *UserInfo::getInstance(), files,
                             host};
};
