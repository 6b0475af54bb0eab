// A list file written as what changed: the file and its record of changes, written by
// ListJournal and read back through its replay, as the list readers do.
#include <QtTest>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "storage/listjournal.h"
#include "storage/savefile.h"
#include "storage/textcipher.h"
#include "testenv.h"

namespace {

ListJournal::Record record(int value, bool bound = false, qint64 time = 0)
{
    return ListJournal::Record{"{\"v\":" + QByteArray::number(value) + '}', bound, time};
}

ListJournal::Change replaceWith(const std::vector<int> &values)
{
    ListJournal::Change change;
    change.replace = true;
    for (size_t i = 0; i < values.size(); ++i)
        change.puts.emplace_back(int(i), record(values[i]));
    return change;
}

struct Files
{
    Files()
    {
        cipher.setKey("files.key1234");
        path = env.documentsDir() + QStringLiteral("/list.json");
    }
    QByteArray bytes(const QString &p) const { return SaveFile::read(p, 1 << 30); }
    // The values of the list as a reader sees it.
    QList<int> values(int *applied = nullptr, bool *refused = nullptr) const
    {
        const QByteArray file = bytes(path);
        const QByteArray json =
            ListJournal::replay(file, cipher.decrypt(file), bytes(ListJournal::changesPath(path)),
                                cipher, applied, refused);
        QList<int> out;
        for (const QJsonValue &v : QJsonDocument::fromJson(json).array())
            out.append(v.toObject().value(QStringLiteral("v")).toInt());
        return out;
    }
    TestEnv env;
    TextCipher cipher;
    QString path;
};

} // namespace

class TestListJournal : public QObject
{
    Q_OBJECT

private slots:
    // A whole write, then changes appended beside it: the file stays as it was written
    // whole, and a reader of file and record gets the list as changed.
    void changesAreAppendedAndReplayed()
    {
        Files f;
        ListJournal journal(f.path, -1);
        QString error;
        QVERIFY2(journal.write(replaceWith({10, 11, 12}), f.cipher, &error), qPrintable(error));
        QVERIFY(journal.wroteWhole());
        QVERIFY(!QFile::exists(ListJournal::changesPath(f.path)));
        const QByteArray whole = f.bytes(f.path);
        QCOMPARE(f.values(), (QList<int>{10, 11, 12}));

        ListJournal::Change change;
        change.drops = {1};
        change.puts.emplace_back(0, record(20));
        change.puts.emplace_back(3, record(13));
        QVERIFY2(journal.write(change, f.cipher, &error), qPrintable(error));
        QVERIFY(!journal.wroteWhole());
        ListJournal::Change again;
        again.puts.emplace_back(1, record(21));
        QVERIFY(journal.write(again, f.cipher, &error));

        QCOMPARE(f.bytes(f.path), whole);
        QCOMPARE(QJsonDocument::fromJson(f.cipher.decrypt(whole)).array().size(), 3);
        int applied = 0;
        QCOMPARE(f.values(&applied), (QList<int>{20, 21, 12, 13}));
        QCOMPARE(applied, 2);
        // Both files are the owner's alone.
        QCOMPARE(int(QFile::permissions(ListJournal::changesPath(f.path)) & 0x0077), 0);
    }

    // A kill in the middle of an append leaves a last entry without its line break, or cut
    // anywhere: the entries before it are read, it and anything after it are not.
    void entryCutShortEndsTheReplay_data()
    {
        QTest::addColumn<int>("keep"); // bytes of the last entry left
        QTest::newRow("no line break") << -1;
        QTest::newRow("half an entry") << -2;
        QTest::newRow("a few bytes") << 5;
    }
    void entryCutShortEndsTheReplay()
    {
        QFETCH(int, keep);
        Files f;
        ListJournal journal(f.path, -1);
        QVERIFY(journal.write(replaceWith({1, 2}), f.cipher, nullptr));
        ListJournal::Change first;
        first.puts.emplace_back(2, record(3));
        QVERIFY(journal.write(first, f.cipher, nullptr));
        const QString changes = ListJournal::changesPath(f.path);
        const int before = int(QFileInfo(changes).size());
        ListJournal::Change second;
        second.puts.emplace_back(3, record(4));
        QVERIFY(journal.write(second, f.cipher, nullptr));
        QByteArray bytes = f.bytes(changes);
        const int entry = bytes.size() - before;
        const int left = keep == -1 ? entry - 1 : keep == -2 ? entry / 2 : keep;
        bytes.truncate(before + left);
        QVERIFY(SaveFile::write(changes, bytes));
        int applied = 0;
        bool refused = false;
        QCOMPARE(f.values(&applied, &refused), (QList<int>{1, 2, 3}));
        QCOMPARE(applied, 1);
        QVERIFY(refused);
    }

    // A change record that names another file (the file was written whole since by an
    // older version, or replaced by hand) is left out whole; so is one whose head does not
    // read. The file alone is read.
    void recordOfAnotherFileIsLeftOut_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("file rewritten") << QStringLiteral("rewritten");
        QTest::newRow("head damaged") << QStringLiteral("head");
    }
    void recordOfAnotherFileIsLeftOut()
    {
        QFETCH(QString, how);
        Files f;
        ListJournal journal(f.path, -1);
        QVERIFY(journal.write(replaceWith({1, 2}), f.cipher, nullptr));
        ListJournal::Change change;
        change.drops = {0};
        QVERIFY(journal.write(change, f.cipher, nullptr));
        QCOMPARE(f.values(), (QList<int>{2}));
        const QString changes = ListJournal::changesPath(f.path);
        if (how == QLatin1String("rewritten")) {
            QVERIFY(SaveFile::write(f.path, f.cipher.encrypt("[{\"v\":7},{\"v\":8}]")));
            QCOMPARE(f.values(), (QList<int>{7, 8}));
            // The next write of the journal sees files it did not write: it writes whole.
            ListJournal::Change next;
            next.puts.emplace_back(5, record(5));
            QVERIFY(journal.write(next, f.cipher, nullptr));
            QVERIFY(journal.wroteWhole());
            QCOMPARE(f.values(), (QList<int>{2, 5}));
        } else {
            QByteArray bytes = f.bytes(changes);
            bytes[3] = bytes[3] == 'A' ? 'B' : 'A';
            QVERIFY(SaveFile::write(changes, bytes));
            QCOMPARE(f.values(), (QList<int>{1, 2}));
        }
    }

    // The record is folded into the file once it would outgrow half of it: the file is
    // written whole again and the record starts anew, so that reading costs at most about
    // one and a half files.
    void recordIsFoldedIntoTheFile()
    {
        Files f;
        ListJournal journal(f.path, -1);
        std::vector<int> many(2000);
        for (int i = 0; i < 2000; ++i)
            many[size_t(i)] = i;
        QVERIFY(journal.write(replaceWith(many), f.cipher, nullptr));
        const qint64 file = QFileInfo(f.path).size();
        int wholes = 0;
        for (int i = 0; i < 6000; ++i) {
            ListJournal::Change change;
            change.puts.emplace_back(i % 2000, record(100000 + i));
            QVERIFY(journal.write(change, f.cipher, nullptr));
            wholes += journal.wroteWhole() ? 1 : 0;
            const qint64 changes = QFileInfo(ListJournal::changesPath(f.path)).size();
            QVERIFY2(changes <= qMax(ListJournal::kMinChangesBytes, file / 2),
                     qPrintable(QString::number(changes)));
        }
        QVERIFY(wholes >= 1);
        const QList<int> values = f.values();
        QCOMPARE(values.size(), 2000);
        for (int i = 0; i < 2000; ++i)
            QCOMPARE(values.at(i), 100000 + 4000 + i);
    }

    // A list that outgrew its file leaves out entries no longer bound, the oldest first and
    // only as many as it must; a bound entry is written even when it is the oldest, and when
    // the bound ones alone are too many, all of them are.
    void overTheLimitOnlyOldUnboundEntriesGo()
    {
        Files f;
        // 40 records of 8 bytes: about 360 bytes of JSON, a token of 676.
        ListJournal::Change change;
        change.replace = true;
        for (int i = 0; i < 40; ++i)
            change.puts.emplace_back(i, record(10 + i, i % 4 == 0, 1000 - i));
        const qint64 limit = 560;
        ListJournal journal(f.path, limit);
        QVERIFY(journal.write(change, f.cipher, nullptr));
        QVERIFY(QFileInfo(f.path).size() <= limit);
        const QList<int> values = f.values();
        QCOMPARE(journal.leftOut(), 40 - values.size());
        QVERIFY(journal.leftOut() > 0);
        for (int i = 0; i < 40; ++i) {
            const bool bound = i % 4 == 0;
            // Bound ones stay; of the unbound, the lowest times (the highest i) go first.
            const bool kept = values.contains(10 + i);
            if (bound)
                QVERIFY2(kept, qPrintable(QString::number(i)));
            if (kept && !bound) {
                for (int j = 0; j < i; ++j)
                    QVERIFY2(j % 4 == 0 || values.contains(10 + j), qPrintable(QString::number(j)));
            }
        }
        // Left out in one pass: one entry more would not have fitted.
        QVERIFY(ListJournal::textBudget(limit) -
                    (QJsonDocument::fromJson(f.cipher.decrypt(f.bytes(f.path)))
                         .toJson(QJsonDocument::Compact)
                         .size()) <
                9);

        ListJournal::Change bound;
        bound.replace = true;
        for (int i = 0; i < 100; ++i)
            bound.puts.emplace_back(i, record(i, true, i));
        ListJournal tight(f.path, limit);
        QVERIFY(tight.write(bound, f.cipher, nullptr));
        QCOMPARE(f.values().size(), 100);
        QCOMPARE(tight.leftOut(), 0);
    }

    // After a failed write the journal no longer knows what the files hold: it takes only a
    // change that replaces the list, and writes that whole.
    void failedWriteWantsAReplace()
    {
        Files f;
        ListJournal journal(f.path, -1);
        QVERIFY(journal.write(replaceWith({1}), f.cipher, nullptr));
        ListJournal::Change change;
        change.puts.emplace_back(1, record(2));
        // A folder where the record would be made.
        QVERIFY(QDir().mkpath(ListJournal::changesPath(f.path)));
        QString error;
        QVERIFY(!journal.write(change, f.cipher, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(journal.needsReplace());
        QVERIFY(QDir(ListJournal::changesPath(f.path)).removeRecursively());
        QVERIFY(!journal.write(change, f.cipher, &error));
        QVERIFY(journal.write(replaceWith({1, 2}), f.cipher, &error));
        QCOMPARE(f.values(), (QList<int>{1, 2}));
    }
};

QTEST_GUILESS_MAIN(TestListJournal)
#include "tst_listjournal.moc"
