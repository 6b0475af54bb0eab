/*
 * Recording doubles of each interface a Controller takes, all writing to one CallLog. Most
 * overrides record their name, sometimes with one argument as text, and return a fixed value.
 * RecordingListFiles readers and savers return the public readResult and saveResult. Calls that
 * take a continuation run it at once, inside the call. RecordingParts owns one of each over a
 * shared log, and parts() hands out pointers to them. The single RecordingLineLists fills four
 * interface slots.
 */
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>

#include "binding/linelists.h"
#include "core/controllerparts.h"
#include "phone/phonerelay.h"
#include "runtime/browsertools.h"
#include "runtime/programlist.h"
#include "runtime/programproxy.h"
#include "service/ispziplists.h"
#include "service/servicedata.h"
#include "storage/listfiles.h"

// Recording fakes of the interfaces of the parts a Controller calls into. Every call is
// appended to one shared list by name ("name", or "name:argument" for a text argument),
// so a test asserts the order across all of them; onCall, when set, runs after each
// record (a test's own reaction, e.g. reading a flag at that moment).
struct CallLog
{
    // Every recorded call, oldest first.
    QStringList calls;
    std::function<void(const QString &call)> onCall;

    void record(const QString &call)
    {
        // The call is appended before onCall runs, so the callback already sees it at the end of
        // calls.
        calls.append(call);
        if (onCall)
            onCall(call);
    }
    // For example, record("readProgramList", "a.json") stores "readProgramList:a.json".
    void record(const char *name) { record(QLatin1String(name)); }
    void record(const char *name, const QString &argument)
    {
        record(QLatin1String(name) + QLatin1Char(':') + argument);
    }
    // Only exact matches are counted, so count("readProgramList") does not count
    // "readProgramList:a.json".
    int count(const QString &call) const { return calls.count(call); }
};

class RecordingListFiles : public ListFiles
{
public:
    // Holds a reference only, so the log must outlive this object. The same holds for every
    // recording class below.
    explicit RecordingListFiles(CallLog &log) : m_log(log) {}
    // What the savers and the list readers report.
    bool saveResult = true;
    // readResult does not govern migrateOldTodayList or readAreaList, which always return false.
    bool readResult = true;

    // The comma operator records the call first and then yields the value on its right. The same
    // pattern runs through the rest of this file.
    bool migrateOldTodayList() override { return m_log.record("migrateOldTodayList"), false; }
    void readASNInfoByThread() override { m_log.record("readASNInfoByThread"); }
    // Nothing is read ahead: the read may go on at once.
    void prepareRead(const QString &, std::function<void()> then) override
    {
        // Nothing is recorded, so prepareRead never shows in the log. The continuation runs
        // synchronously inside the call.
        if (then)
            then();
    }
    void savePhoneInfoListOfReadUser() override { m_log.record("savePhoneInfoListOfReadUser"); }
    void readProgramList(const QString &f) override { m_log.record("readProgramList", f); }
    bool readTodayListInfo(const QString &f) override
    {
        return m_log.record("readTodayListInfo", f), readResult;
    }
    bool readReadNoticeFromFile() override
    {
        return m_log.record("readReadNoticeFromFile"), readResult;
    }
    void readProxyIpCoolingList() override { m_log.record("readProxyIpCoolingList"); }
    bool readStaticList() override { return m_log.record("readStaticList"), readResult; }
    bool readAutoProxyList() override { return m_log.record("readAutoProxyList"), readResult; }
    bool readPhoneInfoList() override { return m_log.record("readPhoneInfoList"), readResult; }
    bool readASNInfoV3() override { return m_log.record("readASNInfoV3"), readResult; }
    bool saveTodayList() override { return m_log.record("saveTodayList"), saveResult; }
    bool saveStaticList() override { return m_log.record("saveStaticList"), saveResult; }
    bool saveAutoProxyList() override { return m_log.record("saveAutoProxyList"), saveResult; }
    bool saveProxyIpCoolingList() override
    {
        return m_log.record("saveProxyIpCoolingList"), saveResult;
    }
    bool saveTodayListSoon() override { return m_log.record("saveTodayListSoon"), saveResult; }
    void saveStaticListSoon() override { m_log.record("saveStaticListSoon"); }
    void saveProxyIpCoolingListSoon() override { m_log.record("saveProxyIpCoolingListSoon"); }
    void flushListSaves() override { m_log.record("flushListSaves"); }
    bool saveReadNoticeToFile() override
    {
        return m_log.record("saveReadNoticeToFile"), saveResult;
    }
    bool saveASNInfo(const QJsonObject &) override
    {
        return m_log.record("saveASNInfo"), saveResult;
    }
    bool savePhoneInfoList() override { return m_log.record("savePhoneInfoList"), saveResult; }
    bool saveAreaList(const QJsonObject &reply) override
    {
        // The reply is stored before it is recorded, so an onCall reacting to "saveAreaList"
        // already finds it in savedAreaLists.
        savedAreaLists.append(reply);
        return m_log.record("saveAreaList"), saveResult;
    }
    bool saveProgramList(const QString &f) override
    {
        return m_log.record("saveProgramList", f), saveResult;
    }
    bool readAreaList() override { return m_log.record("readAreaList"), false; }
    // Every reply given to saveAreaList, in call order.
    QList<QJsonObject> savedAreaLists;

private:
    CallLog &m_log;
};

// The today lists and the static, favourite and port-check owners, over one log.
class RecordingLineLists : public LineLists,
                           public StaticLines,
                           public FavoriteLines,
                           public PortChecks
{
public:
    // One object implements all four interfaces, so a single log keeps their calls in one order.
    explicit RecordingLineLists(CallLog &log) : m_log(log) {}

    void getTodayList(const QString &type) override { m_log.record("getTodayList", type); }
    void getFavoriteList() override { m_log.record("getFavoriteList"); }
    void getUserStaticIpInfo() override { m_log.record("getUserStaticIpInfo"); }
    void addTodayList(ProxyServerInfo *line) override
    {
        // Only the pointer is kept. Nothing here deletes it.
        addedToday.append(line);
        m_log.record("addTodayList");
    }
    void freeOneProxyPort(int port) override
    {
        // The port is logged in decimal, e.g. "freeOneProxyPort:8080".
        m_log.record("freeOneProxyPort", QString::number(port));
    }
    void refetchLists() override { m_log.record("refetchLists"); }
    void resendBindings() override { m_log.record("resendBindings"); }
    void batchSetPortSessionV2(bool listOk, const QString &msg) override
    {
        // The arguments are stored before the record, so onCall already sees this entry.
        batchEnds.append({listOk, msg});
        m_log.record("batchSetPortSessionV2");
    }
    // The arguments of each batchSetPortSessionV2, in order.
    QList<QPair<bool, QString>> batchEnds;
    void periodicRefresh() override { m_log.record("periodicRefresh"); }
    void updateStaticListExpiry() override { m_log.record("updateStaticListExpiry"); }
    void dealBatchSetPortSession(const QJsonObject &, const QString &t) override
    {
        m_log.record("dealBatchSetPortSession", t);
    }
    void dealSetStaticPortSession(const QJsonObject &, const QString &t) override
    {
        m_log.record("dealSetStaticPortSession", t);
    }
    void dealFreePort(const QJsonObject &) override { m_log.record("dealFreePort"); }
    void dealSomeProxyPortFreed(const QJsonObject &) override
    {
        m_log.record("dealSomeProxyPortFreed");
    }
    void dealFreeOnePort(const QJsonObject &, const QString &t) override
    {
        m_log.record("dealFreeOnePort", t);
    }
    void dealGetStaticLine(const QJsonObject &) override { m_log.record("dealGetStaticLine"); }
    void dealAddFavoriteList(const QJsonObject &, const QString &t) override
    {
        m_log.record("dealAddFavoriteList", t);
    }
    void dealDelFavoriteList(const QJsonObject &, const QString &t) override
    {
        m_log.record("dealDelFavoriteList", t);
    }
    void dealUpdateFavoriteList(const QJsonObject &, const QString &t) override
    {
        m_log.record("dealUpdateFavoriteList", t);
    }
    void dealGetTodayListV2(const QJsonObject &, const QString &t) override
    {
        m_log.record("dealGetTodayListV2", t);
    }
    void dealCheckSnIsExist(const QJsonObject &, const QString &t) override
    {
        m_log.record("dealCheckSnIsExist", t);
    }
    void dealCheckPortStatus(const QJsonObject &, const QString &t) override
    {
        m_log.record("dealCheckPortStatus", t);
    }
    void dealGetFavoriteList(const QJsonObject &) override { m_log.record("dealGetFavoriteList"); }
    void dealReturnIp(const QJsonObject &, const QString &t) override
    {
        m_log.record("dealReturnIp", t);
    }
    void dealAddTodayList(const QJsonObject &) override { m_log.record("dealAddTodayList"); }

    // Every line passed to addTodayList, in order.
    QList<ProxyServerInfo *> addedToday;

private:
    CallLog &m_log;
};

class RecordingServiceData : public ServiceData
{
public:
    explicit RecordingServiceData(CallLog &log) : m_log(log) {}

    void getNoticeInfo() override { m_log.record("getNoticeInfo"); }
    void createUserAgent(const QString &tag) override { m_log.record("createUserAgent", tag); }
    void dealUpdateInfo(const QJsonObject &) override { m_log.record("dealUpdateInfo"); }
    void dealConfigInfo(const QJsonObject &) override { m_log.record("dealConfigInfo"); }
    void dealUseragentList(const QJsonObject &) override { m_log.record("dealUseragentList"); }
    void dealCheckActivities(const QJsonObject &) override { m_log.record("dealCheckActivities"); }
    void dealGetPartnerInfo(const QJsonObject &) override { m_log.record("dealGetPartnerInfo"); }
    void dealNoticeApi(const QJsonObject &) override { m_log.record("dealNoticeApi"); }

private:
    CallLog &m_log;
};

class RecordingIspZipLists : public IspZipLists
{
public:
    explicit RecordingIspZipLists(CallLog &log) : m_log(log) {}

    void getAsnList() override { m_log.record("getAsnList"); }
    void getZipList() override { m_log.record("getZipList"); }
    void dealGetAsnList(const QJsonObject &, bool fromLocal) override
    {
        // The flag is logged as text: "dealGetAsnList:local" or "dealGetAsnList:reply".
        m_log.record("dealGetAsnList",
                     fromLocal ? QStringLiteral("local") : QStringLiteral("reply"));
    }
    void dealGetZipList(const QJsonObject &) override { m_log.record("dealGetZipList"); }

private:
    CallLog &m_log;
};

class RecordingPhoneRelay : public PhoneRelay
{
public:
    explicit RecordingPhoneRelay(CallLog &log) : m_log(log) {}

    void startPhoneRelayAfterLogin() override { m_log.record("startPhoneRelayAfterLogin"); }
    void notifyPhonesOffline() override { m_log.record("notifyPhonesOffline"); }
    void closePhoneRelay() override { m_log.record("closePhoneRelay"); }
    void checkPhoneStatus() override { m_log.record("checkPhoneStatus"); }
    void sendProgramAutoProxyStatus() override { m_log.record("sendProgramAutoProxyStatus"); }

private:
    CallLog &m_log;
};

class RecordingProgramProxy : public ProgramProxy
{
public:
    explicit RecordingProgramProxy(CallLog &log) : m_log(log) {}

    void stopProgramProxy(bool operType) override
    {
        // Logged as "stopProgramProxy:true" or "stopProgramProxy:false".
        m_log.record("stopProgramProxy",
                     operType ? QStringLiteral("true") : QStringLiteral("false"));
    }
    void checkDirverIsChanged() override { m_log.record("checkDirverIsChanged"); }
    void autoCloseFilterProgram() override { m_log.record("autoCloseFilterProgram"); }
    void delayedAutoRunApps() override { m_log.record("delayedAutoRunApps"); }
    bool startAutoProxy(const QString &country, const QString &state, const QString &city,
                        const QString &zip, const QString &isp, const QString &startIp,
                        const QString &endIp) override
    {
        // All seven arguments are joined with commas, and empty ones keep their place. A country
        // of US and nothing else logs "startAutoProxy:US,,,,,,".
        m_log.record(
            "startAutoProxy",
            QStringList{country, state, city, zip, isp, startIp, endIp}.join(QLatin1Char(',')));
        return true;
    }
    bool stopAutoProxy() override { return m_log.record("stopAutoProxy"), true; }
    void changeProxyModel(int model) override
    {
        m_log.record("changeProxyModel", QString::number(model));
    }
    void startProgramProxyThread() override { m_log.record("startProgramProxyThread"); }
    QString createApiLink(const QString &country, const QString &, const QString &, const QString &,
                          const QString &, const QString &, const QString &, const QString &,
                          const QString &, const QString &) override
    {
        // Only the country is logged, and the link returned is always empty.
        m_log.record("createApiLink", country);
        return QString();
    }
    // Starting the API proxy always reports failure, and stopping it always reports success.
    bool startApiAutoProxy() override { return m_log.record("startApiAutoProxy"), false; }
    bool stopApiAutoProxy() override { return m_log.record("stopApiAutoProxy"), true; }

private:
    CallLog &m_log;
};

class RecordingProgramList : public ProgramList
{
public:
    explicit RecordingProgramList(CallLog &log) : m_log(log) {}

    void addAllProxyProgramToDriver() override { m_log.record("addAllProxyProgramToDriver"); }
    void delAllProxyProgramToDriver() override { m_log.record("delAllProxyProgramToDriver"); }
    // The "programList." prefix keeps this separate from RecordingProgramProxy's
    // autoCloseFilterProgram in the shared log.
    void autoCloseFilterProgram() override { m_log.record("programList.autoCloseFilterProgram"); }
    void autoRunAppWhenProxyChangeFunc() override { m_log.record("autoRunAppWhenProxyChangeFunc"); }
    void cancelDeferredRun() override { m_log.record("cancelDeferredRun"); }
    bool startProgramByName(const QString &name, const QString &parm) override
    {
        // Logged as "name|parm", e.g. "startProgramByName:app.exe|-x".
        return m_log.record("startProgramByName", name + QLatin1Char('|') + parm), true;
    }
    bool judgeProcessExist(const QString &name) override
    {
        // Every program is reported as not running.
        return m_log.record("judgeProcessExist", name), false;
    }
    void endProgramsThen(const QStringList &names, std::function<void()> then) override
    {
        // The names are joined with commas. The continuation runs before this returns, so the
        // calls it makes land right after this entry.
        m_log.record("endProgramsThen", names.join(QLatin1Char(',')));
        if (then)
            then();
    }

private:
    CallLog &m_log;
};

class RecordingBrowserTools : public BrowserTools
{
public:
    explicit RecordingBrowserTools(CallLog &log) : m_log(log) {}

    QString changeTimeZone(const QString &countryCode) override
    {
        // The result is always an empty string.
        m_log.record("changeTimeZone", countryCode);
        return QString();
    }
    bool readTimeZoneInfo() override { return m_log.record("readTimeZoneInfo"), true; }
    bool resetLocalTimeZone() override { return m_log.record("resetLocalTimeZone"), true; }
    bool startChromeProgram() override { return m_log.record("startChromeProgram"), true; }
    bool startFixefoxProgram(const QString &name, const QString &parm) override
    {
        // Logged as "name|parm", like startProgramByName.
        return m_log.record("startFixefoxProgram", name + QLatin1Char('|') + parm), true;
    }
    bool onlyClearBrowserCache() override { return m_log.record("onlyClearBrowserCache"), true; }
    void afterCacheDeletion(std::function<void()> then) override
    {
        // The call is recorded first, so whatever the continuation does appears after
        // "afterCacheDeletion".
        m_log.record("afterCacheDeletion");
        if (then)
            then();
    }

private:
    CallLog &m_log;
};

// The program's own line-list owners in place of any handed in.
inline void useRealLineLists(ControllerParts &p)
{
    // All four are cleared together, because parts() points every one of them at the same
    // RecordingLineLists.
    p.lineLists = nullptr;
    p.staticLines = nullptr;
    p.favoriteLines = nullptr;
    p.portChecks = nullptr;
}

// All of them over one log, ready to hand to a Controller.
struct RecordingParts
{
    // Declared first so it is built before the fakes that take a reference to it and destroyed
    // after them.
    CallLog log;
    RecordingListFiles listFiles{log};
    RecordingLineLists lineLists{log};
    RecordingServiceData serviceData{log};
    RecordingIspZipLists ispZipLists{log};
    RecordingPhoneRelay phoneRelay{log};
    RecordingProgramProxy programProxy{log};
    RecordingBrowserTools browserTools{log};
    RecordingProgramList programList{log};

    // The pointers refer to members of this object, so it must outlive the returned
    // ControllerParts and any Controller given them.
    ControllerParts parts()
    {
        ControllerParts p;
        p.listFiles = &listFiles;
        p.lineLists = &lineLists;
        // The same object fills each of the four slots through a different base.
        p.staticLines = &lineLists;
        p.favoriteLines = &lineLists;
        p.portChecks = &lineLists;
        p.serviceData = &serviceData;
        p.ispZipLists = &ispZipLists;
        p.phoneRelay = &phoneRelay;
        p.programProxy = &programProxy;
        p.browserTools = &browserTools;
        p.programList = &programList;
        return p;
    }
};
