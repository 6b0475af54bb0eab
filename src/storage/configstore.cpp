#include "storage/configstore.h"

#include "core/appstate.h"

#include "core/logging.h"
#include "model/userinfo.h"
#include "platform/systemtimezone.h"
#include "storage/configfile.h"
#include "storage/windowsflags.h"

namespace {

AccountFields accountOf(const UserInfo &user)
{
    AccountFields a;
    a.username = user.getUserName();
    a.password = user.getPassword();
    a.pwd = user.getPwd();
    a.email = user.getEmail();
    a.sessionId = user.getSessionId();
    return a;
}

void applyAccount(const AccountFields &a, UserInfo &user)
{
    user.setUserName(a.username);
    user.setPassword(a.password);
    user.setPwd(a.pwd);
    user.setEmail(a.email);
    user.setSessionId(a.sessionId);
}

} // namespace

ConfigStore::ConfigStore(AppState &state, UserInfo &user, QObject *parent)
    : QObject(parent), m_state(state), m_user(user)
{
}

bool ConfigStore::readConfigFromFile()
{
    const QString path = m_state.configDir + QLatin1Char('/') + ConfigFile::fileName();
    qCInfo(lcStorage).noquote() << "readConfigFromFile:" << path;
    AccountFields account = accountOf(m_user);
    const ConfigFile::ReadResult result = ConfigFile::read(
        path, m_state.settings, account, m_state.credentialProtector, *SystemTimeZone::instance());
    if (!result.opened)
        return false;
    if (!result.isObject)
        return true;
    applyAccount(account, m_user);
    // Already normalised by the reader; the setter keeps its log line.
    m_state.setAutoSwitchTimerForApi(m_state.settings.autoSwitchTimerForApi);
    // A zone that program proxying set in a run that did not end cleanly is undone here.
    restoreUserTimeZone();
    return true;
}

void ConfigStore::restoreUserTimeZone()
{
    if (m_state.settings.timeZoneName.isEmpty())
        return; // the system has no zone we know; nothing to go back to
    QString error;
    if (SystemTimeZone::instance()->setWindowsId(m_state.settings.timeZoneName, &error))
        emit timeZoneChanged();
    else
        qCWarning(lcStorage) << "time zone not restored:" << error;
}

void ConfigStore::saveConfigToFile()
{
    qCInfo(lcStorage).noquote() << QStringLiteral("saveConfigToFile!%1:%2")
                                       .arg(m_state.settings.portNum)
                                       .arg(m_state.settings.startPort);
    const QString path = m_state.configDir + QLatin1Char('/') + ConfigFile::fileName();
    QString error;
    if (!ConfigFile::write(path, m_state.settings, accountOf(m_user), m_state.credentialProtector,
                           &error)) {
        qCWarning(lcStorage) << "save file error:" << error;
        emit proxyClientMessage(QStringLiteral("save file error:") + error);
    }
}

bool ConfigStore::readQuickWindowsFlag()
{
    const QString path = m_state.configDir + QLatin1Char('/') + WindowsFlagFile::fileName();
    bool opened = false;
    bool isObject = false;
    const WindowsFlags flags = WindowsFlagFile::read(path, &opened, &isObject);
    if (!opened) {
        m_state.isCreateOver = false;
        return false;
    }
    if (isObject) {
        m_state.isCreateOver = flags.flag;
        m_state.isStartCreateOver = flags.startFlag;
    }
    return true;
}

void ConfigStore::saveQuickWindowsFlag()
{
    const QString path = m_state.configDir + QLatin1Char('/') + WindowsFlagFile::fileName();
    QString error;
    if (!WindowsFlagFile::write(path, {m_state.isCreateOver, m_state.isStartCreateOver}, &error)) {
        qCWarning(lcStorage) << "save file error:" << error;
        emit proxyClientMessage(QStringLiteral("save file error:") + error);
    }
}
