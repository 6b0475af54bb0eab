#pragma once

#include <QString>

#include "core/base/appstate.h"

// The start-up's identity and folders, and the identity's later changes. These reach the
// system (network cards, machine id, the Documents folder), so they stay out of the
// shared groups themselves.
namespace LocalIdentity {

// This run's folders and identity. Creates the folders it names; a first run for this
// user starts the config folder from the program's own seed folder.
RunStart prepareRun(const AppEnvironment &env);

// Rebuilds allLocalIpList from the computer's own interfaces (no host-name lookup).
void getAllLocalIp(Identity &identity);
// The user's choice of local address; rebuilds both help texts. Text that is not a
// dotted IPv4 address is refused with a log line.
void changeCurrentLocalIp(Identity &identity, const QString &address);
// Sets deviceCode from the user name and this run's machine id text.
void computeDeviceCode(Identity &identity, const QString &userName);
// Rebuilds the Chinese help text (after the translation lookup) on `ip`.
void setApiExampleCN(Identity &identity, const QString &ip);

} // namespace LocalIdentity
