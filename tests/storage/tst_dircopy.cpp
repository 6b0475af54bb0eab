/*
 * Tests DirCopy's digest helper and its recursive folder copy, each case over its own
 * QTemporaryDir. getFileMd5 gives a hex digest for a file with content, and an empty string for an
 * empty or missing file. copyDirectoryFiles is checked in three ways: a second copy rewrites only
 * files whose bytes differ and keeps extra destination files; a missing or empty source creates
 * nothing; a failed copy ends the loop in its own folder only. The put and contents helpers write
 * and read the fixtures.
 */
#include <QtTest>

#include "storage/dircopy.h"

namespace {

// A failing QVERIFY or QCOMPARE here returns from put only, so the failure is recorded but the
// calling test keeps running.
void put(const QString &path, const QByteArray &bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
}

QByteArray contents(const QString &path)
{
    QFile f(path);
    // A marker instead of an empty array, so a missing file never passes as an empty one and shows
    // up readably in a failed QCOMPARE.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

class TestDirCopy : public QObject
{
    Q_OBJECT
private slots:
    void md5()
    {
        QTemporaryDir dir;
        put(dir.filePath(QStringLiteral("a")), "abc");
        put(dir.filePath(QStringLiteral("empty")), "");
        QCOMPARE(DirCopy::getFileMd5(dir.filePath(QStringLiteral("a"))),
                 QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
        // An empty file and a missing one give the same empty result, so callers cannot tell them
        // apart by the digest.
        QCOMPARE(DirCopy::getFileMd5(dir.filePath(QStringLiteral("empty"))), QString());
        QCOMPARE(DirCopy::getFileMd5(dir.filePath(QStringLiteral("missing"))), QString());
    }

    // A second copy replaces only what differs and leaves equal files untouched, which
    // is what keeps the driver folder current without rewriting it on every start.
    void refreshCopiesOnlyChangedFiles()
    {
        QTemporaryDir dir;
        // The trailing slash lets names be appended straight onto the folder path, as in src +
        // "same.txt".
        const QString src = dir.filePath(QStringLiteral("src/"));
        const QString dst = dir.filePath(QStringLiteral("dst/"));
        put(src + QStringLiteral("same.txt"), "same");
        put(src + QStringLiteral("changed.txt"), "new");
        put(src + QStringLiteral("sub/inner.txt"), "inner");
        put(dst + QStringLiteral("same.txt"), "same");
        put(dst + QStringLiteral("changed.txt"), "old");
        put(dst + QStringLiteral("extra.txt"), "kept");
        // Backdating the equal file by a day means any rewrite would move its time to now and fail
        // the final comparison.
        const QDateTime old = QDateTime::currentDateTime().addDays(-1);
        QFile same(dst + QStringLiteral("same.txt"));
        QVERIFY(same.open(QIODevice::ReadWrite));
        QVERIFY(same.setFileTime(old, QFileDevice::FileModificationTime));
        same.close();

        DirCopy::copyDirectoryFiles(src, dst);

        QCOMPARE(contents(dst + QStringLiteral("changed.txt")), QByteArray("new"));
        QCOMPARE(contents(dst + QStringLiteral("sub/inner.txt")), QByteArray("inner"));
        QCOMPARE(contents(dst + QStringLiteral("extra.txt")), QByteArray("kept"));
        QCOMPARE(QFileInfo(dst + QStringLiteral("same.txt")).lastModified(), old);
    }

    // Neither a missing source nor an existing but empty one may create the destination folder.
    void missingOrEmptySourceDoesNothing()
    {
        QTemporaryDir dir;
        const QString dst = dir.filePath(QStringLiteral("dst/"));
        DirCopy::copyDirectoryFiles(dir.filePath(QStringLiteral("nothing/")), dst);
        QVERIFY(!QFileInfo::exists(dst));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("empty"))));
        DirCopy::copyDirectoryFiles(dir.filePath(QStringLiteral("empty/")), dst);
        QVERIFY(!QFileInfo::exists(dst));
    }

    // A failed file copy ends that folder's loop only; the enclosing folder goes on.
    void failureStopsOnlyItsFolder()
    {
        QTemporaryDir dir;
        const QString src = dir.filePath(QStringLiteral("src/"));
        const QString dst = dir.filePath(QStringLiteral("dst/"));
        put(src + QStringLiteral("a/1.txt"), "one");
        put(src + QStringLiteral("a/2.txt"), "two");
        put(src + QStringLiteral("b/3.txt"), "three");
        // A folder in the way of the first file makes its copy fail.
        QVERIFY(QDir().mkpath(dst + QStringLiteral("a/1.txt")));
        // A file inside the blocking folder keeps it non-empty, so the copy of a/1.txt cannot
        // succeed.
        put(dst + QStringLiteral("a/1.txt/blocker"), "x");

        DirCopy::copyDirectoryFiles(src, dst);

        // a/2.txt is absent because the loop in a/ ended at 1.txt; the test relies on 1.txt being
        // reached first.
        QVERIFY(!QFileInfo::exists(dst + QStringLiteral("a/2.txt")));
        QCOMPARE(contents(dst + QStringLiteral("b/3.txt")), QByteArray("three"));
    }
};

QTEST_GUILESS_MAIN(TestDirCopy)
#include "tst_dircopy.moc"
