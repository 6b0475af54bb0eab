#include "core/controller.h"

void Controller::getAllLocalIp()
{
    m_state.getAllLocalIp();
}

void Controller::changeCurrentLocalIp(const QString &address)
{
    m_state.changeCurrentLocalIp(address);
}

void Controller::computeDeviceCode(const QString &userName)
{
    m_state.computeDeviceCode(userName);
}

void Controller::setApiExampleCN(const QString &ip)
{
    m_state.setApiExampleCN(ip);
}
