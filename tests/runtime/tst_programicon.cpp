// Adding a program in a process whose application object is a QGuiApplication, not a
// QApplication: the system's file icon needs the widgets, so the program gets the drawn
// generic icon, and nothing crashes.
#include <QtTest>

#include <QGuiApplication>
#include <QImage>

#include "programlistowner.h"

class TestProgramIcon : public QObject
{
    Q_OBJECT

private slots:
    void addingWithoutWidgets()
    {
        QVERIFY(qobject_cast<QGuiApplication *>(QCoreApplication::instance()));
        ProgramListOwner f;
        const QString path = f.env.root() + QStringLiteral("/bin/tool.exe");
        QVERIFY(QDir().mkpath(f.env.root() + QStringLiteral("/bin")));
        QVERIFY(QFile::copy(QStringLiteral("/bin/true"), path));

        f.owner.addPrograme(QUrl::fromLocalFile(path).toString());
        QCOMPARE(f.state.session.programNameList, QStringList{QStringLiteral("tool.exe")});
        const QImage icon(f.state.environment.configDir +
                          QStringLiteral("/program_image/tool.png"));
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
