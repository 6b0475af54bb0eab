/*
 * Checks SystemTimeZone's mapping between IANA and Windows zone ids, and how setWindowsId drives
 * the zone tool, through subclasses that override the protected hooks systemIanaId and runTool.
 * RecordingTimeZone reports a chosen IANA zone and logs each tool call. A test can then assert
 * exactly what would have run, or that nothing ran. RealToolTimeZone keeps the real runTool to
 * check that it is refused under the test environment variable. The last test checks that TestEnv
 * swaps the global instance for its fake and puts the previous one back when it goes out of scope.
 */
#include <QtTest>

#include "platform/systemtimezone.h"
#include "testenv.h"

namespace {
// The real conversion rules over a pretend system zone and a recorded tool run.
class RecordingTimeZone : public SystemTimeZone
{
public:
    QString iana = QStringLiteral("Europe/Berlin");
    bool toolSucceeds = true;
    QStringList runs;

protected:
    QString systemIanaId() override { return iana; }
    bool runTool(const QString &program, const QStringList &arguments, QString *error) override
    {
        // Joins program and arguments with '|' so a test compares a whole call as one string, e.g.
        // timedatectl|--no-ask-password|set-timezone|Asia/Tokyo.
        runs.append(program + QLatin1Char('|') + arguments.join(QLatin1Char('|')));
        // The error is written only when the caller passed a buffer; toolFailureIsReported expects
        // this exact text back from setWindowsId.
        if (!toolSucceeds && error)
            *error = QStringLiteral("Failed to set time zone: Access denied");
        return toolSucceeds;
    }
};

// Only the system zone is pretended; the tool run is the real one.
class RealToolTimeZone : public SystemTimeZone
{
protected:
    QString systemIanaId() override { return QStringLiteral("Europe/Berlin"); }
};
} // namespace

class TestSystemTimeZone : public QObject
{
    Q_OBJECT
private slots:
    void readsWindowsIds_data()
    {
        QTest::addColumn<QString>("iana");
        QTest::addColumn<QString>("windows");
        QTest::newRow("berlin") << "Europe/Berlin"
                                << "W. Europe Standard Time";
        QTest::newRow("new york") << "America/New_York"
                                  << "Eastern Standard Time";
        QTest::newRow("tokyo") << "Asia/Tokyo"
                               << "Tokyo Standard Time";
        QTest::newRow("utc") << "UTC"
                             << "UTC";
        // An empty IANA id must map to an empty Windows id rather than to any default zone.
        QTest::newRow("none") << ""
                              << "";
    }
    void readsWindowsIds()
    {
        QFETCH(QString, iana);
        QFETCH(QString, windows);
        RecordingTimeZone zone;
        zone.iana = iana;
        QCOMPARE(zone.currentWindowsId(), windows);
    }

    void setRunsTimedatectlWithAnArgumentList()
    {
        RecordingTimeZone zone;
        QString error;
        QVERIFY(zone.setWindowsId(QStringLiteral("Tokyo Standard Time"), &error));
        QCOMPARE(zone.runs, QStringList{QStringLiteral(
                                "timedatectl|--no-ask-password|set-timezone|Asia/Tokyo")});
    }

    void setOfTheCurrentZoneRunsNothing()
    {
        RecordingTimeZone zone;
        // Making the tool fail means this test fails if setWindowsId runs it, so choosing Berlin's
        // own Windows id must be a no-op that still returns true.
        zone.toolSucceeds = false;
        QVERIFY(zone.setWindowsId(QStringLiteral("W. Europe Standard Time")));
        QVERIFY(zone.runs.isEmpty());
    }

    void unknownZonesRunNothing_data()
    {
        QTest::addColumn<QString>("windowsId");
        QTest::newRow("empty") << "";
        QTest::newRow("unknown") << "Mars Standard Time";
        QTest::newRow("iana id") << "Asia/Tokyo";
        QTest::newRow("option") << "--help";
        // Ids shaped like command options or carrying quotes must be rejected with an error before
        // any tool run.
        QTest::newRow("quotes") << "Tokyo Standard Time\" /s \"x";
    }
    void unknownZonesRunNothing()
    {
        QFETCH(QString, windowsId);
        RecordingTimeZone zone;
        QString error;
        QVERIFY(!zone.setWindowsId(windowsId, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(zone.runs.isEmpty());
    }

    void toolFailureIsReported()
    {
        RecordingTimeZone zone;
        zone.toolSucceeds = false;
        QString error;
        QVERIFY(!zone.setWindowsId(QStringLiteral("Tokyo Standard Time"), &error));
        QCOMPARE(error, QStringLiteral("Failed to set time zone: Access denied"));
    }

    void realToolIsRefusedUnderTests()
    {
        // The refusal checked below depends on this variable, so its absence fails here first
        // instead of reaching the real tool.
        QVERIFY(qEnvironmentVariableIsSet("KIV_NO_SYSTEM_CHANGES"));
        RealToolTimeZone zone;
        QString error;
        QVERIFY(!zone.setWindowsId(QStringLiteral("Tokyo Standard Time"), &error));
        QVERIFY(!error.isEmpty());
    }

    void testEnvInstallsTheFake()
    {
        SystemTimeZone *real = SystemTimeZone::instance();
        {
            TestEnv env;
            QCOMPARE(SystemTimeZone::instance(), static_cast<SystemTimeZone *>(&env.timeZone()));
            QVERIFY(
                SystemTimeZone::instance()->setWindowsId(QStringLiteral("Tokyo Standard Time")));
            QCOMPARE(env.timeZone().current, QStringLiteral("Tokyo Standard Time"));
        }
        // Leaving the inner scope destroys TestEnv, which must restore the instance saved before
        // it was made.
        QCOMPARE(SystemTimeZone::instance(), real);
    }
};

QTEST_MAIN(TestSystemTimeZone)
#include "tst_systemtimezone.moc"
