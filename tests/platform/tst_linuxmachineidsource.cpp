/*
 * Checks how LinuxMachineIdSource picks this machine's identifier from files under a given root.
 * It takes the trimmed first line of etc/machine-id, or else the trimmed text of
 * sys/class/dmi/id/product_uuid when machine-id is missing, empty or unreadable, or else an empty
 * string. Further cases show that the first answer is kept for the source's lifetime. On this
 * computer, both a default-rooted source and MachineIdSource::instance() must match
 * /etc/machine-id.
 */
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/linuxmachineidsource.h"

namespace {

void writeFile(const QString &path, const QByteArray &data)
{
    // Parent folders are made first because the temporary root starts empty. A failed open fails
    // the test and leaves this helper before anything is written.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

} // namespace

class TestLinuxMachineIdSource : public QObject
{
    Q_OBJECT
private slots:
    void sources_data()
    {
        QTest::addColumn<QByteArray>("machineId"); // null: no file
        QTest::addColumn<QByteArray>("productUuid");
        QTest::addColumn<QString>("expected");

        QTest::newRow("machine-id")
            << QByteArray("3d1219c7c4c5404aaa1f6d2a48adfda4\n") << QByteArray("4C4C4544-0042\n")
            << QStringLiteral("3d1219c7c4c5404aaa1f6d2a48adfda4");
        QTest::newRow("machine-id without newline, blanks around")
            << QByteArray("  abc123 ") << QByteArray() << QStringLiteral("abc123");
        QTest::newRow("only the first line counts")
            << QByteArray("abc\ndef\n") << QByteArray() << QStringLiteral("abc");
        QTest::newRow("missing machine-id: product uuid")
            << QByteArray() << QByteArray("4C4C4544-0042-3510-8052-B4C04F4B4E32\n")
            << QStringLiteral("4C4C4544-0042-3510-8052-B4C04F4B4E32");
        // An empty but non-null value writes an empty file, which still counts as no identifier
        // and falls back to the product uuid.
        QTest::newRow("empty machine-id: product uuid")
            << QByteArray("") << QByteArray("4C4C4544\n") << QStringLiteral("4C4C4544");
        QTest::newRow("neither") << QByteArray() << QByteArray() << QString();
    }
    void sources()
    {
        QFETCH(QByteArray, machineId);
        QFETCH(QByteArray, productUuid);
        QFETCH(QString, expected);
        QTemporaryDir root;
        // isNull, not isEmpty, decides whether the file is written, so the empty-file row above
        // still creates an empty machine-id.
        if (!machineId.isNull())
            writeFile(root.filePath(QStringLiteral("etc/machine-id")), machineId);
        if (!productUuid.isNull())
            writeFile(root.filePath(QStringLiteral("sys/class/dmi/id/product_uuid")), productUuid);
        const LinuxMachineIdSource source(root.path());
        QCOMPARE(source.machineUuidText(), expected);
    }

    void unreadableMachineIdFallsBack()
    {
        QTemporaryDir root;
        // A folder where the file should be cannot be read as the file.
        QDir().mkpath(root.filePath(QStringLiteral("etc/machine-id")));
        writeFile(root.filePath(QStringLiteral("sys/class/dmi/id/product_uuid")), "ABCD\n");
        QCOMPARE(LinuxMachineIdSource(root.path()).machineUuidText(), QStringLiteral("ABCD"));
    }

    void firstAnswerIsKept()
    {
        QTemporaryDir root;
        const QString path = root.filePath(QStringLiteral("etc/machine-id"));
        writeFile(path, "first\n");
        const LinuxMachineIdSource source(root.path());
        // The value read on this first call is cached. Rewriting the file with other text, or
        // removing it, leaves every later answer at "first".
        QCOMPARE(source.machineUuidText(), QStringLiteral("first"));
        writeFile(path, "second\n");
        QCOMPARE(source.machineUuidText(), QStringLiteral("first"));
        QFile::remove(path);
        QCOMPARE(source.machineUuidText(), QStringLiteral("first"));
    }

    void thisMachine()
    {
        QFile f(QStringLiteral("/etc/machine-id"));
        if (!f.open(QIODevice::ReadOnly))
            QSKIP("this machine has no /etc/machine-id");
        // Reads the file with the same first-line-and-trim rule the source applies, so both sides
        // compare like for like.
        const QString expected = QString::fromLatin1(f.readLine().trimmed());
        if (expected.isEmpty())
            QSKIP("this machine has an empty /etc/machine-id");
        QCOMPARE(LinuxMachineIdSource().machineUuidText(), expected);
        QCOMPARE(MachineIdSource::instance().machineUuidText(), expected);
    }
};

QTEST_GUILESS_MAIN(TestLinuxMachineIdSource)
#include "tst_linuxmachineidsource.moc"
