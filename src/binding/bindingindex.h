#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

#include <memory>

#include "storage/listfilehost.h"

class ProxyServerInfo;

// Lookups of the binding rules over the line lists without walking them: the first line
// of the catalogue, the favourites or the today list with an IP, the first today line on a
// port, whether a line is listed today, and the bound and invalid counts of the today list.
//
// The lists belong to others and any code may replace or edit them. The index keeps a
// shallow copy of each list it indexed: Qt's implicit sharing keeps the copy sharing the
// list's data exactly until somebody changes the list, so `sync` sees in constant time
// whether a list changed and indexes a changed one again in one pass. The binding rules
// edit the today list through `prependToday` and `removeFromToday`, which keep the index
// in step without a pass. The fields of today lines that the lookups and the counts read
// (bind port, online, expired, invalid time) are followed whoever writes them: through the
// lines' binding watch, by a mark of this index's own (the change signals for a line that
// another index marked). A line's IP never changes once it is listed.
//
// GUI thread only.
class BindingIndex
{
    Q_DISABLE_COPY(BindingIndex)

public:
    struct Counts
    {
        int bound = 0;   // today lines with a bind port
        int invalid = 0; // of those, offline and not expired
    };

    BindingIndex();
    ~BindingIndex();

    // Brings the index in step with the lists (null lists are empty).
    void sync(const QList<QObject *> *catalogue, const QList<QObject *> *favorites,
              QList<QObject *> *today);

    ProxyServerInfo *firstInCatalogue(const QString &ip) const;
    ProxyServerInfo *firstInFavorites(const QString &ip) const;
    ProxyServerInfo *firstInToday(const QString &ip) const;
    // The first today line whose bind port is `port` (not 0).
    ProxyServerInfo *firstInTodayOnPort(int port) const;
    // Every today line whose bind port is `port`.
    QVector<ProxyServerInfo *> todayOnPort(int port) const;
    bool inToday(const QObject *line) const { return m_today.lines.contains(line); }

    // The index of a today list made ahead, off the GUI thread, over lines that nothing else
    // sees yet (it reads only them); adoptToday takes it with the list it was made for.
    static std::shared_ptr<ListFileHost::TodayListAhead> indexAhead(const QList<QObject *> &today);
    void adoptToday(QList<QObject *> *today, std::shared_ptr<ListFileHost::TodayListAhead> ahead);

    // Edits of the synced today list.
    void prependToday(ProxyServerInfo *line);
    // Removes the first occurrence; false when the list lacks the line.
    bool removeFromToday(ProxyServerInfo *line);

    // The counts, after stamping the invalid time of the bound today lines that changed
    // since the last count: 0 for an online unexpired line, now for an offline or expired
    // line without one. Over the whole list that is what a full recount would write.
    Counts count(qint64 now);

private:
    struct TodayAhead;
    struct TodayLine
    {
        qint64 order = 0; // list order of the first occurrence: smaller is nearer the front
        int copies = 0;
        int port = 0; // the bind port it is indexed under
        bool invalid = false;
        bool toStamp = false; // waits in m_toStamp
    };

    // What the today index holds of the lines, apart from the watch of them.
    struct TodayData
    {
        QHash<const QObject *, TodayLine> lines;
        QMultiHash<QString, ProxyServerInfo *> byIp;
        QMultiHash<int, ProxyServerInfo *> byPort;
        qint64 frontOrder = 0; // the order of the line nearest the front, and of the last
        qint64 backOrder = -1;
        int bound = 0;
        int invalid = 0;
        // Today lines to look at on the next count (a line may have left the list since).
        QVector<ProxyServerInfo *> toStamp;

        // Adds a line; false when it was listed already.
        bool add(ProxyServerInfo *line, qint64 order);
        void place(ProxyServerInfo *line, TodayLine &entry, int sign);
        void queueStamp(ProxyServerInfo *line, TodayLine &entry);
        void index(const QList<QObject *> &list);
    };

    static QHash<QString, ProxyServerInfo *> byIp(const QList<QObject *> &list);
    void indexToday();
    // The synced list grown at its front or its back only: indexes the lines added.
    bool extendToday();
    void clearToday();
    void addToday(ProxyServerInfo *line, qint64 order);
    void watch(ProxyServerInfo *line);
    void forgetToday(ProxyServerInfo *line);
    void lineChanged(ProxyServerInfo *line);
    // The index that gave `mark`, if it still indexes by it.
    static void dispatch(quint64 mark, ProxyServerInfo *line);
    void takeNewMark();
    template <typename Key>
    ProxyServerInfo *frontmost(const QMultiHash<Key, ProxyServerInfo *> &lines,
                               const Key &key) const;

    QList<QObject *> m_catalogueSeen;
    const QList<QObject *> *m_catalogueList = nullptr;
    QHash<QString, ProxyServerInfo *> m_catalogue;
    QList<QObject *> m_favoritesSeen;
    const QList<QObject *> *m_favoritesList = nullptr;
    QHash<QString, ProxyServerInfo *> m_favorites;

    QList<QObject *> m_todaySeen;
    QList<QObject *> *m_todayList = nullptr;
    bool m_todayIndexed = false;
    TodayData m_today;
    bool m_stamping = false;
    // Receives the change signals of the today lines; replaced to drop them all at once.
    std::unique_ptr<QObject> m_watcher;
    // The mark of the lines indexed now; a new one drops the watch of them all at once.
    quint64 m_mark = 0;
};
