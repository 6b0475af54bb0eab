/*
 * Gives each not-built operation a body that only records the call. Every method passes its own
 * name to note, which logs it once per object and name, and then returns a fixed result. Most
 * boolean methods return false and changeTimeZone returns an empty string, so callers take those
 * unbuilt paths as failures. endProgramsThen still runs its continuation, so flows that wait on it
 * carry on.
 */
#include "core/notbuilt.h"

#include "core/logging.h"

void NotBuiltLog::note(const char *name)
{
    // m_said belongs to each object's own NotBuiltLog base, so the four objects in NotBuilt keep
    // separate sets. Names are compared by their bytes, not by pointer.
    if (m_said.contains(name))
        return;
    m_said.insert(name);
    qCInfo(lcCore).noquote() << "not built yet:" << QLatin1String(name);
}

// ---- FavoriteLines, PortChecks ----

void NotBuiltFavoriteLines::getFavoriteList()
{
    note("getFavoriteList");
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

bool NotBuiltProgramList::startProgramByName(const QString &, const QString &)
{
    note("startProgramByName");
    return false;
}

bool NotBuiltProgramList::judgeProcessExist(const QString &)
{
    note("judgeProcessExist");
    return false;
}

// Nothing is ended; the caller goes on at once.
void NotBuiltProgramList::endProgramsThen(const QStringList &, std::function<void()> then)
{
    note("endProgramsThen");
    // An empty std::function is skipped, since calling it would throw std::bad_function_call.
    if (then)
        then();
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
    // Reports success, unlike the other booleans in this file.
    return true;
}
