// Header sorts, fixed sorts and the today/favourite searches: the plain rules (LineSort)
// and the Controller's operations over its lists.
#include <QtTest>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "binding/linesort.h"
#include "core/controller.h"
#include "model/proxyserverinfo.h"
#include "storage/textcipher.h"
#include "testenv.h"

namespace {

// Builds a QStringList from UTF-8 literals, so each expected IP order or filter row fits on one
// line.
QStringList texts(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list << QString::fromUtf8(item);
    return list;
}

// Lines with the fields the sorts and filters read, owned by the test.
class Lines
{
public:
    // Each line is owned by m_lines and lives as long as this Lines object. Its raw pointer goes
    // into list, the QList<QObject *> shape that LineSort and the Controller take, and list keeps
    // insertion order until a sort rearranges it.
    ProxyServerInfo *add(const QString &ip)
    {
        m_lines.push_back(std::make_unique<ProxyServerInfo>());
        ProxyServerInfo *line = m_lines.back().get();
        line->setIp(ip);
        list.append(line);
        return line;
    }
    // Lines with an IP and a text field each, from "ip|country|state|city|zip|isp" rows.
    void addRows(const QStringList &rows)
    {
        for (const QString &row : rows) {
            const QStringList f = row.split(QLatin1Char('|'));
            ProxyServerInfo *line = add(f.value(0));
            line->setCountry(f.value(1));
            line->setState(f.value(2));
            line->setCity(f.value(3));
            line->setZip(f.value(4));
            line->setIsp(f.value(5));
        }
    }

    // This is the view under test: sorts reorder it in place. Tests may also append plain QObjects
    // or nullptr to it, which m_lines does not own.
    QList<QObject *> list;

private:
    // Owns every line made by add; list only points into these.
    std::vector<std::unique_ptr<ProxyServerInfo>> m_lines;
};

// Reads back the order of a list as IPs. Anything that is not a ProxyServerInfo, nullptr included,
// shows as "(other)" so its position can be checked too.
QStringList ipsOf(const QList<QObject *> &list)
{
    QStringList ips;
    for (QObject *object : list) {
        auto *line = qobject_cast<ProxyServerInfo *>(object);
        ips << (line ? line->getIp() : QStringLiteral("(other)"));
    }
    return ips;
}

// The integer key a header sort compares, for the order checks.
qint64 keyOf(const ProxyServerInfo &line, const QString &type)
{
    // Reads the numeric key of a header sort without going through LineSort, so the order checks
    // have their own reference; -1 marks a key that is not numeric. For "useable", a line counts 1
    // only when it is not expired and has a bind time above 0. For example, an expired line with
    // bind time 200 gives 0.
    if (type == QLatin1String("ping"))
        return line.getPing();
    if (type == QLatin1String("bindTime"))
        return line.getBindTime();
    if (type == QLatin1String("bindPort"))
        return line.getBindPort();
    if (type == QLatin1String("online"))
        return line.getOnLine();
    if (type == QLatin1String("useable"))
        return !line.getIsExpired() && line.getBindTime() > 0;
    return -1;
}

QString textOf(const ProxyServerInfo &line, const QString &type)
{
    // Any type not listed here falls through to the state, so callers check kTextKeys before
    // calling this.
    if (type == QLatin1String("ip"))
        return line.getIp();
    if (type == QLatin1String("country"))
        return line.getCountry();
    if (type == QLatin1String("city"))
        return line.getCity();
    if (type == QLatin1String("zip"))
        return line.getZip();
    if (type == QLatin1String("isp"))
        return line.getIsp();
    return line.getState();
}

// These keys are compared as text. The order checks choose textOf or keyOf by whether the type is
// in this list.
const QStringList kTextKeys = texts({"ip", "country", "city", "zip", "isp", "state"});

} // namespace

// Each _data slot feeds its rows to the slot of the same name without the suffix.
class TestLineSort : public QObject
{
    Q_OBJECT

private slots:
    void headerSorts_data();
    void headerSorts();
    void everyKeyOverManyEqualKeys_data();
    void everyKeyOverManyEqualKeys();
    void textKeysOrderAsTexts();
    void otherObjectsKeepTheirPlaces();
    void todaySortShowsTheSearchOfTheSortedList();
    void fixedSorts();
    void ipValue_data();
    void ipValue();
    void searchFilter_data();
    void searchFilter();
    void todaySearchAndSort_data();
    void todaySearchAndSort();
    void todaySortFiltersWithTheLastSearch();
    void favouriteSearchKeepsNoFilter();
    void lineListSort();
};

void TestLineSort::headerSorts_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("isDesc");
    QTest::addColumn<bool>("userList");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("order"); // IPs after the sort

    // Lines: 10.0.0.1 ping 50 US bound at 300 on 40002, online;
    //        9.9.9.9 ping 20 DE bound at 100 on 40001, offline;
    //        10.0.0.10 ping 90 de unbound (bind time 0), online;
    //        10.0.0.9 ping 70 UT bound at 200 on 40003, expired, online.
    const QStringList asGiven = texts({"10.0.0.1", "9.9.9.9", "10.0.0.10", "10.0.0.9"});
    QTest::newRow("ip true: descending text order")
        << "ip" << true << false << true << texts({"9.9.9.9", "10.0.0.9", "10.0.0.10", "10.0.0.1"});
    QTest::newRow("ip false: ascending, 10.0.0.10 before 10.0.0.9")
        << "ip" << false << false << true
        << texts({"10.0.0.1", "10.0.0.10", "10.0.0.9", "9.9.9.9"});
    QTest::newRow("ping true: smallest first")
        << "ping" << true << false << true
        << texts({"9.9.9.9", "10.0.0.1", "10.0.0.9", "10.0.0.10"});
    QTest::newRow("ping false: largest first")
        << "ping" << false << false << true
        << texts({"10.0.0.10", "10.0.0.9", "10.0.0.1", "9.9.9.9"});
    // Exact case: upper-case letters sort before lower-case ones.
    QTest::newRow("country true: code units")
        << "country" << true << false << true
        << texts({"9.9.9.9", "10.0.0.1", "10.0.0.9", "10.0.0.10"});
    // An unknown key, an empty key and a key of the other key set all return false and leave the
    // order as given. bindTime is accepted only with KeySet::UserList.
    QTest::newRow("iso: unchanged") << "iso" << true << false << false << asGiven;
    QTest::newRow("empty key: unchanged") << "" << false << true << false << asGiven;
    QTest::newRow("bindTime on the line list: unchanged")
        << "bindTime" << true << false << false << asGiven;
    QTest::newRow("bindTime true: earliest first")
        << "bindTime" << true << true << true
        << texts({"10.0.0.10", "9.9.9.9", "10.0.0.9", "10.0.0.1"});
    QTest::newRow("bindTime false: latest first")
        << "bindTime" << false << true << true
        << texts({"10.0.0.1", "10.0.0.9", "9.9.9.9", "10.0.0.10"});
    QTest::newRow("bindPort true: lowest first")
        << "bindPort" << true << true << true
        << texts({"10.0.0.10", "9.9.9.9", "10.0.0.1", "10.0.0.9"});
    QTest::newRow("online true: offline first")
        << "online" << true << true << true << texts({"9.9.9.9"});
    QTest::newRow("useable true: unusable first")
        << "useable" << true << true << true << texts({"10.0.0.10", "10.0.0.9"});
    QTest::newRow("useable false: usable first")
        << "useable" << false << true << true << texts({"10.0.0.1", "9.9.9.9"});
    // Key names are matched with exact case: "Ping" is refused.
    QTest::newRow("Ping: keys are exact") << "Ping" << true << true << false << asGiven;
}

void TestLineSort::headerSorts()
{
    QFETCH(QString, type);
    QFETCH(bool, isDesc);
    QFETCH(bool, userList);
    QFETCH(bool, accepted);
    QFETCH(QStringList, order);

    // Setters left out keep what a new ProxyServerInfo starts with. The rows read that as online,
    // not expired, and bind time and port 0 for 10.0.0.10.
    Lines lines;
    ProxyServerInfo *a = lines.add(QStringLiteral("10.0.0.1"));
    a->setPing(50);
    a->setCountry(QStringLiteral("US"));
    a->setBindTime(300);
    a->setBindPort(40002);
    ProxyServerInfo *b = lines.add(QStringLiteral("9.9.9.9"));
    b->setPing(20);
    b->setCountry(QStringLiteral("DE"));
    b->setBindTime(100);
    b->setBindPort(40001);
    b->setOnLine(false);
    ProxyServerInfo *c = lines.add(QStringLiteral("10.0.0.10"));
    c->setPing(90);
    c->setCountry(QStringLiteral("de"));
    ProxyServerInfo *d = lines.add(QStringLiteral("10.0.0.9"));
    d->setPing(70);
    d->setCountry(QStringLiteral("UT"));
    d->setBindTime(200);
    d->setBindPort(40003);
    d->setIsExpired(true);

    // The key set decides which keys are accepted, so the same type can be refused on LineList and
    // sorted on UserList.
    const auto keys = userList ? LineSort::KeySet::UserList : LineSort::KeySet::LineList;
    QCOMPARE(LineSort::sortByHeader(lines.list, isDesc, type, keys), accepted);
    const QStringList ips = ipsOf(lines.list);
    // A sort must neither drop nor duplicate lines, whether it accepted the key or not.
    QCOMPARE(ips.size(), 4);
    if (order.size() == 4) {
        QCOMPARE(ips, order);
    } else {
        // Keys with ties (online, useable) name the lines that must come first.
        const QStringList first = ips.mid(0, order.size());
        QCOMPARE(QSet<QString>(first.begin(), first.end()),
                 QSet<QString>(order.begin(), order.end()));
    }
}

// 11 keys in both directions give 22 rows.
void TestLineSort::everyKeyOverManyEqualKeys_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("isDesc");
    for (const char *key : {"ip", "ping", "country", "city", "zip", "isp", "state", "bindTime",
                            "bindPort", "online", "useable"}) {
        for (bool desc : {true, false})
            QTest::addRow("%s %s", key, desc ? "true" : "false")
                << QString::fromLatin1(key) << desc;
    }
}

// Two or three values per key over a few thousand lines: a comparison that is not a
// strict weak order would let std::sort run past the list (ASan reports it).
void TestLineSort::everyKeyOverManyEqualKeys()
{
    QFETCH(QString, type);
    QFETCH(bool, isDesc);
    Lines lines;
    // A fixed seed makes the 3000 lines the same on every run, so a failure repeats.
    std::mt19937 random(7);
    for (int i = 0; i < 3000; ++i) {
        // v in 0..2 drives most keys, so each of them has at most three values over 3000 lines and
        // long runs of ties. Bind time is 0 only for v == 0, so useable ties too, and port, online
        // and expired get their own random bits.
        const int v = int(random() % 3);
        ProxyServerInfo *line = lines.add(QStringLiteral("10.0.0.%1").arg(v));
        line->setPing(20 + v);
        const QString text = QString(QLatin1Char(char('A' + v)));
        line->setCountry(text);
        line->setCity(text);
        line->setZip(text);
        line->setIsp(text);
        line->setState(text);
        line->setBindTime(v == 0 ? 0 : 1000);
        line->setBindPort(40000 + int(random() % 2));
        line->setOnLine(random() % 2);
        line->setIsExpired(random() % 2);
    }
    // The set of pointers before the sort; afterwards the list must hold exactly these objects.
    const QSet<QObject *> before(lines.list.begin(), lines.list.end());
    QVERIFY(LineSort::sortByHeader(lines.list, isDesc, type, LineSort::KeySet::UserList));
    QCOMPARE(lines.list.size(), 3000);
    QCOMPARE(QSet<QObject *>(lines.list.begin(), lines.list.end()), before);

    // ip sorts descending when isDesc is true, and every other key runs the other way, as the rows
    // of headerSorts_data show.
    const bool descending = type == QLatin1String("ip") ? isDesc : !isDesc;
    for (int i = 1; i < lines.list.size(); ++i) {
        const auto &prev = *qobject_cast<ProxyServerInfo *>(lines.list.at(i - 1));
        const auto &next = *qobject_cast<ProxyServerInfo *>(lines.list.at(i));
        if (kTextKeys.contains(type)) {
            const QString p = textOf(prev, type);
            const QString n = textOf(next, type);
            // Equal neighbours pass in both directions, so only a strict inversion fails. The
            // message gives the index where it happened.
            QVERIFY2(descending ? !(p < n) : !(n < p), qPrintable(QString::number(i)));
        } else {
            const qint64 p = keyOf(prev, type);
            const qint64 n = keyOf(next, type);
            QVERIFY2(descending ? p >= n : p <= n, qPrintable(QString::number(i)));
        }
    }
}

// Texts whose first four code units tie, end early, hold a NUL or units above 0x7fff:
// the sort compares them as QString does, in both directions.
void TestLineSort::textKeysOrderAsTexts()
{
    // Seventeen texts, including a null QString, texts that differ only after an embedded NUL, and
    // code units above 0x7fff. "abcd" appears twice so equal keys are covered.
    const QStringList cities{QString(),
                             QStringLiteral("a"),
                             QString(QStringLiteral("a")) + QChar(0),
                             QString(QStringLiteral("a")) + QChar(0) + QLatin1Char('b'),
                             QStringLiteral("ab"),
                             QStringLiteral("abc"),
                             QStringLiteral("abcd"),
                             QString(QStringLiteral("abcd")) + QChar(0),
                             QStringLiteral("abcdd"),
                             QStringLiteral("abcde"),
                             QStringLiteral("abcdea"),
                             QStringLiteral("B"),
                             QString::fromUtf8("中"),
                             QString::fromUtf8("中国"),
                             QString(QChar(0xff21)),
                             QString(QChar(0xff21)) + QChar(0x7fff),
                             QStringLiteral("abcd")};
    for (const bool isDesc : {true, false}) {
        Lines lines;
        std::mt19937 random(3);
        QStringList shuffled = cities;
        // Shuffling with a fixed seed gives the sort a repeatable input that differs from the
        // expected order. The IPs are just the original indexes.
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        for (int i = 0; i < shuffled.size(); ++i)
            lines.add(QString::number(i))->setCity(shuffled.at(i));
        QVERIFY(LineSort::sortByHeader(lines.list, isDesc, QStringLiteral("city"),
                                       LineSort::KeySet::UserList));
        QStringList sorted;
        for (QObject *object : lines.list)
            sorted << qobject_cast<ProxyServerInfo *>(object)->getCity();
        // The expected order is QString's own operator<, which compares UTF-16 code units. It is
        // ascending for isDesc true and reversed for false, the same direction rule as the other
        // non-ip keys.
        QStringList expected = cities;
        std::sort(expected.begin(), expected.end());
        if (!isDesc)
            std::reverse(expected.begin(), expected.end());
        QCOMPARE(sorted, expected);
    }
}

void TestLineSort::otherObjectsKeepTheirPlaces()
{
    Lines lines;
    lines.add(QStringLiteral("3.3.3.3"));
    QObject other;
    lines.list.append(&other);
    lines.add(QStringLiteral("1.1.1.1"));
    lines.list.append(nullptr);
    lines.add(QStringLiteral("2.2.2.2"));
    QVERIFY(LineSort::sortByHeader(lines.list, false, QStringLiteral("ip"),
                                   LineSort::KeySet::LineList));
    QCOMPARE(lines.list.at(1), &other);
    QCOMPARE(lines.list.at(3), nullptr);
    QCOMPARE(ipsOf(lines.list), (texts({"1.1.1.1", "(other)", "2.2.2.2", "(other)", "3.3.3.3"})));
}

// A today sort shows what a search of the list it sorted shows, in that order and up to
// the show number, other objects in the list and ties included.
void TestLineSort::todaySortShowsTheSearchOfTheSortedList()
{
    Lines lines;
    QObject other;
    std::mt19937 random(5);
    const QStringList countries = texts({"US", "DE", "USA", "", "us"});
    for (int i = 0; i < 200; ++i) {
        // The same QObject goes in at i = 0, 37, 74, 111, 148 and 185: six non-line entries
        // sharing one pointer.
        if (i % 37 == 0)
            lines.list.append(&other);
        ProxyServerInfo *line = lines.add(QStringLiteral("%1.%2.0.%3")
                                              .arg(random() % 120 + 1)
                                              .arg(random() % 3)
                                              .arg(random() % 256));
        line->setCountry(countries.at(int(random() % countries.size())));
        line->setCity(QStringLiteral("City %1").arg(random() % 4));
        line->setPing(int(20 + random() % 5));
        line->setBindTime(int(random() % 3) * 100);
        line->setOnLine(random() % 2);
    }
    const TodaySearchFilter filter =
        LineSort::searchFilter(QStringLiteral("US"), QString(), QString(), QString(), QString(),
                               QStringLiteral("20.0.0.0"), QStringLiteral("90.1.255.255"));
    for (const char *key : {"ip", "ping", "country", "city", "bindTime", "online", "iso"}) {
        for (const bool isDesc : {true, false}) {
            // The check below accepts any size when the limit is negative, and a limit of 0 must
            // show nothing.
            for (const int limit : {-1, 0, 1, 7, 1000}) {
                QList<QObject *> expected = lines.list;
                // The reference is a plain header sort of a copy. Its return value is ignored, so
                // "iso", which is refused and leaves the order, is compared the same way as the
                // accepted keys.
                LineSort::sortByHeader(expected, isDesc, QLatin1String(key),
                                       LineSort::KeySet::UserList);
                QList<QObject *> list = lines.list;
                const QList<QObject *> shown = LineSort::sortAndSearch(
                    list, isDesc, QLatin1String(key), LineSort::KeySet::UserList, filter, limit);
                const QString what =
                    QStringLiteral("%1 %2 %3").arg(QLatin1String(key)).arg(isDesc).arg(limit);
                // The same sort (equal keys may end in another order, so by their keys).
                const auto keys = [key](const QList<QObject *> &of) {
                    QStringList out;
                    for (QObject *object : of) {
                        auto *line = qobject_cast<ProxyServerInfo *>(object);
                        const QString type = QLatin1String(key);
                        out << (!line                      ? QStringLiteral("(other)")
                                : kTextKeys.contains(type) ? textOf(*line, type)
                                : type == QLatin1String("iso")
                                    ? line->getIp()
                                    : QString::number(keyOf(*line, type)));
                    }
                    return out;
                };
                QCOMPARE(keys(list), keys(expected));
                // What sortAndSearch returns must equal a fresh search, with the same filter and
                // limit, of the list it just sorted.
                QCOMPARE(shown, LineSort::search(list, filter, limit));
                QVERIFY2(limit < 0 || shown.size() <= limit, qPrintable(what));
            }
        }
    }
    // The filter must match at least one line, or the comparisons above could pass on empty
    // results alone.
    QVERIFY(!LineSort::sortAndSearch(lines.list, true, QStringLiteral("ip"),
                                     LineSort::KeySet::UserList, filter, -1)
                 .isEmpty());
}

void TestLineSort::fixedSorts()
{
    Lines lines;
    const QList<QPair<const char *, int>> rows = {{"a", 200}, {"b", 0}, {"c", 900}, {"d", 500}};
    for (const auto &row : rows) {
        ProxyServerInfo *line = lines.add(QLatin1String(row.first));
        line->setBindTime(row.second);
        line->setExpireTime(row.second);
    }
    // The today sort orders by bind time, latest first: 900, 500, 200, 0 gives c, d, a, b. It
    // sorts the list passed in as well as returning it.
    QList<QObject *> today = lines.list;
    QCOMPARE(ipsOf(LineSort::todaySortByBindTime(today)), (texts({"c", "d", "a", "b"})));
    QCOMPARE(ipsOf(today), (texts({"c", "d", "a", "b"})));
    QList<QObject *> favourites = lines.list;
    QCOMPARE(ipsOf(LineSort::favoriteSortByBindTime(favourites)), (texts({"c", "d", "a", "b"})));
    QList<QObject *> statics = lines.list;
    // The static list sort orders by expire time, earliest first: 0, 200, 500, 900 gives b, a, d,
    // c. Each row set both times to the same value.
    QCOMPARE(ipsOf(LineSort::sortAllStaticProxyListByIpExpireTime(statics)),
             (texts({"b", "a", "d", "c"})));
    QCOMPARE(ipsOf(statics), (texts({"b", "a", "d", "c"})));
    QList<QObject *> empty;
    QVERIFY(LineSort::todaySortByBindTime(empty).isEmpty());
}

void TestLineSort::ipValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("value");
    QTest::newRow("plain") << "1.2.3.4" << quint32(0x01020304);
    QTest::newRow("top") << "255.255.255.255" << quint32(0xffffffff);
    QTest::newRow("zero") << "0.0.0.0" << quint32(0);
    QTest::newRow("part 300 overlaps") << "10.0.0.300" << quint32(0x0a000000 | 300);
    // 300 << 24 needs more than 32 bits, and the quint32 keeps only the low 32, which leaves
    // 0x2c000001.
    QTest::newRow("first part 300 spills out") << "300.0.0.1" << quint32((300u << 24) | 1u);
    QTest::newRow("part x counts 0") << "10.x.0.1" << quint32(0x0a000001);
    QTest::newRow("empty part counts 0") << "10..0.1" << quint32(0x0a000001);
    QTest::newRow("three parts") << "10.0.0" << quint32(0);
    QTest::newRow("five parts") << "1.2.3.4.5" << quint32(0);
    QTest::newRow("empty") << "" << quint32(0);
    QTest::newRow("negative part counts 0") << "1.-2.3.4" << quint32(0x01000304);
    // 99999999999 does not fit in 32 bits and counts 0. 4294967295 fits and, shifted by 16, fills
    // the upper half: 0xffff0000 | 0x01000000 | 0x0304 gives 0xffff0304.
    QTest::newRow("too large part counts 0") << "1.99999999999.3.4" << quint32(0x01000304);
    QTest::newRow("a part of 32 bits spills over the others")
        << "1.4294967295.3.4" << quint32(0xffff0304);
    // Leading zeros are read as decimal: 010 is 10, not 8.
    QTest::newRow("leading zeros") << "010.001.0.9" << quint32(0x0a010009);
}

void TestLineSort::ipValue()
{
    QFETCH(QString, text);
    QFETCH(quint32, value);
    QCOMPARE(LineSort::ipValue(text), value);
}

void TestLineSort::searchFilter_data()
{
    QTest::addColumn<QStringList>("in");  // country, start, end
    QTest::addColumn<QStringList>("out"); // country, start, end
    // A country label of the form "[US] name" is cut to "US", the part in brackets. Texts without
    // brackets pass unchanged.
    QTest::newRow("label cut") << texts({"[US] United States of America", "", ""})
                               << texts({"US", "", ""});
    QTest::newRow("random kept") << texts({"random", "", ""}) << texts({"random", "", ""});
    QTest::newRow("short kept") << texts({"US", "", ""}) << texts({"US", "", ""});
    QTest::newRow("start only") << texts({"", "100.0.0.0", ""})
                                << texts({"", "100.0.0.0", "255.255.255.255"});
    QTest::newRow("end only") << texts({"", "", "99.255.255.255"})
                              << texts({"", "0.0.0.0", "99.255.255.255"});
    QTest::newRow("both") << texts({"", "1.0.0.0", "2.0.0.0"}) << texts({"", "1.0.0.0", "2.0.0.0"});
}

void TestLineSort::searchFilter()
{
    QFETCH(QStringList, in);
    QFETCH(QStringList, out);
    const TodaySearchFilter f =
        LineSort::searchFilter(in[0], QStringLiteral("s"), QStringLiteral("c"), QStringLiteral("p"),
                               QStringLiteral("i"), in[1], in[2]);
    QCOMPARE((QStringList{f.country, f.startip, f.endip}), out);
    QCOMPARE((QStringList{f.state, f.city, f.postal, f.isp}), (texts({"s", "c", "p", "i"})));
}

void TestLineSort::todaySearchAndSort_data()
{
    QTest::addColumn<QStringList>("filter"); // the seven texts
    QTest::addColumn<QStringList>("found");  // IPs in list order

    // Empty texts match every line, in list order.
    QTest::newRow("nothing: every line")
        << texts({"", "", "", "", "", "", ""})
        << texts({"200.1.1.1", "10.0.0.9", "100.0.0.0", "99.255.255.255", "50.0.0.1"});
    QTest::newRow("US label") << texts({"[US] United States of America", "", "", "", "", "", ""})
                              << texts({"200.1.1.1", "10.0.0.9", "50.0.0.1"});
    QTest::newRow("start 100.0.0.0 alone")
        << texts({"", "", "", "", "", "100.0.0.0", ""}) << texts({"200.1.1.1", "100.0.0.0"});
    QTest::newRow("end 99.255.255.255 alone") << texts({"", "", "", "", "", "", "99.255.255.255"})
                                              << texts({"10.0.0.9", "99.255.255.255", "50.0.0.1"});
    // Text fields match with exact case. "new" finds no state and "tele" no isp, while "New" finds
    // both New York lines.
    QTest::newRow("state new is not New York")
        << texts({"", "new", "", "", "", "", ""}) << QStringList{};
    QTest::newRow("state New") << texts({"", "New", "", "", "", "", ""})
                               << texts({"10.0.0.9", "50.0.0.1"});
    QTest::newRow("city, zip and isp")
        << texts({"", "", "Buf", "142", "Tele", "", ""}) << texts({"50.0.0.1"});
    QTest::newRow("isp exact case") << texts({"", "", "", "", "tele", "", ""}) << QStringList{};
    // A filter longer than the field never matches (USA against US), while one of equal length can
    // (Berlin against Berlin).
    QTest::newRow("country longer than the field")
        << texts({"USA", "", "", "", "", "", ""}) << QStringList{};
    QTest::newRow("city as long as the field")
        << texts({"", "", "Berlin", "", "", "", ""}) << texts({"100.0.0.0"});
    QTest::newRow("range and country")
        << texts({"US", "", "", "", "", "10.0.0.0", "60.0.0.0"}) << texts({"10.0.0.9", "50.0.0.1"});
    // Range texts that are not addresses match nothing, unlike empty ones, which match everything.
    QTest::newRow("wrong range text") << texts({"", "", "", "", "", "x", "y"}) << QStringList{};
}

void TestLineSort::todaySearchAndSort()
{
    QFETCH(QStringList, filter);
    QFETCH(QStringList, found);

    Lines lines;
    lines.addRows(texts({"200.1.1.1|US|California|Los Angeles|90001|Demo Broadband",
                         "10.0.0.9|US|New York|New York City|10001|Demo Broadband",
                         "100.0.0.0|DE|Berlin|Berlin|10115|Deutsche Telekom",
                         "99.255.255.255|JP|Tokyo|Shinjuku|160|NTT",
                         "50.0.0.1|US|New York|Buffalo|14201|Telenet"}));
    TestEnv env;
    Controller c(env.appEnvironment());
    // The same lines back both the today and the favourite lists, so both searches must return the
    // same IPs.
    c.setProxyTodayServerInfoList(lines.list);
    c.setFavoriteProxyServerInfoList(lines.list);
    QCOMPARE(ipsOf(c.searchTotayList(filter[0], filter[1], filter[2], filter[3], filter[4],
                                     filter[5], filter[6])),
             found);
    // The favourite search walks its own list with the same rules.
    QCOMPARE(ipsOf(c.searchFavoriteList(filter[0], filter[1], filter[2], filter[3], filter[4],
                                        filter[5], filter[6])),
             found);
    // Every header sort then shows only those lines, at most `number` of them.
    for (const QString &key : {QStringLiteral("ip"), QStringLiteral("ping"),
                               QStringLiteral("bindTime"), QStringLiteral("iso")}) {
        // Number "100" exceeds the five lines, so the shown set must be exactly the found set for
        // every key, "iso" included.
        const QStringList sorted = ipsOf(c.sortTodayProxyList(true, key, QStringLiteral("100")));
        QCOMPARE(QSet<QString>(sorted.begin(), sorted.end()),
                 QSet<QString>(found.begin(), found.end()));
        // Number "2" caps what is shown: three found lines show two, and one found line shows one.
        QCOMPARE(c.sortTodayProxyList(false, key, QStringLiteral("2")).size(),
                 qMin(2, int(found.size())));
    }
}

void TestLineSort::todaySortFiltersWithTheLastSearch()
{
    Lines lines;
    lines.addRows(texts({"10.0.0.1|US", "9.9.9.9|US", "8.8.8.8|DE", "10.0.0.10|US"}));
    TestEnv env;
    Controller c(env.appEnvironment());
    c.setProxyTodayServerInfoList(lines.list);
    // The search leaves its filter in the Controller, and the today sorts that follow apply it
    // until the next search.
    c.searchTotayList(QStringLiteral("[US] United States of America"), QString(), QString(),
                      QString(), QString(), QString(), QString());
    QCOMPARE(ipsOf(c.sortTodayProxyList(true, QStringLiteral("ip"), QStringLiteral("2"))),
             (texts({"9.9.9.9", "10.0.0.10"})));
    // The whole list is sorted in place, filtered lines included.
    QCOMPARE(ipsOf(c.getProxyTodayServerInfoList()),
             (texts({"9.9.9.9", "8.8.8.8", "10.0.0.10", "10.0.0.1"})));
    // A number that is not one: nothing shown, the list still sorted.
    QVERIFY(c.sortTodayProxyList(false, QStringLiteral("ip"), QStringLiteral("none")).isEmpty());
    QCOMPARE(ipsOf(c.getProxyTodayServerInfoList()),
             (texts({"10.0.0.1", "10.0.0.10", "8.8.8.8", "9.9.9.9"})));
    // A negative number also shows nothing through the Controller, whereas the LineSort check
    // accepts any count for a negative limit.
    QVERIFY(c.sortTodayProxyList(false, QStringLiteral("ip"), QStringLiteral("-3")).isEmpty());
    // The next search replaces the filter.
    c.searchTotayList(QString(), QString(), QString(), QString(), QString(), QString(), QString());
    // After an empty search all four lines show again, and "iso" still returns the shown lines
    // although it does not reorder them.
    QCOMPARE(c.sortTodayProxyList(true, QStringLiteral("iso"), QStringLiteral("10")).size(), 4);
}

void TestLineSort::favouriteSearchKeepsNoFilter()
{
    Lines lines;
    lines.addRows(texts({"10.0.0.1|US", "8.8.8.8|DE"}));
    TestEnv env;
    Controller c(env.appEnvironment());
    c.setProxyTodayServerInfoList(lines.list);
    c.setFavoriteProxyServerInfoList(lines.list);
    // The favourite search filters only its own result and leaves no filter behind for later
    // sorts.
    QCOMPARE(ipsOf(c.searchFavoriteList(QStringLiteral("DE"), QString(), QString(), QString(),
                                        QString(), QString(), QString())),
             (texts({"8.8.8.8"})));
    // Neither the today sort nor the favourite sort filters after it.
    QCOMPARE(c.sortTodayProxyList(true, QStringLiteral("ip"), QStringLiteral("10")).size(), 2);
    // sortFavoriteProxyList returns the whole favourite list, sorted in place. "iso" then keeps
    // the order the ip sort left.
    QCOMPARE(ipsOf(c.sortFavoriteProxyList(true, QStringLiteral("ip"))),
             (texts({"8.8.8.8", "10.0.0.1"})));
    QCOMPARE(ipsOf(c.sortFavoriteProxyList(true, QStringLiteral("iso"))),
             (texts({"8.8.8.8", "10.0.0.1"})));
    QCOMPARE(ipsOf(c.getFavoriteProxyServerInfoList()), (texts({"8.8.8.8", "10.0.0.1"})));
}

// The line list of the catalogue: its sort is seen by the next plain read.
void TestLineSort::lineListSort()
{
    TestEnv env;
    Controller c(env.appEnvironment());
    QJsonArray rows;
    for (const char *ip : {"10.0.0.1", "9.9.9.9", "10.0.0.10"}) {
        // The sn and server fields carry the same token: "sn-" followed by the IP, encrypted with
        // the Controller's own text cipher.
        const QString token =
            QString::fromLatin1(c.getTextCipher().encrypt(QByteArray("sn-") + ip));
        rows.append(QJsonObject{{QStringLiteral("country"), QStringLiteral("US")},
                                {QStringLiteral("ip"), QLatin1String(ip)},
                                {QStringLiteral("sn"), token},
                                {QStringLiteral("server"), token}});
    }
    // A reply with code 0 and the rows under data, for the "all" list, fills what
    // getProxyServerInfo returns: three rows give three lines.
    c.dealProxyServerInfoV2(
        QJsonObject{{QStringLiteral("code"), 0}, {QStringLiteral("data"), rows}},
        QStringLiteral("all"));
    QCOMPARE(c.getProxyServerInfo().size(), 3);
    // ip true is descending text order. The sort works on the Controller's own list, so the plain
    // read after it sees the same order.
    QCOMPARE(ipsOf(c.sortAllProxyList(true, QStringLiteral("ip"))),
             (texts({"9.9.9.9", "10.0.0.10", "10.0.0.1"})));
    QCOMPARE(ipsOf(c.getProxyServerInfo()), (texts({"9.9.9.9", "10.0.0.10", "10.0.0.1"})));
    // Keys of the user's lists only, and unknown keys, leave it and still return it.
    QCOMPARE(ipsOf(c.sortAllProxyList(true, QStringLiteral("bindTime"))),
             (texts({"9.9.9.9", "10.0.0.10", "10.0.0.1"})));
    QCOMPARE(ipsOf(c.sortAllProxyList(false, QStringLiteral("iso"))),
             (texts({"9.9.9.9", "10.0.0.10", "10.0.0.1"})));
}

// Runs the tests with a console application object only, without a GUI.
QTEST_GUILESS_MAIN(TestLineSort)
#include "tst_linesort.moc"
