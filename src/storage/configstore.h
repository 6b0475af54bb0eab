#pragma once

#include <QObject>

#include "platform/credentialprotector.h"

struct Environment;
class SessionFlags;
struct Settings;
class UserInfo;

// "proxy.json" (the settings and the account fields) and "windowsFlag.json" (the two
// window flags), read into and written from the shared values. GUI thread.
class ConfigStore : public QObject
{
    Q_OBJECT
public:
    ConfigStore(const Environment &environment, Settings &settings, SessionFlags &session,
                UserInfo &user, QObject *parent = nullptr);

    // False only when the file cannot be opened (a FIFO or a device in its place is not
    // opened at all). Restores the user's own zone. A file that does not parse is moved
    // aside to "proxy.json.damaged" (see ConfigFile::read).
    bool readConfigFromFile();
    // A failure is reported through proxyClientMessage and the old file stays.
    void saveConfigToFile();
    // False when the file cannot be opened (isCreateOver then becomes false).
    bool readQuickWindowsFlag();
    void saveQuickWindowsFlag();

signals:
    void proxyClientMessage(QString msg);
    void timeZoneChanged();

private:
    // Start-up's restore of the user's own zone (what resetLocalTimeZone does).
    void restoreUserTimeZone();

    const Environment &m_environment;
    Settings &m_settings;
    SessionFlags &m_session;
    UserInfo &m_user;
    // The protected form of the password, the scrambled password and the session id.
    CredentialProtector m_credentialProtector;
};
