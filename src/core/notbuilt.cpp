#include "core/notbuilt.h"

#include "core/logging.h"

void NotBuiltLog::note(const char *name)
{
    if (m_said.contains(name))
        return;
    m_said.insert(name);
    qCInfo(lcCore).noquote() << "not built yet:" << QLatin1String(name);
}

// ---- StaticLines ----

void NotBuiltStaticLines::getUserStaticIpInfo()
{
    note("getUserStaticIpInfo");
}

void NotBuiltStaticLines::resendBindings()
{
    note("resendBindings");
}

void NotBuiltStaticLines::batchSetPortSessionV2()
{
    note("batchSetPortSessionV2");
}

void NotBuiltStaticLines::updateStaticListExpiry()
{
    note("updateStaticListExpiry");
}

void NotBuiltStaticLines::dealBatchSetPortSession(const QJsonObject &, const QString &)
{
    note("dealBatchSetPortSession");
}

void NotBuiltStaticLines::dealSetStaticPortSession(const QJsonObject &, const QString &)
{
    note("dealSetStaticPortSession");
}

void NotBuiltStaticLines::dealGetStaticLine(const QJsonObject &)
{
    note("dealGetStaticLine");
}
