#include "core/notbuilt.h"

#include "core/logging.h"

void NotBuiltLog::note(const char *name)
{
    if (m_said.contains(name))
        return;
    m_said.insert(name);
    qCInfo(lcCore).noquote() << "not built yet:" << QLatin1String(name);
}

// ---- LineLists ----

void NotBuiltLineLists::getFavoriteList()
{
    note("getFavoriteList");
}

void NotBuiltLineLists::getUserStaticIpInfo()
{
    note("getUserStaticIpInfo");
}

void NotBuiltLineLists::resendBindings()
{
    note("resendBindings");
}

void NotBuiltLineLists::batchSetPortSessionV2()
{
    note("batchSetPortSessionV2");
}

void NotBuiltLineLists::updateStaticListExpiry()
{
    note("updateStaticListExpiry");
}

void NotBuiltLineLists::dealBatchSetPortSession(const QJsonObject &, const QString &)
{
    note("dealBatchSetPortSession");
}

void NotBuiltLineLists::dealSetStaticPortSession(const QJsonObject &, const QString &)
{
    note("dealSetStaticPortSession");
}

void NotBuiltLineLists::dealGetStaticLine(const QJsonObject &)
{
    note("dealGetStaticLine");
}

void NotBuiltLineLists::dealAddFavoriteList(const QJsonObject &, const QString &)
{
    note("dealAddFavoriteList");
}

void NotBuiltLineLists::dealDelFavoriteList(const QJsonObject &, const QString &)
{
    note("dealDelFavoriteList");
}

void NotBuiltLineLists::dealUpdateFavoriteList(const QJsonObject &, const QString &)
{
    note("dealUpdateFavoriteList");
}

void NotBuiltLineLists::dealCheckSnIsExist(const QJsonObject &, const QString &)
{
    note("dealCheckSnIsExist");
}

void NotBuiltLineLists::dealCheckPortStatus(const QJsonObject &, const QString &)
{
    note("dealCheckPortStatus");
}

void NotBuiltLineLists::dealGetFavoriteList(const QJsonObject &)
{
    note("dealGetFavoriteList");
}

void NotBuiltLineLists::dealReturnIp(const QJsonObject &, const QString &)
{
    note("dealReturnIp");
}

// ---- ProgramList ----

void NotBuiltProgramList::addAllProxyProgramToDriver()
{
    note("addAllProxyProgramToDriver");
}

void NotBuiltProgramList::delAllProxyProgramToDriver()
{
    note("delAllProxyProgramToDriver");
}

void NotBuiltProgramList::autoCloseFilterProgram()
{
    note("autoCloseFilterProgram");
}

void NotBuiltProgramList::autoRunAppWhenProxyChangeFunc()
{
    note("autoRunAppWhenProxyChangeFunc");
}

// ---- BrowserTools ----

QString NotBuiltBrowserTools::changeTimeZone(const QString &)
{
    note("changeTimeZone");
    return QString();
}

bool NotBuiltBrowserTools::readTimeZoneInfo()
{
    note("readTimeZoneInfo");
    return false;
}

bool NotBuiltBrowserTools::resetLocalTimeZone()
{
    note("resetLocalTimeZone");
    return false;
}
