#include "core/appstate.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QStandardPaths>

#include "core/apiexampletext.h"
#include "core/deviceidentity.h"
#include "core/logging.h"
#include "core/networkadapterhelper.h"
#include "platform/machineidsource.h"
#include "platform/networkcardsource.h"
#include "storage/dircopy.h"

namespace {

// Local address, MAC and machine id, and the extraction-link help texts on that address.
void initDeviceIdentity(AppState &s)
{
    const NetworkAdapterHelper helper(NetworkCardSource::instance());

    // A deployment may pin the address (local runs that must stay on the loopback).
    const QString forced = s.env.deployment.localIp;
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
}

void initFolders(AppState &s)
{
    s.configDir = s.env.documentsDir + QStringLiteral("/KIV_Config");
    // The XDG autostart folder plays the part of the start menu's Startup folder.
    s.startupDir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                   QStringLiteral("/autostart");
    s.dirverPath = s.configDir + QStringLiteral("/KIVDriver");
    qCDebug(lcCore) << "dirverPath:" << s.dirverPath;

    QDir dir(s.configDir);
    if (!dir.exists()) {
        // First run for this user: start from the program's own seed folder.
        if (QDir().mkpath(s.configDir)) {
            DirCopy::copyDirectoryFiles(s.env.programDir + QStringLiteral("/config/"),
                                        s.configDir + QLatin1Char('/'));
        } else {
            qCWarning(lcCore) << "mkdir error" << s.configDir;
        }
    }
    for (const char *sub : {"program_image", "adv_image"}) {
        const QString path = s.configDir + QLatin1Char('/') + QLatin1String(sub);
        if (!QDir(path).exists() && !QDir().mkpath(path))
            qCWarning(lcCore) << "mkdir error" << path;
    }
}

} // namespace

AppState::AppState(const AppEnvironment &environment, QObject *parent)
    : QObject(parent), env(environment)
{
    // Every other member has its initial value from its declaration.
    const Deployment &d = env.deployment;
    officalWebSit = d.officalWebSit;
    documentationUrl = d.documentationUrl;
    videoTutorial = d.videoTutorial;
    userCenterUrl = d.userCenterUrl;
    helpUrl = d.helpUrl;
    rechargeUrl = d.rechargeUrl;
    telegramUrl = d.telegramUrl;
    countryCodeUrl = d.countryCodeUrl;
    policyUrl = d.policyUrl;
    referralUrl = d.referralUrl;
    checkIpUrl = d.checkIpUrl;
    proxyServerAddress = d.proxyServerAddress;
    cipherKey = d.cipherKey.toLatin1();

    // The worker tasks' sockets need no library start-up here (Winsock does on Windows).

    textCipher.setKey(cipherKey);

    webDomainList = QStringList{d.accountHost};
    webDomain = d.accountHost;
    // The SOCKS5 variant first; the main window applies the saved variant at start.
    webDomain4LineList = QStringList{d.catalogueHostSocks};
    webDomain4Line = d.catalogueHostSocks;

    networkManager = new QNetworkAccessManager(this);
    networkManager->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));

    initDeviceIdentity(*this);
    initFolders(*this);
}

AppState::~AppState() = default;

void AppState::setIsStart(bool value)
{
    isStart = value;
    emit localTranStatus(value);
}

void AppState::setQShowPhoneBind(bool value)
{
    qShowPhoneBind = value;
    emit showPhoneBindChanged();
}

bool AppState::isIpv4Address(const QString &text)
{
    return Deployment::isIpv4Address(text);
}

void AppState::setAutoSwitchTimerForApi(int value)
{
    settings.autoSwitchTimerForApi = Settings::normalisedApiTimer(value);
    qCDebug(lcCore) << "autoSwitchTimerForApi:" << settings.autoSwitchTimerForApi;
}

void AppState::getAllLocalIp()
{
    allLocalIpList = NetworkAdapterHelper(NetworkCardSource::instance()).getAllLocalIp();
}

void AppState::changeCurrentLocalIp(const QString &address)
{
    // The address goes into the help texts (rich text) and the engine's start arguments.
    if (!Deployment::isIpv4Address(address)) {
        qCWarning(lcCore) << "changeCurrentLocalIp: not an IPv4 address:" << address;
        return;
    }
    localIp = address;
    apiExample = ApiExampleText::english(localIp);
    setApiExampleCN(localIp);
}

void AppState::computeDeviceCode(const QString &userName)
{
    qCDebug(lcCore) << "UserName:" << userName;
    qCDebug(lcCore) << "temp:" << userName + machineUuidText;
    deviceCode = DeviceIdentity::computeDeviceCode(userName, machineUuidText);
}

void AppState::setApiExampleCN(const QString &ip)
{
    apiExampleCN = ApiExampleText::chinese(ip);
}
