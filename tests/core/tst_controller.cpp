#include <QtTest>

#include "core/controller.h"
#include "testenv.h"

class TestController : public QObject
{
    Q_OBJECT
private slots:
    void singletonIsStable()
    {
        TestEnv env;
        Controller *a = Controller::getInstance();
        QCOMPARE(Controller::getInstance(), a);
        QVERIFY(a->getEmptyString().isEmpty());
        delete a;
    }
};

QTEST_MAIN(TestController)
#include "tst_controller.moc"
