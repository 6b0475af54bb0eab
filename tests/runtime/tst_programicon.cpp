// Adding a program in a process whose application object is a QGuiApplication, not a
// QApplication: the system's file icon needs the widgets, so the program gets the drawn
// generic icon, and nothing crashes.
#include <QtTest>

#include <QGuiApplication>
#include <QImage>

#include "core/appstate.h"
#include "model/processinfo.h"
#include "model/userinfo.h"
#include "recordingparts.h"
#include "runtime/programlistcontrol.h"
#include "testenv.h"

namespace {

struct QuietHost : ProgramListHost
{
    bool sendMessageToDriver(const QString &) override { return false; }
    bool refreshDNS() override { return true; }
    bool startChromeProgram() override { return false; }
    bool startFixefoxProgram(const QString &, const QString &) override { return false; }
};

} // namespace

class TestProgramIcon : public QObject
{
    Q_OBJECT

private slots:
    void addingWithoutWidgets()
    {
        QVERIFY(qobject_cast<QGuiApplication *>(QCoreApplication::instance()));
        TestEnv env;
        AppState state(env.appEnvironment());
        CallLog log;
        RecordingListFiles files(log);
        QuietHost host;
        ProgramListControl owner(state, *UserInfo::getInstance(), files, host);
        const QString path = env.root() + QStringLiteral("/bin/tool.exe");
        QVERIFY(QDir().mkpath(env.root() + QStringLiteral("/bin")));
        QVERIFY(QFile::copy(QStringLiteral("/bin/true"), path));

        owner.addPrograme(QUrl::fromLocalFile(path).toString());
        QCOMPARE(state.programNameList, QStringList{QStringLiteral("tool.exe")});
        const QImage icon(state.configDir + QStringLiteral("/program_image/tool.png"));
        QCOMPARE(icon.size(), QSize(28, 28));
    }
};

// A GUI application without widgets, unlike QTEST_MAIN's QApplication.
int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    TestProgramIcon test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_programicon.moc"
