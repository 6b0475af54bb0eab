/*
 * Checks two promises of SaveFile. Writing leaves a file that only its owner can read or write
 * (mode 0600), holding exactly the new bytes with no temporary file beside it, whatever the umask,
 * the mode of the file it replaces, or whether its folders exist yet. Reading accepts only a
 * regular file, or a link to one, of at most a given size. It must return within a time limit
 * instead of blocking on a FIFO or a device. Each test builds its files under the root of a fresh
 * TestEnv.
 */
#include <QtTest>

#include <sys/stat.h>
#include <sys/types.h>

#include "fifoguard.h"
#include "storage/savefile.h"
#include "testenv.h"

namespace {

// Masks st_mode with 07777 so the file-type bits drop out and only permission, setuid, setgid and
// sticky bits are compared. For example, a regular file's st_mode of 0100600 gives 0600. A failed
// stat gives -1, which no real mode equals.
int modeOf(const QString &path)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

// Sets the mode with chmod after writing, because the umask would have trimmed the mode given at
// creation. It then checks the result so that a row starts from exactly the mode it names.
void writePlain(const QString &path, const QByteArray &content, int mode)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(content), qint64(content.size()));
    f.close();
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
    QCOMPARE(modeOf(path), mode);
}

// Sets the process's umask for one test and puts the old one back.
struct Umask
{
    // ::umask installs the new mask and returns the one it replaced, which the destructor
    // restores.
    explicit Umask(mode_t mask) : previous(::umask(mask)) {}
    ~Umask() { ::umask(previous); }
    mode_t previous;
};

} // namespace

class TestSaveFile : public QObject
{
    Q_OBJECT
private slots:
    // Every file written here may hold credentials, tokens or the user's lists: it is
    // the owner's alone from its first write, whatever the umask or the file it replaces.
    void ownerOnlyMode_data()
    {
        // -2 asks for a path whose folders do not exist yet, so SaveFile must create them.
        QTest::addColumn<int>("before"); // mode of the file replaced; -1: a fresh file
        QTest::addColumn<int>("mask");
        QTest::newRow("fresh") << -1 << 022;
        QTest::newRow("fresh, open umask") << -1 << 0;
        QTest::newRow("fresh, new folder") << -2 << 022;
        QTest::newRow("replaces 0644") << 0644 << 022;
        QTest::newRow("replaces 0666") << 0666 << 0;
        QTest::newRow("replaces 0755") << 0755 << 022;
        QTest::newRow("replaces 0640") << 0640 << 077;
        QTest::newRow("replaces 0600") << 0600 << 022;
    }
    // Runs under the row's umask, so a mask of 0 would leave a plain create at 0666 unless
    // SaveFile sets 0600 itself.
    void ownerOnlyMode()
    {
        QFETCH(int, before);
        QFETCH(int, mask);
        TestEnv env;
        const Umask umaskForTheTest{mode_t(mask)};
        const QString path = before == -2 ? env.root() + QStringLiteral("/new/folder/proxy.json")
                                          : env.root() + QStringLiteral("/proxy.json");
        // Only a nonnegative mode writes an old file first; -1 and -2 start with no file at all.
        if (before >= 0)
            writePlain(path, "old", before);
        QString error;
        QVERIFY2(SaveFile::write(path, "{\"new\":true}", &error), qPrintable(error));
        QCOMPARE(modeOf(path), 0600);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("{\"new\":true}"));
        // No temporary file is left beside it.
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("proxy.json")});
    }

    // A FIFO or a device under the file's name is not opened, so nothing waits on it.
    void readsOnlyRegularFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("missing") << QStringLiteral("missing") << false << QByteArray();
        QTest::newRow("empty") << QStringLiteral("empty") << true << QByteArray();
        QTest::newRow("regular") << QStringLiteral("regular") << true << QByteArray("{}");
        QTest::newRow("link to a regular file")
            << QStringLiteral("link to regular") << true << QByteArray("{}");
        // With a cap of 16, a file of 16 bytes is read whole, while one of 17 bytes is refused and
        // gives empty data.
        QTest::newRow("at the cap") << QStringLiteral("at the cap") << true << QByteArray(16, ' ');
        QTest::newRow("over the cap") << QStringLiteral("over the cap") << false << QByteArray();
        QTest::newRow("folder") << QStringLiteral("folder") << false << QByteArray();
        QTest::newRow("fifo") << QStringLiteral("fifo") << false << QByteArray();
        QTest::newRow("device") << QStringLiteral("device") << false << QByteArray();
    }
    void readsOnlyRegularFiles()
    {
        QFETCH(QString, kind);
        QFETCH(bool, ok);
        QFETCH(QByteArray, data);
        TestEnv env;
        const QString path = env.root() + QStringLiteral("/file.json");
        const QString target = env.root() + QStringLiteral("/target.json");
        constexpr qint64 cap = 16;
        if (kind == QLatin1String("empty"))
            writePlain(path, {}, 0600);
        else if (kind == QLatin1String("regular"))
            writePlain(path, "{}", 0600);
        else if (kind == QLatin1String("link to regular")) {
            writePlain(target, "{}", 0600);
            QVERIFY(QFile::link(target, path));
        } else if (kind == QLatin1String("at the cap"))
            writePlain(path, QByteArray(cap, ' '), 0600);
        else if (kind == QLatin1String("over the cap"))
            writePlain(path, QByteArray(cap + 1, ' '), 0600);
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        else if (kind == QLatin1String("fifo"))
            QVERIFY(FifoGuard::make(path));
        else if (kind == QLatin1String("device"))
            QVERIFY(QFile::link(QStringLiteral("/dev/null"), path));

        // Both start at values the read must overwrite. If SaveFile::read never assigns them,
        // readOk stays the opposite of the expected result, read keeps its marker, and the checks
        // fail.
        bool readOk = !ok;
        QByteArray read("<not read>");
        // The read runs inside FifoGuard::returnsWithin with a limit of 5000. If that call reports
        // false, the test fails with a message saying the read waited on the file.
        QVERIFY2(FifoGuard::returnsWithin(5000, path,
                                          [&] { read = SaveFile::read(path, cap, &readOk); }),
                 "the read waited on the file");
        QCOMPARE(readOk, ok);
        QCOMPARE(read, data);
    }
};

QTEST_MAIN(TestSaveFile)
#include "tst_savefile.moc"
