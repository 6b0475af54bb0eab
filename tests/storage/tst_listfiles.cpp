// The list files and the other per-user files through the store that the Controller
// composes, with the lists in a small host of the test's own.
#include <QtTest>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>

#include "binding/porttable.h"
#include "core/base/workertracker.h"
#include "fakeclock.h"
#include "fakelisthost.h"
#include "logcapture.h"
#include "model/phoneinfo.h"
#include "model/portinfo.h"
#include "model/processinfo.h"
#include "model/proxyserverinfo.h"
#include "model/userinfo.h"
#include "storage/linerecord.h"
#include "storage/listfilestore.h"
#include "storage/listjournal.h"
#include "storage/savefile.h"
#include "storage/textcipher.h"
#include "testenv.h"
#include "teststate.h"
#include "testtime.h"

namespace {

// Fixed "now" that FakeClock reports. Every bind time, expire time and cooling time in these tests
// is written relative to it, so ages such as 86399 s or 5 h are exact.
constexpr qint64 kNow = 1700000000;
// The fake host's port table is built from this start port and kPortNum. Lines on
// kStartPort..kStartPort+9 land on existing entries, and a port such as 45000 lies outside the
// table.
constexpr int kStartPort = 41000;
constexpr int kPortNum = 10;
// Port set apart for the program proxy. todayRules shows that a today line read on it is kept but
// comes back with bind port 0 and no table entry linked.
constexpr int kProgramPort = 19500;
// How long the kill test waits for its saver to start, save or end.
constexpr int kSaverMs = 30000;

// Builds the whole world a ListFileStore needs for one test. Each test makes its own Fixture, so
// files, lists and counters never carry over between tests.
struct Fixture
{
    // Sets the port range and program port before the store reads anything, so the read rules see
    // them. It also creates configDir and sets the process-wide user name that every per-user file
    // name is built from.
    explicit Fixture(const QString &userName = QStringLiteral("alice@example.org"))
    {
        state.settings.startPort = kStartPort;
        state.settings.portNum = kPortNum;
        state.engine.portForProgrameProxy = kProgramPort;
        QDir().mkpath(state.environment.configDir);
        UserInfo::getInstance()->setUserName(userName);
    }
    // The user name lives in a singleton, so it is reset here; otherwise the next test would start
    // with this test's name.
    ~Fixture() { UserInfo::getInstance()->setUserName(QString()); }

    // Joins a bare file name onto configDir; all files of these tests live there.
    QString path(const QString &name) const
    {
        return state.environment.configDir + QLatin1Char('/') + name;
    }
    // Uses the user name as it is now, so after setUserName in a test this follows the new user
    // rather than the one the fixture started with.
    QString userFile(const QString &suffix) const
    {
        return path(UserInfo::getInstance()->getUserName() + suffix);
    }
    // Writes a token file of `json` (or the plain bytes when `plain`).
    void writeFile(const QString &name, const QByteArray &json, bool plain = false)
    {
        // QVERIFY in a helper only returns from the helper on failure; the test is marked failed
        // but carries on. Plain mode writes the bytes as given, so readers can be fed text that is
        // not enciphered.
        QVERIFY(SaveFile::write(path(name), plain ? json : state.textCipher.encrypt(json)));
    }
    void writeArray(const QString &name, const QJsonArray &array)
    {
        // Writes the array as Qt's compact JSON, enciphered by writeFile, which is the form the
        // store's own saves produce.
        writeFile(name, QJsonDocument(array).toJson(QJsonDocument::Compact));
    }
    // The JSON of a token file, with the record of changes beside it replayed, as the
    // readers of the lists see it.
    QJsonDocument readToken(const QString &name) const
    {
        // A missing file yields an empty QJsonDocument, so callers that ask for array() then see
        // size 0.
        QFile f(path(name));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = f.readAll();
        // The record of changes is read with the line-list cap. Replay receives both the raw bytes
        // and their decrypted text, together with the cipher, so it can rebuild the list the way
        // the store's readers do.
        const QByteArray changes =
            SaveFile::read(ListJournal::changesPath(path(name)), ListFileStore::kLineListLimit);
        return QJsonDocument::fromJson(
            ListJournal::replay(bytes, state.textCipher.decrypt(bytes), changes, state.textCipher));
    }
    ProxyServerInfo *today(int i) const
    {
        // qobject_cast gives null for anything that is not a ProxyServerInfo; at() requires i to
        // be within the today list.
        return qobject_cast<ProxyServerInfo *>(host.today.at(i));
    }

    // The three line lists by the name of a table row ("today", "static", "history"): the
    // lines, the file of the signed-in user, its save and its read.
    static void addLineListRows()
    {
        // Gives data-driven tests one row per line list; the row name and the "list" value are the
        // same text.
        QTest::addColumn<QString>("list");
        for (const char *list : {"today", "static", "history"})
            QTest::newRow(list) << QString::fromLatin1(list);
    }
    QList<QObject *> &lineList(const QString &list)
    {
        // Returns a reference, so tests fill and empty the host's list in place. Any name other
        // than "today" or "static" falls through to the history list.
        return list == QLatin1String("today")    ? host.today
               : list == QLatin1String("static") ? host.statics
                                                 : host.history;
    }
    QString lineListFile(const QString &list) const
    {
        // The history list is stored under the _autoProxyList.json suffix. The prefix is the
        // current user name, read at call time.
        return UserInfo::getInstance()->getUserName() +
               (list == QLatin1String("today")    ? QStringLiteral("_todayList.json")
                : list == QLatin1String("static") ? QStringLiteral("_staticList.json")
                                                  : QStringLiteral("_autoProxyList.json"));
    }
    bool saveLineList(const QString &list)
    {
        // Same dispatch as lineList; a save returns false when the store refuses or fails to
        // write.
        return list == QLatin1String("today")    ? store.saveTodayList()
               : list == QLatin1String("static") ? store.saveStaticList()
                                                 : store.saveAutoProxyList();
    }
    bool readLineList(const QString &list)
    {
        // Only the today reader takes a file name. The static and history readers derive theirs
        // from the current user.
        return list == QLatin1String("today")    ? store.readTodayListFile(lineListFile(list))
               : list == QLatin1String("static") ? store.readStaticListFile()
                                                 : store.readAutoProxyListFile();
    }

    // A bound today line that the fixture owns.
    ProxyServerInfo *newTodayLine(const QString &ip, int port)
    {
        // Parented to lineOwner, so lines a test does not delete are freed with the fixture. The
        // bind time of kNow - 10 keeps the line well inside a day and inside any effectiveTime the
        // tests set.
        auto *line = new ProxyServerInfo(&lineOwner);
        line->setIp(ip);
        line->setBindPort(port);
        line->setBindTime(int(kNow - 10));
        return line;
    }

    // Members are constructed in declaration order, and this order matters. state needs env, and
    // store takes references to state, the clock and the host, so store is built last and
    // destroyed first.
    TestEnv env;
    QObject lineOwner;
    TestState state{env.appEnvironment()};
    FakeClock clock{kNow};
    FakeHost host{kStartPort, kPortNum, kProgramPort};
    // The store reaches settings, session, engine, cipher, user and host only through these
    // references. Tests change f.state and f.host directly, and the store sees the change on its
    // next call.
    ListFileStore store{state.environment, state.settings,           state.session, state.engine,
                        state.textCipher,  *UserInfo::getInstance(), host,          clock};
};

// Minimal today record. bindTime is stored as a double because JSON numbers are doubles. The "US"
// country is what lineListsRoundTrip expects to come back as "United States" outside the static
// list.
QJsonObject todayRecord(const QString &ip, int port, qint64 bindTime, int authType = 0)
{
    return QJsonObject{{QStringLiteral("ip"), ip},
                       {QStringLiteral("bindPort"), port},
                       {QStringLiteral("bindTime"), double(bindTime)},
                       {QStringLiteral("authType"), authType},
                       {QStringLiteral("country"), QStringLiteral("US")}};
}

QString fileMode(const QString &path)
{
    // Used only in failure messages. Each hex digit of Qt's permission flags below the owner digit
    // is one of user, group and other, so a 0644 file prints as "644".
    return QString::number(int(QFile::permissions(path) & 0x0fff), 16);
}

// True only when owner read and write are both set and no group or other bit is set at all; owner
// execute is not examined.
bool isOwnerOnly(const QString &path)
{
    const QFile::Permissions p = QFile::permissions(path);
    return (p & (QFile::ReadOwner | QFile::WriteOwner)) == (QFile::ReadOwner | QFile::WriteOwner) &&
           !(p & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther |
                  QFile::ExeGroup | QFile::ExeOther));
}

} // namespace

class TestListFiles : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function. It waits up to 5000 ms for background workers left by the
    // previous test, and a non-empty result fails the test, so no thread from one test can touch
    // the next test's files.
    void init() { QVERIFY(WorkerTracker::instance().waitForAll(5000).isEmpty()); }

    // ---- round trips ----

    void lineListsRoundTrip_data()
    {
        QTest::addColumn<QString>("list");
        QTest::newRow("today") << QStringLiteral("today");
        QTest::newRow("static") << QStringLiteral("static");
        QTest::newRow("history") << QStringLiteral("history");
    }
    // Sets every field the record may carry, saves, reads back and compares. The list decides
    // which fields survive: today keeps the billing fields, static keeps the expire time, history
    // keeps neither.
    void lineListsRoundTrip()
    {
        QFETCH(QString, list);
        Fixture f;
        auto *line = new ProxyServerInfo;
        line->setId(7);
        line->setProxyIp(QStringLiteral("gw.example:1080"));
        line->setCountry(QStringLiteral("US"));
        line->setCity(QStringLiteral("Austin"));
        line->setZip(QStringLiteral("73301"));
        line->setIsp(QStringLiteral("ISP One"));
        line->setIso(QStringLiteral("US-TX"));
        line->setSn(QStringLiteral("sn-token"));
        line->setIp(QStringLiteral("10.0.0.7"));
        line->setState(QStringLiteral("Texas"));
        line->setBindPort(kStartPort + 1);
        line->setBindTime(int(kNow - 100));
        line->setOnLine(true);
        line->setSessionId(QStringLiteral("sess"));
        line->setIsFromOtherDevice(true);
        line->setRegion(QStringLiteral("us-east"));
        line->setInvalidTime(5);
        line->setBindType(2);
        line->setAuthType(1);
        line->setIsFavorite(true);
        line->setIsCheck(true);
        line->setExpireTime(int(kNow + 3 * 86400));
        QString suffix;
        // The today and history lists are emptied before their read. The static list is not, yet
        // it comes back with one line, so the static read replaces its list instead of appending
        // to it.
        if (list == QLatin1String("today")) {
            f.host.today = {line};
            QVERIFY(f.store.saveTodayList());
            suffix = QStringLiteral("_todayList.json");
            f.host.today.clear();
            // The today reader takes the file name explicitly; here it is the fixture's default
            // user plus the suffix.
            QVERIFY(f.store.readTodayListFile(QStringLiteral("alice@example.org") + suffix));
        } else if (list == QLatin1String("static")) {
            f.host.statics = {line};
            QVERIFY(f.store.saveStaticList());
            suffix = QStringLiteral("_staticList.json");
            QVERIFY(f.store.readStaticListFile());
        } else {
            f.host.history = {line};
            QVERIFY(f.store.saveAutoProxyList());
            suffix = QStringLiteral("_autoProxyList.json");
            f.host.history.clear();
            QVERIFY(f.store.readAutoProxyListFile());
        }
        // The saved file must be readable and writable by its owner only.
        QVERIFY(isOwnerOnly(f.userFile(suffix)));
        const QList<QObject *> got = list == QLatin1String("today")    ? f.host.today
                                     : list == QLatin1String("static") ? f.host.statics
                                                                       : f.host.history;
        QCOMPARE(got.size(), 1);
        auto *back = qobject_cast<ProxyServerInfo *>(got.first());
        // The line read back must be a new object, not the one that was saved.
        QVERIFY(back != line);
        QCOMPARE(back->getId(), 7);
        QCOMPARE(back->getProxyIp(), line->getProxyIp());
        QCOMPARE(back->getCity(), line->getCity());
        QCOMPARE(back->getZip(), line->getZip());
        QCOMPARE(back->getIsp(), line->getIsp());
        QCOMPARE(back->getIso(), line->getIso());
        QCOMPARE(back->getSn(), line->getSn());
        QCOMPARE(back->getIp(), line->getIp());
        QCOMPARE(back->getState(), line->getState());
        QCOMPARE(back->getBindPort(), kStartPort + 1);
        QCOMPARE(back->getBindTime(), line->getBindTime());
        QCOMPARE(back->getOnLine(), true);
        QCOMPARE(back->getSessionId(), line->getSessionId());
        QCOMPARE(back->getIsFromOtherDevice(), true);
        QCOMPARE(back->getRegion(), line->getRegion());
        // The ping is not stored; the read assigns one in [20, 100), so only that range is
        // checked.
        QVERIFY(back->getPing() >= 20 && back->getPing() < 100);
        const bool isToday = list == QLatin1String("today");
        // Invalid time, bind type, auth type, favourite and check survive only in the today list;
        // the static and history records read them back as 0 or false.
        QCOMPARE(back->getInvalidTime(), isToday ? 5 : 0);
        QCOMPARE(back->getBindType(), isToday ? 2 : 0);
        QCOMPARE(back->getAuthType(), isToday ? 1 : 0);
        QCOMPARE(back->getIsFavorite(), isToday);
        QCOMPARE(back->getIsCheck(), isToday);
        // The expire time is kept only by the static list; today and history read it as 0.
        QCOMPARE(back->getExpireTime(),
                 list == QLatin1String("static") ? line->getExpireTime() : 0);
        // The country names are looked up everywhere but in the static list.
        QCOMPARE(back->getCountryEn(),
                 list == QLatin1String("static") ? QString() : QStringLiteral("United States"));
        // Only the original line is deleted here; the copy read back stays in the host's list.
        delete line;
    }

    // The list text is written by hand: it must be the JSON writer's own text of the
    // records, key order, escapes and numbers included, for every kind of list.
    void listTextIsTheJsonWritersText_data()
    {
        // Each row's text goes into every string field of two lines: plain text, empty, JSON
        // escapes, control characters (including DEL), characters outside the Basic Multilingual
        // Plane and an unpaired surrogate.
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QStringLiteral("gw.example:1080");
        QTest::newRow("empty") << QString();
        QTest::newRow("quote and backslash") << QStringLiteral("a\"b\\c/d");
        QTest::newRow("control characters")
            << QString::fromUtf16(u"tab\tnl\ncr\rbs\bff\f\x01\x1f\x7f");
        QTest::newRow("non-ASCII") << QString::fromUtf16(u"S\u00e3o Paulo \u5317\u4eac \U0001F600");
        QTest::newRow("lone surrogate") << QString::fromUtf16(u"x\xd800y");
    }
    void listTextIsTheJsonWritersText()
    {
        QFETCH(QString, text);
        // A cipher of the test's own, so this test needs no Fixture; the key text is used as it
        // stands.
        TextCipher cipher(kNow * 1000);
        cipher.setKey("kivtest.local");
        QList<QObject *> lines;
        for (int i = 0; i < 2; ++i) {
            auto *line = new ProxyServerInfo;
            // The second line pushes the numbers to their limits: id INT_MAX and -3, bind port
            // 65535 and 0, bind time INT_MIN. INT_MIN is written as -2147483647 - 1 because the
            // literal 2147483648 does not fit an int.
            line->setId(i ? -3 : 2147483647);
            line->setProxyIp(text);
            line->setCountry(text);
            line->setCity(text);
            line->setZip(text);
            line->setIsp(text);
            line->setIso(text);
            line->setSn(text);
            line->setIp(text);
            line->setState(text);
            line->setSessionId(text);
            line->setRegion(text);
            line->setBindPort(i ? 0 : 65535);
            line->setBindTime(i ? -2147483647 - 1 : int(kNow));
            line->setOnLine(i == 0);
            line->setIsFromOtherDevice(i == 1);
            line->setInvalidTime(i ? 7 : 0);
            line->setBindType(i + 1);
            line->setAuthType(i);
            line->setIsFavorite(i == 0);
            line->setIsCheck(i == 1);
            line->setExpireTime(i ? 0 : int(kNow + 86400));
            lines.append(line);
        }
        // A plain QObject in the middle of the list. encodeList must skip it exactly as the loop
        // below does, which appends only ProxyServerInfo records.
        QObject other;
        lines.insert(1, &other);
        // The Phone kind is checked too; for each kind the expected text is Qt's own compact JSON
        // of LineRecord::toJson for each line.
        for (auto kind : {LineRecord::Kind::Today, LineRecord::Kind::Static,
                          LineRecord::Kind::History, LineRecord::Kind::Phone}) {
            QJsonArray array;
            for (QObject *o : lines) {
                if (auto *line = qobject_cast<ProxyServerInfo *>(o))
                    array.append(LineRecord::toJson(*line, kind));
            }
            // Decrypting the hand-written list must give exactly Qt's text, byte for byte,
            // including key order, escapes and number forms.
            QCOMPARE(cipher.decrypt(LineRecord::encodeList(lines, kind, cipher)),
                     QJsonDocument(array).toJson(QJsonDocument::Compact));
            // An empty list must encode to the two bytes "[]".
            QCOMPARE(cipher.decrypt(LineRecord::encodeList({}, kind, cipher)), QByteArray("[]"));
        }
        // The stack object is taken out first, so qDeleteAll does not delete something it does not
        // own.
        lines.removeOne(&other);
        qDeleteAll(lines);
    }

    // Missing keys and values of another JSON type read as 0, false or "", with the
    // table's own defaults.
    void recordDefaults_data()
    {
        // Each row is one today record plus the values its fields must read as. The base record
        // carries only a bind time 10 s old, so the age rules keep it.
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("onLine");
        QTest::addColumn<int>("bindPort");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("region");
        const QJsonObject base{{QStringLiteral("bindTime"), double(kNow - 10)}};
        QJsonObject missing = base;
        // Without an "id" the record gets its position in the array: it is the second element, so
        // 1. All other missing fields read as false, 0 or empty.
        QTest::newRow("missing keys") << missing << 1 << false << 0 << QString() << QString();
        QJsonObject wrong = base;
        // A present key of the wrong type reads as 0 even for "id", unlike a missing key. The
        // string "3" gives 0, not 3 and not the position.
        wrong.insert(QStringLiteral("id"), QStringLiteral("3"));
        // The number 1 is not a JSON bool, so onLine reads false; the string "41001" is not read
        // as a port either.
        wrong.insert(QStringLiteral("onLine"), 1);
        wrong.insert(QStringLiteral("bindPort"), QStringLiteral("41001"));
        wrong.insert(QStringLiteral("city"), 12);
        wrong.insert(QStringLiteral("server_region"), true);
        QTest::newRow("wrong types") << wrong << 0 << false << 0 << QString() << QString();
        QJsonObject fraction = base;
        // Numbers that are not whole ints read as 0: 41001.5 is not whole, and 1e12 is outside the
        // int range.
        fraction.insert(QStringLiteral("bindPort"), 41001.5);
        fraction.insert(QStringLiteral("id"), 1e12);
        QTest::newRow("not whole ints") << fraction << 0 << false << 0 << QString() << QString();
    }
    void recordDefaults()
    {
        QFETCH(QJsonObject, record);
        Fixture f;
        // The record is the second element, so a missing id gives 1.
        f.writeArray(QStringLiteral("u_todayList.json"),
                     {todayRecord(QStringLiteral("10.0.0.1"), 0, kNow - 5), record});
        QVERIFY(f.store.readTodayListFile(QStringLiteral("u_todayList.json")));
        QCOMPARE(f.host.today.size(), 2);
        // The list order is not asserted, so the record under test is found by its empty ip; the
        // other record has ip 10.0.0.1.
        ProxyServerInfo *line = nullptr;
        for (QObject *o : f.host.today) {
            auto *l = qobject_cast<ProxyServerInfo *>(o);
            if (l->getIp().isEmpty())
                line = l;
        }
        QVERIFY(line);
        QTEST(line->getId(), "id");
        QTEST(line->getOnLine(), "onLine");
        QTEST(line->getBindPort(), "bindPort");
        QTEST(line->getCity(), "city");
        QTEST(line->getRegion(), "region");
    }

    // ---- the today reading rules ----

    void todayRules_data()
    {
        // age is seconds before kNow, and negative means a future bind. kept: the line survives
        // the read. expired: its expired flag. portAfter: its bind port after the read. linked:
        // whether the port table entry is used by it.
        QTest::addColumn<qint64>("age");
        QTest::addColumn<int>("authType");
        QTest::addColumn<int>("effectiveTime");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<bool>("expired");
        QTest::addColumn<int>("portAfter");
        QTest::addColumn<bool>("linked");
        const int p = kStartPort + 2;
        // Rows for auth type 0 show a day limit: 86399 s is kept and 86400 s is dropped. At 86399
        // s an effectiveTime of 3600 marks the line expired and unlinks it, while its port number
        // stays.
        QTest::newRow("ip billed, 86399 s")
            << qint64(86399) << 0 << 86400 << p << true << false << p << true;
        QTest::newRow("ip billed, 86399 s, expired")
            << qint64(86399) << 0 << 3600 << p << true << true << p << false;
        QTest::newRow("ip billed, 86400 s")
            << qint64(86400) << 0 << 86400 << p << false << false << 0 << false;
        // Auth type 1 escapes both rules: a year-old line with effectiveTime 3600 is kept, not
        // expired and linked.
        QTest::newRow("traffic, a year")
            << qint64(365 * 86400) << 1 << 3600 << p << true << false << p << true;
        QTest::newRow("future bind time")
            << qint64(-600) << 0 << 86400 << p << true << false << p << true;
        // With effectiveTime 0 even a 10 s old auth-type-0 line reads as expired, so it is kept
        // but not linked.
        QTest::newRow("effectiveTime 0") << qint64(10) << 0 << 0 << p << true << true << p << false;
        // Auth types other than 0 and 1 are dropped whatever their age.
        QTest::newRow("other auth type")
            << qint64(10) << 2 << 86400 << p << false << false << 0 << false;
        // A line on the program proxy's port is kept but its port is cleared to 0, and no entry
        // links it.
        QTest::newRow("program port")
            << qint64(10) << 0 << 86400 << kProgramPort << true << false << 0 << false;
        // A port outside the table keeps its number and gets a new entry when linked. When expired
        // it gets no entry, so the table does not grow.
        QTest::newRow("port outside the table")
            << qint64(10) << 0 << 86400 << 45000 << true << false << 45000 << true;
        QTest::newRow("expired, outside the table")
            << qint64(7200) << 0 << 3600 << 45000 << true << true << 45000 << false;
    }
    void todayRules()
    {
        QFETCH(qint64, age);
        QFETCH(int, authType);
        QFETCH(int, effectiveTime);
        QFETCH(int, port);
        QFETCH(bool, kept);
        Fixture f;
        // effectiveTime is read from the session at read time, so it is set before the file is
        // read.
        f.state.session.effectiveTime = effectiveTime;
        f.writeArray(QStringLiteral("u_todayList.json"),
                     {todayRecord(QStringLiteral("10.0.0.1"), port, kNow - age, authType)});
        const int tableBefore = f.host.ports.size();
        QVERIFY(f.store.readTodayListFile(QStringLiteral("u_todayList.json")));
        QCOMPARE(f.host.today.size(), kept ? 1 : 0);
        // The read asks the host to recount exactly once, also when the line is dropped and the
        // list stays empty.
        QCOMPARE(f.host.recounts, 1);
        if (!kept)
            return;
        ProxyServerInfo *line = f.today(0);
        QTEST(line->getIsExpired(), "expired");
        QTEST(line->getBindPort(), "portAfter");
        QCOMPARE(line->getIpType(), 0);
        QFETCH(bool, linked);
        // entry() can return null, for example for port 45000 when no entry was added for it.
        PortInfo *entry = f.host.ports.entry(port);
        if (linked) {
            QVERIFY(entry);
            QVERIFY(entry->getUsed());
            QCOMPARE(entry->getLineInfo(), line);
        } else if (entry) {
            QVERIFY(!entry->getUsed());
            QCOMPARE(entry->getLineInfo(), nullptr);
        }
        // An entry appears for a linked line outside the range only, in port order.
        const bool outside = port == 45000;
        // The table grows by one only for a linked line outside the range, and the loop checks
        // that the entries stay in strictly rising port order.
        QCOMPARE(f.host.ports.size(), tableBefore + (outside && linked ? 1 : 0));
        for (int i = 1; i < f.host.ports.size(); ++i)
            QVERIFY(f.host.ports.at(i - 1)->getPort() < f.host.ports.at(i)->getPort());
    }

    void threeFreshLinesLinkThreePorts()
    {
        Fixture f;
        // A stale link from before the read goes.
        PortInfo *stale = f.host.ports.entry(kStartPort + 9);
        stale->setUsed(true);
        f.writeArray(QStringLiteral("u_todayList.json"),
                     {todayRecord(QStringLiteral("10.0.0.1"), kStartPort, kNow - 30),
                      todayRecord(QStringLiteral("10.0.0.2"), kStartPort + 1, kNow - 20),
                      todayRecord(QStringLiteral("10.0.0.3"), kStartPort + 2, kNow - 10)});
        QVERIFY(f.store.readTodayListFile(QStringLiteral("u_todayList.json")));
        QCOMPARE(f.host.today.size(), 3);
        for (int i = 0; i < 3; ++i) {
            // Each of the three ports must now point at the line whose ip matches its position:
            // port kStartPort + i gets 10.0.0.(i+1).
            PortInfo *e = f.host.ports.entry(kStartPort + i);
            QVERIFY(e->getUsed());
            QCOMPARE(qobject_cast<ProxyServerInfo *>(e->getLineInfo())->getIp(),
                     QStringLiteral("10.0.0.%1").arg(i + 1));
        }
        QVERIFY(!stale->getUsed());
        // Without "id" the lines are numbered by position.
        QList<int> ids;
        for (QObject *o : f.host.today)
            ids << qobject_cast<ProxyServerInfo *>(o)->getId();
        // Sorted because only the ids, not the list order, are asserted.
        std::sort(ids.begin(), ids.end());
        QCOMPARE(ids, (QList<int>{0, 1, 2}));
    }

    void duplicatePortGoesToTheLaterBind()
    {
        Fixture f;
        f.writeArray(QStringLiteral("u_todayList.json"),
                     {todayRecord(QStringLiteral("10.0.0.1"), kStartPort, kNow - 300),
                      todayRecord(QStringLiteral("10.0.0.2"), kStartPort, kNow - 100),
                      todayRecord(QStringLiteral("10.0.0.3"), kStartPort, kNow - 200)});
        QVERIFY(f.store.readTodayListFile(QStringLiteral("u_todayList.json")));
        QCOMPARE(f.host.today.size(), 3);
        int bound = 0;
        for (QObject *o : f.host.today) {
            auto *l = qobject_cast<ProxyServerInfo *>(o);
            if (l->getBindPort() == kStartPort) {
                ++bound;
                QCOMPARE(l->getIp(), QStringLiteral("10.0.0.2"));
            } else {
                QCOMPARE(l->getBindPort(), 0);
            }
        }
        QCOMPARE(bound, 1);
        QCOMPARE(
            qobject_cast<ProxyServerInfo *>(f.host.ports.entry(kStartPort)->getLineInfo())->getIp(),
            QStringLiteral("10.0.0.2"));
    }

    // The take-over: ids -n..-1, one appending read that relinks the old lines too, and
    // the old file removed only once a user's save holds its lines.
    void takeOverOfTheOldTodayList()
    {
        // An empty user name: the old today list without a user prefix is read before anyone signs
        // in.
        Fixture f{QString()};
        LogCapture log;
        f.writeArray(QStringLiteral("todayList.json"),
                     {todayRecord(QStringLiteral("10.0.0.1"), kStartPort, kNow - 30),
                      todayRecord(QStringLiteral("10.0.0.2"), kStartPort + 1, kNow - 20)});
        QList<int> idSignals;
        // The old lines get ids counting up to -1 in file order: with two lines, -2 then -1. The
        // log has one size line and one "Ip==" line per line.
        QVERIFY(f.store.migrateOldTodayList());
        QCOMPARE(f.host.today.size(), 2);
        QVERIFY(log.contains(QStringLiteral("todaylist size: 2")));
        QCOMPARE(log.count(QStringLiteral("Ip==")), 2);
        QCOMPARE(f.today(0)->getId(), -2);
        QCOMPARE(f.today(1)->getId(), -1);
        // After the take-over the flag is false, so the next today read appends to these lines
        // instead of emptying the list first.
        QVERIFY(!f.state.session.clearTodayListOnRead);

        // A save without a user keeps the old file.
        QVERIFY(f.store.saveTodayList());
        QVERIFY(QFile::exists(f.path(QStringLiteral("todayList.json"))));
        // With no user the save goes to the bare suffix file, and the old file stays because no
        // user's file holds its lines yet.
        QVERIFY(QFile::exists(f.path(QStringLiteral("_todayList.json"))));

        UserInfo::getInstance()->setUserName(QStringLiteral("bob"));
        f.writeArray(QStringLiteral("bob_todayList.json"),
                     {todayRecord(QStringLiteral("10.0.0.3"), kStartPort + 2, kNow - 10)});
        // This appending read of the second user's file must relink the ports of the two old lines
        // as well as its own, giving three used entries, and it sets the flag back so later reads
        // empty the list first.
        QVERIFY(f.store.readTodayListFile(QStringLiteral("bob_todayList.json")));
        QCOMPARE(f.host.today.size(), 3);
        QVERIFY(f.state.session.clearTodayListOnRead);
        for (int i = 0; i < 3; ++i)
            QVERIFY2(f.host.ports.entry(kStartPort + i)->getUsed(), qPrintable(QString::number(i)));
        QVERIFY(QFile::exists(f.path(QStringLiteral("todayList.json"))));
        // The first save under a user name removes the old file, and the user's file then holds
        // all three lines.
        QVERIFY(f.store.saveTodayList());
        QVERIFY(!QFile::exists(f.path(QStringLiteral("todayList.json"))));
        QCOMPARE(f.readToken(QStringLiteral("bob_todayList.json")).array().size(), 3);

        // A second read empties the list first again.
        QVERIFY(f.store.readTodayListFile(QStringLiteral("bob_todayList.json")));
        QCOMPARE(f.host.today.size(), 3);
        // Reading twice gives the same three lines each time: the list is emptied before each
        // read, not added to.
        QVERIFY(f.store.readTodayListFile(QStringLiteral("bob_todayList.json")));
        QCOMPARE(f.host.today.size(), 3);
    }

    void plainTodayTextWithLineInfo()
    {
        Fixture f;
        QJsonObject r = todayRecord(QStringLiteral("10.0.0.1"), 0, kNow - 5);
        // A plain, not enciphered, file whose record carries an extra "lineInfo" key is still read
        // as one line.
        r.insert(QStringLiteral("lineInfo"), 1);
        f.writeFile(QStringLiteral("u_todayList.json"),
                    QJsonDocument(QJsonArray{r}).toJson(QJsonDocument::Compact), true);
        QVERIFY(f.store.readTodayListFile(QStringLiteral("u_todayList.json")));
        QCOMPARE(f.host.today.size(), 1);
    }

    // ---- static list and history ----

    void staticDays_data()
    {
        // left is seconds until expire_time. Worked numbers from the rows: 36 h reads as 2 days
        // and 10 days + 5 s as 11. 20 h reads as 0 days yet not expired, and 0 s or less reads as
        // expired.
        QTest::addColumn<qint64>("left");
        QTest::addColumn<int>("days");
        QTest::addColumn<bool>("expired");
        QTest::newRow("36 h") << qint64(36 * 3600) << 2 << false;
        QTest::newRow("20 h") << qint64(20 * 3600) << 0 << false;
        QTest::newRow("now") << qint64(0) << 0 << true;
        QTest::newRow("expired") << qint64(-3600) << 0 << true;
        QTest::newRow("10 days") << qint64(10 * 86400 + 5) << 11 << false;
    }
    void staticDays()
    {
        QFETCH(qint64, left);
        Fixture f;
        // The static list starts held; a read of its file must release it.
        f.host.staticHeld = true;
        // A bind time of 1 s after the epoch does not drop a static line, so the static reader
        // applies no age rule to binds.
        f.writeArray(QStringLiteral("alice@example.org_staticList.json"),
                     {QJsonObject{{QStringLiteral("expire_time"), double(kNow + left)},
                                  {QStringLiteral("bindTime"), 1.0}},
                      QJsonValue(7)});
        QVERIFY(f.store.readStaticListFile());
        QVERIFY(!f.host.staticHeld);
        QCOMPARE(f.host.statics.size(), 2);
        auto *line = qobject_cast<ProxyServerInfo *>(f.host.statics.at(0));
        QTEST(line->getDaysRemaining(), "days");
        QTEST(line->getIsExpired(), "expired");
        // An element that is not an object is kept as an expired line.
        QVERIFY(qobject_cast<ProxyServerInfo *>(f.host.statics.at(1))->getIsExpired());
    }

    void historyAppendsKeepsADayAndSorts()
    {
        Fixture f;
        // With effectiveTime 3600 the 7200 s old line is kept but expired. The 86400 s old one
        // falls to the day limit, and the auth-type-1 line stays unexpired.
        f.state.session.effectiveTime = 3600;
        f.writeArray(QStringLiteral("alice@example.org_autoProxyList.json"),
                     {todayRecord(QStringLiteral("10.0.0.1"), 0, kNow - 7200),
                      todayRecord(QStringLiteral("10.0.0.2"), 0, kNow - 86400),
                      todayRecord(QStringLiteral("10.0.0.3"), 0, kNow - 10, 1)});
        QVERIFY(f.store.readAutoProxyListFile());
        QCOMPARE(f.host.history.size(), 2);
        auto *first = qobject_cast<ProxyServerInfo *>(f.host.history.at(0));
        auto *second = qobject_cast<ProxyServerInfo *>(f.host.history.at(1));
        // The read sorts the history: the latest bind comes first.
        QCOMPARE(first->getIp(), QStringLiteral("10.0.0.3"));
        QVERIFY(!first->getIsExpired());
        QVERIFY(second->getIsExpired());
        // The history read does not empty its list, so a second read of the same two lines gives
        // four.
        QVERIFY(f.store.readAutoProxyListFile());
        QCOMPARE(f.host.history.size(), 4);
    }

    // ---- phones ----

    void phonePorts_data()
    {
        // Each row lists the "port" values of three phones, with null meaning the key is left out,
        // and the ports they must read as.
        QTest::addColumn<QJsonArray>("ports"); // the "port" of each phone, null: missing
        QTest::addColumn<QList<int>>("expected");
        // Default ports start at kPortNum + kStartPort + 1000 = 42010 and add the phone's
        // position. A missing port, 0, and anything outside 1..65535 take the default (70000 at
        // position 0 gives 42010), while 1 is kept.
        const int d = kPortNum + kStartPort + 1000;
        QTest::newRow("all missing")
            << QJsonArray{QJsonValue(), QJsonValue(), QJsonValue()} << QList<int>{d, d + 1, d + 2};
        QTest::newRow("0 in the middle")
            << QJsonArray{50001, 0, 50003} << QList<int>{50001, d + 1, 50003};
        QTest::newRow("outside 1-65535") << QJsonArray{70000, -5, 1} << QList<int>{d, d + 1, 1};
    }
    void phonePorts()
    {
        QFETCH(QJsonArray, ports);
        QFETCH(QList<int>, expected);
        Fixture f;
        QJsonArray phones;
        for (int i = 0; i < ports.size(); ++i) {
            QJsonObject p{{QStringLiteral("name"), QStringLiteral("phone %1").arg(i)},
                          {QStringLiteral("uuid"), QStringLiteral("uuid-%1").arg(i)}};
            if (!ports.at(i).isNull())
                p.insert(QStringLiteral("port"), ports.at(i));
            phones.append(p);
        }
        f.writeArray(QStringLiteral("alice@example.org_phoneInfoList.json"), phones);
        // The capture starts after the file is written, so only the read's messages are counted.
        LogCapture log;
        QVERIFY(f.store.readPhoneInfoListFile());
        // One line for the list, whatever its length.
        QCOMPARE(log.count(QStringLiteral("device port:")), 1);
        // The single line carries the number of phones read, here the row's array size.
        QVERIFY2(log.contains(QStringLiteral("device port: %1 phones read").arg(ports.size())),
                 qPrintable(log.messages().join(QLatin1Char('\n'))));
        QList<int> got;
        for (QObject *o : f.state.session.phoneInfoList)
            got << qobject_cast<PhoneInfo *>(o)->getPort();
        QCOMPARE(got, expected);
    }

    // Elements of the stored array that are not phone records (no object, no uuid) are
    // no phones: skipped with one line for all of them, and not written back.
    void phoneListSkipsWhatIsNoPhone_data()
    {
        QTest::addColumn<QJsonArray>("stored");
        QTest::addColumn<QStringList>("phones"); // the uuids read, in order
        QTest::addColumn<int>("skipped");
        const QJsonObject p1{{QStringLiteral("uuid"), QStringLiteral("p1")}};
        const QJsonObject p2{{QStringLiteral("uuid"), QStringLiteral("p2")},
                             {QStringLiteral("name"), QStringLiteral("Bob")}};
        // A phone must be an object with a non-empty string "uuid". Each row counts the elements
        // that fail this: a number, a text and a null give 3; the four uuid-less records give 4.
        QTest::newRow("number, text and null before a phone")
            << QJsonArray{1, QStringLiteral("x"), QJsonValue(), p1}
            << QStringList{QStringLiteral("p1")} << 3;
        QTest::newRow("records without a uuid")
            << QJsonArray{QJsonObject{}, QJsonObject{{QStringLiteral("uuid"), QString()}},
                          QJsonObject{{QStringLiteral("uuid"), 5}},
                          QJsonObject{{QStringLiteral("name"), QStringLiteral("n")}}, p2}
            << QStringList{QStringLiteral("p2")} << 4;
        // A nested array is one skipped element, and the phone inside it is not read.
        QTest::newRow("a nested array")
            << QJsonArray{QJsonArray{p1}, p2} << QStringList{QStringLiteral("p2")} << 1;
        QJsonArray numbers;
        // 30,000 skipped numbers must still give one skip line with the count, and the whole read
        // fewer than ten log messages.
        for (int i = 0; i < 30000; ++i)
            numbers.append(i);
        numbers.append(p1);
        QTest::newRow("30,000 numbers") << numbers << QStringList{QStringLiteral("p1")} << 30000;
        QTest::newRow("phones only")
            << QJsonArray{p1, p2} << QStringList{QStringLiteral("p1"), QStringLiteral("p2")} << 0;
    }
    void phoneListSkipsWhatIsNoPhone()
    {
        QFETCH(QJsonArray, stored);
        QFETCH(QStringList, phones);
        QFETCH(int, skipped);
        Fixture f;
        f.writeArray(QStringLiteral("alice@example.org_phoneInfoList.json"), stored);
        LogCapture log;
        QVERIFY(f.store.readPhoneInfoListFile());
        QStringList uuids;
        QList<int> ports;
        for (QObject *o : f.state.session.phoneInfoList) {
            uuids << qobject_cast<PhoneInfo *>(o)->getUuid();
            ports << qobject_cast<PhoneInfo *>(o)->getPort();
        }
        QCOMPARE(uuids, phones);
        // The default ports follow the phones, not the elements skipped before them.
        const int first = kPortNum + kStartPort + 1000;
        const QList<int> defaults =
            phones.size() == 2 ? QList<int>{first, first + 1} : QList<int>{first};
        QCOMPARE(ports, defaults);
        // With nothing skipped there must be no skip line at all, not one that says 0.
        const QList<qint64> counts = skipped ? QList<qint64>{skipped} : QList<qint64>{};
        QCOMPARE(log.capturedNumbers(QStringLiteral("phone list: (\\d+) elements skipped.*")),
                 counts);
        QVERIFY2(log.messages().size() < 10, qPrintable(QString::number(log.messages().size())));

        // The save writes back only the phones that were read, in their order, so skipped elements
        // vanish from the file.
        QVERIFY(f.store.savePhoneInfoList());
        const QJsonArray saved =
            f.readToken(QStringLiteral("alice@example.org_phoneInfoList.json")).array();
        QCOMPARE(saved.size(), phones.size());
        for (int i = 0; i < saved.size(); ++i)
            QCOMPARE(saved.at(i).toObject().value(QStringLiteral("uuid")).toString(), phones.at(i));
        // The phones read here are deleted and the session list emptied before the fixture ends.
        qDeleteAll(f.state.session.phoneInfoList);
        f.state.session.phoneInfoList.clear();
    }

    void phoneListRoundTripAndAppend()
    {
        Fixture f;
        // effectiveTime 3600 and a bind 60 s old keep the phone's line on reading, until the clock
        // is moved on below.
        f.state.session.effectiveTime = 3600;
        auto *line = new ProxyServerInfo;
        line->setId(42);
        line->setIp(QStringLiteral("10.9.9.9"));
        line->setBindTime(int(kNow - 60));
        line->setBindPort(kStartPort + 3);
        line->setBindType(3);
        auto *withLine = new PhoneInfo;
        withLine->setName(QStringLiteral("A"));
        withLine->setUuid(QStringLiteral("uuid-a"));
        withLine->setAuthTime(123);
        withLine->setNickName(QStringLiteral("nick"));
        withLine->setPort(50001);
        withLine->setIsAutoChange(true);
        withLine->setIsOnline(true);
        withLine->setLineInfo(line);
        auto *without = new PhoneInfo;
        without->setName(QStringLiteral("B"));
        without->setUuid(QStringLiteral("uuid-b"));
        without->setPort(50002);
        f.state.session.phoneInfoList = {withLine, without};

        // Nothing read for this user yet: the exit save leaves the file alone.
        QVERIFY(!f.store.savePhoneInfoList());
        QVERIFY(!QFile::exists(f.userFile(QStringLiteral("_phoneInfoList.json"))));

        // Returns false for the missing file, but from now on the phones count as read for this
        // user, so the save below is allowed.
        QVERIFY(!f.store.readPhoneInfoListFile()); // no file yet, but now read for alice
        QVERIFY(f.store.savePhoneInfoList());
        const QString file = f.userFile(QStringLiteral("_phoneInfoList.json"));
        QVERIFY(isOwnerOnly(file));
        const QJsonArray saved =
            f.readToken(QStringLiteral("alice@example.org_phoneInfoList.json")).array();
        QCOMPARE(saved.size(), 2);
        // A phone with a line gets an "id" key and no today-only keys such as authType or
        // isFavorite; a phone without a line gets no "id".
        QVERIFY(saved.at(0).toObject().contains(QStringLiteral("id")));
        QVERIFY(!saved.at(0).toObject().contains(QStringLiteral("authType")));
        QVERIFY(!saved.at(0).toObject().contains(QStringLiteral("isFavorite")));
        QVERIFY(!saved.at(1).toObject().contains(QStringLiteral("id")));

        f.state.session.phoneInfoList.clear();
        QVERIFY(f.store.readPhoneInfoListFile());
        QCOMPARE(f.state.session.phoneInfoList.size(), 2);
        auto *a = qobject_cast<PhoneInfo *>(f.state.session.phoneInfoList.at(0));
        auto *b = qobject_cast<PhoneInfo *>(f.state.session.phoneInfoList.at(1));
        QCOMPARE(a->getName(), QStringLiteral("A"));
        QCOMPARE(a->getUuid(), QStringLiteral("uuid-a"));
        QCOMPARE(a->getAuthTime(), 123);
        QCOMPARE(a->getNickName(), QStringLiteral("nick"));
        QCOMPARE(a->getPort(), 50001);
        QVERIFY(a->getIsAutoChange());
        // Online state is not restored: it reads false although it was saved as true.
        QVERIFY(!a->getIsOnline());
        auto *back = qobject_cast<ProxyServerInfo *>(a->getLineInfo());
        QVERIFY(back);
        QCOMPARE(back->getIp(), QStringLiteral("10.9.9.9"));
        // The line comes back with its ip and bind type 3.
        QCOMPARE(back->getBindType(), 3);
        QCOMPARE(back->getId(), 0); // "id" only marks the line
        QCOMPARE(b->getLineInfo(), nullptr);

        // Not emptied first: a second read appends.
        QVERIFY(f.store.readPhoneInfoListFile());
        QCOMPARE(f.state.session.phoneInfoList.size(), 4);

        // A line older than effectiveTime is dropped.
        f.clock.advance(3600);
        f.state.session.phoneInfoList.clear();
        // After 3600 s more the line is 3660 s old, past effectiveTime, so the phone comes back
        // without it.
        QVERIFY(f.store.readPhoneInfoListFile());
        QCOMPARE(qobject_cast<PhoneInfo *>(f.state.session.phoneInfoList.at(0))->getLineInfo(),
                 nullptr);
        delete line;
    }

    // The sign-in saves the phones of the user they were read for, under that name.
    void phonesSavedForTheUserTheyWereReadFor()
    {
        Fixture f;
        // The read fails for the missing file but ties the phones to the default user.
        QVERIFY(!f.store.readPhoneInfoListFile());
        auto *phone = new PhoneInfo;
        phone->setName(QStringLiteral("A"));
        f.state.session.phoneInfoList = {phone};
        UserInfo::getInstance()->setUserName(QStringLiteral("bob"));
        // Under the second user the plain save refuses, because the phones were not read for that
        // user.
        QVERIFY(!f.store.savePhoneInfoList());
        // This save writes under the name the phones were read for, so the default user's file
        // holds the one phone and the second user gets no file.
        f.store.savePhoneInfoListOfReadUser();
        QCOMPARE(f.readToken(QStringLiteral("alice@example.org_phoneInfoList.json")).array().size(),
                 1);
        QVERIFY(!QFile::exists(f.path(QStringLiteral("bob_phoneInfoList.json"))));
    }

    // ---- programs, cooling, notices ----

    void programListRoundTrip()
    {
        Fixture f;
        const QString name = QStringLiteral("alice@example.org_progameList.json");
        // A missing program list still leaves one entry of id -1 in the session list.
        QVERIFY(!f.store.readProgramListFile(name));
        QCOMPARE(f.state.session.processInfoList.size(), 1);
        QCOMPARE(qobject_cast<ProcessInfo *>(f.state.session.processInfoList.at(0))->getId(), -1);

        QList<QObject *> programs;
        for (int i = 0; i < 2; ++i) {
            auto *p = new ProcessInfo;
            p->setId(i);
            p->setName(QStringLiteral("prog%1").arg(i));
            p->setPath(QStringLiteral("/usr/bin/prog%1").arg(i));
            p->setParm(QStringLiteral("--x %1").arg(i));
            p->setImage(QUrl(QStringLiteral("file:///icons/%1.png").arg(i)));
            programs << p;
        }
        // The id -1 entry is put last, after the two programs, as the read leaves it.
        programs << f.state.session.processInfoList.at(0);
        f.state.session.processInfoList = programs;
        // Removing configDir shows the save creates the folder again before writing.
        QVERIFY(QDir(f.state.environment.configDir).removeRecursively());
        QVERIFY(f.store.saveProgramList(name)); // makes configDir
        QVERIFY(isOwnerOnly(f.path(name)));
        // Only the two programs are written; the id -1 entry is not.
        QCOMPARE(f.readToken(name).array().size(), 2);

        // The read appends the program names to what the name list already holds, after "kept".
        f.state.session.programNameList = QStringList{QStringLiteral("kept")};
        QVERIFY(f.store.readProgramListFile(name));
        // Three entries again, not five, so the read does not append to the entries already
        // listed; the id -1 entry comes last.
        QCOMPARE(f.state.session.processInfoList.size(), 3);
        auto *p1 = qobject_cast<ProcessInfo *>(f.state.session.processInfoList.at(1));
        QCOMPARE(p1->getPath(), QStringLiteral("/usr/bin/prog1"));
        QCOMPARE(p1->getParm(), QStringLiteral("--x 1"));
        QCOMPARE(p1->getImage(), QUrl(QStringLiteral("file:///icons/1.png")));
        QCOMPARE(qobject_cast<ProcessInfo *>(f.state.session.processInfoList.at(2))->getId(), -1);
        QCOMPARE(f.state.session.programNameList,
                 (QStringList{QStringLiteral("kept"), QStringLiteral("prog0"),
                              QStringLiteral("prog1")}));
    }

    void coolingPrune_data()
    {
        QTest::addColumn<double>("bindTime");
        QTest::addColumn<bool>("kept");
        // With coolingHour 5, an item exactly 5 h old is dropped and one a second younger is kept.
        QTest::newRow("exactly coolingHour") << double(kNow - 5 * 3600) << false;
        QTest::newRow("one second younger") << double(kNow - 5 * 3600 + 1) << true;
        // A time no bind can have reads as none: the item is old.
        QTest::newRow("huge") << 1e300 << false;
        QTest::newRow("huge negative") << -1e300 << false;
    }
    void coolingPrune()
    {
        QFETCH(double, bindTime);
        QFETCH(bool, kept);
        Fixture f;
        f.state.settings.coolingHour = 5;
        // An entry already listed; the read adds to it, giving two entries when the file's item is
        // kept, and stays first after the save and re-read.
        f.host.cooling = {{QStringLiteral("10.0.0.8"), kNow}};
        f.writeArray(QStringLiteral("alice@example.org_proxyIpCooling.json"),
                     {QJsonObject{{QStringLiteral("ip"), QStringLiteral("10.0.0.9")},
                                  {QStringLiteral("bindTime"), bindTime}}});
        QVERIFY(f.store.readProxyIpCoolingFile());
        QCOMPARE(f.host.cooling.size(), kept ? 2 : 1);
        QVERIFY(f.store.saveProxyIpCoolingList());
        QVERIFY(isOwnerOnly(f.userFile(QStringLiteral("_proxyIpCooling.json"))));
        f.host.cooling.clear();
        QVERIFY(f.store.readProxyIpCoolingFile());
        QCOMPARE(f.host.cooling.size(), kept ? 2 : 1);
        QCOMPARE(f.host.cooling.first().ip, QStringLiteral("10.0.0.8"));
    }

    // A cooling list read ahead is pruned on the reader thread, whether the list it joins is
    // empty (handed over as it was made) or not.
    void coolingReadAheadIsPruned_data()
    {
        QTest::addColumn<bool>("joinsOthers");
        QTest::newRow("alone") << false;
        QTest::newRow("joining a listed entry") << true;
    }
    void coolingReadAheadIsPruned()
    {
        QFETCH(bool, joinsOthers);
        Fixture f;
        f.state.settings.coolingHour = 5;
        if (joinsOthers)
            f.host.cooling = {{QStringLiteral("10.0.0.8"), kNow}};
        const QString name = QStringLiteral("alice@example.org_proxyIpCooling.json");
        QJsonArray items;
        // Odd items are exactly 5 h old and are dropped; even ones are 60 s old and kept: 30,000
        // of 60,000.
        for (int i = 0; i < 60000; ++i)
            items.append(QJsonObject{
                {QStringLiteral("ip"), QStringLiteral("10.2.%1.%2").arg(i / 250).arg(i % 250)},
                {QStringLiteral("bindTime"), double(i % 2 ? kNow - 5 * 3600 : kNow - 60)}});
        f.writeArray(name, items);
        // The file must be larger than kReadOnThreadSize, so prepareRead really reads it on the
        // reader thread.
        QVERIFY(QFileInfo(f.path(name)).size() > ListFileStore::kReadOnThreadSize);
        bool prepared = false;
        // The callback runs once the read ahead is done; QTRY_VERIFY2 keeps the event loop turning
        // until it has.
        f.store.prepareRead(name, [&prepared] { prepared = true; });
        QTRY_VERIFY2(prepared, "the read ahead");
        QVERIFY(f.store.readProxyIpCoolingFile());
        // The pruned read-ahead joins the existing entry, if any, and every item that remains must
        // be younger than 5 h.
        QCOMPARE(f.host.cooling.size(), 30000 + (joinsOthers ? 1 : 0));
        for (const ProxyIpCoolingItem &item : qAsConst(f.host.cooling))
            QVERIFY2(kNow - item.bindTime < 5 * 3600, qPrintable(item.ip));
    }

    void noticeFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        // Only a string under "readNoticeId" replaces the ids. A missing key, a number or text
        // that is not JSON leaves the earlier "before;" in place, and the read still returns true.
        QTest::newRow("two ids") << QByteArray(R"({"readNoticeId":"12;15;"})")
                                 << QStringLiteral("12;15;");
        QTest::newRow("no key") << QByteArray(R"({"other":"1;"})") << QStringLiteral("before;");
        QTest::newRow("ids not a text")
            << QByteArray(R"({"readNoticeId":12})") << QStringLiteral("before;");
        QTest::newRow("not json") << QByteArray("{{{") << QStringLiteral("before;");
    }
    void noticeFile()
    {
        QFETCH(QByteArray, content);
        Fixture f;
        f.state.session.readNoticeId = QStringLiteral("before;");
        f.writeFile(QStringLiteral("alice@example.org_notice.json"), content, true);
        QVERIFY(f.store.readReadNoticeFile());
        QTEST(f.state.session.readNoticeId, "expected");
        f.state.session.readNoticeId = QStringLiteral("1;2;");
        // The notice file is written as plain compact JSON, not enciphered, so its raw bytes are
        // compared directly.
        QVERIFY(f.store.saveReadNoticeToFile());
        QFile file(f.userFile(QStringLiteral("_notice.json")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray(R"({"readNoticeId":"1;2;"})"));
        QVERIFY(isOwnerOnly(file.fileName()));
    }

    // A notice file that cannot be used is moved aside like the list files, so the next
    // save starts a good one; what any of them holds never reaches the log.
    void noticeFileSetAsideAndNotLogged_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<bool>("setAside");
        QTest::addColumn<QString>("readIds");
        const QByteArray marker("marker-7f3a;");
        // Markers are appended until the text passes kFileReadLimit, so the file is at least one
        // byte over the read cap.
        QByteArray big("{\"readNoticeId\":\"");
        while (big.size() <= SaveFile::kFileReadLimit)
            big += marker;
        big += "\"}";
        // Over the cap, the read returns false and the file is set aside unread. Text that is not
        // JSON opens, so the read returns true, but is set aside too. Readable text is used and
        // left in place.
        QTest::newRow("over the read cap") << big << false << true << QStringLiteral("before;");
        QTest::newRow("not JSON") << QByteArray("not json " + marker) << true << true
                                  << QStringLiteral("before;");
        QTest::newRow("readable") << QByteArray(R"({"readNoticeId":"marker-7f3a;"})") << true
                                  << false << QStringLiteral("marker-7f3a;");
    }
    void noticeFileSetAsideAndNotLogged()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, opened);
        QFETCH(bool, setAside);
        Fixture f;
        f.state.session.readNoticeId = QStringLiteral("before;");
        const QString name = QStringLiteral("alice@example.org_notice.json");
        f.writeFile(name, content, true);
        LogCapture log;
        QCOMPARE(f.store.readReadNoticeFile(), opened);
        QTEST(f.state.session.readNoticeId, "readIds");
        // A set-aside file gets the ".damaged" suffix, and the original name is then gone.
        QCOMPARE(QFile::exists(f.path(name + QStringLiteral(".damaged"))), setAside);
        QCOMPARE(QFile::exists(f.path(name)), !setAside);
        // A save after any row must write a fresh file that parses as a JSON object.
        QVERIFY(f.store.saveReadNoticeToFile());
        // Neither the read nor the save may log the file's text: the marker must not appear in any
        // message.
        QVERIFY(!log.messages().join(QLatin1Char('\n')).contains(QStringLiteral("marker-7f3a")));
        QFile file(f.path(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(QJsonDocument::fromJson(file.readAll()).isObject());
    }

    // ---- file modes, failures, bad input ----

    // Every file is the owner's only after replacing a file of mode 0644.
    void replacedFilesAreOwnerOnly()
    {
        Fixture f;
        const QStringList suffixes{
            QStringLiteral("_todayList.json"),     QStringLiteral("_staticList.json"),
            QStringLiteral("_autoProxyList.json"), QStringLiteral("_proxyIpCooling.json"),
            QStringLiteral("_notice.json"),        QStringLiteral("_phoneInfoList.json"),
            QStringLiteral("_progameList.json")};
        const QStringList caches{QStringLiteral("areaList.json"), QStringLiteral("kiv_isp.json")};
        QStringList paths;
        for (const QString &s : suffixes)
            paths << f.userFile(s);
        for (const QString &c : caches)
            paths << f.path(c);
        // Each file is created first with the text "old" and mode 0644, so every save below
        // replaces a file that group and others may read.
        for (const QString &p : paths) {
            QFile file(p);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("old");
            file.close();
            QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                        QFile::ReadOther));
        }
        // Reading the phone list first makes the phone save allowed; its result does not matter
        // here.
        f.store.readPhoneInfoListFile(); // the phones now belong to alice
        QVERIFY(f.store.saveTodayList());
        QVERIFY(f.store.saveStaticList());
        QVERIFY(f.store.saveAutoProxyList());
        QVERIFY(f.store.saveProxyIpCoolingList());
        QVERIFY(f.store.saveReadNoticeToFile());
        QVERIFY(f.store.savePhoneInfoList());
        QVERIFY(f.store.saveProgramList(QStringLiteral("alice@example.org_progameList.json")));
        // The area and ISP caches are not per-user files, but their saves must also leave
        // owner-only files.
        QVERIFY(f.store.saveAreaList(QJsonObject{{QStringLiteral("code"), 0}}));
        QVERIFY(f.store.saveASNInfo(QJsonObject{{QStringLiteral("code"), 0}}));
        // On failure the message shows the path and its mode, for example 644.
        for (const QString &p : paths)
            QVERIFY2(isOwnerOnly(p), qPrintable(p + QLatin1Char(' ') + fileMode(p)));
    }

    // A failed write returns false with the file's own text and leaves what was there: a
    // folder under the file's name, which no one (root included) can replace by a file.
    void failedWritesKeepTheOldFile_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        // Each row names a save, its file and the start of the one message it must send. The
        // program list uses its own message text. The phone save sends no message at all.
        const QString user = QStringLiteral("alice@example.org");
        QTest::newRow("today") << QStringLiteral("today")
                               << user + QStringLiteral("_todayList.json")
                               << QStringLiteral("file save error:");
        QTest::newRow("static") << QStringLiteral("static")
                                << user + QStringLiteral("_staticList.json")
                                << QStringLiteral("file save error:");
        QTest::newRow("history") << QStringLiteral("history")
                                 << user + QStringLiteral("_autoProxyList.json")
                                 << QStringLiteral("file save error:");
        QTest::newRow("cooling") << QStringLiteral("cooling")
                                 << user + QStringLiteral("_proxyIpCooling.json")
                                 << QStringLiteral("file save error:");
        QTest::newRow("program") << QStringLiteral("program")
                                 << user + QStringLiteral("_progameList.json")
                                 << QStringLiteral("文件保存失败");
        QTest::newRow("notice") << QStringLiteral("notice") << user + QStringLiteral("_notice.json")
                                << QStringLiteral("save file error:");
        QTest::newRow("area") << QStringLiteral("area") << QStringLiteral("areaList.json")
                              << QStringLiteral("saveAreaList failed:");
        QTest::newRow("isp") << QStringLiteral("isp") << QStringLiteral("kiv_isp.json")
                             << QStringLiteral("saveASNInfo failed:");
        QTest::newRow("phone") << QStringLiteral("phone")
                               << user + QStringLiteral("_phoneInfoList.json") << QString();
    }
    void failedWritesKeepTheOldFile()
    {
        QFETCH(QString, which);
        QFETCH(QString, file);
        QFETCH(QString, message);
        Fixture f;
        // Without this read the phone save would refuse before trying to write, and the test would
        // not reach a failed write.
        f.store.readPhoneInfoListFile(); // the phones now belong to alice
        // Counts the proxyClientMessage signals sent during the save.
        QSignalSpy messages(&f.store, &ListFileStore::proxyClientMessage);
        const QString target = f.path(file);
        QVERIFY(QDir().mkpath(target));
        // A file inside the folder; it must be untouched after the failed save.
        QVERIFY(SaveFile::write(target + QStringLiteral("/kept"), "old"));
        bool ok = true;
        if (which == QLatin1String("today"))
            ok = f.store.saveTodayList();
        else if (which == QLatin1String("static"))
            ok = f.store.saveStaticList();
        else if (which == QLatin1String("history"))
            ok = f.store.saveAutoProxyList();
        else if (which == QLatin1String("cooling"))
            ok = f.store.saveProxyIpCoolingList();
        else if (which == QLatin1String("program"))
            ok = f.store.saveProgramList(file);
        else if (which == QLatin1String("notice"))
            ok = f.store.saveReadNoticeToFile();
        else if (which == QLatin1String("area"))
            ok = f.store.saveAreaList(QJsonObject{{QStringLiteral("code"), 0}});
        else if (which == QLatin1String("isp"))
            ok = f.store.saveASNInfo(QJsonObject{{QStringLiteral("code"), 0}});
        else
            ok = f.store.savePhoneInfoList();
        // Every save must report the failed write by returning false.
        QVERIFY(!ok);
        QCOMPARE(SaveFile::read(target + QStringLiteral("/kept"), 100), QByteArray("old"));
        // One message starting with the row's text, or none for the phone list.
        if (message.isEmpty()) {
            QCOMPARE(messages.count(), 0);
        } else {
            QCOMPARE(messages.count(), 1);
            QVERIFY2(messages.at(0).at(0).toString().startsWith(message),
                     qPrintable(messages.at(0).at(0).toString()));
        }
    }

    void badTodayFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("encipher");
        QTest::addColumn<bool>("setAside");
        const QByteArray good =
            QJsonDocument(QJsonArray{todayRecord(QStringLiteral("10.0.0.1"), 0, kNow - 5)})
                .toJson(QJsonDocument::Compact);
        // Only text that cannot be decoded or parsed is set aside: a token that is no token, or
        // enciphered JSON cut in half. An object instead of an array, zero bytes and an array of
        // numbers are read as empty lists and stay in place.
        QTest::newRow("damaged token") << QByteArray("@@not a token@@") << false << true;
        QTest::newRow("truncated") << good.left(good.size() / 2) << true << true;
        QTest::newRow("non-array") << QByteArray(R"({"a":1})") << true << false;
        QTest::newRow("zero bytes") << QByteArray() << false << false;
        QTest::newRow("array of numbers") << QByteArray("[1,2,3]") << true << false;
    }
    void badTodayFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, encipher);
        QFETCH(bool, setAside);
        Fixture f;
        const QString name = QStringLiteral("alice@example.org_todayList.json");
        QVERIFY(SaveFile::write(f.path(name),
                                encipher ? f.state.textCipher.encrypt(content) : content));
        // The read returns true in every row, with no lines read.
        QVERIFY(f.store.readTodayListFile(name));
        QCOMPARE(f.host.today.size(), 0);
        QCOMPARE(QFile::exists(f.path(name + QStringLiteral(".damaged"))), setAside);
        // The next save writes a sound file.
        QVERIFY(f.store.saveTodayList());
        QVERIFY(f.readToken(name).isArray());
    }

    void foreignKeyAndOverCapFiles()
    {
        Fixture f;
        const QString name = QStringLiteral("alice@example.org_todayList.json");
        TextCipher other;
        other.setKey("another.key13");
        // A file enciphered under another key reads as no lines, and the read still returns true.
        QVERIFY(SaveFile::write(f.path(name), other.encrypt(QByteArray("[{\"ip\":\"1.2.3.4\"}]"))));
        QVERIFY(f.store.readTodayListFile(name));
        QCOMPARE(f.host.today.size(), 0);

        QFile big(f.path(name));
        QVERIFY(big.open(QIODevice::WriteOnly));
        // resize fills the file with zero bytes to one byte over the cap. The read then returns
        // false and sets the file aside.
        QVERIFY(big.resize(ListFileStore::kLineListLimit + 1));
        big.close();
        QVERIFY(!f.store.readTodayListFile(name));
        QVERIFY(QFile::exists(f.path(name + QStringLiteral(".damaged"))));
        QVERIFY(f.store.saveTodayList());
        QVERIFY(f.readToken(name).isArray());
    }

    // Each list file is read up to what its list may hold; one byte more is set aside
    // unread, also when a sign-in reads it ahead.
    void overLimitFilesAreSetAside_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("ahead");
        for (bool ahead : {false, true}) {
            const char *how = ahead ? ", read ahead" : "";
            // Builds one row per list; the names of the read-ahead rows end in ", read ahead".
            const auto row = [&](const char *name, const char *suffix, qint64 limit) {
                QTest::newRow(qPrintable(QLatin1String(name) + QLatin1String(how)))
                    << QString::fromLatin1(suffix) << limit << ahead;
            };
            // Today, static and history share the line-list cap; cooling has its own; programs and
            // phones share the small cap.
            row("today", "_todayList.json", ListFileStore::kLineListLimit);
            row("static", "_staticList.json", ListFileStore::kLineListLimit);
            row("history", "_autoProxyList.json", ListFileStore::kLineListLimit);
            row("cooling", "_proxyIpCooling.json", ListFileStore::kCoolingListLimit);
            row("programs", "_progameList.json", ListFileStore::kSmallListLimit);
            row("phones", "_phoneInfoList.json", ListFileStore::kSmallListLimit);
        }
    }
    void overLimitFilesAreSetAside()
    {
        QFETCH(QString, suffix);
        QFETCH(qint64, limit);
        QFETCH(bool, ahead);
        Fixture f;
        const QString name = QStringLiteral("alice@example.org") + suffix;
        QFile big(f.path(name));
        QVERIFY(big.open(QIODevice::WriteOnly));
        // One byte over the cap, of zero bytes: content that could not be read as a list even if
        // it were read.
        QVERIFY(big.resize(limit + 1));
        big.close();
        LogCapture log;
        if (ahead) {
            bool prepared = false;
            // The read ahead must finish, and then the read that follows must still set the file
            // aside.
            f.store.prepareRead(name, [&prepared] { prepared = true; });
            QTRY_VERIFY_WITH_TIMEOUT(prepared, TestTime::ms(5000));
        }
        bool read = true;
        if (suffix == QLatin1String("_todayList.json"))
            read = f.store.readTodayListFile(name);
        else if (suffix == QLatin1String("_staticList.json"))
            read = f.store.readStaticListFile();
        else if (suffix == QLatin1String("_autoProxyList.json"))
            read = f.store.readAutoProxyListFile();
        else if (suffix == QLatin1String("_proxyIpCooling.json"))
            read = f.store.readProxyIpCoolingFile();
        else if (suffix == QLatin1String("_progameList.json"))
            read = f.store.readProgramListFile(name);
        else
            read = f.store.readPhoneInfoListFile();
        QVERIFY(!read);
        // The file is moved to its ".damaged" name rather than left in place or deleted.
        QVERIFY(!QFile::exists(f.path(name)));
        QVERIFY(QFile::exists(f.path(name + QStringLiteral(".damaged"))));
        // Set aside for its size, and said so: it was never read, let alone parsed.
        const QString said = log.messages().join(QLatin1Char('\n'));
        QVERIFY2(said.contains(name + QStringLiteral(" is too large to be read; moved aside")),
                 qPrintable(said));
        // "does not parse" would mean the bytes had been read and parsed.
        QVERIFY2(!said.contains(QStringLiteral("does not parse")), qPrintable(said));
    }

    // A list that outgrew what its file may hold keeps every line bound to a port and, of
    // the others, the latest that fit: the oldest unbound entries are left out, in one pass,
    // and the log says how many. Written whole, the next sign-in would set the file aside
    // and lose all.
    void listsOverTheirLimitKeepTheBoundAndTheLatest_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<qint64>("limit");
        QTest::newRow("today") << QStringLiteral("_todayList.json")
                               << ListFileStore::kLineListLimit;
        QTest::newRow("history") << QStringLiteral("_autoProxyList.json")
                                 << ListFileStore::kLineListLimit;
        QTest::newRow("cooling") << QStringLiteral("_proxyIpCooling.json")
                                 << ListFileStore::kCoolingListLimit;
    }
    void listsOverTheirLimitKeepTheBoundAndTheLatest()
    {
        QFETCH(QString, suffix);
        QFETCH(qint64, limit);
        Fixture f;
        // The cooling list has no ports, so its set of bound ips stays empty and only the
        // latest-first rule is checked for it.
        const bool cooling = suffix == QLatin1String("_proxyIpCooling.json");
        const auto ipOf = [](int i) {
            return QStringLiteral("10.%1.%2.%3").arg(i / 65536).arg((i / 256) % 256).arg(i % 256);
        };
        // Entry i was bound i seconds before the latest. Every 50th line is still bound to
        // a port, the older half of them older than any unbound line that is kept.
        int count = 0;
        QSet<QString> bound;
        if (cooling) {
            f.state.settings.coolingHour = 5;
            // Cooling: limit/40 entries, appended oldest first. Entry i is i/100 s old, so i =
            // count - 1 is listed first and i = 0 last.
            count = int(limit / 40);
            for (int i = count - 1; i >= 0; --i)
                f.host.cooling.append({ipOf(i), kNow - i / 100});
        } else {
            // A long sn makes each record about 5 KiB, so that few lines fill the file.
            const QString sn(4000, QLatin1Char('s'));
            // limit/4000 lines of more than 4000 bytes each overflow the cap for certain.
            count = int(limit / 4000);
            QList<QObject *> lines;
            for (int i = 0; i < count; ++i) {
                const bool isBound = i % 50 == 0;
                // Every 50th line is bound, to ports 1, 2, 3 and so on (1 + i/50); the rest have
                // port 0.
                ProxyServerInfo *line = f.newTodayLine(ipOf(i), isBound ? 1 + i / 50 : 0);
                line->setBindTime(int(kNow - 10 - i));
                line->setSn(sn);
                lines.append(line);
                if (isBound)
                    bound.insert(ipOf(i));
            }
            (suffix == QLatin1String("_todayList.json") ? f.host.today : f.host.history) = lines;
        }
        LogCapture log;
        if (suffix == QLatin1String("_todayList.json"))
            QVERIFY(f.store.saveTodayList());
        else if (cooling)
            QVERIFY(f.store.saveProxyIpCoolingList());
        else
            QVERIFY(f.store.saveAutoProxyList());
        // The file must fit the cap and fill more than 99% of it, so the save leaves out no more
        // entries than it must.
        const qint64 size = QFileInfo(f.userFile(suffix)).size();
        QVERIFY2(size <= limit, qPrintable(QString::number(size)));
        QVERIFY2(size > limit * 99 / 100, qPrintable(QString::number(size)));

        // The host lists are emptied, so only what the file holds is read back.
        f.host.today.clear();
        f.host.history.clear();
        f.host.cooling.clear();
        QStringList ips;
        if (cooling) {
            QVERIFY(f.store.readProxyIpCoolingFile());
            // The cooling list is kept oldest first; prepending reverses it so ips start with the
            // latest, as the line lists read.
            for (const ProxyIpCoolingItem &item : f.host.cooling)
                ips.prepend(item.ip);
        } else {
            if (suffix == QLatin1String("_todayList.json"))
                QVERIFY(f.store.readTodayListFile(QStringLiteral("alice@example.org") + suffix));
            else
                QVERIFY(f.store.readAutoProxyListFile());
            for (QObject *o :
                 suffix == QLatin1String("_todayList.json") ? f.host.today : f.host.history)
                ips.append(qobject_cast<ProxyServerInfo *>(o)->getIp());
        }
        QVERIFY(QFile::exists(f.userFile(suffix)));
        // Something must be read, and less than all of it.
        QVERIFY2(ips.size() > 0 && ips.size() < count, qPrintable(QString::number(ips.size())));
        // Every bound line, and the latest of the others in their order.
        const QSet<QString> read(ips.begin(), ips.end());
        for (const QString &ip : qAsConst(bound))
            QVERIFY2(read.contains(ip), qPrintable(ip));
        int unbound = 0;
        for (const QString &ip : qAsConst(ips))
            unbound += bound.contains(ip) ? 0 : 1;
        // Walks the unbound ips read: each must be the next lowest unbound index (0, 1, 2, 3, 4,
        // 6, ...), so the kept unbound entries are exactly the latest ones, with no gap and in
        // order.
        int next = 0;
        for (const QString &ip : qAsConst(ips)) {
            if (bound.contains(ip))
                continue;
            while (bound.contains(ipOf(next)))
                ++next;
            QCOMPARE(ip, ipOf(next));
            ++next;
        }
        // The log must name how many entries were left out: count minus what was read back.
        QVERIFY(log.contains(
            QStringLiteral("%1 entries no longer bound are not written").arg(count - ips.size())));
        QVERIFY(unbound > 0);
        // These lines were created by the reads and have no parent.
        qDeleteAll(f.host.today);
        qDeleteAll(f.host.history);
    }

    // A save writes what changed since the save before: the file stays as it was written
    // whole and the change goes to its record of changes, whose replay the reader takes.
    // A change of a field, a line added, a line removed; a reorder of the static list,
    // which keeps its order in the file, writes it whole.
    void savesWriteWhatChanged_data() { Fixture::addLineListRows(); }
    void savesWriteWhatChanged()
    {
        QFETCH(QString, list);
        Fixture f;
        // The host's list for the row, changed in place by the steps below.
        QList<QObject *> &lines = f.lineList(list);
        const QString name = f.lineListFile(list);
        const auto save = [&] { return f.saveLineList(list); };
        // The ips of the list as the reader will see it, in the file's order.
        const auto stored = [&] {
            QStringList ips;
            for (const QJsonValue &v : f.readToken(name).array())
                ips << v.toObject().value(QStringLiteral("ip")).toString() + QLatin1Char(':') +
                           QString::number(v.toObject().value(QStringLiteral("bindPort")).toInt());
            return ips;
        };
        for (int i = 0; i < 5; ++i)
            lines.append(f.newTodayLine(QStringLiteral("10.0.0.%1").arg(i), kStartPort + i));
        QVERIFY(save());
        // The bytes of the file as the first save wrote it whole; later saves must not touch them.
        const QByteArray whole = SaveFile::read(f.path(name), 1 << 20);

        // Three changes, each saved: a port cleared, a line added and a line taken out.
        qobject_cast<ProxyServerInfo *>(lines.at(2))->setBindPort(0);
        QVERIFY(save());
        lines.append(f.newTodayLine(QStringLiteral("10.0.0.9"), kStartPort + 9));
        QVERIFY(save());
        // A line leaves the list; it is deleted later, as the lines' keeper does.
        QObject *gone = lines.takeAt(0);
        QVERIFY(save());
        delete gone;
        // After all three saves the main file is still byte for byte the first one; every change
        // went to the record of changes.
        QCOMPARE(SaveFile::read(f.path(name), 1 << 20), whole);
        QCOMPARE(stored(),
                 (QStringList{QStringLiteral("10.0.0.1:41001"), QStringLiteral("10.0.0.2:0"),
                              QStringLiteral("10.0.0.3:41003"), QStringLiteral("10.0.0.4:41004"),
                              QStringLiteral("10.0.0.9:41009")}));
        // Nothing changed: nothing is written.
        const QByteArray changes = SaveFile::read(ListJournal::changesPath(f.path(name)), 1 << 20);
        // A save with nothing changed must leave the record of changes exactly as it was.
        QVERIFY(save());
        QCOMPARE(SaveFile::read(ListJournal::changesPath(f.path(name)), 1 << 20), changes);

        if (list == QLatin1String("static")) {
            lines.move(0, 3);
            QVERIFY(save());
            QVERIFY(SaveFile::read(f.path(name), 1 << 20) != whole);
            QCOMPARE(stored().first(), QStringLiteral("10.0.0.2:0"));
            QCOMPARE(stored().at(3), QStringLiteral("10.0.0.1:41001"));
        }
        // A reader of the lists takes the changes too.
        lines.clear();
        QVERIFY(f.readLineList(list));
        QCOMPARE(lines.size(), 5);
        qDeleteAll(lines);
        lines.clear();
    }

    // Every port of the range bound at once: a save of 65,535 bound lines of the usual size
    // keeps all of them, and each comes back on its port.
    void fullPortRangeOfBoundLinesRoundTrips()
    {
        Fixture f;
        f.state.engine.portForProgrameProxy = 0; // no port of the range is set apart
        // Ports 1..65535: every port a line can hold.
        constexpr int kPorts = 65535;
        QList<QObject *> lines;
        lines.reserve(kPorts);
        for (int port = 1; port <= kPorts; ++port) {
            auto *line = new ProxyServerInfo(&f.lineOwner);
            const int i = port - 1;
            line->setIp(
                QStringLiteral("10.%1.%2.%3").arg(i / 65536).arg((i / 256) % 256).arg(i % 256));
            line->setBindPort(port);
            // Bind times are spread over one hour, all 60 s or more before kNow and well inside a
            // day.
            line->setBindTime(int(kNow - 60 - i % 3600));
            line->setProxyIp(
                QStringLiteral("Z3cuZXhhbXBsZS5uZXQ6NzAwMHNlcnZlcnRva2VuMDEyMzQ1Njc4OWFiY2Rl"));
            line->setSn(
                QStringLiteral("c24tMDAwMDEyMzQ1Njc4OWFiY2RlZjAxMjM0NTY3ODlhYmNkZWYwMTIzNDU2Nzg5%1")
                    .arg(i));
            line->setSessionId(QStringLiteral("0123456789abcdef0123456789abcdef"));
            line->setCountry(QStringLiteral("US"));
            line->setState(QStringLiteral("Texas"));
            line->setCity(QStringLiteral("Dallas"));
            line->setZip(QStringLiteral("75001"));
            line->setIsp(QStringLiteral("Example Broadband"));
            lines.append(line);
        }
        f.host.today = lines;
        QVERIFY(f.store.saveTodayList());
        f.host.today.clear();
        QVERIFY(f.store.readTodayListFile(QStringLiteral("alice@example.org_todayList.json")));
        QCOMPARE(f.host.today.size(), kPorts);
        // Index 0 is never used. Each port must be seen once, and its entry must point at the line
        // read on it.
        QVector<bool> seen(kPorts + 1, false);
        for (QObject *o : qAsConst(f.host.today)) {
            auto *line = qobject_cast<ProxyServerInfo *>(o);
            const int port = line->getBindPort();
            QVERIFY(port >= 1 && port <= kPorts && !seen[port]);
            seen[port] = true;
            const int i = port - 1;
            QCOMPARE(
                line->getIp(),
                QStringLiteral("10.%1.%2.%3").arg(i / 65536).arg((i / 256) % 256).arg(i % 256));
            QVERIFY(f.host.ports.entry(port) && f.host.ports.entry(port)->getLineInfo() == line);
        }
        qDeleteAll(f.host.today);
    }

    // A list read ahead is handed over with the changes of its next save made on the reader
    // thread: that save writes the list whole as it was read (the lines the rules dropped
    // gone, a port held twice settled), then what changed before it; later saves write
    // only what changed.
    void listsReadAheadSaveWholeThenWhatChanged_data() { Fixture::addLineListRows(); }
    void listsReadAheadSaveWholeThenWhatChanged()
    {
        QFETCH(QString, list);
        Fixture f;
        const bool today = list == QLatin1String("today");
        const bool statics = list == QLatin1String("static");
        QList<QObject *> &lines = f.lineList(list);
        const QString name = f.lineListFile(list);
        const auto save = [&] { return f.saveLineList(list); };
        const auto ipsAndPorts = [](const QList<QObject *> &objects) {
            QStringList found;
            for (QObject *o : objects) {
                auto *line = qobject_cast<ProxyServerInfo *>(o);
                found << line->getIp() + QLatin1Char(':') + QString::number(line->getBindPort());
            }
            found.sort();
            return found;
        };
        const auto stored = [&] {
            QStringList found;
            for (const QJsonValue &v : f.readToken(name).array())
                found << v.toObject().value(QStringLiteral("ip")).toString() + QLatin1Char(':') +
                             QString::number(
                                 v.toObject().value(QStringLiteral("bindPort")).toInt());
            found.sort();
            return found;
        };
        // 20,000 records, the first five bound to kStartPort..kStartPort+4, so the file passes
        // kReadOnThreadSize and is read on the reader thread.
        QJsonArray records;
        for (int i = 0; i < 20000; ++i)
            records.append(todayRecord(QStringLiteral("10.1.%1.%2").arg(i / 250).arg(i % 250),
                                       i < 5 ? kStartPort + i : 0, kNow - 30 - i));
        // A day old (the today and history rules drop it), and a port held twice (the today
        // reader unbinds the earlier bind).
        records.append(todayRecord(QStringLiteral("10.8.0.1"), 0, kNow - 2 * 86400));
        records.append(todayRecord(QStringLiteral("10.8.0.2"), kStartPort, kNow - 100000 + 86400));
        f.writeArray(name, records);
        QVERIFY(QFileInfo(f.path(name)).size() > ListFileStore::kReadOnThreadSize);
        bool prepared = false;
        f.store.prepareRead(name, [&prepared] { prepared = true; });
        QTRY_VERIFY2(prepared, "the read ahead");
        QVERIFY(f.readLineList(list));
        // The static list keeps all 20,002; today and history drop the record two days old,
        // leaving 20,001.
        QCOMPARE(lines.size(), statics ? 20002 : 20001);
        if (today)
            QCOMPARE(f.host.ports.entry(kStartPort)->getLineInfo(), lines.at(0));

        // Changes before the first save: a field, a line added, a line gone.
        qobject_cast<ProxyServerInfo *>(lines.at(1))->setBindPort(kStartPort + 8);
        ProxyServerInfo *added = f.newTodayLine(QStringLiteral("10.9.0.1"), kStartPort + 9);
        if (statics)
            lines.append(added);
        else
            lines.prepend(added);
        QObject *gone = lines.takeAt(3);
        // The ip:port of the line taken out, for the check after the save.
        const QStringList goneIp = ipsAndPorts({gone});
        QVERIFY(save());
        delete gone;
        // The first save writes the whole list as read, with these changes applied. Sorted views
        // are compared because only the contents are checked.
        QCOMPARE(stored(), ipsAndPorts(lines));
        QVERIFY(!stored().contains(goneIp.first()));
        // The two-day-old record is in the file only for the static list, which does not drop it.
        QCOMPARE(stored().contains(QStringLiteral("10.8.0.1:0")), statics);
        if (today)
            QVERIFY(stored().contains(QStringLiteral("10.8.0.2:0")));

        // The next change goes to the record of changes; the file stays.
        const QByteArray file = SaveFile::read(f.path(name), ListFileStore::kLineListLimit);
        qobject_cast<ProxyServerInfo *>(lines.at(2))->setBindPort(kStartPort + 7);
        QVERIFY(save());
        // After the first save a change goes only to the record of changes, so the main file's
        // bytes stay the same.
        QCOMPARE(SaveFile::read(f.path(name), ListFileStore::kLineListLimit), file);
        QCOMPARE(stored(), ipsAndPorts(lines));
        qDeleteAll(lines);
        lines.clear();
    }

    // A file read ahead is read again when it was written after that: the reader takes
    // what the file holds when it runs.
    void readAheadOfAFileWrittenSinceIsDropped()
    {
        Fixture f;
        const QString name = QStringLiteral("alice@example.org_todayList.json");
        QJsonArray many;
        for (int i = 0; i < 20000; ++i)
            many.append(
                todayRecord(QStringLiteral("10.1.%1.%2").arg(i / 250).arg(i % 250), 0, kNow - 30));
        f.writeArray(name, many);
        // Large enough to be read on the reader thread.
        QVERIFY(QFileInfo(f.path(name)).size() > ListFileStore::kReadOnThreadSize);
        bool prepared = false;
        f.store.prepareRead(name, [&prepared] { prepared = true; });
        QTRY_VERIFY_WITH_TIMEOUT(prepared, TestTime::ms(5000));
        // Written after the read ahead finished, so the read must use this one-record file and not
        // the 20,000 lines prepared from the old file.
        f.writeArray(name, QJsonArray{todayRecord(QStringLiteral("10.9.9.9"), 0, kNow - 30)});
        QVERIFY(f.store.readTodayListFile(name));
        QCOMPARE(f.host.today.size(), 1);
        QCOMPARE(f.today(0)->getIp(), QStringLiteral("10.9.9.9"));

        // Unchanged, the lines read ahead are the lines listed, in the reader's order.
        f.writeArray(name, many);
        prepared = false;
        f.store.prepareRead(name, [&prepared] { prepared = true; });
        QTRY_VERIFY_WITH_TIMEOUT(prepared, TestTime::ms(5000));
        QVERIFY(f.store.readTodayListFile(name));
        QCOMPARE(f.host.today.size(), 20000);
        // The lines made on the reader thread must live in the store's thread once listed.
        QCOMPARE(f.today(0)->thread(), f.store.thread());
    }

    void missingFiles()
    {
        Fixture f;
        // Lists and ids that already hold something: a read of a missing file must leave each of
        // them as it is.
        f.host.history = {new ProxyServerInfo};
        f.host.cooling = {{QStringLiteral("1.1.1.1"), kNow}};
        f.state.session.readNoticeId = QStringLiteral("9;");
        QVERIFY(!f.store.readTodayListFile(QStringLiteral("alice@example.org_todayList.json")));
        QVERIFY(!f.store.readStaticListFile());
        QVERIFY(!f.store.readAutoProxyListFile());
        QVERIFY(!f.store.readProxyIpCoolingFile());
        QVERIFY(!f.store.readReadNoticeFile());
        // The area cache read also fails when its file is missing.
        QVERIFY(!f.store.readAreaList());
        QCOMPARE(f.host.history.size(), 1);
        QCOMPARE(f.host.cooling.size(), 1);
        QCOMPARE(f.state.session.readNoticeId, QStringLiteral("9;"));
        // The one line was made by the test, so it is deleted here.
        delete f.host.history.first();
    }

    // Names that would leave configDir are never joined into a path.
    void unusableUserNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("slash") << QStringLiteral("../evil");
        QTest::newRow("backslash") << QStringLiteral("a\\b");
        // A name with a NUL character inside it.
        QTest::newRow("nul") << QString(QStringLiteral("a%1b")).arg(QChar(0));
    }
    void unusableUserNames()
    {
        QFETCH(QString, name);
        Fixture f(name);
        LogCapture log;
        // With such a name every save and read refuses, returning false and logging "cannot name a
        // file".
        QVERIFY(!f.store.saveTodayList());
        QVERIFY(!f.store.saveStaticList());
        QVERIFY(!f.store.readStaticListFile());
        QVERIFY(!f.store.readPhoneInfoListFile());
        QVERIFY(!f.store.readTodayListFile(name + QStringLiteral("_todayList.json")));
        QVERIFY(log.contains(QStringLiteral("cannot name a file")));
        // No file may appear in configDir, and nothing named evil* in the folder above it.
        QCOMPARE(QDir(f.state.environment.configDir).entryList(QDir::Files).size(), 0);
        QCOMPARE(QDir(f.state.environment.configDir + QStringLiteral("/.."))
                     .entryList({QStringLiteral("evil*")})
                     .size(),
                 0);
    }

    void noUserWritesTheSuffixAlone()
    {
        Fixture f{QString()};
        // With an empty name the save still writes, to the bare suffix "_todayList.json".
        QVERIFY(f.store.saveTodayList());
        QVERIFY(QFile::exists(f.path(QStringLiteral("_todayList.json"))));
    }

    // The engine stop holds the lists: the savers write nothing until a read.
    void heldListsAreNotWritten()
    {
        Fixture f;
        // While held, the saves return true but write nothing.
        f.host.todayHeld = f.host.staticHeld = true;
        QVERIFY(f.store.saveTodayList());
        QVERIFY(f.store.saveStaticList());
        QVERIFY(!QFile::exists(f.userFile(QStringLiteral("_todayList.json"))));
        QVERIFY(!QFile::exists(f.userFile(QStringLiteral("_staticList.json"))));
        // The read fails because there is no file, but it releases the hold all the same; the next
        // save then writes.
        f.store.readTodayListFile(QStringLiteral("alice@example.org_todayList.json"));
        QVERIFY(!f.host.todayHeld);
        QVERIFY(f.store.saveTodayList());
        QVERIFY(QFile::exists(f.userFile(QStringLiteral("_todayList.json"))));
    }

    // ---- coalesced saves ----

    // A burst of saves writes each list once, after the burst and off the caller: nothing
    // is written while the burst runs, and the next burst writes again.
    void burstWritesEachListOnce()
    {
        Fixture f;
        // Short delays, so the burst is written in milliseconds.
        f.store.setSaveDelays(20, 1000);
        for (int i = 0; i < 3; ++i)
            f.host.today.append(f.newTodayLine(QStringLiteral("10.0.0.%1").arg(i), kStartPort + i));
        f.host.cooling = {{QStringLiteral("10.0.0.1"), kNow}};
        // The host counts how often the store takes each list; one take per write is expected.
        const int todayBefore = f.host.todayReads;
        const int coolingBefore = f.host.coolingReads;
        for (int i = 0; i < 200; ++i) {
            // The today call returns true for each request in the burst.
            QVERIFY(f.store.saveTodayListSoon());
            f.store.saveProxyIpCoolingListSoon();
        }
        const QString today = f.userFile(QStringLiteral("_todayList.json"));
        const QString cooling = f.userFile(QStringLiteral("_proxyIpCooling.json"));
        // Nothing is written while the burst is asked for: the calls return before any write.
        QVERIFY(!QFile::exists(today));
        QVERIFY(!QFile::exists(cooling));
        QVERIFY(f.store.hasPendingSaves());
        QTRY_VERIFY_WITH_TIMEOUT(!f.store.hasPendingSaves(), TestTime::ms(5000));
        // 200 requests per list give exactly one write each, holding the three today lines and the
        // one cooling entry.
        QCOMPARE(f.host.todayReads - todayBefore, 1);
        QCOMPARE(f.host.coolingReads - coolingBefore, 1);
        QCOMPARE(f.readToken(QFileInfo(today).fileName()).array().size(), 3);
        QCOMPARE(f.readToken(QFileInfo(cooling).fileName()).array().size(), 1);

        f.host.today.append(f.newTodayLine(QStringLiteral("10.0.0.9"), kStartPort + 9));
        // A later burst, with the added fourth line, writes the file again.
        f.store.saveTodayListSoon();
        QTRY_VERIFY_WITH_TIMEOUT(!f.store.hasPendingSaves(), TestTime::ms(5000));
        QCOMPARE(f.host.todayReads - todayBefore, 2);
        QCOMPARE(f.readToken(QFileInfo(today).fileName()).array().size(), 4);
    }

    // Saves that never pause are still written within the bound from the first of them.
    void endlessBurstWritesWithinTheBound()
    {
        Fixture f;
        // Saves come every 5 ms, well under the 50, so only the 100 can make the store write while
        // they keep coming.
        f.store.setSaveDelays(50, 100);
        f.host.today.append(f.newTodayLine(QStringLiteral("10.0.0.1"), kStartPort));
        const int before = f.host.todayReads;
        int saves = 0;
        QTimer ticks;
        ticks.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            f.store.saveTodayListSoon();
            ++saves;
        });
        QElapsedTimer burst;
        burst.start();
        ticks.start(5);
        // At least two writes while the timer still fires, well within 5 s.
        QTRY_VERIFY_WITH_TIMEOUT(f.host.todayReads - before >= 2, TestTime::ms(10000));
        ticks.stop();
        // Written while the saves kept coming, not once per save.
        QVERIFY2(burst.elapsed() < TestTime::ms(5000),
                 qPrintable(QString::number(burst.elapsed())));
        // Fewer writes than requests, so the writes were coalesced rather than made one per
        // request.
        QVERIFY2(f.host.todayReads - before < saves,
                 qPrintable(QStringLiteral("%1 writes for %2 saves")
                                .arg(f.host.todayReads - before)
                                .arg(saves)));
        // Once the ticks stop, the last waiting write must still be done.
        QTRY_VERIFY_WITH_TIMEOUT(!f.store.hasPendingSaves(), TestTime::ms(5000));
    }

    // What waits for its burst is written at once by a flush and by a save of the same
    // list; nothing is written again for it afterwards.
    void waitingSaveWrittenAtOnce_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("flush") << QStringLiteral("flush");
        QTest::newRow("save of the list") << QStringLiteral("save");
    }
    void waitingSaveWrittenAtOnce()
    {
        QFETCH(QString, how);
        Fixture f;
        f.store.setSaveDelays(20, 100);
        f.host.today.append(f.newTodayLine(QStringLiteral("10.0.0.1"), kStartPort));
        const int before = f.host.todayReads;
        f.store.saveTodayListSoon();
        // Added after the request, so a write of two lines proves the flush or save took the list
        // at that moment.
        f.host.today.append(f.newTodayLine(QStringLiteral("10.0.0.2"), kStartPort + 1));
        if (how == QLatin1String("flush"))
            f.store.flushListSaves();
        else
            QVERIFY(f.store.saveTodayList());
        QCOMPARE(f.readToken(QStringLiteral("alice@example.org_todayList.json")).array().size(), 2);
        QVERIFY(!f.store.hasPendingSaves());
        // One take of the list in all: the write waiting for its burst is not made again after the
        // flush or direct save.
        QCOMPARE(f.host.todayReads - before, 1);
    }

    // A save asked for while one user's lists were held goes to that user's file, also
    // when the name has changed before it is written.
    void waitingSaveKeepsItsUser()
    {
        Fixture f;
        f.host.today.append(f.newTodayLine(QStringLiteral("10.0.0.1"), kStartPort));
        f.host.cooling = {{QStringLiteral("10.0.0.1"), kNow}};
        f.store.saveTodayListSoon();
        f.store.saveProxyIpCoolingListSoon();
        // The name changes after the requests and before they are written.
        UserInfo::getInstance()->setUserName(QStringLiteral("bob@example.org"));
        f.store.flushListSaves();
        // Both files go to the user the requests were made for, and none to the new name.
        QCOMPARE(f.readToken(QStringLiteral("alice@example.org_todayList.json")).array().size(), 1);
        QCOMPARE(
            f.readToken(QStringLiteral("alice@example.org_proxyIpCooling.json")).array().size(), 1);
        QVERIFY(!QFile::exists(f.path(QStringLiteral("bob@example.org_todayList.json"))));
        QVERIFY(!QFile::exists(f.path(QStringLiteral("bob@example.org_proxyIpCooling.json"))));
    }

    // The engine stop's hold applies to the coalesced saves as to the others.
    void heldListsAreNotWrittenLater()
    {
        Fixture f;
        f.host.todayHeld = f.host.staticHeld = true;
        // Requests while held return true for today, but queue nothing, so there is nothing to
        // flush.
        QVERIFY(f.store.saveTodayListSoon());
        f.store.saveStaticListSoon();
        QVERIFY(!f.store.hasPendingSaves());
        f.store.flushListSaves();
        QVERIFY(!QFile::exists(f.userFile(QStringLiteral("_todayList.json"))));
        QVERIFY(!QFile::exists(f.userFile(QStringLiteral("_staticList.json"))));
    }

    // A coalesced write that fails is reported like any failed save, and the today save
    // says so until a write of that file succeeds again.
    void failedCoalescedWriteIsReported()
    {
        Fixture f;
        QSignalSpy messages(&f.store, &ListFileStore::proxyClientMessage);
        const QString target = f.userFile(QStringLiteral("_todayList.json"));
        // A folder under the file's name makes the coalesced write fail.
        QVERIFY(QDir().mkpath(target));
        QVERIFY(f.store.saveTodayListSoon());
        f.store.flushListSaves();
        // The failed write sends exactly one "file save error:" message.
        QCOMPARE(messages.count(), 1);
        QVERIFY(messages.at(0).at(0).toString().startsWith(QStringLiteral("file save error:")));
        // The next request returns false, so the caller learns of the earlier failure.
        QVERIFY(!f.store.saveTodayListSoon());
        QVERIFY(QDir(target).removeRecursively());
        // With the folder gone, the flush writes the request still waiting, and it succeeds.
        f.store.flushListSaves();
        // After that good write requests return true again. No second message was sent: the
        // failure was reported once.
        QVERIFY(f.store.saveTodayListSoon());
        f.store.flushListSaves();
        QCOMPARE(messages.count(), 1);
    }

    // A save killed at any moment leaves the old list or the new one, never a broken one,
    // whether it wrote the file whole or appended to its record of changes: the last save
    // the saver reported in place, or the one it had under way.
    void killedSaveLeavesAReadableFile()
    {
        TestEnv env;
        // The saver process writes to this file under the documents folder it is given; this test
        // builds no Fixture.
        const QString path =
            env.documentsDir() + QStringLiteral("/KIV_Config/saver_todayList.json");
        // KIV_TEST_SEED repeats a run's kill times; otherwise a fresh seed is drawn and printed.
        const quint32 seed = qEnvironmentVariableIsSet("KIV_TEST_SEED")
                                 ? quint32(qEnvironmentVariableIntValue("KIV_TEST_SEED"))
                                 : QRandomGenerator::system()->generate();
        qInfo("kill test seed: %u (set KIV_TEST_SEED to repeat)", seed);
        QRandomGenerator random(seed);
        TestState state{env.appEnvironment()};
        QElapsedTimer clock;
        clock.start();
        int rounds = 0;
        QStringList versions; // the save each kill left in place
        // At most 15 rounds and about 45 s, whichever comes first.
        while (rounds < 15 && clock.elapsed() < TestTime::ms(45000)) {
            QProcess saver;
            saver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            saver.start(QStringLiteral(KIV_LIST_SAVER), {env.documentsDir()});
            QVERIFY(saver.waitForStarted(TestTime::ms(kSaverMs)));
            // The saver's first output means at least one save has been reported, so the file
            // exists before any kill.
            QVERIFY2(saver.waitForReadyRead(TestTime::ms(kSaverMs)), "the saver did not save");
            // Killed at a random moment of the saves that follow the first one.
            QThread::usleep(random.bounded(20000u));
            saver.kill(); // SIGKILL
            QVERIFY(saver.waitForFinished(TestTime::ms(kSaverMs)));
            ++rounds;
            const QByteArray output = saver.readAllStandardOutput();
            // Only text up to the last newline is used, so a line cut by the kill is ignored. The
            // first six characters of the last whole line are skipped, and the rest is the number
            // of the last save reported.
            const QList<QByteArray> lines = output.left(output.lastIndexOf('\n')).split('\n');
            const int reported = lines.constLast().mid(6).toInt();
            const QByteArray where = QStringLiteral("round %1, last save reported %2")
                                         .arg(rounds)
                                         .arg(reported)
                                         .toUtf8();
            QVERIFY2(reported >= 1, where.constData());

            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), where.constData());
            const QByteArray bytes = file.readAll();
            // The file with its record of changes, as the reader takes them.
            const QJsonDocument doc = QJsonDocument::fromJson(ListJournal::replay(
                bytes, state.textCipher.decrypt(bytes),
                SaveFile::read(ListJournal::changesPath(path), ListFileStore::kLineListLimit),
                state.textCipher));
            QVERIFY2(doc.isArray(), where.constData());
            int version = 0;
            for (const QJsonValue &line : doc.array())
                version = qMax(version, line.toObject().value(QStringLiteral("id")).toInt());
            // The file must hold the last reported save or the one under way at the kill, never an
            // older or mixed one.
            QVERIFY2(version == reported || version == reported + 1,
                     (where + " but the file is save " + QByteArray::number(version)).constData());
            static const int counts[] = {399, 400, 3, 400};
            // The expected line count follows from the save number through this table, so a list
            // cut short would fail here.
            QCOMPARE(doc.array().size(), counts[version % 4]);
            versions << QString::number(version);
        }
        qInfo("kill test: %d rounds, the files of saves %s", rounds,
              qPrintable(versions.join(QLatin1Char(' '))));
        // Each child starts under the sanitizers: on a loaded machine a few rounds fill the
        // time bound.
        QVERIFY(rounds >= 2);
    }

    // ---- the text cipher script ----

    void filesAgreeWithTheCipherScript()
    {
        const QString script =
            TestEnv::sourceDir() + QStringLiteral("/tests/storage/textcipher_kat.py");
        // The script lives in the source folder; without it the test is skipped, not failed.
        if (TestEnv::sourceDir().isEmpty() || !QFile::exists(script))
            QSKIP("source folder unknown");
        Fixture f;
        f.host.today = {new ProxyServerInfo};
        qobject_cast<ProxyServerInfo *>(f.host.today.first())->setIp(QStringLiteral("10.1.1.1"));
        qobject_cast<ProxyServerInfo *>(f.host.today.first())->setBindTime(int(kNow - 5));
        QVERIFY(f.store.saveTodayList());
        QProcess p;
        // The script decrypts the store's file with the same key and must print the one saved
        // record.
        p.start(QStringLiteral("python3"), {script, QStringLiteral("decrypt"),
                                            QString::fromLatin1(f.state.environment.cipherKey()),
                                            f.userFile(QStringLiteral("_todayList.json"))});
        QVERIFY(p.waitForFinished(TestTime::ms(30000)));
        QCOMPARE(p.exitCode(), 0);
        const QJsonArray array = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
        QCOMPARE(array.size(), 1);
        QCOMPARE(array.at(0).toObject().value(QStringLiteral("ip")).toString(),
                 QStringLiteral("10.1.1.1"));

        QProcess q;
        // Run with "encrypt", the script replaces the file with the two records fed on its
        // standard input.
        q.start(QStringLiteral("python3"), {script, QStringLiteral("encrypt"),
                                            QString::fromLatin1(f.state.environment.cipherKey()),
                                            f.userFile(QStringLiteral("_todayList.json"))});
        QVERIFY(q.waitForStarted(TestTime::ms(30000)));
        q.write(QJsonDocument(QJsonArray{todayRecord(QStringLiteral("10.2.2.2"), 0, kNow - 5),
                                         todayRecord(QStringLiteral("10.2.2.3"), 0, kNow - 6)})
                    .toJson(QJsonDocument::Compact));
        q.closeWriteChannel();
        QVERIFY(q.waitForFinished(TestTime::ms(30000)));
        QCOMPARE(q.exitCode(), 0);
        // The store must read the script's file as its own, with the first record first.
        QVERIFY(f.store.readTodayListFile(QStringLiteral("alice@example.org_todayList.json")));
        QCOMPARE(f.host.today.size(), 2);
        QCOMPARE(f.today(0)->getIp(), QStringLiteral("10.2.2.2"));
    }

    // ---- caches ----

    void areaCacheIsHandedOn()
    {
        Fixture f;
        const QJsonObject reply{{QStringLiteral("code"), 0},
                                {QStringLiteral("msg"), QStringLiteral("ok")},
                                {QStringLiteral("data"), QJsonArray{1, 2}}};
        // The whole reply object is saved and then handed to the host unchanged.
        QVERIFY(f.store.saveAreaList(reply));
        QVERIFY(f.store.readAreaList());
        QCOMPARE(f.host.areas, QList<QJsonObject>{reply});
    }

    void ispCacheAtStart()
    {
        Fixture f;
        const QJsonObject reply{{QStringLiteral("code"), 0},
                                {QStringLiteral("data"), QJsonArray{3}}};
        QVERIFY(f.store.saveASNInfo(reply));
        const QDateTime written = QFileInfo(f.path(QStringLiteral("kiv_isp.json"))).lastModified();
        // Reads the ISP cache on a worker thread; the host receives the reply through the event
        // loop, which QTRY_COMPARE turns.
        f.store.readASNInfoByThread();
        QTRY_COMPARE_WITH_TIMEOUT(f.host.asns.size(), 1, TestTime::ms(10000));
        QCOMPARE(f.host.asns.first(), reply);
        // Reading must not write the file again: its modification time stays the same.
        QCOMPARE(QFileInfo(f.path(QStringLiteral("kiv_isp.json"))).lastModified(), written);
        QVERIFY(WorkerTracker::instance().waitForAll(5000).isEmpty());
    }

    void shutDownWaitsForTheIspRead()
    {
        Fixture f;
        QVERIFY(f.store.saveASNInfo(QJsonObject{{QStringLiteral("code"), 0}}));
        f.store.readASNInfoByThread();
        // Right after the start, either the tracker counts the worker or the read has already
        // ended.
        QVERIFY(WorkerTracker::instance().count() >= 1 || !f.store.isAsnCacheReadRunning());
        // waitForAll must see every worker finish within 10 s; the running flag must then clear
        // within 5 s.
        QVERIFY(WorkerTracker::instance().waitForAll(10000).isEmpty());
        QVERIFY(
            !f.store.isAsnCacheReadRunning() ||
            QTest::qWaitFor([&] { return !f.store.isAsnCacheReadRunning(); }, TestTime::ms(5000)));
    }

    void ispCacheMissingOrBroken()
    {
        Fixture f;
        // Both a missing cache and one that cannot be read give an empty object, not an error.
        QCOMPARE(ListFileStore::readASNInfoV3(f.state.environment.configDir, f.state.textCipher),
                 QJsonObject());
        QVERIFY(SaveFile::write(f.path(QStringLiteral("kiv_isp.json")), "garbage"));
        QCOMPARE(ListFileStore::readASNInfoV3(f.state.environment.configDir, f.state.textCipher),
                 QJsonObject());
    }
};

// A QCoreApplication main with no GUI. The moc include is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_GUILESS_MAIN(TestListFiles)
#include "tst_listfiles.moc"
