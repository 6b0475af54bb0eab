#pragma once

#include <QSet>
#include <QString>

#include "binding/localbinding.h"

class HeldLines;

// What the earlier subsystems need of the port sessions (implemented by PortSessions):
// the catalogue its drop rule and billing mode, the sign-in its list reset, the engine
// control its stop and the lists its messages change.
class PortBindings
{
public:
    virtual ~PortBindings() = default;

    // IPs of the today lines and of the IP cooling entries (the line-list drop rule).
    virtual QSet<QString> busyLineIps() const = 0;
    // Billing mode of new binds: true by IP count, false by traffic.
    virtual bool getIsAuthByIp() const = 0;
    // Every successful sign-in, before the user's files are read: the IP cooling list
    // and the rotation history are emptied.
    virtual void clearSignInLists() = 0;

    // Engine messages: the engine freed these ports (a comma-separated text) / every port.
    virtual void freeProxyPortLocal(const QString &ports) = 0;
    virtual void freeAllProxyPortLocal() = 0;
    // The port table and the today and extraction lists, for the lines the engine bound.
    virtual LocalBinding::Lists bindingLists() = 0;
    // Recounts qTotalBindPort and qTotalInvalidBindPort and emits both notify signals.
    virtual void checkInvalidBindPort() = 0;
    // The engine stop: the static, today, favourite and extraction lists are emptied (no line is
    // deleted), then every port-table entry unused and the lines unbound except the
    // program port's, then the counters.
    virtual void releaseForEngineStop() = 0;
    // Adds every line object the client holds outside the catalogue's own lists: the
    // today, favourite, extraction, invalid and rotation-history lists, the lines linked
    // by port entries and phones, and the lines of port-session requests in flight. The
    // line keepers give back only lines that are in none of them.
    virtual void collectHeldLines(HeldLines &held) const = 0;
};
