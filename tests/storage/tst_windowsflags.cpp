#include <QtTest>

#include <QtConcurrent>

#include <atomic>

#include "storage/windowsflags.h"
#include "testenv.h"

class TestWindowsFlags : public QObject
{
    Q_OBJECT
private slots:
    // A second launch reads while the first instance rewrites the file: every read sees a
    // whole file, the old flags or the new ones.
    void readWhileWriting()
    {
        TestEnv env;
        const QString path = env.documentsDir() + QStringLiteral("/KIV_Config/windowsFlag.json");
        QVERIFY(WindowsFlagFile::write(path, {true, true}));
        std::atomic<bool> stop{false};
        QFuture<int> writer = QtConcurrent::run([&] {
            int writes = 0;
            while (!stop.load()) {
                const bool on = writes % 2 == 0;
                if (!WindowsFlagFile::write(path, {on, on}))
                    return -1;
                ++writes;
            }
            return writes;
        });
        QElapsedTimer clock;
        clock.start();
        int reads = 0;
        while (clock.elapsed() < 1500 && reads < 2000) {
            bool opened = false;
            bool isObject = false;
            const WindowsFlags f = WindowsFlagFile::read(path, &opened, &isObject);
            QVERIFY(opened);
            QVERIFY(isObject);
            QCOMPARE(f.flag, f.startFlag);
            ++reads;
        }
        stop = true;
        QVERIFY(writer.result() > 0);
    }

    void missingAndBadFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("isObject");
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("half") << QByteArray("{\"flag\":true,\"startF") << false;
        QTest::newRow("array") << QByteArray("[true,true]") << false;
        QTest::newRow("flag only") << QByteArray("{\"flag\":true}") << true;
    }
    void missingAndBadFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, isObject);
        TestEnv env;
        const QString path = env.root() + QStringLiteral("/windowsFlag.json");
        bool opened = true;
        WindowsFlags f = WindowsFlagFile::read(path, &opened);
        QVERIFY(!opened);
        QVERIFY(!f.flag && !f.startFlag);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        bool object = !isObject;
        f = WindowsFlagFile::read(path, &opened, &object);
        QVERIFY(opened);
        QCOMPARE(object, isObject);
        QVERIFY(!f.startFlag); // no raise for any of these
    }
};

QTEST_MAIN(TestWindowsFlags)
#include "tst_windowsflags.moc"
