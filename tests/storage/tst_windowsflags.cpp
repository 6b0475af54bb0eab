/*
 * Tests WindowsFlagFile's reading and writing of windowsFlag.json under four conditions:
 * concurrent rewrites, missing or malformed content, damaged or oversized files, and a FIFO in the
 * file's place. Each test builds a fresh TestEnv and plants content at the path. It then checks
 * read's opened and isObject out-parameters, the two flags, and what LogCapture collected. The
 * damaged-file test also checks that read leaves the file alone, and that the next write moves the
 * damaged bytes to a ".damaged" sibling, replacing any earlier one there.
 */
#include <QtTest>

#include <QtConcurrent>

#include <atomic>

#include "fifoguard.h"
#include "logcapture.h"
#include "storage/savefile.h"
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
        // The writer alternates between {true,true} and {false,false}, so a read that mixed old
        // and new bytes would show flag differing from startFlag. Returning -1 on a failed write
        // makes the result() check below fail.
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
        // The loop is bounded both by 1.5 s and by 2000 reads, so a fast machine stops early and a
        // slow one still ends.
        while (clock.elapsed() < 1500 && reads < 2000) {
            bool opened = false;
            bool isObject = false;
            const WindowsFlags f = WindowsFlagFile::read(path, &opened, &isObject);
            QVERIFY(opened);
            QVERIFY(isObject);
            // Both fields are always written equal, so a mismatch here means the read saw a partly
            // written file.
            QCOMPARE(f.flag, f.startFlag);
            ++reads;
        }
        // stop must be set before result(), because result() blocks until the writer loop returns.
        stop = true;
        // A positive count shows the writer ran at least once and never failed.
        QVERIFY(writer.result() > 0);
    }

    void missingAndBadFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("isObject");
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("half") << QByteArray("{\"flag\":true,\"startF") << false;
        QTest::newRow("array") << QByteArray("[true,true]") << false;
        // A lone "flag" is still a JSON object, so isObject is true, but startFlag stays false
        // because it is absent.
        QTest::newRow("flag only") << QByteArray("{\"flag\":true}") << true;
    }
    void missingAndBadFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, isObject);
        TestEnv env;
        const QString path = env.root() + QStringLiteral("/windowsFlag.json");
        // opened starts true so that the check below proves read cleared it for a missing file.
        bool opened = true;
        WindowsFlags f = WindowsFlagFile::read(path, &opened);
        QVERIFY(!opened);
        QVERIFY(!f.flag && !f.startFlag);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        // object is seeded with the opposite of the expected value, so the comparison below shows
        // read really set the out-parameter.
        bool object = !isObject;
        LogCapture log;
        f = WindowsFlagFile::read(path, &opened, &object);
        QVERIFY(opened);
        // What the file holds never reaches the log.
        if (!content.isEmpty())
            QVERIFY(!log.messages().join(QLatin1Char('\n')).contains(QString::fromUtf8(content)));
        QCOMPARE(object, isObject);
        QVERIFY(!f.startFlag); // no raise for any of these
    }

    // A damaged flag file is left as it is by the reader (a second launch writes nothing)
    // and moved aside whole before the running instance writes the file again.
    void damagedFileIsSetAsideBeforeTheNextWrite_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("setAside");
        QTest::addColumn<QString>("logged"); // why, as the reader logs it ("": nothing)
        const QString unparsed = QStringLiteral("does not parse");
        QTest::newRow("half written") << QByteArray("{\"flag\":true,\"startF") << true << unparsed;
        QTest::newRow("binary") << QByteArray("\x00\xff\x01{", 4) << true << unparsed;
        QTest::newRow("array") << QByteArray("[true,true]") << true << unparsed;
        // One byte over SaveFile::kFileReadLimit, filled with spaces, takes the size check instead
        // of the parse and logs a different reason.
        QTest::newRow("over the read cap") << QByteArray(int(SaveFile::kFileReadLimit) + 1, ' ')
                                           << true << QStringLiteral("is too large to be read");
        // Empty and wrong-typed files are not set aside and log neither reason.
        QTest::newRow("empty") << QByteArray() << false << QString();
        QTest::newRow("wrong types")
            << QByteArray("{\"flag\":1,\"startFlag\":\"yes\"}") << false << QString();
    }
    void damagedFileIsSetAsideBeforeTheNextWrite()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, setAside);
        TestEnv env;
        const QString path = env.root() + QStringLiteral("/windowsFlag.json");
        const QString aside = path + QStringLiteral(".damaged");
        auto writeFile = [](const QString &name, const QByteArray &bytes) {
            QFile file(name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(bytes), qint64(bytes.size()));
        };
        writeFile(path, content);
        // A stale .damaged file is planted so the test can tell whether the later write replaced
        // it.
        writeFile(aside, "an earlier one");
        {
            LogCapture log;
            bool opened = false;
            WindowsFlagFile::read(path, &opened);
            QVERIFY(opened);
            QFETCH(QString, logged);
            const QStringList lines = log.messages();
            // Each reason must appear in a line naming the file exactly when it is the row's
            // expected reason; for an empty expected reason, neither may appear.
            for (const QString &why :
                 {QStringLiteral("does not parse"), QStringLiteral("is too large to be read")}) {
                QCOMPARE(std::any_of(lines.begin(), lines.end(),
                                     [&why](const QString &line) {
                                         return line.contains(QStringLiteral("windowsFlag.json")) &&
                                                line.contains(why);
                                     }),
                         why == logged);
            }
        }
        // The reader leaves both the damaged file and the older aside copy as they were.
        QVERIFY(QFile::exists(path));
        QFile kept(aside);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("an earlier one"));
        kept.close();

        LogCapture log;
        QVERIFY(WindowsFlagFile::write(path, {true, false}));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // After the write, the aside file holds the damaged bytes for rows that set aside, and the
        // earlier content otherwise.
        QCOMPARE(kept.readAll(), setAside ? content : QByteArray("an earlier one"));
        QCOMPARE(log.contains(QStringLiteral("windowsFlag.json.damaged")), setAside);
        bool opened = false;
        bool isObject = false;
        const WindowsFlags f = WindowsFlagFile::read(path, &opened, &isObject);
        // The write replaced the damaged file with a readable object holding flag true and
        // startFlag false.
        QVERIFY(opened && isObject && f.flag && !f.startFlag);
    }

    // A second launch reads this file: a FIFO in its place must not hold it up.
    void fifoIsNotWaitedOn()
    {
        TestEnv env;
        const QString path = env.root() + QStringLiteral("/windowsFlag.json");
        // FifoGuard::make puts a FIFO at the path; returnsWithin below fails if its callback is
        // still blocked after 5000 ms.
        QVERIFY(FifoGuard::make(path));
        LogCapture log;
        bool opened = true;
        // f starts as {true,true} so the checks below show that read reset both flags.
        WindowsFlags f{true, true};
        QVERIFY2(
            FifoGuard::returnsWithin(5000, path, [&] { f = WindowsFlagFile::read(path, &opened); }),
            "the read waited on a FIFO");
        QVERIFY(!opened);
        QVERIFY(!f.flag && !f.startFlag);
        QVERIFY(log.contains(QStringLiteral("not a regular file")));
        bool written = false;
        QVERIFY(FifoGuard::returnsWithin(5000, path, [&] {
            written = WindowsFlagFile::write(path, {true, true});
        }));
        QVERIFY(written);
        // The write replaced the FIFO with a regular file, which read then sees.
        QVERIFY(QFileInfo(path).isFile());
        QVERIFY(WindowsFlagFile::read(path).startFlag);
    }
};

QTEST_MAIN(TestWindowsFlags)
#include "tst_windowsflags.moc"
