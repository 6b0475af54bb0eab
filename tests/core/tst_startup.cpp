/*
 * Tests the start-up of Controller: the order of the steps initAppData runs, when the guide flag
 * ends up set, the restore of a saved time zone, the choice of the program port, and the timers
 * initTimer creates. RecordingController overrides the virtual start-up steps, writes each one's
 * name into steps and then calls the base step, so the real start-up still runs. PortsTaken puts a
 * fake socket table holding TCP rows for a range of ports in place of the SocketTable instance
 * while it lives. Each test makes its own TestEnv, so files written under its documents folder
 * stay with that test.
 */
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTimer>

#include "core/controller.h"
#include "fakesockettable.h"
#include "testenv.h"

namespace {

// Records the start-up steps as they run, and runs them.
class RecordingController : public Controller
{
public:
    using Controller::Controller;
    // Names of the steps in the order they were called; initPortTable adds two more entries after
    // its own name.
    QStringList steps;

protected:
    void initCountryNameTables() override
    {
        steps << QStringLiteral("country names");
        Controller::initCountryNameTables();
    }
    int createPortForProgrameProxy() override
    {
        steps << QStringLiteral("program port");
        return Controller::createPortForProgrameProxy();
    }
    bool readConfigAtStart() override
    {
        steps << QStringLiteral("configuration");
        return Controller::readConfigAtStart();
    }
    void initPortTable() override
    {
        // Records the program port and the guide flag as they stand when the port table is built,
        // so the order test can see that both were already settled by then.
        steps << QStringLiteral("port table") << QString::number(getPortForProgrameProxy())
              << (getIsNeedGuide() ? QStringLiteral("guide") : QStringLiteral("no guide"));
        Controller::initPortTable();
    }
    bool migrateOldTodayList() override
    {
        steps << QStringLiteral("old today list");
        return Controller::migrateOldTodayList();
    }
};

// Marks the ports from `from` up to `to - 1` as taken; `to` itself stays free, so (19000, 19003)
// takes 19000 to 19002 and leaves 19003 as the first free port.
class PortsTaken
{
public:
    explicit PortsTaken(int from, int to)
    {
        for (int p = from; p < to; ++p)
            table.tcp.append(SocketRow{quint16(p), quint64(p)});
        SocketTable::setInstance(&table);
    }
    // Removes the fake table so that no later test finds a table that has already been destroyed.
    ~PortsTaken() { SocketTable::setInstance(nullptr); }
    FakeSocketTable table;
};

// One expected timer: its object name and interval, where 0 means the interval is not checked.
struct TimerRow
{
    const char *name;
    int interval;
};

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void initAppDataOrder()
    {
        TestEnv env;
        PortsTaken taken(19000, 19003);
        RecordingController c(env.appEnvironment());
        // Constructing the controller runs none of the recorded steps.
        QVERIFY(c.steps.isEmpty());
        c.initAppData();
        // The port table is built after the program port and the configuration exist.
        QCOMPARE(c.steps,
                 (QStringList{QStringLiteral("country names"), QStringLiteral("program port"),
                              QStringLiteral("configuration"), QStringLiteral("port table"),
                              QStringLiteral("19003"), QStringLiteral("guide"),
                              QStringLiteral("old today list")}));
    }

    void guideOnlyWithoutConfiguration()
    {
        TestEnv env;
        {
            Controller first(env.appEnvironment());
            // Set to false first, so a true value afterwards can only have come from initAppData
            // seeing no configuration.
            first.setIsNeedGuide(false);
            first.initAppData();
            QVERIFY(first.getIsNeedGuide());
        }
        // A file that says the guide is needed still means this is no first run.
        QFile file(env.documentsDir() + QStringLiteral("/KIV_Config/proxy.json"));
        // No mkpath here: open only succeeds because the first controller's start-up created
        // KIV_Config.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\"isNeedGuide\":true}");
        file.close();
        Controller later(env.appEnvironment());
        later.initAppData();
        QVERIFY(!later.getIsNeedGuide());
    }

    void configurationRestoresTheSavedZone()
    {
        TestEnv env;
        // The current zone differs from the saved one, so the set call below shows that a change
        // was made.
        env.timeZone().current = QStringLiteral("W. Europe Standard Time");
        {
            QDir().mkpath(env.documentsDir() + QStringLiteral("/KIV_Config"));
            QFile file(env.documentsDir() + QStringLiteral("/KIV_Config/proxy.json"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The inner block closes the file, which writes the JSON out before the controller
            // reads it.
            file.write("{\"timeZoneName\":\"Tokyo Standard Time\"}");
        }
        RecordingController c(env.appEnvironment());
        c.initAppData();
        // The zone a program proxy left behind is undone while the configuration is read.
        QCOMPARE(env.timeZone().setCalls, QStringList{QStringLiteral("Tokyo Standard Time")});
        QCOMPARE(c.getTimeZoneName(), QStringLiteral("Tokyo Standard Time"));
        // A configuration without isNeedGuide still marks this as a later run.
        QVERIFY(!c.getIsNeedGuide());
    }

    void programPort()
    {
        TestEnv env;
        {
            // Only 19000 is taken, so 19001 is chosen.
            PortsTaken taken(19000, 19001);
            Controller c(env.appEnvironment());
            c.initAppData();
            QCOMPARE(c.getPortForProgrameProxy(), 19001);
        }
        {
            // Every port from 19000 to 19999 is taken, so the result is 0.
            PortsTaken taken(19000, 20000);
            Controller c(env.appEnvironment());
            c.initAppData();
            QCOMPARE(c.getPortForProgrameProxy(), 0);
        }
        {
            // 20000 itself is outside the range.
            PortsTaken taken(18990, 19999);
            Controller c(env.appEnvironment());
            c.initAppData();
            // 18990 to 19998 are taken, so 19999, the last port in the range, is chosen.
            QCOMPARE(c.getPortForProgrameProxy(), 19999);
        }
    }

    void timers()
    {
        TestEnv env;
        Controller c(env.appEnvironment());
        // The Controller's own timers (the owners below it keep theirs).
        QVERIFY(c.findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly).isEmpty());
        c.initTimer();
        const TimerRow table[] = {{"bindExpiryTimer", 120000}, {"hourTimer", 3600000},
                                  {"serverStatusTimer", 1000}, {"refreshListTimer", 300000},
                                  {"staticIpInfoTimer", 1000}, {"autoProxyTimer", 0},
                                  {"apiAutoProxyTimer", 0},    {"refreshProxyListTimer", 0},
                                  {"phoneStatusTimer", 0},     {"googleLoginTimer", 2000}};
        const QList<QTimer *> all = c.findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
        // Ten timers, exactly as many as the table has rows.
        QCOMPARE(all.size(), int(std::size(table)));
        for (int i = 0; i < int(std::size(table)); ++i) {
            const TimerRow &row = table[i];
            QTimer *t = all.at(i); // created in the table's order
            QCOMPARE(t->objectName(), QLatin1String(row.name));
            // A row with interval 0 is still checked for its name, repeat mode, stopped state and
            // thread.
            if (row.interval > 0)
                QCOMPARE(t->interval(), row.interval);
            QVERIFY2(!t->isSingleShot(), row.name);
            QVERIFY2(!t->isActive(), row.name);
            QCOMPARE(t->thread(), c.thread());
        }
        // initTimer does not create this timer.
        QVERIFY(!c.findChild<QTimer *>(QStringLiteral("realNameAuthTimer")));

        // startHourTimer logs this debug line; the test fails if the line never comes.
        QTest::ignoreMessage(QtDebugMsg, "QTimer start");
        c.startHourTimer();
        auto *hour = c.findChild<QTimer *>(QStringLiteral("hourTimer"));
        QVERIFY(hour->isActive());
        QCOMPARE(hour->interval(), 3600000);
        // More than 3590000 ms remain, so the timer was started just now with its full hour.
        QCOMPARE(hour->remainingTime() > 3590000, true);

        auto *google = c.findChild<QTimer *>(QStringLiteral("googleLoginTimer"));
        google->start();
        // Stops the timer even when it was started directly and not through the controller.
        c.stopTimer4GoogleLogin();
        QVERIFY(!google->isActive());
    }
};

// Builds a main function that needs no GUI platform.
QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
