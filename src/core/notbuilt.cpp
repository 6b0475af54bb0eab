#include "core/notbuilt.h"

#include "core/logging.h"

void NotBuiltLog::note(const char *name)
{
    if (m_said.contains(name))
        return;
    m_said.insert(name);
    qCInfo(lcCore).noquote() << "not built yet:" << QLatin1String(name);
}

// ---- StaticLines, FavoriteLines, PortChecks ----

void NotBuiltFavoriteLines::getFavoriteList()
{
    note("getFavoriteList");
}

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

void NotBuiltFavoriteLines::dealAddFavoriteList(const QJsonObject &, const QString &)
{
    note("dealAddFavoriteList");
}

void NotBuiltFavoriteLines::dealDelFavoriteList(const QJsonObject &, const QString &)
{
    note("dealDelFavoriteList");
}

void NotBuiltFavoriteLines::dealUpdateFavoriteList(const QJsonObject &, const QString &)
{
    note("dealUpdateFavoriteList");
}

void NotBuiltPortChecks::dealCheckPortStatus(const QJsonObject &, const QString &)
{
    note("dealCheckPortStatus");
}

void NotBuiltFavoriteLines::dealGetFavoriteList(const QJsonObject &)
{
    note("dealGetFavoriteList");
}

void NotBuiltPortChecks::dealReturnIp(const QJsonObject &, const QString &)
{
    note("dealReturnIp");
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

bool NotBuiltBrowserTools::startChromeProgram()
{
    note("startChromeProgram");
    return false;
}

bool NotBuiltBrowserTools::startFixefoxProgram(const QString &, const QString &)
{
    note("startFixefoxProgram");
    return false;
}

bool NotBuiltBrowserTools::onlyClearBrowserCache()
{
    note("onlyClearBrowserCache");
    return true;
}
