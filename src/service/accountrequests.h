#pragma once

#include <QString>

// The account requests other subsystems send (implemented by AccountSession): the
// balance refreshes and the automatic feedback reports.
class AccountRequests
{
public:
    virtual ~AccountRequests() = default;
    virtual void getUesrIpNumber() = 0;
    virtual void getUesrFlow() = 0;
    // An empty name or e-mail is replaced by the signed-in account's.
    virtual void feedback(const QString &name, const QString &email, const QString &detail) = 0;
};
