#include "core/controller.h"

#include <QDateTime>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QStandardPaths>

#include <memory>

#include "app/logging.h"
#include "storage/dircopy.h"

Controller *Controller::s_instance = nullptr;

namespace {
std::unique_ptr<AppEnvironment> &pendingEnvironment()
{
    static std::unique_ptr<AppEnvironment> env;
    return env;
}
} // namespace

Controller *Controller::getInstance()
{
    if (!s_instance) {
        std::unique_ptr<AppEnvironment> &env = pendingEnvironment();
        s_instance = new Controller(env ? *env : AppEnvironment::fromSystem());
    }
    return s_instance;
}

void Controller::setEnvironment(const AppEnvironment &env)
{
    pendingEnvironment() = std::make_unique<AppEnvironment>(env);
}

Controller::Controller(const AppEnvironment &env, QObject *parent) : QObject(parent), m_env(env)
{
    // Every other member has its initial value from its declaration.
    const Deployment &d = m_env.deployment;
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

    initDeviceIdentity();

    initFolders();

    initBindingSeams();
}

Controller::~Controller()
{
    // The QML engine owns the singleton; never hand out a dangling pointer afterwards.
    if (s_instance == this)
        s_instance = nullptr;
}

void Controller::initFolders()
{
    configDir = m_env.documentsDir + QStringLiteral("/KIV_Config");
    // The XDG autostart folder plays the part of the start menu's Startup folder.
    startupDir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                 QStringLiteral("/autostart");
    dirverPath = configDir + QStringLiteral("/KIVDriver");
    qCDebug(lcCore) << "dirverPath:" << dirverPath;

    QDir dir(configDir);
    if (!dir.exists()) {
        // First run for this user: start from the program's own seed folder.
        if (QDir().mkpath(configDir)) {
            DirCopy::copyDirectoryFiles(m_env.programDir + QStringLiteral("/config/"),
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

int Controller::getCurrentTime() const
{
    return static_cast<int>(QDateTime::currentSecsSinceEpoch());
}

void Controller::setQShowPhoneBind(bool value)
{
    qShowPhoneBind = value;
    emit showPhoneBindChanged();
}

void Controller::setIsStart(bool value)
{
    isStart = value;
    emit localTranStatus(value);
}

void Controller::externMessageReceived(const QString &message)
{
    emit sendExternMessageReceived(message);
}
