/*
 * Forwards the engine's UDP handling to d->engine: creating the UDP server thread, checking
 * whether the listener runs, handling a raw message or a parsed EngineMessage, and setting
 * listener options.
 */
#include "core/controller.h"

#include "core/controllerowners.h"
#include "runtime/enginecontrol.h"

void Controller::createUDPServerThread()
{
    d->engine->createUDPServerThread();
}

bool Controller::isEngineListenerRunning() const
{
    return d->engine->isEngineListenerRunning();
}

void Controller::dealMsgFromLocalUDP(const QString &msg)
{
    d->engine->dealMsgFromLocalUDP(msg);
}

void Controller::dealProxyServerInfoFromLocal(const EngineMessage &message)
{
    d->engine->dealProxyServerInfoFromLocal(message);
}

void Controller::setEngineListenerOptions(const EngineListener::Options &options)
{
    d->engine->setEngineListenerOptions(options);
}
