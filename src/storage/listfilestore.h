#pragma once

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <memory>
#include <random>

#include "model/proxyipcoolingitem.h"
#include "storage/linerecord.h"
#include "storage/listchanges.h"
#include "storage/listfilehost.h"
#include "storage/listfiles.h"
#include "storage/listfilewriter.h"
#include "storage/listjournal.h"
#include "storage/savefile.h"
#include "storage/textcipher.h"

class Clock;
class EngineFlags;
struct Environment;
class ListFileHost;
class ProxyServerInfo;
class SessionFlags;
struct Settings;
class TextCipher;
class UserInfo;

// The line-list files, the other per-user files and the two reply caches in configDir.
// Token files hold one TextCipher token of compact JSON; "_notice.json" is plain. Every
// write goes through SaveFile (whole, renamed into place, owner-only); a failed write
// keeps the old file. A file that exists but does not parse is set aside before it could
// be overwritten. A user name that cannot name a file is never joined into a path.
//
// GUI thread, except the body of the ISP cache read, which runs on the global pool over
// copies of what it needs.
class ListFileStore : public QObject, public ListFiles
{
    Q_OBJECT
    Q_DISABLE_COPY(ListFileStore)

public:
    ListFileStore(const Environment &environment, const Settings &settings, SessionFlags &session,
                  const EngineFlags &engineFlags, const TextCipher &cipher, UserInfo &user,
                  ListFileHost &host, Clock &clock, QObject *parent = nullptr);
    ~ListFileStore() override;

    // ListFiles
    bool migrateOldTodayList() override;
    void readASNInfoByThread() override;
    void prepareRead(const QString &fileName, std::function<void()> then) override;
    void savePhoneInfoListOfReadUser() override;
    void readProgramList(const QString &fileName) override { readProgramListFile(fileName); }
    bool readTodayListInfo(const QString &fileName) override { return readTodayListFile(fileName); }
    bool readReadNoticeFromFile() override { return readReadNoticeFile(); }
    void readProxyIpCoolingList() override { readProxyIpCoolingFile(); }
    bool readStaticList() override { return readStaticListFile(); }
    bool readAutoProxyList() override { return readAutoProxyListFile(); }
    bool readPhoneInfoList() override { return readPhoneInfoListFile(); }
    bool readASNInfoV3() override;
    bool saveTodayList() override;
    bool saveStaticList() override;
    bool saveAutoProxyList() override;
    bool saveProxyIpCoolingList() override;
    bool saveTodayListSoon() override;
    void saveStaticListSoon() override;
    void saveProxyIpCoolingListSoon() override;
    void flushListSaves() override;
    bool saveReadNoticeToFile() override;
    bool saveASNInfo(const QJsonObject &reply) override;
    bool savePhoneInfoList() override;
    bool saveAreaList(const QJsonObject &reply) override;
    bool saveProgramList(const QString &fileName) override;
    bool readAreaList() override;

    // The readers with their results: true when the file could be opened, whatever its
    // content. fileName is the user name + the file's suffix.
    bool readTodayListFile(const QString &fileName);
    bool readStaticListFile();
    bool readAutoProxyListFile();
    bool readPhoneInfoListFile();
    bool readProgramListFile(const QString &fileName);
    bool readProxyIpCoolingFile();
    bool readReadNoticeFile();

    // The ISP cache read itself: the reply object of "kiv_isp.json", or an empty object
    // when the file is missing (*opened false) or is not a JSON object. Safe on any thread.
    static QJsonObject readASNInfoV3(const QString &configDir, const TextCipher &cipher,
                                     bool *opened = nullptr);

    // Whether the start-up ISP cache read is still under way.
    bool isAsnCacheReadRunning() const;

    // The pause after the last change before a coalesced save is written, and the bound
    // from the first change of a burst (milliseconds; 250 and 1000).
    void setSaveDelays(int quietMs, int boundMs);
    // Whether a coalesced save waits or a list file is being written.
    bool hasPendingSaves() const;

    // What a file may hold to be read: a line list holds every port bound at once (65,535,
    // at up to 860 bytes of record each, or that many of a usual size and as many again that
    // are no longer bound), the cooling list their IPs and those of the day; then the few
    // programs and phones of a user. A larger file is set aside unread, and a save of a list
    // that outgrew its file leaves out the entries no longer bound to a port, oldest first.
    static constexpr qint64 kLineListLimit = 96 * 1024 * 1024;
    static constexpr qint64 kCoolingListLimit = 16 * 1024 * 1024;
    static constexpr qint64 kSmallListLimit = 1024 * 1024;
    // Files up to this size are read on the GUI thread when their reader runs; larger ones
    // on the reader thread (the line and cooling lists only beyond kReadOnThreadSize, and
    // else on the GUI thread in an event-loop pass of their own).
    static constexpr qint64 kReadAheadSize = 256 * 1024;
    static constexpr qint64 kReadOnThreadSize = 2 * 1024 * 1024;

signals:
    void proxyClientMessage(QString msg);

private:
public:
    enum class ReadOutcome
    {
        Opened,    // read; `json` holds what parsed (null when nothing did)
        NotOpened, // missing, not a regular file, unreadable or too large
        Skipped,   // the user name cannot name a file
    };
    // A read done ahead, off the GUI thread, for the reader of its file to take.
    struct Prepared
    {
        QByteArray stamp; // the file as it was read (inode, size, change time)
        ReadOutcome outcome = ReadOutcome::NotOpened;
        QJsonDocument json;
        bool isArray = false;
        QList<ProxyServerInfo *> lines; // the line lists' lines, on the GUI thread's side
        bool sorted = false;            // today and history lines: latest bind first
        bool ruled = false;             // the reader's rules of each line applied
        bool hadLines = false;          // before those rules
        // Of ruled lines: the list as its reader hands it over when it reads alone, the
        // bound lines of a today list (two on one port already settled), the changes of the
        // list's next save and the today list's index, made by its owner.
        QList<QObject *> objects;
        QList<QObject *> bound;
        std::shared_ptr<ListChanges> changes;
        std::shared_ptr<ListFileHost::TodayListAhead> index;
        QList<ProxyIpCoolingItem> cooling;
        int coolingRead = 0; // before the prune
        bool pruned = false; // the cooling entries too old taken out, their IPs gathered
        QSet<QString> coolingIps;
        QList<QObject *> phones; // each with its line, when it has one
        int skippedPhones = 0;
        bool phonesMade = false;
    };

private:
    // Reads path; `cipher` deciphers the content first. Content that exists and does not
    // parse is set aside (NAME.damaged).
    // The file may hold what its kind allows (limitFor in the source).
    // `changes`: the file's change record is replayed onto it (the cooling list).
    ReadOutcome readJson(const QString &path, bool cipher, QJsonDocument *json,
                         bool changes = false);
    // The lines of a list file, built by the record rules; `isArray` tells whether the
    // content was a JSON array.
    // `sorted` (may be null) tells whether they come sorted by the reader's own rule.
    // `ruled` whether the reader's rules of each line were applied to them already (off the
    // GUI thread), `hadLines` whether the file held any line before those rules.
    // `ahead` (may be null) gets the read done ahead, when there was one.
    ReadOutcome readLines(const QString &path, LineRecord::Kind kind, qint64 now,
                          QList<ProxyServerInfo *> *lines, bool *isArray, bool *sorted = nullptr,
                          bool *ruled = nullptr, bool *hadLines = nullptr,
                          Prepared *ahead = nullptr);
    // What a reader of path can take from a read done ahead, if the file is unchanged.
    bool takePrepared(const QString &path, Prepared *prepared);
    void dropPrepared();
    // Deletes the objects of a read done ahead that no reader took.
    static void deletePrepared(const Prepared &prepared);
    LineRecord::CountryNames countryNames(LineRecord::Kind kind) const;
    // The per-user path for a suffix; empty (with a log line) when the name is not usable.
    QString userPath(const QString &suffix) const;
    // Writes bytes through SaveFile; on failure emits `failureText` + the reason when
    // it is not empty.
    bool writeFile(const QString &path, const QByteArray &bytes, const QString &failureText);
    QByteArray tokenOf(const QJsonDocument &doc) const;
    bool isLinkable(const ProxyServerInfo &line, qint64 now) const;
    // Links the port table anew: every bound line of `lines` gets its port entry and every
    // other entry is unlinked. A port held by two lines stays with the later bind time, the
    // other line is unbound (unless `settled`: done already).
    void linkTodayLines(const QList<QObject *> &lines, qint64 now, bool settled = false);
    bool writePhoneList(const QString &userName);

    // The lists whose saves are coalesced, and the list files the writer writes.
    enum SavedList
    {
        TodaySave,
        StaticSave,
        CoolingSave,
        HistorySave, // written at once, never coalesced
        kSavedLists,
    };
    void requestSave(SavedList list, const QString &suffix);
    // Hands every waiting save to the writer (the lists held by an engine stop excepted).
    void writePendingSaves();
    // Hands one list's write of `path` to the writer, its bytes taken from the list now;
    // with `wait`, blocks until it is written and returns whether it was.
    bool writeList(SavedList list, const QString &path, bool wait);
    bool isHeldByStop(SavedList list) const;
    // The changes of a line list since its save, and the file they are written to.
    ListChanges &changesOf(SavedList list);
    void resetChanges(SavedList list);
    // Hands the lines whose records the watch noted to the lists that hold them.
    void takeNotedLines();
    static void recordWatch(quint64 mark, ProxyServerInfo *line, bool destroyed);
    void deleteOldTodayListWhenSaved(const QList<QObject *> &written);
    void applyAsnCache(const QJsonObject &reply);

    const Environment &m_environment;
    const Settings &m_settings;
    SessionFlags &m_session;
    const EngineFlags &m_engineFlags;
    const TextCipher &m_cipher;
    UserInfo &m_user;
    ListFileHost &m_host;
    Clock &m_clock;

    QHash<QString, Prepared> m_prepared; // by path
    QThreadPool m_readPool;
    // The user the phone list was read for in this run; only that user's file is saved.
    QString m_phoneListReadFor;
    bool m_phoneListRead = false;
    // The lines of the old user-less today list, until a user's save holds them.
    QList<QPointer<QObject>> m_migratedLines;
    bool m_oldTodayListPending = false;
    QFutureWatcher<QJsonObject> *m_asnWatcher = nullptr;

    // A coalesced save waiting for its burst to end, with the path it was asked for (the
    // user of the lists then, whatever the name is when it is written).
    struct PendingSave
    {
        bool waiting = false;
        QString path;
    };
    PendingSave m_pending[kSavedLists];
    QTimer m_saveTimer;
    QElapsedTimer m_burst; // since the first change of the waiting saves
    ListChanges m_todayChanges{false};
    ListChanges m_staticChanges{true};
    ListChanges m_historyChanges{false};
    bool m_coolingReplace = true;
    int m_nextCoolingId = 0;
    std::shared_ptr<ListJournal> m_journals[kSavedLists];
    quint64 m_mark = 0; // this store's mark on the lines it keeps the records of
    QSet<ProxyServerInfo *> m_noted;
    int m_quietMs = 250;
    int m_boundMs = 1000;
    bool m_writeFailed[kSavedLists] = {}; // the last write of that list failed
    ListFileWriter m_writer;
};
