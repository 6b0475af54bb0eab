/*
 * Tests the port table and the local binding rules over one client's lists. PortTable keeps one
 * entry per port, in ascending order, for the program port and a start/count range, plus entries
 * added for ports outside that range. LocalBinding applies charged and uncharged binds, counts
 * bound and invalid today lines, sweeps expired binds, frees ports and undoes binds. Fixture owns
 * the lines and builds a fresh LocalBinding over its lists for each call, while its BindingIndex
 * persists across calls. The last test mixes these operations with direct edits to the same lists
 * and checks after every step that the indexes agree with plain walks over the lists.
 */
#include <QtTest>

#include <QRandomGenerator>
#include <QSet>

#include <memory>
#include <vector>

#include "binding/bindingindex.h"
#include "binding/localbinding.h"
#include "binding/porttable.h"
#include "model/phoneinfo.h"
#include "model/portinfo.h"
#include "model/proxyserverinfo.h"

namespace {

// A fixed "now" in seconds, so bind times and ages are exact. It fits in the int that setBindTime
// takes.
constexpr qint64 kNow = 1700000000;

// The lists of one client, with the default range shape and a program port below it.
struct Fixture
{
    // The range is 40000..40099 and the program port, 19000, lies below it, so the program port is
    // the table's first entry.
    int startPort = 40000;
    int portNum = 100;
    int programPort = 19000;
    PortTable ports;
    QList<QObject *> today;
    QList<QObject *> catalogue;
    QList<QObject *> favorites;
    QList<QObject *> phones;
    QList<QObject *> extraction;
    // Owns every line and phone the fixture makes. The lists hold raw pointers into it, so lines
    // dropped from a list stay alive and can still be read.
    std::vector<std::unique_ptr<QObject>> owned;
    // The IP balance, starting at 10, that charged binds by IP lower.
    int ipNums = 10;
    // Kept across calls, as the port sessions keep theirs.
    BindingIndex index;

    // The table is built once at construction. Code that later changes startPort, portNum or
    // programPort must call rebuild itself, as the property test does.
    Fixture() { ports.rebuild(startPort, portNum, programPort); }

    // Returns a new LocalBinding over the fixture's lists on each call. Anything a binding keeps
    // between calls lives in index, which every returned binding shares.
    LocalBinding binding() const
    {
        LocalBinding::Lists lists;
        lists.ports = const_cast<PortTable *>(&ports);
        lists.today = const_cast<QList<QObject *> *>(&today);
        lists.catalogue = &catalogue;
        lists.favorites = &favorites;
        lists.phones = &phones;
        lists.extraction = const_cast<QList<QObject *> *>(&extraction);
        lists.programPort = programPort;
        lists.index = const_cast<BindingIndex *>(&index);
        return LocalBinding(lists);
    }

    // Every line starts with country US and city Dallas. Without a list, the line is owned but not
    // listed anywhere, and the caller lists it.
    ProxyServerInfo *line(const QString &ip, QList<QObject *> *list = nullptr)
    {
        auto *l = new ProxyServerInfo();
        owned.emplace_back(l);
        l->setIp(ip);
        l->setCountry(QStringLiteral("US"));
        l->setCity(QStringLiteral("Dallas"));
        if (list)
            list->append(l);
        return l;
    }

    // A today line already bound on `port` at `bindTime`, linked in the table.
    ProxyServerInfo *boundToday(const QString &ip, int port, qint64 bindTime)
    {
        // Links line and entry both ways by hand, as a completed bind would: the line gets its
        // port and bind time, and the entry is marked used and holds the line. ensureEntry adds
        // the entry when the port is outside the table.
        ProxyServerInfo *l = line(ip, &today);
        l->setBindPort(port);
        l->setBindTime(static_cast<int>(bindTime));
        PortInfo *e = ports.ensureEntry(port);
        e->setUsed(true);
        e->setLineInfo(l);
        return l;
    }

    // Binds by IP at kNow by default. It passes ipNums so that a charged bind can lower the
    // balance.
    LocalBinding::BindEffects bind(const QString &ip, int port, bool charge, bool byIp = true,
                                   qint64 now = kNow)
    {
        return binding().applyBind(ip, port, charge, byIp, now, &ipNums);
    }

    // The table's ports in table order, so the whole shape can be compared at once.
    QList<int> portList() const
    {
        QList<int> out;
        for (QObject *o : ports.entries())
            out.append(static_cast<PortInfo *>(o)->getPort());
        return out;
    }
};

// The tests read a null result as "no entry for that port".
PortInfo *entryOf(const Fixture &f, int port)
{
    return f.ports.entry(port);
}

} // namespace

// Slots are grouped as table shape, charged binds, uncharged rebinds, counting, sweeps, frees and
// undo, text output, and the random property test.
class TestLocalBinding : public QObject
{
    Q_OBJECT

private slots:
    void firstBuild();
    void rebuildKeepsUsedEntries();
    void firstFreePortPrefersTheProgramPort();
    void firstFreePortFollowsTheEntries_data();
    void firstFreePortFollowsTheEntries();

    void chargedBindOfCatalogueLine();
    void chargedBindUnderTrafficBilling();
    void chargedRebindOnItsOwnPort();
    void chargedRebindLeavesTheOldPort();
    void chargedBindAddsAMissingEntry();
    void chargedBindOfBoundCatalogueLineIsNotListedTwice();
    void chargedBindOfFavoriteLine();
    void bindOfUnknownAddressChangesNothing();
    void bindLinksThePhoneOnThePort();

    void unchargedRebindKeepsBindTime();
    void unchargedRebindOnTheProgramPort();
    void unchargedRebindAboveTheRange();

    void countingKeepsTheFirstInvalidTime();
    void directEditsCountInEveryIndex();
    void invalidTodayLines();

    void sweep_data();
    void sweep();
    void sweepNeverTouchesStaticLines();
    void sweepPrunesTheExtractionList();

    void freeListedPorts();
    void freeListedPortsSparesALineThatMovedOn();
    void freeAllKeepsTheProgramPortLine();
    void undoBind_data();
    void undoBind();

    void copyAllText();
    void portRangeLabel_data();
    void portRangeLabel();

    void invariantsUnderRandomSequences();
};

void TestLocalBinding::firstBuild()
{
    Fixture f;
    // The program port plus 100 range ports gives 101 entries, with 19000 first because it is the
    // lowest.
    QCOMPARE(f.ports.size(), 101);
    QCOMPARE(f.ports.at(0)->getPort(), 19000);
    for (int i = 0; i < 100; ++i) {
        QCOMPARE(f.ports.at(i + 1)->getPort(), 40000 + i);
        QVERIFY(!f.ports.at(i + 1)->getUsed());
        QVERIFY(!f.ports.at(i + 1)->getLineInfo());
    }
}

void TestLocalBinding::rebuildKeepsUsedEntries()
{
    Fixture f;
    ProxyServerInfo *held = f.boundToday(QStringLiteral("1.1.1.1"), 40050, kNow);
    PortInfo *oldEntry = entryOf(f, 40050);
    // The range moves to 41000..41009. The used 40050 entry survives as the same object, placed in
    // port order between 19000 and 41000, while the unused entries of the old range are dropped.
    f.ports.rebuild(41000, 10, f.programPort);
    QList<int> expected{19000, 40050};
    for (int p = 41000; p < 41010; ++p)
        expected.append(p);
    QCOMPARE(f.portList(), expected);
    QCOMPARE(entryOf(f, 40050), oldEntry);
    QVERIFY(oldEntry->getUsed());
    QCOMPARE(oldEntry->getLineInfo(), held);
    // The entries that left stay valid for views that still hold them.
    QVERIFY(!entryOf(f, 40000));
}

void TestLocalBinding::firstFreePortPrefersTheProgramPort()
{
    Fixture f;
    // The first free port follows table order, so 19000 wins over 40000. Once every entry is used,
    // the answer is 0.
    QCOMPARE(f.ports.firstFreePort(), 19000);
    entryOf(f, 19000)->setUsed(true);
    QCOMPARE(f.ports.firstFreePort(), 40000);
    for (QObject *o : f.ports.entries())
        static_cast<PortInfo *>(o)->setUsed(true);
    QCOMPARE(f.ports.firstFreePort(), 0);

    // No program port could be found at start-up: no entry for port 0.
    PortTable none;
    // Program port 0 adds no entry, leaving only the two range ports.
    none.rebuild(40000, 2, 0);
    QCOMPARE(none.size(), 2);
    QCOMPARE(none.firstFreePort(), 40000);
}

void TestLocalBinding::firstFreePortFollowsTheEntries_data()
{
    QTest::addColumn<int>("startPort");
    QTest::addColumn<int>("portNum");
    QTest::addColumn<QList<int>>("extra");
    QTest::addColumn<QList<int>>("used");
    QTest::addColumn<QList<int>>("freed");
    QTest::addColumn<int>("first");
    // Each row adds extra entries, marks ports used and frees some of them again. It expects the
    // first unused port in ascending table order, or 0 when there is none.
    QTest::newRow("program port first")
        << 40000 << 3 << QList<int>() << QList<int>() << QList<int>() << 19000;
    QTest::newRow("used ports skipped")
        << 40000 << 3 << QList<int>() << QList<int>{19000, 40000} << QList<int>() << 40001;
    QTest::newRow("a freed port comes back")
        << 40000 << 3 << QList<int>() << QList<int>{19000, 40000, 40001, 40002} << QList<int>{40001}
        << 40001;
    QTest::newRow("every port used") << 40000 << 3 << QList<int>()
                                     << QList<int>{19000, 40000, 40001, 40002} << QList<int>() << 0;
    QTest::newRow("top of the port numbers")
        << 65533 << 3 << QList<int>() << QList<int>{19000, 65533} << QList<int>() << 65534;
    // 70000 is above every valid port number but is still placed by value, last. It is the only
    // unused entry, so it is the answer.
    QTest::newRow("a number above them comes last")
        << 65534 << 2 << QList<int>{70000} << QList<int>{19000, 65534, 65535} << QList<int>()
        << 70000;
    // An extra entry at -5 sorts before 19000 and is unused, so it comes first.
    QTest::newRow("one below them comes first")
        << 40000 << 2 << QList<int>{-5} << QList<int>() << QList<int>() << -5;
}

// The first free port is kept up to date by the entries' own changes, wherever the entries'
// numbers lie; the entries are changed directly, as other owners of the table do.
void TestLocalBinding::firstFreePortFollowsTheEntries()
{
    QFETCH(int, startPort);
    QFETCH(int, portNum);
    QFETCH(QList<int>, extra);
    QFETCH(QList<int>, used);
    QFETCH(QList<int>, freed);
    QFETCH(int, first);
    PortTable ports;
    ports.rebuild(startPort, portNum, 19000);
    // qAsConst keeps the range-for loops from detaching the fetched lists.
    for (int port : qAsConst(extra))
        ports.ensureEntry(port);
    for (int port : qAsConst(used))
        ports.entry(port)->setUsed(true);
    for (int port : qAsConst(freed))
        ports.entry(port)->setUsed(false);
    QCOMPARE(ports.firstFreePort(), first);
}

void TestLocalBinding::chargedBindOfCatalogueLine()
{
    Fixture f;
    // Port 40001 already holds another today line, with id 7 and an invalid time set, so the bind
    // has to displace it.
    ProxyServerInfo *other = f.boundToday(QStringLiteral("2.2.2.2"), 40001, kNow - 50);
    other->setId(7);
    other->setInvalidTime(kNow - 10);
    ProxyServerInfo *fresh = f.line(QStringLiteral("3.3.3.3"), &f.catalogue);

    const LocalBinding::BindEffects fx = f.bind(QStringLiteral("3.3.3.3"), 40001, true);
    QCOMPARE(fx.line, fresh);
    QVERIFY(fx.todayListChanged);
    // Charging by IP lowers the balance by one: 10 becomes 9.
    QVERIFY(fx.ipNumsLowered);
    QVERIFY(!fx.programPort);
    QCOMPARE(f.ipNums, 9);
    // The displaced line loses both its port and its invalid time.
    QCOMPARE(other->getBindPort(), 0);
    QCOMPARE(other->getInvalidTime(), 0);
    // The bound catalogue line goes first in today, with an id one above the 7 of the only line
    // listed before it.
    QCOMPARE(f.today.first(), fresh);
    QCOMPARE(fresh->getId(), 8);
    // A line taken from the catalogue is marked hide-for-all; the favourite line in
    // chargedBindOfFavoriteLine is not.
    QVERIFY(fresh->getIsHideForAll());
    QCOMPARE(fresh->getBindPort(), 40001);
    QCOMPARE(fresh->getBindTime(), int(kNow));
    // A bind by IP sets auth type 0, while a traffic bind sets 1, as the next test shows.
    QCOMPARE(fresh->getAuthType(), 0);
    QVERIFY(fresh->getOnLine());
    QVERIFY(!fresh->getIsFromOtherDevice());
    QCOMPARE(entryOf(f, 40001)->getLineInfo(), fresh);
    QVERIFY(entryOf(f, 40001)->getUsed());
}

void TestLocalBinding::chargedBindUnderTrafficBilling()
{
    Fixture f;
    ProxyServerInfo *fresh = f.line(QStringLiteral("3.3.3.3"), &f.catalogue);
    // With byIp false (traffic billing) the balance is left alone, and the line gets auth type 1
    // and bind type 3.
    const LocalBinding::BindEffects fx = f.bind(QStringLiteral("3.3.3.3"), 40002, true, false);
    QVERIFY(!fx.ipNumsLowered);
    QCOMPARE(f.ipNums, 10);
    QCOMPARE(fresh->getAuthType(), 1);
    QCOMPARE(fresh->getBindType(), 3);
    QCOMPARE(fresh->getId(), 0); // the first line of an empty today list

    // A zero balance is never taken below zero.
    Fixture g;
    g.ipNums = 0;
    g.line(QStringLiteral("4.4.4.4"), &g.catalogue);
    // ipNumsLowered reports whether the balance went down, so with a balance of 0 it stays false.
    QVERIFY(!g.bind(QStringLiteral("4.4.4.4"), 40000, true).ipNumsLowered);
    QCOMPARE(g.ipNums, 0);
}

void TestLocalBinding::chargedRebindOnItsOwnPort()
{
    Fixture f;
    f.boundToday(QStringLiteral("9.9.9.9"), 40000, kNow);
    ProxyServerInfo *line = f.boundToday(QStringLiteral("1.1.1.1"), 40005, kNow - 100);
    // A rebind on the port the line already holds keeps it at index 1 and reports no change to the
    // today list, but sets its bind time to now.
    const LocalBinding::BindEffects fx = f.bind(QStringLiteral("1.1.1.1"), 40005, true);
    QCOMPARE(fx.line, line);
    QVERIFY(!fx.todayListChanged);
    QCOMPARE(line->getBindPort(), 40005);
    QCOMPARE(line->getBindTime(), int(kNow));
    QCOMPARE(f.today.indexOf(line), 1);
    QCOMPARE(entryOf(f, 40005)->getLineInfo(), line);
}

// The old port still carries the line's traffic on the engine: it stays in use until the
// engine's free of it, which does not take the line off its new port.
void TestLocalBinding::chargedRebindLeavesTheOldPort()
{
    Fixture f;
    ProxyServerInfo *line = f.boundToday(QStringLiteral("1.1.1.1"), 40005, kNow - 100);
    // Moving to 40009 reports 40005 in movedFrom and leaves that entry used, for the engine to
    // free.
    const LocalBinding::BindEffects fx = f.bind(QStringLiteral("1.1.1.1"), 40009, true);
    QCOMPARE(fx.movedFrom, QList<int>{40005});
    QCOMPARE(line->getBindPort(), 40009);
    QVERIFY(entryOf(f, 40005)->getUsed());
    // Freeing 40005 clears that entry, and the line keeps 40009 because its port no longer matches
    // the freed one.
    f.binding().freeListedPorts(QStringLiteral("40005"));
    QVERIFY(!entryOf(f, 40005)->getUsed());
    QVERIFY(!entryOf(f, 40005)->getLineInfo());
    QCOMPARE(line->getBindPort(), 40009);
    QCOMPARE(entryOf(f, 40009)->getLineInfo(), line);
}

void TestLocalBinding::chargedBindAddsAMissingEntry()
{
    Fixture f;
    ProxyServerInfo *fresh = f.line(QStringLiteral("3.3.3.3"), &f.catalogue);
    // 45000 has no entry; the bind adds one after the last range port, which keeps the table
    // ascending.
    f.bind(QStringLiteral("3.3.3.3"), 45000, true);
    PortInfo *e = entryOf(f, 45000);
    QVERIFY(e);
    QVERIFY(e->getUsed());
    QCOMPARE(e->getLineInfo(), fresh);
    QCOMPARE(f.ports.at(f.ports.size() - 1), e);
    // 30000 lands at index 1, between the program port 19000 and 40000.
    f.bind(QStringLiteral("3.3.3.3"), 30000, true);
    QCOMPARE(f.ports.at(1)->getPort(), 30000);
}

void TestLocalBinding::chargedBindOfBoundCatalogueLineIsNotListedTwice()
{
    Fixture f;
    ProxyServerInfo *fresh = f.line(QStringLiteral("3.3.3.3"), &f.catalogue);
    // The first bind lists the line in today; the second bind, on another port, finds it already
    // there.
    f.bind(QStringLiteral("3.3.3.3"), 40001, true);
    const int id = fresh->getId();
    const LocalBinding::BindEffects fx = f.bind(QStringLiteral("3.3.3.3"), 40002, true);
    QVERIFY(!fx.todayListChanged);
    QCOMPARE(f.today.count(fresh), 1);
    QCOMPARE(fresh->getId(), id);
    QCOMPARE(fresh->getBindPort(), 40002);
    // The move to 40002 keeps the id from the first bind and reports only 40001 as moved from.
    QCOMPARE(fx.movedFrom, QList<int>{40001});
}

void TestLocalBinding::chargedBindOfFavoriteLine()
{
    Fixture f;
    ProxyServerInfo *fav = f.line(QStringLiteral("5.5.5.5"), &f.favorites);
    fav->setId(42);
    // A favourite bound by traffic keeps its own id of 42 and goes first in today.
    const LocalBinding::BindEffects fx = f.bind(QStringLiteral("5.5.5.5"), 40003, true, false);
    QVERIFY(fx.todayListChanged);
    QCOMPARE(f.today.first(), fav);
    QCOMPARE(fav->getId(), 42);
    QVERIFY(!fav->getIsHideForAll());
    QCOMPARE(fav->getAuthType(), 1);
    QCOMPARE(fav->getBindPort(), 40003);
}

void TestLocalBinding::bindOfUnknownAddressChangesNothing()
{
    Fixture f;
    // An IP that is in none of the lists yields no line, whether the bind is charged or not, and
    // changes no balance, entry or today list.
    const LocalBinding::BindEffects a = f.bind(QStringLiteral("8.8.8.8"), 40000, true);
    const LocalBinding::BindEffects b = f.bind(QStringLiteral("8.8.8.8"), 40000, false);
    QVERIFY(!a.line);
    QVERIFY(!b.line);
    QCOMPARE(f.ipNums, 10);
    QVERIFY(!entryOf(f, 40000)->getUsed());
    QVERIFY(f.today.isEmpty());
}

void TestLocalBinding::bindLinksThePhoneOnThePort()
{
    Fixture f;
    auto *phone = new PhoneInfo();
    f.owned.emplace_back(phone);
    // The phone is matched by its port: after the bind on 40004 it holds the bound line.
    phone->setPort(40004);
    f.phones.append(phone);
    ProxyServerInfo *fresh = f.line(QStringLiteral("3.3.3.3"), &f.catalogue);
    f.bind(QStringLiteral("3.3.3.3"), 40004, true);
    QCOMPARE(phone->getLineInfo(), fresh);
}

void TestLocalBinding::unchargedRebindKeepsBindTime()
{
    Fixture f;
    ProxyServerInfo *line = f.boundToday(QStringLiteral("1.1.1.1"), 40005, kNow - 100);
    // Second entries of the same address: one in use (the engine serves it, so the engine
    // frees it) and one a free left holding the line (it lets go here).
    PortInfo *used = f.ports.entry(40007);
    used->setUsed(true);
    used->setLineInfo(line);
    PortInfo *unused = f.ports.entry(40008);
    unused->setLineInfo(line);
    // An uncharged rebind on the line's own port 40005 keeps the bind time at kNow - 100 and the
    // balance at 10. Of the other entries linking the line, only the used one, 40007, is reported
    // as moved from, and the unused 40008 drops its link here.
    const LocalBinding::BindEffects fx = f.bind(QStringLiteral("1.1.1.1"), 40005, false);
    QCOMPARE(fx.line, line);
    QCOMPARE(line->getBindPort(), 40005);
    QCOMPARE(line->getBindTime(), int(kNow - 100));
    QCOMPARE(fx.movedFrom, QList<int>{40007});
    QVERIFY(used->getUsed());
    QVERIFY(!unused->getLineInfo());
    QCOMPARE(entryOf(f, 40005)->getLineInfo(), line);
    QCOMPARE(f.ipNums, 10);
}

void TestLocalBinding::unchargedRebindOnTheProgramPort()
{
    Fixture f;
    ProxyServerInfo *line = f.boundToday(QStringLiteral("1.1.1.1"), 40005, kNow - 100);
    const int before = f.ports.size();
    // A bind on the program port sets the programPort flag and reuses that port's entry, so the
    // table does not grow.
    const LocalBinding::BindEffects fx = f.bind(QStringLiteral("1.1.1.1"), 19000, false);
    QVERIFY(fx.programPort);
    QCOMPARE(f.ports.size(), before);
    QCOMPARE(entryOf(f, 19000)->getLineInfo(), line);
    QCOMPARE(fx.movedFrom, QList<int>{40005});
}

void TestLocalBinding::unchargedRebindAboveTheRange()
{
    Fixture f;
    f.boundToday(QStringLiteral("1.1.1.1"), 40005, kNow - 100);
    // 50000 is above the range, so the entry added for it comes last and brings the count to 102.
    f.bind(QStringLiteral("1.1.1.1"), 50000, false);
    QCOMPARE(f.portList().last(), 50000);
    QVERIFY(entryOf(f, 50000)->getUsed());
    QCOMPARE(f.ports.size(), 102);
}

void TestLocalBinding::countingKeepsTheFirstInvalidTime()
{
    Fixture f;
    ProxyServerInfo *offline = f.boundToday(QStringLiteral("1.1.1.1"), 40001, kNow);
    offline->setOnLine(false);
    ProxyServerInfo *expired = f.boundToday(QStringLiteral("2.2.2.2"), 40002, kNow);
    expired->setIsExpired(true);
    ProxyServerInfo *good = f.boundToday(QStringLiteral("3.3.3.3"), 40003, kNow);
    good->setInvalidTime(5);
    ProxyServerInfo *unbound = f.line(QStringLiteral("4.4.4.4"), &f.today);
    unbound->setOnLine(false);

    LocalBinding::Counts c = f.binding().countBound(kNow);
    QCOMPARE(c.bound, 3);
    QCOMPARE(c.invalid, 1);
    QCOMPARE(offline->getInvalidTime(), int(kNow));
    QCOMPARE(expired->getInvalidTime(), int(kNow));
    QCOMPARE(good->getInvalidTime(), 0);
    QCOMPARE(unbound->getInvalidTime(), 0);
    // A later count keeps the first invalid time, kNow, instead of moving it to kNow + 60.
    c = f.binding().countBound(kNow + 60);
    QCOMPARE(offline->getInvalidTime(), int(kNow));
    QCOMPARE(c.invalid, 1);
}

// A field written directly on a today line, not through the binding rules, counts in each
// index that holds the line: also in a second one, and after the list was indexed again.
void TestLocalBinding::directEditsCountInEveryIndex()
{
    Fixture first;
    Fixture second;
    // The same line is in two fixtures' today lists, and each fixture has its own BindingIndex.
    ProxyServerInfo *shared = first.boundToday(QStringLiteral("1.1.1.1"), 40001, kNow);
    second.today.append(shared);
    QCOMPARE(first.binding().countBound(kNow).bound, 1);
    QCOMPARE(second.binding().countBound(kNow).bound, 1);

    shared->setOnLine(false);
    QCOMPARE(first.binding().countBound(kNow).invalid, 1);
    QCOMPARE(second.binding().countBound(kNow).invalid, 1);
    shared->setBindPort(0);
    QCOMPARE(first.binding().countBound(kNow).bound, 0);
    QCOMPARE(second.binding().countBound(kNow).bound, 0);

    // The list replaced and indexed again, the line now listed behind another.
    first.today = QList<QObject *>{first.line(QStringLiteral("2.2.2.2")), shared};
    // The new list holds the shared line, now unbound, behind a fresh line. Giving it a port again
    // by a direct setter must show up in first's count.
    QCOMPARE(first.binding().countBound(kNow).bound, 0);
    shared->setBindPort(40003);
    QCOMPARE(first.binding().countBound(kNow).bound, 1);
    QCOMPARE(second.binding().countBound(kNow).bound, 1);
    // A line that left the list counts no more.
    first.today.removeAll(shared);
    // Once the line is removed from first.today, only second still counts it.
    shared->setBindPort(40004);
    QCOMPARE(first.binding().countBound(kNow).bound, 0);
    QCOMPARE(second.binding().countBound(kNow).bound, 1);
}

void TestLocalBinding::invalidTodayLines()
{
    Fixture f;
    ProxyServerInfo *a = f.boundToday(QStringLiteral("1.1.1.1"), 40001, kNow);
    f.boundToday(QStringLiteral("2.2.2.2"), 40002, kNow);
    ProxyServerInfo *c = f.boundToday(QStringLiteral("3.3.3.3"), 40003, kNow);
    ProxyServerInfo *d = f.boundToday(QStringLiteral("4.4.4.4"), 40004, kNow);
    a->setOnLine(false);
    c->setOnLine(false);
    d->setOnLine(false);
    d->setIsExpired(true);
    // Only offline lines that are not expired are invalid: d is offline but expired, so it is left
    // out. a and c come back in list order.
    QCOMPARE(f.binding().invalidTodayLines(), (QList<QObject *>{a, c}));
}

void TestLocalBinding::sweep_data()
{
    // A bound line is released once its age, now minus bind time, exceeds the effective time; an
    // age exactly equal to it is kept. Only the row aged 86401 seconds also expects the line to
    // leave the today list, while the row aged 3601 keeps it there.
    QTest::addColumn<int>("effectiveTime");
    QTest::addColumn<qint64>("age");
    QTest::addColumn<bool>("released");
    QTest::addColumn<bool>("leavesToday");

    QTest::newRow("a day, one second over") << 86400 << qint64(86401) << true << true;
    QTest::newRow("an hour, one second over") << 3600 << qint64(3601) << true << false;
    QTest::newRow("exactly the effective time") << 3600 << qint64(3600) << false << false;
    QTest::newRow("young") << 86400 << qint64(10) << false << false;
}

void TestLocalBinding::sweep()
{
    QFETCH(int, effectiveTime);
    QFETCH(qint64, age);
    QFETCH(bool, released);
    QFETCH(bool, leavesToday);

    Fixture f;
    // The bind time is set so that kNow minus it equals age.
    ProxyServerInfo *line = f.boundToday(QStringLiteral("1.1.1.1"), 40001, kNow - age);
    const LocalBinding::SweepEffects fx = f.binding().releaseExpired(kNow, effectiveTime);
    QCOMPARE(fx.released, released ? 1 : 0);
    QCOMPARE(entryOf(f, 40001)->getUsed(), !released);
    QCOMPARE(line->getIsExpired(), released);
    // A released line is marked expired and loses its port, and its entry is freed.
    QCOMPARE(line->getBindPort(), released ? 0 : 40001);
    QCOMPARE(f.today.contains(line), !leavesToday);
}

void TestLocalBinding::sweepNeverTouchesStaticLines()
{
    Fixture f;
    ProxyServerInfo *line = f.boundToday(QStringLiteral("1.1.1.1"), 40001, kNow - 2 * 86400);
    // With ipType 1, a line two days old keeps its port and its entry stays used.
    line->setIpType(1);
    QCOMPARE(f.binding().releaseExpired(kNow, 86400).released, 0);
    QCOMPARE(line->getBindPort(), 40001);
    QVERIFY(entryOf(f, 40001)->getUsed());
}

void TestLocalBinding::sweepPrunesTheExtractionList()
{
    Fixture f;
    ProxyServerInfo *old = f.line(QStringLiteral("1.1.1.1"), &f.extraction);
    old->setBindTime(int(kNow - 3600));
    ProxyServerInfo *young = f.line(QStringLiteral("2.2.2.2"), &f.extraction);
    young->setBindTime(int(kNow - 3599));
    f.line(QStringLiteral("3.3.3.3"), &f.extraction); // never bound
    // With an effective time of 3600, the line bound exactly 3600 seconds ago leaves the
    // extraction list. The one bound 3599 seconds ago stays, and so does the line that was never
    // bound.
    f.binding().releaseExpired(kNow, 3600);
    QCOMPARE(f.extraction.size(), 2);
    QVERIFY(!f.extraction.contains(old));
}

void TestLocalBinding::freeListedPorts()
{
    Fixture f;
    ProxyServerInfo *a = f.boundToday(QStringLiteral("1.1.1.1"), 40001, kNow);
    ProxyServerInfo *b = f.boundToday(QStringLiteral("2.2.2.2"), 40002, kNow);
    ProxyServerInfo *c = f.boundToday(QStringLiteral("3.3.3.3"), 40003, kNow);
    // a's invalid time must be reset together with its port.
    a->setInvalidTime(9);
    // A today line on a port the table lacks still loses it.
    ProxyServerInfo *loose = f.line(QStringLiteral("4.4.4.4"), &f.today);
    loose->setBindPort(47000);
    // The ports are comma-separated. "x" and the trailing empty item are skipped, 40002 is not
    // listed, and 47000 clears the loose line's port without adding an entry.
    f.binding().freeListedPorts(QStringLiteral("40001,x,40003,47000,"));
    QCOMPARE(a->getBindPort(), 0);
    QCOMPARE(a->getInvalidTime(), 0);
    QCOMPARE(b->getBindPort(), 40002);
    QCOMPARE(c->getBindPort(), 0);
    QCOMPARE(loose->getBindPort(), 0);
    QVERIFY(!entryOf(f, 40001)->getUsed());
    QVERIFY(!entryOf(f, 40001)->getLineInfo());
    QVERIFY(entryOf(f, 40002)->getUsed());
    QVERIFY(!entryOf(f, 47000));
}

void TestLocalBinding::freeListedPortsSparesALineThatMovedOn()
{
    Fixture f;
    ProxyServerInfo *line = f.boundToday(QStringLiteral("1.1.1.1"), 40001, kNow);
    f.binding().freeAll();
    // Free-all leaves the entry's line in place; the line is then bound elsewhere.
    f.bind(QStringLiteral("1.1.1.1"), 40002, false);
    // Freeing 40001 later finds the line on 40002 and leaves it bound there.
    f.binding().freeListedPorts(QStringLiteral("40001"));
    QCOMPARE(line->getBindPort(), 40002);
}

void TestLocalBinding::freeAllKeepsTheProgramPortLine()
{
    Fixture f;
    ProxyServerInfo *onProgram = f.boundToday(QStringLiteral("1.1.1.1"), 19000, kNow);
    ProxyServerInfo *a = f.boundToday(QStringLiteral("2.2.2.2"), 40001, kNow);
    a->setInvalidTime(5);
    // Free-all marks every entry unused and takes the port from each today line except the one on
    // the program port, which keeps 19000. The entries keep their links to lines.
    f.binding().freeAll();
    QCOMPARE(onProgram->getBindPort(), 19000);
    QCOMPARE(a->getBindPort(), 0);
    QCOMPARE(a->getInvalidTime(), 0);
    for (QObject *o : f.ports.entries())
        QVERIFY(!static_cast<PortInfo *>(o)->getUsed());
    QCOMPARE(entryOf(f, 40001)->getLineInfo(), a);

    // A later charged bind on that port treats the kept line as the previous one.
    ProxyServerInfo *fresh = f.line(QStringLiteral("3.3.3.3"), &f.catalogue);
    // The charged bind on 40001 replaces the kept link with the new line.
    f.bind(QStringLiteral("3.3.3.3"), 40001, true);
    QCOMPARE(entryOf(f, 40001)->getLineInfo(), fresh);
}

void TestLocalBinding::undoBind_data()
{
    // addedToToday tells undoBind whether the bind being undone was the one that put the line into
    // today.
    QTest::addColumn<bool>("addedToToday");
    QTest::newRow("the refused send listed the line") << true;
    QTest::newRow("the line was listed before") << false;
}

void TestLocalBinding::undoBind()
{
    QFETCH(bool, addedToToday);
    Fixture f;
    ProxyServerInfo *fresh = f.line(QStringLiteral("3.3.3.3"), &f.catalogue);
    f.bind(QStringLiteral("3.3.3.3"), 40001, true);
    // The port moved on: nothing is taken back.
    QVERIFY(!f.binding().undoBind(fresh, 40002, addedToToday));
    // Undoing on the port the line holds frees its entry and clears its port. The line leaves
    // today only when the bind had added it.
    QVERIFY(f.binding().undoBind(fresh, 40001, addedToToday));
    QCOMPARE(f.today.contains(fresh), !addedToToday);
    QCOMPARE(fresh->getBindPort(), 0);
    QVERIFY(!entryOf(f, 40001)->getUsed());
    QVERIFY(!entryOf(f, 40001)->getLineInfo());
    // A second undo returns false, and so does an undo with no line.
    QVERIFY(!f.binding().undoBind(fresh, 40001, addedToToday));
    QVERIFY(!f.binding().undoBind(nullptr, 40001, addedToToday));
}

void TestLocalBinding::copyAllText()
{
    Fixture f;
    f.boundToday(QStringLiteral("1.1.1.1"), 19000, kNow);
    // The line on the program port is left out, so when it is the only bound line the text is
    // empty.
    QCOMPARE(f.binding().copyAllText(QStringLiteral("10.0.0.5")), QString());
    f.boundToday(QStringLiteral("2.2.2.2"), 40003, kNow);
    f.boundToday(QStringLiteral("3.3.3.3"), 40001, kNow);
    // The text has one host:port line per bound port, each ending in a newline, in ascending port
    // order: 40001 comes before 40003 even though it was bound later.
    QCOMPARE(f.binding().copyAllText(QStringLiteral("10.0.0.5")),
             QStringLiteral("10.0.0.5:40001\n10.0.0.5:40003\n"));
}

void TestLocalBinding::portRangeLabel_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("label");
    // The range end is start plus count: 40000 and 100 give 40100.
    QTest::newRow("English") << 0 << QStringLiteral("Forword 40000-40100");
    QTest::newRow("Chinese") << 1 << QString::fromUtf8("轉發范围 40000-40100");
}

void TestLocalBinding::portRangeLabel()
{
    QFETCH(int, language);
    QFETCH(QString, label);
    QCOMPARE(LocalBinding::portRangeLabel(language, 40000, 100), label);
}

namespace {

// The first line of each IP in `list`, as a walk over the list finds it.
QHash<QString, ProxyServerInfo *> firstByIp(const QList<QObject *> &list)
{
    // Keeps only the earliest line for each IP, which is what checkIndexes expects the index
    // lookups to return; objects that are not lines are skipped.
    QHash<QString, ProxyServerInfo *> first;
    for (QObject *o : list) {
        auto *line = qobject_cast<ProxyServerInfo *>(o);
        if (line && !first.contains(line->getIp()))
            first.insert(line->getIp(), line);
    }
    return first;
}

// The indexes against one walk over each list (each walk builds the answers to every
// lookup at once, so a step costs the same at any list length): every lookup of an IP or a
// port that the sequences use, the first free port, the entries of each IP and the counts.
void checkIndexes(Fixture &f, const QStringList &ips, qint64 now, const char *context)
{
    LocalBinding binding = f.binding();
    binding.todayLine(QString()); // in step before the index is asked directly
    const QHash<QString, ProxyServerInfo *> today = firstByIp(f.today);
    const QHash<QString, ProxyServerInfo *> catalogue = firstByIp(f.catalogue);
    const QHash<QString, ProxyServerInfo *> favorites = firstByIp(f.favorites);
    // Every entry linking a line, used or not, grouped by the line's IP, for comparison with
    // entriesLinking.
    QHash<QString, QSet<PortInfo *>> linking;
    for (QObject *o : f.ports.entries()) {
        auto *e = static_cast<PortInfo *>(o);
        if (auto *line = qobject_cast<ProxyServerInfo *>(e->getLineInfo()))
            linking[line->getIp()].insert(e);
    }
    for (const QString &ip : ips) {
        QVERIFY2(binding.todayLine(ip) == today.value(ip), context);
        QVERIFY2(f.index.firstInCatalogue(ip) == catalogue.value(ip), context);
        QVERIFY2(f.index.firstInFavorites(ip) == favorites.value(ip), context);
        const QVector<PortInfo *> indexed = f.ports.entriesLinking(ip);
        QVERIFY2(QSet<PortInfo *>(indexed.begin(), indexed.end()) == linking.value(ip), context);
        // The size check catches an entry that entriesLinking lists twice, which the set
        // comparison alone would hide.
        QVERIFY2(indexed.size() == linking.value(ip).size(), context);
    }
    // The first today line for each bind port. Only ports that have a table entry are checked, and
    // a port no line holds must look up to null.
    QHash<int, ProxyServerInfo *> onPort;
    for (QObject *o : qAsConst(f.today)) {
        auto *line = qobject_cast<ProxyServerInfo *>(o);
        if (line && !onPort.contains(line->getBindPort()))
            onPort.insert(line->getBindPort(), line);
    }
    for (QObject *o : f.ports.entries()) {
        const int port = static_cast<PortInfo *>(o)->getPort();
        QVERIFY2(f.index.firstInTodayOnPort(port) == onPort.value(port), context);
    }
    // The first unused entry in table order, or 0 when every entry is used.
    int freePort = 0;
    for (QObject *o : f.ports.entries()) {
        if (!static_cast<PortInfo *>(o)->getUsed()) {
            freePort = static_cast<PortInfo *>(o)->getPort();
            break;
        }
    }
    QVERIFY2(f.ports.firstFreePort() == freePort, context);
    // Every owned object, whether it is in a list or not, must be reported as in today exactly
    // when the today list holds it.
    const QSet<QObject *> inToday(f.today.begin(), f.today.end());
    for (const auto &object : f.owned)
        QVERIFY2(f.index.inToday(object.get()) == inToday.contains(object.get()), context);

    // Reference counts: today lines with a port are bound, and the ones among them that are
    // offline and not expired are invalid. countBound also sets invalid times, which are checked
    // right after.
    int bound = 0;
    int invalid = 0;
    for (QObject *o : qAsConst(f.today)) {
        auto *line = qobject_cast<ProxyServerInfo *>(o);
        if (line->getBindPort() == 0)
            continue;
        ++bound;
        if (!line->getIsExpired() && !line->getOnLine())
            ++invalid;
    }
    const LocalBinding::Counts counts = binding.countBound(now);
    QVERIFY2(counts.bound == bound, context);
    QVERIFY2(counts.invalid == invalid, context);
    for (QObject *o : qAsConst(f.today)) {
        auto *line = qobject_cast<ProxyServerInfo *>(o);
        if (line->getBindPort() == 0)
            continue;
        const bool valid = line->getOnLine() && !line->getIsExpired();
        // After counting, a bound line has an invalid time of 0 exactly when it is online and not
        // expired.
        QVERIFY2((line->getInvalidTime() == 0) == valid, context);
    }
}

} // namespace

// Random binds, re-binds, frees, range changes and expiries, mixed with what other code does
// to the same lists (a line prepended or taken out of the today list, a line going offline
// or expiring, a new catalogue reply). After every step the table must be in ascending
// order with one entry per port, hold the range and the program port, link every line from
// one used entry at most, and agree with the lines' ports; and every index must give what a
// walk over the lists gives.
void TestLocalBinding::invariantsUnderRandomSequences()
{
    // The seed comes from KIV_PROPERTY_SEED when that is set, otherwise from a fixed default. It
    // is printed and included in every failure message, so a failing run can be repeated.
    bool ok = false;
    quint32 seed = qEnvironmentVariableIntValue("KIV_PROPERTY_SEED", &ok);
    if (!ok)
        seed = 20261215;
    qInfo("port table property seed: %u", seed);
    QRandomGenerator rng(seed);

    // 40 runs of 200 steps each. Every run uses a fresh fixture with a 12-port range, program port
    // 39990 just below it, and a balance of 1000.
    for (int run = 0; run < 40; ++run) {
        Fixture f;
        f.startPort = 40000;
        f.portNum = 12;
        f.programPort = 39990;
        f.ports.rebuild(f.startPort, f.portNum, f.programPort);
        f.ipNums = 1000;
        QStringList ips;
        // 30 catalogue addresses and 5 favourite ones; ips holds all 35, and the steps and checks
        // draw only on them.
        for (int i = 0; i < 30; ++i) {
            ips.append(QStringLiteral("10.0.0.%1").arg(i));
            f.line(ips.last(), &f.catalogue);
        }
        for (int i = 0; i < 5; ++i) {
            ips.append(QStringLiteral("10.1.0.%1").arg(i));
            f.line(ips.last(), &f.favorites);
        }
        qint64 now = kNow;
        const int effectiveTime = 3600;

        // One time in five this gives the program port, one in five an unlisted port from 45000 to
        // 45003, and one in five the first free port, which can be 0. The other two in five give a
        // range port.
        auto randomPort = [&] {
            switch (rng.bounded(5)) {
            case 0:
                return f.programPort;
            case 1:
                return 45000 + int(rng.bounded(4)); // outside the range
            case 2:
                return f.ports.firstFreePort();
            default:
                return f.startPort + int(rng.bounded(f.portNum));
            }
        };
        auto randomIp = [&] { return ips.at(int(rng.bounded(ips.size()))); };
        // The engine frees the ports a bind moved away from; the invariants below hold
        // once it has answered.
        auto freeMoved = [&](const LocalBinding::BindEffects &fx) {
            // The movedFrom ports are joined with commas for freeListedPorts.
            QStringList ports;
            for (int port : fx.movedFrom)
                ports.append(QString::number(port));
            f.binding().freeListedPorts(ports.join(QLatin1Char(',')));
        };
        auto randomToday = [&] {
            return qobject_cast<ProxyServerInfo *>(f.today.at(int(rng.bounded(f.today.size()))));
        };

        for (int step = 0; step < 200; ++step) {
            // op picks the step, with these shares out of 130: charged bind 35, uncharged rebind
            // 20, listed free 15, free-all 5, sweep 15, range change 5, and undo, prepend,
            // removal, state change, engine bind, new catalogue and append 5 each. When today is
            // empty, the uncharged range falls through to the listed free.
            const quint32 op = rng.bounded(130);
            QString what;
            if (op >= 125) {
                // Another owner adds new, unbound lines of known addresses at the end (a
                // refresh).
                QStringList added;
                for (quint32 n = 1 + rng.bounded(3); n > 0; --n) {
                    const QString ip = randomIp();
                    f.today.append(f.line(ip));
                    added.append(ip);
                }
                what = QStringLiteral("outside append %1").arg(added.join(QLatin1Char(',')));
            } else if (op < 35) {
                const int port = randomPort();
                if (port == 0)
                    continue; // a bind without a free port is refused before it is applied
                const QString ip = randomIp();
                // Charged binds pick by-IP or traffic billing at random, and the ports the bind
                // moved away from are freed at once, as the engine would free them.
                freeMoved(f.bind(ip, port, true, rng.bounded(2) == 0, now));
                what = QStringLiteral("charged %1 on %2").arg(ip).arg(port);
            } else if (op < 55 && !f.today.isEmpty()) {
                auto *line = randomToday();
                const int port = randomPort();
                if (port == 0)
                    continue;
                // An uncharged rebind of a line already in today, to a random port.
                freeMoved(f.bind(line->getIp(), port, false, true, now));
                what = QStringLiteral("uncharged %1 on %2").arg(line->getIp()).arg(port);
            } else if (op < 70) {
                QStringList ports;
                for (quint32 n = rng.bounded(4); n > 0; --n)
                    ports.append(QString::number(randomPort()));
                f.binding().freeListedPorts(ports.join(QLatin1Char(',')));
                what = QStringLiteral("free %1").arg(ports.join(QLatin1Char(',')));
            } else if (op < 75) {
                f.binding().freeAll();
                what = QStringLiteral("free all");
            } else if (op < 90) {
                // Time moves forward by 0 to 7199 seconds before the sweep, so some binds pass the
                // 3600-second effective time.
                now += rng.bounded(2 * effectiveTime);
                f.binding().releaseExpired(now, effectiveTime);
                what = QStringLiteral("sweep at %1").arg(now);
            } else if (op < 95) {
                // The start moves among 40000, 40004 and 40008 with 8 to 15 ports, so used entries
                // can fall outside the new range and must be kept.
                f.startPort = 40000 + int(rng.bounded(3)) * 4;
                f.portNum = 8 + int(rng.bounded(8));
                f.ports.rebuild(f.startPort, f.portNum, f.programPort);
                what = QStringLiteral("range %1+%2").arg(f.startPort).arg(f.portNum);
            } else if (op < 100) {
                if (f.today.isEmpty())
                    continue;
                auto *line = qobject_cast<ProxyServerInfo *>(f.today.first());
                // Undoes the first today line on whatever port it holds at that moment, claiming
                // the bind had added it.
                f.binding().undoBind(line, line->getBindPort(), true);
                what = QStringLiteral("undo %1").arg(line->getIp());
            } else if (op < 105) {
                // Another owner lists a new, unbound line of a known address first.
                const QString ip = randomIp();
                f.today.prepend(f.line(ip));
                what = QStringLiteral("outside prepend %1").arg(ip);
            } else if (op < 110) {
                if (f.today.isEmpty())
                    continue;
                const int at = int(rng.bounded(f.today.size()));
                what = QStringLiteral("outside removal of %1")
                           .arg(qobject_cast<ProxyServerInfo *>(f.today.at(at))->getIp());
                f.today.removeAt(at);
            } else if (op < 115) {
                if (f.today.isEmpty())
                    continue;
                auto *line = randomToday();
                // Flips either online or expired directly, so the counts and invalid times must
                // follow a change made outside LocalBinding.
                if (rng.bounded(2) == 0)
                    line->setOnLine(!line->getOnLine());
                else
                    line->setIsExpired(!line->getIsExpired());
                what = QStringLiteral("outside state change of %1").arg(line->getIp());
            } else if (op < 120) {
                // A line the engine bound by itself: a new line, listed first, linked by its
                // port's entry, whose previous line loses the port.
                const int port = randomPort();
                if (port == 0)
                    continue;
                const QString ip = randomIp();
                ProxyServerInfo *line = f.line(ip);
                line->setBindPort(port);
                line->setBindTime(static_cast<int>(now));
                line->setOnLine(true);
                PortInfo *entry = f.ports.ensureEntry(port);
                auto *previous = qobject_cast<ProxyServerInfo *>(entry->getLineInfo());
                // The previous line loses the port only if it is still on it; a line that moved on
                // keeps its own port.
                if (previous && previous->getBindPort() == port)
                    previous->setBindPort(0);
                entry->setLineInfo(line);
                entry->setUsed(true);
                f.today.prepend(line);
                what = QStringLiteral("engine bound %1 on %2").arg(ip).arg(port);
            } else {
                // A new catalogue reply: fresh lines for some of the addresses.
                QList<QObject *> fresh;
                for (int i = 0; i < 30; ++i) {
                    // About two addresses in three get a new line object. The old catalogue
                    // objects stay owned by the fixture, so today lines taken from them remain
                    // valid.
                    if (rng.bounded(3) != 0)
                        fresh.append(f.line(ips.at(i)));
                }
                f.catalogue = fresh;
                what = QStringLiteral("new catalogue of %1 lines").arg(fresh.size());
            }

            const QByteArray context = QStringLiteral("seed %1 run %2 step %3 (%4)")
                                           .arg(seed)
                                           .arg(run)
                                           .arg(step)
                                           .arg(what)
                                           .toUtf8();
            checkIndexes(f, ips, now, context.constData());
            // A failed QVERIFY2 inside checkIndexes returns only from that helper, so this check
            // stops the run at its first failing step, whose message names it.
            if (QTest::currentTestFailed())
                return;

            int previous = -1;
            QSet<QObject *> linked;
            QSet<int> present;
            for (QObject *o : f.ports.entries()) {
                auto *e = static_cast<PortInfo *>(o);
                // Strictly ascending ports mean the table is sorted and no port has two entries.
                // entry() must also find each entry under its own port.
                QVERIFY2(e->getPort() > previous, context.constData());
                previous = e->getPort();
                present.insert(e->getPort());
                QCOMPARE(f.ports.entry(e->getPort()), e);
                // Only used entries that link a line are checked: no two of them may link the same
                // line, and each linked line's port must equal its entry's port.
                if (!e->getUsed() || !e->getLineInfo())
                    continue;
                QVERIFY2(!linked.contains(e->getLineInfo()), context.constData());
                linked.insert(e->getLineInfo());
                auto *line = qobject_cast<ProxyServerInfo *>(e->getLineInfo());
                QVERIFY2(line->getBindPort() == e->getPort(), context.constData());
            }
            // The program port and every port of the current range must be present after every
            // step, range changes included.
            QVERIFY2(present.contains(f.programPort), context.constData());
            for (int p = f.startPort; p < f.startPort + f.portNum; ++p)
                QVERIFY2(present.contains(p), context.constData());
            QSet<int> todayPorts;
            QSet<QObject *> todayLines;
            for (QObject *o : qAsConst(f.today)) {
                // No object may be listed twice in today, and no two today lines may hold the same
                // nonzero port.
                QVERIFY2(!todayLines.contains(o), context.constData());
                todayLines.insert(o);
                const int port = qobject_cast<ProxyServerInfo *>(o)->getBindPort();
                if (port == 0)
                    continue;
                QVERIFY2(!todayPorts.contains(port), context.constData());
                todayPorts.insert(port);
            }
        }
    }
}

// Runs the tests with a console application object only, without a GUI.
QTEST_GUILESS_MAIN(TestLocalBinding)
#include "tst_localbinding.moc"
