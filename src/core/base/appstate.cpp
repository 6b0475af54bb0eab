/*
 * Sets up the shared-state pieces: the environment with its folders, the hosts and pages taken
 * from the deployment, and two flag objects whose setters emit their signals.
 */
#include "core/base/appstate.h"

#include "core/base/logging.h"

Environment::Environment(const AppEnvironment &env, const QString &configFolder,
                         const QString &startupFolder)
    : AppEnvironment(env), configDir(configFolder), startupDir(startupFolder),
      dirverPath(configFolder + QStringLiteral("/KIVDriver"))
{
    qCDebug(lcCore) << "dirverPath:" << dirverPath;
}

Hosts::Hosts(const Deployment &d)
    : webDomain(d.accountHost), webDomain4Line(d.catalogueHostSocks), webDomainList{d.accountHost},
      // The SOCKS5 variant first; the main window applies the saved variant at start.
      webDomain4LineList{d.catalogueHostSocks}, officalWebSit(d.officalWebSit),
      documentationUrl(d.documentationUrl), videoTutorial(d.videoTutorial),
      userCenterUrl(d.userCenterUrl), helpUrl(d.helpUrl), rechargeUrl(d.rechargeUrl),
      telegramUrl(d.telegramUrl), countryCodeUrl(d.countryCodeUrl), policyUrl(d.policyUrl),
      referralUrl(d.referralUrl), checkIpUrl(d.checkIpUrl), proxyServerAddress(d.proxyServerAddress)
{
}

// Emits on every call, even when the value is unchanged, so a listener cannot treat the signal as
// a change.
void SessionFlags::setQShowPhoneBind(bool value)
{
    qShowPhoneBind = value;
    emit showPhoneBindChanged();
}

void EngineFlags::setIsStart(bool value)
{
    isStart = value;
    emit localTranStatus(value);
}

// The environment takes its folders from start, so dirverPath always sits under start.configDir.
AppState::AppState(const AppEnvironment &env, const RunStart &start)
    : environment(env, start.configDir, start.startupDir), identity(start.identity),
      hosts(env.deployment)
{
    // Every other member has its initial value from its declaration.
}
