#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>

// The line-list files and the other per-user files and caches. The readers fill the
// lists of their owners; the savers return true when the file was written.
class ListFiles
{
public:
    virtual ~ListFiles() = default;

    // Start-up.
    virtual bool migrateOldTodayList() = 0; // "todayList.json" of a version without users
    virtual void readASNInfoByThread() = 0; // the ISP cache, on a worker task

    // Sign-in, in the order it calls them; fileName is the user name + the file's suffix.
    // Before each read the sign-in prepares it: a large file is read, deciphered and parsed
    // off the GUI thread, and `then` runs on the GUI thread once the read can take what was
    // read there (a middling one: in an event-loop pass of its own); for a small or
    // missing file `then` runs at once.
    virtual void prepareRead(const QString &fileName, std::function<void()> then) = 0;
    // The readers of the lists return true when the file could be opened, whatever its
    // content.
    virtual void savePhoneInfoListOfReadUser() = 0;
    virtual void readProgramList(const QString &fileName) = 0;
    virtual bool readTodayListInfo(const QString &fileName) = 0;
    virtual bool readReadNoticeFromFile() = 0;
    virtual void readProxyIpCoolingList() = 0;
    virtual bool readStaticList() = 0;
    virtual bool readAutoProxyList() = 0;
    virtual bool readPhoneInfoList() = 0;
    // The ISP cache read on the calling thread, applied as the worker task's result is;
    // true when the file could be opened.
    virtual bool readASNInfoV3() = 0;

    virtual bool saveTodayList() = 0;
    virtual bool saveStaticList() = 0;
    virtual bool saveAutoProxyList() = 0;
    virtual bool saveProxyIpCoolingList() = 0;
    // The saves of the lists that binds change, coalesced: a burst of changes writes each
    // list once, after a short pause or within a short bound from the first change, off the
    // GUI thread. The today save returns false while the last write of that file failed.
    virtual bool saveTodayListSoon() = 0;
    virtual void saveStaticListSoon() = 0;
    virtual void saveProxyIpCoolingListSoon() = 0;
    // Writes what those saves still hold and waits until every list file is written: before
    // an engine stop empties the lists, at sign-out, before a sign-in reads, at shut-down.
    virtual void flushListSaves() = 0;
    // The read notice ids ("_notice.json"), after each change of them.
    virtual bool saveReadNoticeToFile() = 0;
    // The ISP cache ("kiv_isp.json"), with the whole reply of a network ISP list.
    virtual bool saveASNInfo(const QJsonObject &reply) = 0;
    // Shut-down.
    virtual bool savePhoneInfoList() = 0;
    // The area cache, with the whole reply.
    virtual bool saveAreaList(const QJsonObject &reply) = 0;

    // The program list, after each change of it (creates configDir when it is missing).
    virtual bool saveProgramList(const QString &fileName) = 0;
    // The area cache ("areaList.json"), handed to the area handler as a cached reply.
    virtual bool readAreaList() = 0;
};
