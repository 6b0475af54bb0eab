#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class BindingIndex;
class PortTable;
class ProxyServerInfo;

// The local rules of binding: what a bind, a free, the expiry sweep and the counting do
// to the port table and the line lists, at the moment they happen (a bind is applied when
// its request is sent, before the engine answers). Plain code over the Controller's lists:
// no network, no files, no signals; the caller emits what the returned effects say.
//
// GUI thread only. Every line field is written through its setter, so views are told.
//
// The lookups go through a BindingIndex, so a bind costs the same at any number of ports.
// The owner of the lists passes a lasting one (Lists::index); without it each LocalBinding
// indexes the lists afresh, which is linear in their length.
class LocalBinding
{
public:
    // The lists the rules read and change; all of them belong to the caller.
    struct Lists
    {
        PortTable *ports = nullptr;
        QList<QObject *> *today = nullptr;           // proxyTodayServerInfoList
        const QList<QObject *> *catalogue = nullptr; // proxyServerInfoList
        const QList<QObject *> *favorites = nullptr; // favoriteProxyServerInfoList
        const QList<QObject *> *phones = nullptr;    // phoneInfoList (PhoneInfo)
        QList<QObject *> *extraction = nullptr;      // proxyServerInfoListForApi
        int programPort = 0;                         // portForProgrameProxy
        BindingIndex *index = nullptr;               // kept by the owner of the lists
    };

    // What a local bind did.
    struct BindEffects
    {
        // The line that took the port; null when no list holds the IP (nothing changed).
        ProxyServerInfo *line = nullptr;
        // The IP balance went down by one (a charged bind billed by IP count).
        bool ipNumsLowered = false;
        // A line was put at the front of the today list.
        bool todayListChanged = false;
        // The port is the program port (bindPortForProgramProxyStatus is due).
        bool programPort = false;
        // The ports in use that the line (or its IP) held before: the engine still carries
        // them, so they stay as they are here until the engine has freed them.
        QList<int> movedFrom;
    };

    struct Counts
    {
        int bound = 0;   // today lines with a bind port
        int invalid = 0; // of those, offline and not expired
    };

    struct SweepEffects
    {
        int released = 0;         // entries freed
        int removedFromToday = 0; // lines over a day old taken out of the today list
        int removedFromExtraction = 0;
    };

    explicit LocalBinding(const Lists &lists);
    LocalBinding(LocalBinding &&) noexcept;
    ~LocalBinding();
    const Lists &lists() const { return m_lists; }

    // The local part of a bind on `port` of the line with `ip` (dealAllAndTodayProxyList).
    // A charged bind (isNeedCharge) looks the line up in the catalogue, then the today
    // list, then the favourites, lowers ipNums by one when billing by IP count and it is
    // above 0, and moves a catalogue or favourite line to the front of the today list.
    // Without a charge only a today line is rebound, keeping its bind time. Either way
    // the port's entry (added in order when the table lacks one) links the line. Other
    // entries of the line or its IP that are in use stay so (movedFrom: the engine frees
    // them); unused ones let go of it.
    BindEffects applyBind(const QString &ip, int port, bool isNeedCharge, bool isAuthByIp,
                          qint64 now, int *ipNums) const;

    // Recounts the today lines with a bind port and stamps the invalid time of those that
    // went offline or expired (checkInvalidBindPort without the signals).
    Counts countBound(qint64 now) const;
    // The bound, offline, unexpired today lines in today order.
    QList<QObject *> invalidTodayLines() const;

    // Frees the listed ports (a comma-separated text of decimal numbers); an item that is
    // not a number matches nothing. Today lines holding a listed port lose it as well.
    void freeListedPorts(const QString &ports) const;
    // Every entry free. A line keeps its port only when it is the program port's; the
    // entries keep their lines, which a later charged bind treats as the previous line.
    void freeAll() const;

    // Ends the rotating bindings older than effectiveTime seconds (static lines never
    // expire here); a line over a day old also leaves the today list. The extraction list
    // loses its lines bound at least effectiveTime seconds ago.
    SweepEffects releaseExpired(qint64 now, int effectiveTime) const;

    // Takes back a bind that the engine refused: when `line` still holds `port`, the
    // entry is freed and the line unbound. It leaves the today list only when the refused
    // send put it there (addedToToday); a line listed before, a paid one sent again, stays.
    // False when the port has moved on (nothing is changed then).
    bool undoBind(ProxyServerInfo *line, int port, bool addedToToday) const;

    // "localIp:port\n" for every used entry but the program port's, in port order.
    QString copyAllText(const QString &localIp) const;

    // The label of the port range; the end is one past the last port (40000-40100).
    static QString portRangeLabel(int currentLanguage, int startPort, int portNum);

    // The first line of `list` with this IP, or null.
    static ProxyServerInfo *firstWithIp(const QList<QObject *> &list, const QString &ip);
    // The first today line with this IP, or null.
    ProxyServerInfo *todayLine(const QString &ip) const;

private:
    // The index, in step with the lists.
    BindingIndex &index() const;
    // The ports of the entries but `keepPort`'s in use by `line` or a line with `ip`; the
    // unused entries among them let go of their line, whose other lines lose that port.
    QList<int> movedAwayPorts(ProxyServerInfo *line, const QString &ip, int keepPort) const;
    void linkPhones(int port, ProxyServerInfo *line) const;

    Lists m_lists;
    std::unique_ptr<BindingIndex> m_ownIndex;
};
