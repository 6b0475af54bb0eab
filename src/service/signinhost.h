#pragma once

#include <QString>

// What a successful sign-in needs of the core and the configuration files (implemented by
// the composition, which relays to the code that owns them): the device code of the user
// and the saved configuration with the new account.
class SignInHost
{
public:
    virtual ~SignInHost() = default;
    // Sets deviceCode from the user name and this run's machine id text.
    virtual void computeDeviceCode(const QString &userName) = 0;
    // Every setting and the account fields into "proxy.json".
    virtual void saveConfigToFile() = 0;
};
