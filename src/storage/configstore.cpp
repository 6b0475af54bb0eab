/*
 * Moves the shared settings, account values and window flags between memory and the two files in
 * the configuration folder. Each path is the configuration folder, a slash and the file helper's
 * own name. The account fields go through a copy of the UserInfo values, so the file layer never
 * touches UserInfo itself. Read and save failures end in a log line, and saves also emit
 * proxyClientMessage; nothing is thrown.
 */
#include "storage/configstore.h"

#include "core/base/appstate.h"

#include "core/base/logging.h"
#include "model/userinfo.h"
#include "platform/systemtimezone.h"
#include "storage/configfile.h"
#include "storage/windowsflags.h"

namespace {

// Snapshot of the five account values as the file layer sees them; used both to seed a read and to
// build a save.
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

// Writes all five values back, so an empty one read from the file clears the user's value too.
void applyAccount(const AccountFields &a, UserInfo &user)
{
    user.setUserName(a.username);
    user.setPassword(a.password);
    user.setPwd(a.pwd);
    user.setEmail(a.email);
    user.setSessionId(a.sessionId);
}

} // namespace

ConfigStore::ConfigStore(const Environment &environment, Settings &settings, SessionFlags &session,
                         UserInfo &user, QObject *parent)
    : QObject(parent), m_environment(environment), m_settings(settings), m_session(session),
      m_user(user)
{
}

bool ConfigStore::readConfigFromFile()
{
    const QString path = m_environment.configDir + QLatin1Char('/') + ConfigFile::fileName();
    qCInfo(lcStorage).noquote() << "readConfigFromFile:" << path;
    // Seeded from the user so that a read that stops before decoding leaves the same values the
    // user already had.
    AccountFields account = accountOf(m_user);
    const ConfigFile::ReadResult result = ConfigFile::read(
        path, m_settings, account, m_credentialProtector, *SystemTimeZone::instance());
    if (!result.opened)
        return false;
    // Opened but not an object: the account, the port clamp and the zone restore are all skipped,
    // yet the start-up read still counts as done.
    if (!result.isObject)
        return true;
    // The account goes back first; the zone restore after it uses the zone the read just recorded,
    // from the file or from the system.
    applyAccount(account, m_user);
    // Already normalised by the reader; the setter keeps its log line.
    m_settings.setAutoSwitchTimerForApi(m_settings.autoSwitchTimerForApi);
    // A zone that program proxying set in a run that did not end cleanly is undone here.
    restoreUserTimeZone();
    return true;
}

void ConfigStore::restoreUserTimeZone()
{
    // Only an empty name skips the call, so a zone copied from the system is set again and still
    // emits timeZoneChanged.
    if (m_settings.timeZoneName.isEmpty())
        return; // the system has no zone we know; nothing to go back to
    QString error;
    if (SystemTimeZone::instance()->setWindowsId(m_settings.timeZoneName, &error))
        emit timeZoneChanged();
    else
        qCWarning(lcStorage) << "time zone not restored:" << error;
}

void ConfigStore::saveConfigToFile()
{
    qCInfo(lcStorage).noquote() << QStringLiteral("saveConfigToFile!%1:%2")
                                       .arg(m_settings.portNum)
                                       .arg(m_settings.startPort);
    const QString path = m_environment.configDir + QLatin1Char('/') + ConfigFile::fileName();
    QString error;
    if (!ConfigFile::write(path, m_settings, accountOf(m_user), m_credentialProtector, &error)) {
        qCWarning(lcStorage) << "save file error:" << error;
        emit proxyClientMessage(QStringLiteral("save file error:") + error);
    }
}

// A missing file sets only isCreateOver to false; isStartCreateOver keeps its value. Content that
// is not an object leaves both as they were.
bool ConfigStore::readQuickWindowsFlag()
{
    const QString path = m_environment.configDir + QLatin1Char('/') + WindowsFlagFile::fileName();
    bool opened = false;
    bool isObject = false;
    const WindowsFlags flags = WindowsFlagFile::read(path, &opened, &isObject);
    if (!opened) {
        m_session.isCreateOver = false;
        return false;
    }
    if (isObject) {
        m_session.isCreateOver = flags.flag;
        m_session.isStartCreateOver = flags.startFlag;
    }
    return true;
}

void ConfigStore::saveQuickWindowsFlag()
{
    const QString path = m_environment.configDir + QLatin1Char('/') + WindowsFlagFile::fileName();
    QString error;
    if (!WindowsFlagFile::write(path, {m_session.isCreateOver, m_session.isStartCreateOver},
                                &error)) {
        qCWarning(lcStorage) << "save file error:" << error;
        emit proxyClientMessage(QStringLiteral("save file error:") + error);
    }
}
