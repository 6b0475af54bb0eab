#include <QtTest>

#include <QWindow>

#include "app/qtsingleapplication.h"
#include "platform/localpeer.h"
#include "testenv.h"
#include "testtime.h"

// The application object as the first instance of its id: a later launch is a second
// peer with the same id, here in the same process.
class TestQtSingleApplication : public QObject
{
    Q_OBJECT
public:
    explicit TestQtSingleApplication(const QString &id) : m_id(id) {}

private slots:
    void firstInstanceIsNotRunning()
    {
        auto *app = static_cast<QtSingleApplication *>(QCoreApplication::instance());
        QVERIFY(!app->isRunning());
        LocalPeer later(m_id);
        QVERIFY(later.isClient());
    }

    // Every message, whatever its text, un-minimises, shows and records.
    void messageActivatesWindow_data()
    {
        QTest::addColumn<QString>("message");
        QTest::newRow("gl") << QStringLiteral("--gl");
        QTest::newRow("raise") << QStringLiteral("raise_window_noop");
        QTest::newRow("any text") << QStringLiteral("anything 中文");
    }
    void messageActivatesWindow()
    {
        QFETCH(QString, message);
        auto *app = static_cast<QtSingleApplication *>(QCoreApplication::instance());
        QWindow window;
        window.resize(200, 100);
        window.setWindowStates(Qt::WindowMinimized);
        app->setActivationWindow(&window, true);
        QSignalSpy received(app, &QtSingleApplication::messageReceived);

        LocalPeer later(m_id);
        QVERIFY(later.sendMessage(message, 0));
        QVERIFY(received.wait(TestTime::ms(5000)));
        QCOMPARE(received.at(0).at(0).toString(), message);
        QCOMPARE(app->getLastMessage(), message);
        QVERIFY(!(window.windowStates() & Qt::WindowMinimized));
        QVERIFY(window.isVisible());
        app->setActivationWindow(nullptr, false);
    }

    // Without activation the message is still recorded; a window that is gone is
    // never touched.
    void noActivation()
    {
        auto *app = static_cast<QtSingleApplication *>(QCoreApplication::instance());
        auto *window = new QWindow;
        app->setActivationWindow(window, true);
        app->setActivationWindow(window, false);
        QSignalSpy received(app, &QtSingleApplication::messageReceived);
        LocalPeer later(m_id);
        QVERIFY(later.sendMessage(QStringLiteral("quiet"), 0));
        QVERIFY(received.wait(TestTime::ms(5000)));
        QCOMPARE(app->getLastMessage(), QStringLiteral("quiet"));
        QVERIFY(!window->isVisible());

        app->setActivationWindow(window, true);
        delete window;
        QVERIFY(!app->getActivationWindow());
        QVERIFY(later.sendMessage(QStringLiteral("after"), 0));
        QTRY_COMPARE_WITH_TIMEOUT(app->getLastMessage(), QStringLiteral("after"),
                                  TestTime::ms(5000));
    }

private:
    QString m_id;
};

int main(int argc, char **argv)
{
    TestEnv env; // private runtime folder for the instance channel
    const QString id = QStringLiteral("tst_qtsingleapplication");
    QtSingleApplication app(id, argc, argv);
    TestQtSingleApplication test(id);
    return QTest::qExec(&test, argc, argv);
}
#include "tst_qtsingleapplication.moc"
