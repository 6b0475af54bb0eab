#include <QtTest>

#include "app/debuglog.h"
#include "testenv.h"

namespace {

const QMessageLogContext kContext("x.cpp", 3, "void f()", "kiv.app");

int recordsIn(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return int(f.readAll().count("【msg】:[record "));
}

} // namespace

// "log.txt" of "--debug" is opened once for the run. Opened per record, a flood of
// records cost an open and a close each; the file moved away shows which file the
// records go to.
class TestDebugLog : public QObject
{
    Q_OBJECT
private slots:
    void handlerKeepsTheFileOpen()
    {
        TestEnv env;
        const QString path = env.programDir() + QStringLiteral("/log.txt");
        const QString moved = env.programDir() + QStringLiteral("/log.moved");
        enableDebugLog(path);
        debugMessageHandler(QtInfoMsg, kContext, QStringLiteral("record 0"));
        QCOMPARE(recordsIn(path), 1);

        QVERIFY(QFile::rename(path, moved));
        for (int i = 1; i < 500; ++i)
            debugMessageHandler(QtInfoMsg, kContext, QStringLiteral("record %1").arg(i));
        // Every record went to the file opened first, each flushed at once.
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(recordsIn(moved), 500);

        // Debug mode set up again (another folder) opens the new file.
        TestEnv other;
        const QString otherPath = other.programDir() + QStringLiteral("/log.txt");
        enableDebugLog(otherPath);
        debugMessageHandler(QtInfoMsg, kContext, QStringLiteral("record 500"));
        QCOMPARE(recordsIn(otherPath), 1);
        QCOMPARE(recordsIn(moved), 500);
    }

    void fileClass()
    {
        TestEnv env;
        const QString path = env.programDir() + QStringLiteral("/log.txt");
        DebugLogFile file;
        QVERIFY(!file.isOpen());
        QVERIFY(!file.append("lost"));

        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("kept\n");
        old.close();
        QVERIFY(file.open(path));
        QVERIFY(file.isOpen());
        QCOMPARE(file.path(), path);
        QVERIFY(file.append("one\n"));
        QVERIFY(file.append("two\n"));
        QFile read(path);
        QVERIFY(read.open(QIODevice::ReadOnly));
        // Appended to what was there, readable at once.
        QCOMPARE(read.readAll(), QByteArray("kept\none\ntwo\n"));
        file.close();
        QVERIFY(!file.append("three\n"));

        // A folder that is not there: not open, and nothing written anywhere.
        QVERIFY(!file.open(env.programDir() + QStringLiteral("/missing/log.txt")));
        QVERIFY(!file.append("four\n"));
    }
};

QTEST_GUILESS_MAIN(TestDebugLog)
#include "tst_debuglog.moc"
