#include "binding/linesort.h"

#include <QStringList>
#include <QVector>

#include <algorithm>
#include <vector>

#include "model/proxyserverinfo.h"
#include "service/areacatalogue.h"

bool TodaySearchFilter::operator==(const TodaySearchFilter &other) const
{
    return country == other.country && state == other.state && city == other.city &&
           postal == other.postal && isp == other.isp && startip == other.startip &&
           endip == other.endip;
}

// The texts of a line that the sorts and the search read, by reference: a walk over tens of
// thousands of lines would otherwise copy each (a reference count up and down).
class LineSortFields
{
public:
    static const QString &ip(const ProxyServerInfo &l) { return l.m_ip; }
    static const QString &country(const ProxyServerInfo &l) { return l.m_country; }
    static const QString &city(const ProxyServerInfo &l) { return l.m_city; }
    static const QString &zip(const ProxyServerInfo &l) { return l.m_zip; }
    static const QString &isp(const ProxyServerInfo &l) { return l.m_isp; }
    static const QString &state(const ProxyServerInfo &l) { return l.m_state; }
};

namespace {

// A text key: its first four UTF-16 code units packed into one number, the first in the
// highest bits (0 past the end), and the text itself, which the lines outlive. Most
// comparisons end on the numbers, without a visit to either text; equal numbers compare
// the lengths when both texts fit in them (a country code), else the whole texts. The
// order is QString's: code unit by code unit, a text before the longer ones it begins.
struct TextKey
{
    explicit TextKey(const QString &text) : data(text.constData()), size(text.size())
    {
        for (int i = 0; i < 4; ++i)
            prefix = prefix << 16 | (i < size ? data[i].unicode() : 0u);
    }
    bool operator<(const TextKey &other) const
    {
        if (prefix != other.prefix)
            return prefix < other.prefix;
        if (size <= 4 && other.size <= 4)
            return size < other.size;
        return QStringView(data, size) < QStringView(other.data, other.size);
    }

    quint64 prefix = 0;
    const QChar *data;
    int size;
};

bool contains(const QString &field, const QString &text)
{
    // A search text is often a whole field (a country code): no search for it then.
    if (text.size() >= field.size())
        return text.isEmpty() || text == field;
    return field.contains(text, Qt::CaseSensitive);
}

// The line of an element: an exact test of the class first, which is what a list holds,
// before the walk up the class tree (a search and a sort visit every line).
ProxyServerInfo *lineOf(QObject *object)
{
    if (object && object->metaObject() == &ProxyServerInfo::staticMetaObject)
        return static_cast<ProxyServerInfo *>(object);
    return qobject_cast<ProxyServerInfo *>(object);
}

// The filter with its range read once for a walk over many lines.
struct PreparedFilter
{
    explicit PreparedFilter(const TodaySearchFilter &f)
        : filter(f), ranged(!f.startip.isEmpty() || !f.endip.isEmpty()),
          start(LineSort::ipValue(f.startip)), end(LineSort::ipValue(f.endip))
    {
    }

    bool passes(const ProxyServerInfo &line) const
    {
        using F = LineSortFields;
        if (!contains(F::country(line), filter.country) ||
            !contains(F::state(line), filter.state) || !contains(F::city(line), filter.city) ||
            !contains(F::zip(line), filter.postal) || !contains(F::isp(line), filter.isp))
            return false;
        if (!ranged)
            return true;
        const quint32 ip = LineSort::ipValue(F::ip(line));
        return start <= ip && ip <= end;
    }

    const TodaySearchFilter &filter;
    bool ranged;
    quint32 start;
    quint32 end;
};

// The lines of a today sort that pass its filter, in their new order, at most `limit`
// of them (negative: no limit).
struct Shown
{
    const PreparedFilter &filter;
    int limit;
    QList<QObject *> found;
};

// Sorts the ProxyServerInfo elements of `list` by key(line) among their own places. With
// `shown`, the filter is tested in the same walk over the lines (each line is visited for
// its key anyway) and the lines that pass are collected in their sorted order.
template <typename Key, typename KeyOf>
void sortLines(QList<QObject *> &list, bool descending, KeyOf keyOf, Shown *shown)
{
    struct Item
    {
        Key key;
        QObject *object;
        bool passes;
    };
    std::vector<Item> items;
    items.reserve(size_t(list.size()));
    std::vector<int> places;
    bool allLines = true;
    for (int i = 0; i < list.size(); ++i) {
        QObject *object = list.at(i);
        ProxyServerInfo *line = lineOf(object);
        if (!line) {
            allLines = false;
            continue;
        }
        items.push_back(Item{keyOf(*line), object, shown && shown->filter.passes(*line)});
        places.push_back(i);
    }
    if (descending)
        std::sort(items.begin(), items.end(),
                  [](const Item &a, const Item &b) { return b.key < a.key; });
    else
        std::sort(items.begin(), items.end(),
                  [](const Item &a, const Item &b) { return a.key < b.key; });
    if (allLines) {
        auto it = list.begin();
        for (const Item &item : items)
            *it++ = item.object;
    } else {
        for (size_t k = 0; k < items.size(); ++k)
            list[places[k]] = items[k].object;
    }
    if (!shown || shown->limit == 0)
        return;
    // The lines take their places in the order of `items`, so that is the list's order
    // of the lines that pass.
    for (const Item &item : items) {
        if (!item.passes)
            continue;
        shown->found.append(item.object);
        if (shown->limit > 0 && shown->found.size() >= shown->limit)
            break;
    }
}

void sortByText(QList<QObject *> &list, bool descending,
                const QString &(*field)(const ProxyServerInfo &), Shown *shown)
{
    sortLines<TextKey>(
        list, descending, [field](const ProxyServerInfo &line) { return TextKey(field(line)); },
        shown);
}

void sortByInt(QList<QObject *> &list, bool descending, int (ProxyServerInfo::*getter)() const,
               Shown *shown = nullptr)
{
    sortLines<int>(
        list, descending, [getter](const ProxyServerInfo &line) { return (line.*getter)(); },
        shown);
}

bool isUseable(const ProxyServerInfo &line)
{
    return !line.getIsExpired() && line.getBindTime() > 0;
}

// The header sort of `type`, and with `shown` the lines that pass its filter; false for a
// key outside the set, which leaves the list as it is and collects nothing.
bool sortByKey(QList<QObject *> &list, bool isDesc, const QString &type, LineSort::KeySet keys,
               Shown *shown)
{
    // "ip" sorts descending on true; the other keys ascending on true.
    if (type == QLatin1String("ip")) {
        sortByText(list, isDesc, &LineSortFields::ip, shown);
        return true;
    }
    const bool descending = !isDesc;
    if (type == QLatin1String("ping"))
        sortByInt(list, descending, &ProxyServerInfo::getPing, shown);
    else if (type == QLatin1String("country"))
        sortByText(list, descending, &LineSortFields::country, shown);
    else if (type == QLatin1String("city"))
        sortByText(list, descending, &LineSortFields::city, shown);
    else if (type == QLatin1String("zip"))
        sortByText(list, descending, &LineSortFields::zip, shown);
    else if (type == QLatin1String("isp"))
        sortByText(list, descending, &LineSortFields::isp, shown);
    else if (type == QLatin1String("state"))
        sortByText(list, descending, &LineSortFields::state, shown);
    else if (keys != LineSort::KeySet::UserList)
        return false;
    else if (type == QLatin1String("bindTime"))
        sortByInt(list, descending, &ProxyServerInfo::getBindTime, shown);
    else if (type == QLatin1String("bindPort"))
        sortByInt(list, descending, &ProxyServerInfo::getBindPort, shown);
    else if (type == QLatin1String("online"))
        sortLines<bool>(
            list, descending, [](const ProxyServerInfo &line) { return line.getOnLine(); }, shown);
    else if (type == QLatin1String("useable"))
        sortLines<bool>(list, descending, isUseable, shown);
    else
        return false;
    return true;
}

} // namespace

bool LineSort::sortByHeader(QList<QObject *> &list, bool isDesc, const QString &type, KeySet keys)
{
    return sortByKey(list, isDesc, type, keys, nullptr);
}

QList<QObject *> LineSort::sortAndSearch(QList<QObject *> &list, bool isDesc, const QString &type,
                                         KeySet keys, const TodaySearchFilter &filter, int limit)
{
    const PreparedFilter prepared(filter);
    Shown shown{prepared, limit, {}};
    if (!sortByKey(list, isDesc, type, keys, &shown))
        return search(list, filter, limit);
    return shown.found;
}

QList<QObject *> LineSort::todaySortByBindTime(QList<QObject *> &list)
{
    sortByInt(list, true, &ProxyServerInfo::getBindTime);
    return list;
}

QList<QObject *> LineSort::favoriteSortByBindTime(QList<QObject *> &list)
{
    sortByInt(list, true, &ProxyServerInfo::getBindTime);
    return list;
}

QList<QObject *> LineSort::sortAllStaticProxyListByIpExpireTime(QList<QObject *> &list)
{
    sortByInt(list, false, &ProxyServerInfo::getExpireTime);
    return list;
}

quint32 LineSort::ipValue(const QString &text)
{
    // The common text, four runs of digits between dots, read in one pass; anything else
    // (other characters, a part beyond 32 bits) by the general rule below.
    {
        quint32 value = 0;
        quint64 part = 0;
        int parts = 0;
        int digits = 0;
        bool plain = true;
        for (const QChar c : text) {
            const ushort u = c.unicode();
            if (u >= '0' && u <= '9') {
                part = part * 10 + (u - '0');
                if (++digits > 10 || part > 0xffffffffull) {
                    plain = false;
                    break;
                }
            } else if (u == '.' && digits > 0 && parts < 3) {
                value |= quint32(part) << (8 * (3 - parts));
                ++parts;
                part = 0;
                digits = 0;
            } else {
                plain = false;
                break;
            }
        }
        if (plain && parts == 3 && digits > 0)
            return value | quint32(part);
    }
    const QVector<QStringRef> parts = text.splitRef(QLatin1Char('.'));
    if (parts.size() != 4)
        return 0;
    quint32 value = 0;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const quint32 part = parts.at(i).toUInt(&ok, 10);
        // Shifts in 32 bits: a part above 255 overlaps its neighbour's bits.
        if (ok)
            value |= part << (8 * (3 - i));
    }
    return value;
}

TodaySearchFilter LineSort::searchFilter(const QString &country, const QString &state,
                                         const QString &city, const QString &postal,
                                         const QString &isp, const QString &startip,
                                         const QString &endip)
{
    TodaySearchFilter filter{
        AreaCatalogue::cutCountry(country), state, city, postal, isp, startip, endip};
    if (filter.startip.isEmpty() && !filter.endip.isEmpty())
        filter.startip = QStringLiteral("0.0.0.0");
    else if (!filter.startip.isEmpty() && filter.endip.isEmpty())
        filter.endip = QStringLiteral("255.255.255.255");
    return filter;
}

bool LineSort::passes(const ProxyServerInfo &line, const TodaySearchFilter &filter)
{
    return PreparedFilter(filter).passes(line);
}

QList<QObject *> LineSort::search(const QList<QObject *> &list, const TodaySearchFilter &filter,
                                  int limit)
{
    QList<QObject *> found;
    if (limit == 0)
        return found;
    const PreparedFilter prepared(filter);
    for (QObject *object : list) {
        ProxyServerInfo *line = lineOf(object);
        if (!line || !prepared.passes(*line))
            continue;
        found.append(object);
        if (limit > 0 && found.size() >= limit)
            break;
    }
    return found;
}

int LineSort::showNumber(const QString &number)
{
    bool ok = false;
    const int n = number.toInt(&ok, 10);
    return ok ? n : 0;
}
