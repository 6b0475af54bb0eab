#pragma once

#include <QString>

#include "recordingparts.h"
#include "service/accountrequests.h"

// Records the account requests other owners send into the shared CallLog, so that a test
// sees them in order with the part interfaces' calls.
class FakeAccountRequests : public AccountRequests
{
public:
    explicit FakeAccountRequests(CallLog &log) : m_log(log) {}

    void getUesrIpNumber() override { m_log.record("getUesrIpNumber"); }
    void refreshIpBalanceOnce() override { m_log.record("refreshIpBalanceOnce"); }
    void getUesrFlow() override { m_log.record("getUesrFlow"); }
    void feedback(const QString &name, const QString &email, const QString &detail) override
    {
        m_log.record("feedback", name + QLatin1Char('|') + email + QLatin1Char('|') + detail);
    }

private:
    CallLog &m_log;
};
