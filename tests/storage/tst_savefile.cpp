#include <QtTest>

#include <sys/stat.h>
#include <sys/types.h>

#include "storage/savefile.h"
#include "testenv.h"

namespace {

int modeOf(const QString &path)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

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
    void ownerOnlyMode()
    {
        QFETCH(int, before);
        QFETCH(int, mask);
        TestEnv env;
        const Umask umaskForTheTest{mode_t(mask)};
        const QString path = before == -2 ? env.root() + QStringLiteral("/new/folder/proxy.json")
                                          : env.root() + QStringLiteral("/proxy.json");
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
};

QTEST_MAIN(TestSaveFile)
#include "tst_savefile.moc"
