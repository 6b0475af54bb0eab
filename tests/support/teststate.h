#pragma once

#include "core/base/appstate.h"
#include "core/localidentity.h"
#include "storage/textcipher.h"

// The shared state of one run, made as the Controller makes it (identity and folders
// from the environment, the cipher on the deployment's key), for tests that build an
// owner without a Controller.
struct TestState : AppState
{
    explicit TestState(const AppEnvironment &env) : AppState(env, LocalIdentity::prepareRun(env))
    {
        textCipher.setKey(environment.cipherKey());
    }

    TextCipher textCipher;
};
