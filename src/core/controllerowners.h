#pragma once

#include "core/appstate.h"
#include "core/controller.h"

// What the Controller forwards to: the shared values and the owner of each subsystem,
// created in this order by the Controller's constructor (the one composition place).
struct Controller::Owners
{
    explicit Owners(const AppEnvironment &env) : state(env) {}

    AppState state;
};
