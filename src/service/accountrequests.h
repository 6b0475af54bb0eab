#pragma once

#include <QString>

// The account requests other subsystems send (implemented by AccountSession): the
// balance refreshes and the automatic feedback reports.
class AccountRequests
{
public:
    virtual ~AccountRequests() = default;
    virtual void getUesrIpNumber() = 0;
    // The same, unless a request sent this way still waits for its outcome (its answer, its
    // time-out or its network error): a burst of callers sends one request.
    virtual void refreshIpBalanceOnce() = 0;
    virtual void getUesrFlow() = 0;
    // An empty name or e-mail is replaced by the signed-in account's.
    virtual void feedback(const QString &name, const QString &email, const QString &detail) = 0;
};
