#pragma once

#include <QByteArray>
#include <QSet>

#include "binding/linelists.h"
#include "phone/phonerelay.h"
#include "runtime/browsertools.h"
#include "runtime/programproxy.h"
#include "service/ispziplists.h"
#include "storage/listfiles.h"

// What the program does for the operations whose code does not exist yet: each logs
// "not built yet: NAME" the first time it is called and otherwise does nothing. This
// file is the list of what is missing; an operation leaves it when its code arrives.
// Savers report success, as a save with nothing to write would. GUI thread.

class NotBuiltLog
{
protected:
    // Logs "not built yet: NAME" on the first call of each name.
    void note(const char *name);

private:
    QSet<QByteArray> m_said;
};

class NotBuiltListFiles : public ListFiles, private NotBuiltLog
{
public:
    bool migrateOldTodayList() override;
    void readASNInfoByThread() override;
    void savePhoneInfoListOfReadUser() override;
    void readProgramList(const QString &fileName) override;
    void readTodayListInfo(const QString &fileName) override;
    void readReadNoticeFromFile() override;
    void readProxyIpCoolingList() override;
    void readStaticList() override;
    void readAutoProxyList() override;
    void readPhoneInfoList() override;
    bool saveTodayList() override;
    bool saveStaticList() override;
    bool saveAutoProxyList() override;
    bool saveProxyIpCoolingList() override;
    bool saveReadNoticeToFile() override;
    bool saveASNInfo(const QJsonObject &reply) override;
    bool savePhoneInfoList() override;
    bool saveAreaList(const QJsonObject &reply) override;
};

class NotBuiltLineLists : public LineLists, private NotBuiltLog
{
public:
    void getTodayList(const QString &type) override;
    void getFavoriteList() override;
    void getUserStaticIpInfo() override;
    void addTodayList(ProxyServerInfo *line) override;
    void freeOneProxyPort(int port) override;
    void refetchLists() override;
    void resendBindings() override;
    void batchSetPortSessionV2() override;
    void periodicRefresh() override;
    void updateStaticListExpiry() override;
    void dealBatchSetPortSession(const QJsonObject &obj, const QString &requestTag) override;
    void dealSetStaticPortSession(const QJsonObject &obj, const QString &requestTag) override;
    void dealFreePort(const QJsonObject &obj) override;
    void dealSomeProxyPortFreed(const QJsonObject &obj) override;
    void dealFreeOnePort(const QJsonObject &obj, const QString &requestTag) override;
    void dealGetStaticLine(const QJsonObject &obj) override;
    void dealAddFavoriteList(const QJsonObject &obj, const QString &requestTag) override;
    void dealDelFavoriteList(const QJsonObject &obj, const QString &requestTag) override;
    void dealUpdateFavoriteList(const QJsonObject &obj, const QString &requestTag) override;
    void dealGetTodayListV2(const QJsonObject &obj, const QString &requestTag) override;
    void dealCheckSnIsExist(const QJsonObject &obj, const QString &requestTag) override;
    void dealCheckPortStatus(const QJsonObject &obj, const QString &requestTag) override;
    void dealGetFavoriteList(const QJsonObject &obj) override;
    void dealReturnIp(const QJsonObject &obj, const QString &requestTag) override;
    void dealAddTodayList(const QJsonObject &obj) override;
};

class NotBuiltIspZipLists : public IspZipLists, private NotBuiltLog
{
public:
    void getAsnList() override;
    void getZipList() override;
    void dealGetAsnList(const QJsonObject &obj, bool fromLocal) override;
    void dealGetZipList(const QJsonObject &obj) override;
};

class NotBuiltPhoneRelay : public PhoneRelay, private NotBuiltLog
{
public:
    void startPhoneRelayAfterLogin() override;
    void notifyPhonesOffline() override;
    void closePhoneRelay() override;
    void checkPhoneStatus() override;
    void sendProgramAutoProxyStatus() override;
};

class NotBuiltProgramProxy : public ProgramProxy, private NotBuiltLog
{
public:
    void stopProgramProxy(bool operType) override;
    void checkDirverIsChanged() override;
    void autoCloseFilterProgram() override;
    void delayedAutoRunApps() override;
    bool startAutoProxy(const QString &countryName, const QString &stateName,
                        const QString &cityName, const QString &zipNum, const QString &isp,
                        const QString &startIp, const QString &endIp) override;
    bool stopAutoProxy() override;
    void changeProxyModel(int model) override;
};

class NotBuiltBrowserTools : public BrowserTools, private NotBuiltLog
{
public:
    QString changeTimeZone(const QString &countryCode) override;
    bool readTimeZoneInfo() override;
    bool resetLocalTimeZone() override;
};

// The not-built objects the program runs with until each part arrives.
struct NotBuilt
{
    NotBuiltListFiles listFiles;
    NotBuiltLineLists lineLists;
    NotBuiltIspZipLists ispZipLists;
    NotBuiltPhoneRelay phoneRelay;
    NotBuiltProgramProxy programProxy;
    NotBuiltBrowserTools browserTools;
};
