/*
 * Forwards the Controller's local-address and device-code calls to LocalIdentity's static
 * functions, each acting on the identity part of the Controller's state.
 */
#include "core/controller.h"

#include "core/localidentity.h"

void Controller::getAllLocalIp()
{
    LocalIdentity::getAllLocalIp(m_state.identity);
}

void Controller::changeCurrentLocalIp(const QString &address)
{
    LocalIdentity::changeCurrentLocalIp(m_state.identity, address);
}

void Controller::computeDeviceCode(const QString &userName)
{
    LocalIdentity::computeDeviceCode(m_state.identity, userName);
}

void Controller::setApiExampleCN(const QString &ip)
{
    LocalIdentity::setApiExampleCN(m_state.identity, ip);
}
