#pragma once

#include <QList>
#include <QObject>
#include <QString>

class ProxyServerInfo;

// The seven texts of a today or favourite search, in the order the filter bar sends them.
// Empty texts match every line; an empty start and end address leave the range open.
struct TodaySearchFilter
{
    QString country;
    QString state;
    QString city;
    QString postal;
    QString isp;
    QString startip;
    QString endip;

    bool operator==(const TodaySearchFilter &other) const;
};

// Header sorts, fixed sorts and the today/favourite search over lists of ProxyServerInfo.
// Everything works on the caller's list in place and sends nothing; GUI thread.
//
// Each key is read once per line into a small array that std::sort orders (a text key
// with its first characters packed into a number, so most comparisons read no text); a
// descending order swaps the arguments of the same comparison, so the order stays strict
// and weak in both directions (equal keys never make a sort run past its range). Elements that
// are not ProxyServerInfo compare as equal to everything: they keep their places and the
// lines are sorted among the remaining places.
class LineSort
{
public:
    // Which keys a header sort accepts: the line list takes the place and address keys,
    // the user's lists (today, favourites) those and the binding keys.
    enum class KeySet
    {
        LineList,
        UserList,
    };

    // Sorts by a header key ("ip", "ping", "country", "city", "zip", "isp", "state"; for
    // the user's lists also "bindTime", "bindPort", "online", "useable"). For "ip" isDesc
    // true sorts descending; for every other key isDesc true sorts ascending. A key
    // outside the set leaves the list as it is and returns false.
    static bool sortByHeader(QList<QObject *> &list, bool isDesc, const QString &type, KeySet keys);
    // The today sort: sortByHeader, then the lines that pass `filter` in the new order, at
    // most `limit` of them (negative: no limit), as search() gives them, in one walk over
    // the lines instead of two.
    static QList<QObject *> sortAndSearch(QList<QObject *> &list, bool isDesc, const QString &type,
                                          KeySet keys, const TodaySearchFilter &filter, int limit);

    // The fixed sorts of the list readers and reply handlers; each returns the sorted list.
    // Latest bind first.
    static QList<QObject *> todaySortByBindTime(QList<QObject *> &list);
    static QList<QObject *> favoriteSortByBindTime(QList<QObject *> &list);
    // Earliest expiry first.
    static QList<QObject *> sortAllStaticProxyListByIpExpireTime(QList<QObject *> &list);

    // The address value of a text: exactly four parts at ".", each read as a decimal
    // number (0 when it is not one), packed as (a << 24) | (b << 16) | (c << 8) | d in 32
    // bits, so a part above 255 spills into its neighbour. Any other text is 0.
    static quint32 ipValue(const QString &text);

    // The search's own adjustments: an open end of the address range is closed with
    // 0.0.0.0 or 255.255.255.255, and a country label is cut to its two-letter code.
    static TodaySearchFilter searchFilter(const QString &country, const QString &state,
                                          const QString &city, const QString &postal,
                                          const QString &isp, const QString &startip,
                                          const QString &endip);

    // Whether a line passes the filter: every text contained in its field, exact case,
    // and, unless both addresses are empty, its address inside the range.
    static bool passes(const ProxyServerInfo &line, const TodaySearchFilter &filter);

    // The lines of `list` that pass, in list order, at most `limit` of them (negative:
    // no limit).
    static QList<QObject *> search(const QList<QObject *> &list, const TodaySearchFilter &filter,
                                   int limit = -1);

    // The number of lines a today sort shows: the text read as a decimal integer, 0 when
    // it is not one.
    static int showNumber(const QString &number);
};
