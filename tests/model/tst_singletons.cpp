/*
 * Tests the process-wide UserInfo and UpdateInfo objects. It checks that the traffic setters store
 * whole numbers clamped into int range, and that QML cannot call the password getter while C++ can
 * still set and read it. It also checks that a fresh UpdateInfo starts at version "0.00" with
 * empty fields, and that QML singletons built from the accessors read the same objects C++ wrote
 * to. Each test deletes the instances it used, and the accessors then make new ones, so no values
 * carry from one test to the next.
 */
#include <QtTest>

#include <QQmlEngine>

#include <climits>
#include <cmath>
#include <limits>

#include "model/updateinfo.h"
#include "model/userinfo.h"
#include "qmlobject.h"

class TestSingletons : public QObject
{
    Q_OBJECT
private slots:
    void trafficIsWhole_data();
    void trafficIsWhole();
    void userInfoOffersNoPasswordToQml();
    void freshUpdateInfo();
    void qmlReadsTheSameInstances();
};

// Each row gives a double passed to all three traffic setters and the int the getters must return
// as a double. Fractions are cut toward zero, so -12.9 gives -12 and -0.5 gives 0. Values beyond
// int range, and infinity, clamp to INT_MAX or INT_MIN, and NaN becomes 0.
void TestSingletons::trafficIsWhole_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("stored");

    QTest::newRow("whole") << 1024.0 << 1024;
    QTest::newRow("fraction dropped") << 12.9 << 12;
    QTest::newRow("small negative to zero") << -0.5 << 0;
    QTest::newRow("negative toward zero") << -12.9 << -12;
    QTest::newRow("above int range") << 3e10 << INT_MAX;
    QTest::newRow("below int range") << -3e10 << INT_MIN;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << INT_MAX;
    QTest::newRow("not a number") << std::nan("") << 0;
}

void TestSingletons::trafficIsWhole()
{
    QFETCH(double, value);
    QFETCH(int, stored);

    // One instance receives all three setters; deleting it at the end gives the next row a fresh
    // object.
    UserInfo *u = UserInfo::getInstance();
    u->setFlowBalance(value);
    u->setFlowAllBuy(value);
    u->setUserFlow(value);
    QCOMPARE(u->getFlowBalance(), double(stored));
    QCOMPARE(u->getFlowAllBuy(), double(stored));
    QCOMPARE(u->getUserFlow(), double(stored));
    delete u;
}

void TestSingletons::userInfoOffersNoPasswordToQml()
{
    // Only UserInfo's own meta-object is read, so getPassword must not be an invokable method that
    // QML could reach.
    const QMetaObject &mo = UserInfo::staticMetaObject;
    QCOMPARE(mo.indexOfMethod("getPassword()"), -1);
    const char *offered[] = {"getUserName()",     "getSessionId()",
                             "getIpNums()",       "getEmail()",
                             "getPwd()",          "getType()",
                             "getExpiredTime()",  "getFlowLimit()",
                             "getStaticIpNums()", "setStaticIpNums(int)",
                             "getFlowBalance()",  "setFlowBalance(double)",
                             "getFlowAllBuy()",   "setFlowAllBuy(double)",
                             "getUserFlow()",     "setUserFlow(double)"};
    for (const char *sig : offered)
        QVERIFY2(mo.indexOfMethod(sig) >= 0, sig);
    // The method count past the base-class offset must equal the sixteen listed signatures, so no
    // further method, a password setter included, is offered to QML.
    QCOMPARE(mo.methodCount() - mo.methodOffset(), int(sizeof offered / sizeof *offered));

    // The C++ side still has it, for the automatic sign-in and the engine start.
    UserInfo *u = UserInfo::getInstance();
    QCOMPARE(UserInfo::getInstance(), u);
    u->setPassword(QStringLiteral("secret"));
    QCOMPARE(u->getPassword(), QStringLiteral("secret"));
    delete u;
    // The accessor now returns a new object with an empty password, which shows the deleted object
    // was the stored instance; the new one is deleted too so later tests start fresh.
    QVERIFY(UserInfo::getInstance()->getPassword().isEmpty());
    delete UserInfo::getInstance();
}

void TestSingletons::freshUpdateInfo()
{
    UpdateInfo *u = UpdateInfo::getInstance();
    // Two calls return the same pointer, so the accessor keeps one instance until it is deleted.
    QCOMPARE(UpdateInfo::getInstance(), u);
    QCOMPARE(u->getVersion(), QStringLiteral("0.00"));
    QCOMPARE(u->getShowVersion(), QStringLiteral("0.00"));
    QVERIFY(!u->getIsNeedUpdate());
    QVERIFY(!u->getForceUpate());
    QVERIFY(u->getDesc().isEmpty());
    QVERIFY(u->getDownloadPath().isEmpty());
    QVERIFY(u->getDownUrl().isEmpty());
    delete u;
}

// The QML singletons are the process-wide objects; the engine owns and destroys them.
void TestSingletons::qmlReadsTheSameInstances()
{
    // The values are written before the engine exists, so QML can only see them through the
    // registered singletons sharing these instances.
    UserInfo::getInstance()->setUserName(QStringLiteral("user@example.com"));
    UserInfo::getInstance()->setIpNums(7);
    UserInfo::getInstance()->setFlowBalance(12.9);
    UpdateInfo::getInstance()->setShowVersion(QStringLiteral("2.10"));
    UpdateInfo::getInstance()->setIsNeedUpdate(true);
    {
        QQmlEngine engine;
        // Each factory returns the accessor's instance instead of a new object, so QML and C++
        // work on one object.
        qmlRegisterSingletonType<UserInfo>(
            "Qt.UserInfo", 1, 0, "UserInfo",
            [](QQmlEngine *, QJSEngine *) -> QObject * { return UserInfo::getInstance(); });
        qmlRegisterSingletonType<UpdateInfo>(
            "Qt.UpdateInfo", 1, 0, "UpdateInfo",
            [](QQmlEngine *, QJSEngine *) -> QObject * { return UpdateInfo::getInstance(); });
        const char *source = "import QtQml 2.15\nimport Qt.UserInfo 1.0\nimport Qt.UpdateInfo 1.0\n"
                             "QtObject {\n"
                             "  property string name: UserInfo.getUserName()\n"
                             "  property int ips: UserInfo.getIpNums()\n"
                             "  property real flow: UserInfo.getFlowBalance()\n"
                             "  property var password: UserInfo.getPassword\n"
                             "  property string shown: UpdateInfo.getShowVersion()\n"
                             "  property bool need: UpdateInfo.getIsNeedUpdate()\n"
                             "  Component.onCompleted: UserInfo.setStaticIpNums(3)\n"
                             "}\n";
        QString error;
        // On failure, error receives the message, which QVERIFY2 prints.
        QScopedPointer<QObject> o(createQmlObject(engine, source, &error));
        QVERIFY2(o, qPrintable(error));
        QCOMPARE(o->property("name").toString(), QStringLiteral("user@example.com"));
        QCOMPARE(o->property("ips").toInt(), 7);
        // The setter cut 12.9 to 12, so QML reads 12.0.
        QCOMPARE(o->property("flow").toDouble(), 12.0);
        // Not offered: the lookup is undefined in the QML.
        QVERIFY(!o->property("password").isValid());
        QCOMPARE(o->property("shown").toString(), QStringLiteral("2.10"));
        QCOMPARE(o->property("need").toBool(), true);
        // Component.onCompleted called the setter from QML, and the C++ instance shows the write.
        QCOMPARE(UserInfo::getInstance()->getStaticIpNums(), 3);
    }
    // The engine has destroyed both; the accessors make fresh ones.
    QVERIFY(UserInfo::getInstance()->getUserName().isEmpty());
    QCOMPARE(UpdateInfo::getInstance()->getShowVersion(), QStringLiteral("0.00"));
    // Deletes the fresh instances so no later test sees them.
    delete UserInfo::getInstance();
    delete UpdateInfo::getInstance();
}

QTEST_GUILESS_MAIN(TestSingletons)
#include "tst_singletons.moc"
