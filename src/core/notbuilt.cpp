#include "core/notbuilt.h"

#include "core/logging.h"

void NotBuiltLog::note(const char *name)
{
    if (m_said.contains(name))
        return;
    m_said.insert(name);
    qCInfo(lcCore).noquote() << "not built yet:" << QLatin1String(name);
}

// ---- ListFiles ----

bool NotBuiltListFiles::migrateOldTodayList()
{
    note("migrateOldTodayList");
    return false;
}

void NotBuiltListFiles::readASNInfoByThread()
{
    note("readASNInfoByThread");
}

void NotBuiltListFiles::savePhoneInfoListOfReadUser()
{
    note("savePhoneInfoListOfReadUser");
}

void NotBuiltListFiles::readProgramList(const QString &)
{
    note("readProgramList");
}

void NotBuiltListFiles::readTodayListInfo(const QString &)
{
    note("readTodayListInfo");
}

void NotBuiltListFiles::readReadNoticeFromFile()
{
    note("readReadNoticeFromFile");
}

void NotBuiltListFiles::readProxyIpCoolingList()
{
    note("readProxyIpCoolingList");
}

void NotBuiltListFiles::readStaticList()
{
    note("readStaticList");
}

void NotBuiltListFiles::readAutoProxyList()
{
    note("readAutoProxyList");
}

void NotBuiltListFiles::readPhoneInfoList()
{
    note("readPhoneInfoList");
}

bool NotBuiltListFiles::saveTodayList()
{
    note("saveTodayList");
    return true;
}

bool NotBuiltListFiles::saveStaticList()
{
    note("saveStaticList");
    return true;
}

bool NotBuiltListFiles::saveAutoProxyList()
{
    note("saveAutoProxyList");
    return true;
}

bool NotBuiltListFiles::saveProxyIpCoolingList()
{
    note("saveProxyIpCoolingList");
    return true;
}

bool NotBuiltListFiles::saveReadNoticeToFile()
{
    note("saveReadNoticeToFile");
    return true;
}

bool NotBuiltListFiles::saveASNInfo(const QJsonObject &)
{
    note("saveASNInfo");
    return true;
}

bool NotBuiltListFiles::savePhoneInfoList()
{
    note("savePhoneInfoList");
    return true;
}

bool NotBuiltListFiles::saveAreaList(const QJsonObject &)
{
    note("saveAreaList");
    return true;
}

// ---- LineLists ----

void NotBuiltLineLists::getTodayList(const QString &)
{
    note("getTodayList");
}

void NotBuiltLineLists::getFavoriteList()
{
    note("getFavoriteList");
}

void NotBuiltLineLists::getUserStaticIpInfo()
{
    note("getUserStaticIpInfo");
}

void NotBuiltLineLists::addTodayList(ProxyServerInfo *)
{
    note("addTodayList");
}

void NotBuiltLineLists::freeOneProxyPort(int)
{
    note("freeOneProxyPort");
}

void NotBuiltLineLists::refetchLists()
{
    note("refetchLists");
}

void NotBuiltLineLists::resendBindings()
{
    note("resendBindings");
}

void NotBuiltLineLists::batchSetPortSessionV2()
{
    note("batchSetPortSessionV2");
}

void NotBuiltLineLists::periodicRefresh()
{
    note("periodicRefresh");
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

void NotBuiltLineLists::dealFreePort(const QJsonObject &)
{
    note("dealFreePort");
}

void NotBuiltLineLists::dealSomeProxyPortFreed(const QJsonObject &)
{
    note("dealSomeProxyPortFreed");
}

void NotBuiltLineLists::dealFreeOnePort(const QJsonObject &, const QString &)
{
    note("dealFreeOnePort");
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

void NotBuiltLineLists::dealGetTodayListV2(const QJsonObject &, const QString &)
{
    note("dealGetTodayListV2");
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

void NotBuiltLineLists::dealAddTodayList(const QJsonObject &)
{
    note("dealAddTodayList");
}

// ---- PhoneRelay ----

void NotBuiltPhoneRelay::startPhoneRelayAfterLogin()
{
    note("startPhoneRelayAfterLogin");
}

void NotBuiltPhoneRelay::notifyPhonesOffline()
{
    note("notifyPhonesOffline");
}

void NotBuiltPhoneRelay::closePhoneRelay()
{
    note("closePhoneRelay");
}

void NotBuiltPhoneRelay::checkPhoneStatus()
{
    note("checkPhoneStatus");
}

void NotBuiltPhoneRelay::sendProgramAutoProxyStatus()
{
    note("sendProgramAutoProxyStatus");
}

// ---- IspZipLists ----

void NotBuiltIspZipLists::getAsnList()
{
    note("getAsnList");
}

void NotBuiltIspZipLists::getZipList()
{
    note("getZipList");
}

void NotBuiltIspZipLists::dealGetAsnList(const QJsonObject &, bool)
{
    note("dealGetAsnList");
}

void NotBuiltIspZipLists::dealGetZipList(const QJsonObject &)
{
    note("dealGetZipList");
}

// ---- ProgramProxy ----

void NotBuiltProgramProxy::stopProgramProxy(bool)
{
    note("stopProgramProxy");
}

void NotBuiltProgramProxy::checkDirverIsChanged()
{
    note("checkDirverIsChanged");
}

void NotBuiltProgramProxy::autoCloseFilterProgram()
{
    note("autoCloseFilterProgram");
}

void NotBuiltProgramProxy::delayedAutoRunApps()
{
    note("delayedAutoRunApps");
}

bool NotBuiltProgramProxy::startAutoProxy(const QString &, const QString &, const QString &,
                                          const QString &, const QString &, const QString &,
                                          const QString &)
{
    note("startAutoProxy");
    return false;
}

bool NotBuiltProgramProxy::stopAutoProxy()
{
    note("stopAutoProxy");
    return true;
}

void NotBuiltProgramProxy::changeProxyModel(int)
{
    note("changeProxyModel");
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
