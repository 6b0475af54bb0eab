#include "core/localidentity.h"

#include <QDir>
#include <QStandardPaths>

#include "core/apiexampletext.h"
#include "core/base/logging.h"
#include "core/deviceidentity.h"
#include "core/networkadapterhelper.h"
#include "platform/machineidsource.h"
#include "platform/networkcardsource.h"
#include "storage/dircopy.h"

namespace LocalIdentity {

namespace {

// Local address, MAC and machine id, and the extraction-link help texts on that address.
Identity startIdentity(const Deployment &deployment)
{
    Identity s;
    const NetworkAdapterHelper helper(NetworkCardSource::instance());

    // A deployment may pin the address (local runs that must stay on the loopback).
    const QString forced = deployment.localIp;
    if (!forced.isEmpty() && Deployment::isIpv4Address(forced)) {
        s.localIp = forced;
        qCDebug(lcCore) << "localIp:" << s.localIp << "(deployment)";
    } else {
        if (!forced.isEmpty())
            qCWarning(lcCore) << "deployment localIp is not an IPv4 address:" << forced;
        s.localIp = QString::fromLatin1(helper.getNetworkCardIp());
    }

    s.apiExample = ApiExampleText::english(s.localIp);
    s.apiExampleCN = ApiExampleText::chinese(s.localIp);

    const QString mac = QString::fromLatin1(helper.getMacAddress());
    qCDebug(lcCore) << "macAddress:" << mac;
    s.machineUuidText = MachineIdSource::instance().machineUuidText();
    s.uuid = DeviceIdentity::computeUuid(s.machineUuidText, mac);
    qCDebug(lcCore) << "uuid:" << s.uuid;
    return s;
}

void prepareFolders(const AppEnvironment &env, const QString &configDir)
{
    QDir dir(configDir);
    if (!dir.exists()) {
        // First run for this user: start from the program's own seed folder.
        if (QDir().mkpath(configDir)) {
            DirCopy::copyDirectoryFiles(env.programDir + QStringLiteral("/config/"),
                                        configDir + QLatin1Char('/'));
        } else {
            qCWarning(lcCore) << "mkdir error" << configDir;
        }
    }
    for (const char *sub : {"program_image", "adv_image"}) {
        const QString path = configDir + QLatin1Char('/') + QLatin1String(sub);
        if (!QDir(path).exists() && !QDir().mkpath(path))
            qCWarning(lcCore) << "mkdir error" << path;
    }
}

} // namespace

RunStart prepareRun(const AppEnvironment &env)
{
    RunStart start;
    start.identity = startIdentity(env.deployment);
    start.configDir = env.documentsDir + QStringLiteral("/KIV_Config");
    // The XDG autostart folder plays the part of the start menu's Startup folder.
    start.startupDir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                       QStringLiteral("/autostart");
    prepareFolders(env, start.configDir);
    return start;
}

void getAllLocalIp(Identity &identity)
{
    identity.allLocalIpList = NetworkAdapterHelper(NetworkCardSource::instance()).getAllLocalIp();
}

void changeCurrentLocalIp(Identity &identity, const QString &address)
{
    // The address goes into the help texts (rich text) and the engine's start arguments.
    if (!Deployment::isIpv4Address(address)) {
        qCWarning(lcCore) << "changeCurrentLocalIp: not an IPv4 address:" << address;
        return;
    }
    identity.localIp = address;
    identity.apiExample = ApiExampleText::english(address);
    setApiExampleCN(identity, address);
}

void computeDeviceCode(Identity &identity, const QString &userName)
{
    qCDebug(lcCore) << "UserName:" << userName;
    qCDebug(lcCore) << "temp:" << userName + identity.machineUuidText;
    identity.deviceCode = DeviceIdentity::computeDeviceCode(userName, identity.machineUuidText);
}

void setApiExampleCN(Identity &identity, const QString &ip)
{
    identity.apiExampleCN = ApiExampleText::chinese(ip);
}

} // namespace LocalIdentity
