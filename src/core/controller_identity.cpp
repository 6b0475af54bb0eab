#include "core/controller.h"

#include "core/logging.h"
#include "core/apiexampletext.h"
#include "core/deviceidentity.h"
#include "core/networkadapterhelper.h"
#include "platform/networkcardsource.h"

void Controller::getAllLocalIp()
{
    m_state.allLocalIpList = NetworkAdapterHelper(NetworkCardSource::instance()).getAllLocalIp();
}

void Controller::changeCurrentLocalIp(const QString &address)
{
    // The address goes into the help texts (rich text) and the engine's start arguments.
    if (!AppState::isIpv4Address(address)) {
        qCWarning(lcCore) << "changeCurrentLocalIp: not an IPv4 address:" << address;
        return;
    }
    m_state.localIp = address;
    m_state.apiExample = ApiExampleText::english(m_state.localIp);
    setApiExampleCN(m_state.localIp);
}

void Controller::computeDeviceCode(const QString &userName)
{
    qCDebug(lcCore) << "UserName:" << userName;
    qCDebug(lcCore) << "temp:" << userName + m_state.machineUuidText;
    m_state.deviceCode = DeviceIdentity::computeDeviceCode(userName, m_state.machineUuidText);
}

void Controller::setApiExampleCN(const QString &ip)
{
    m_state.apiExampleCN = ApiExampleText::chinese(ip);
}
