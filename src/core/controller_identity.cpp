#include "core/controller.h"

#include <QHostAddress>

#include "app/logging.h"
#include "core/apiexampletext.h"
#include "core/deviceidentity.h"
#include "core/networkadapterhelper.h"
#include "platform/machineidsource.h"
#include "platform/networkcardsource.h"

namespace {

bool isIpv4Text(const QString &text)
{
    QHostAddress address;
    return address.setAddress(text) && address.protocol() == QAbstractSocket::IPv4Protocol &&
           address.toString() == text;
}

} // namespace

void Controller::initDeviceIdentity()
{
    const NetworkAdapterHelper helper(NetworkCardSource::instance());

    // A deployment may pin the address (local runs that must stay on the loopback).
    const QString forced = m_env.deployment.localIp;
    if (!forced.isEmpty() && isIpv4Text(forced)) {
        localIp = forced;
        qCDebug(lcCore) << "localIp:" << localIp << "(deployment)";
    } else {
        if (!forced.isEmpty())
            qCWarning(lcCore) << "deployment localIp is not an IPv4 address:" << forced;
        localIp = QString::fromLatin1(helper.getNetworkCardIp());
    }

    apiExample = ApiExampleText::english(localIp);
    setApiExampleCN(localIp);

    const QString mac = QString::fromLatin1(helper.getMacAddress());
    qCDebug(lcCore) << "macAddress:" << mac;
    m_machineUuidText = MachineIdSource::instance().machineUuidText();
    uuid = DeviceIdentity::computeUuid(m_machineUuidText, mac);
    qCDebug(lcCore) << "uuid:" << uuid;
}

void Controller::getAllLocalIp()
{
    allLocalIpList = NetworkAdapterHelper(NetworkCardSource::instance()).getAllLocalIp();
}

void Controller::changeCurrentLocalIp(const QString &address)
{
    // The address goes into the help texts (rich text) and the engine's start arguments.
    if (!isIpv4Text(address)) {
        qCWarning(lcCore) << "changeCurrentLocalIp: not an IPv4 address:" << address;
        return;
    }
    localIp = address;
    apiExample = ApiExampleText::english(localIp);
    setApiExampleCN(localIp);
}

void Controller::computeDeviceCode(const QString &userName)
{
    qCDebug(lcCore) << "UserName:" << userName;
    qCDebug(lcCore) << "temp:" << userName + m_machineUuidText;
    deviceCode = DeviceIdentity::computeDeviceCode(userName, m_machineUuidText);
}

void Controller::setApiExampleCN(const QString &ip)
{
    apiExampleCN = ApiExampleText::chinese(ip);
}
