// The translation catalogues of the QML: the Chinese source catalogue covers every text of
// src/qml as it is now (lupdate over the sources into a copy of it), so that a new text
// cannot go untranslated; the compiled catalogues in ":/internationalization/" hold every
// message, the English one as itself; and the sample translations are exact.
#include <QtTest>

#include <QProcess>
#include <QTemporaryDir>
#include <QTranslator>

#include "testenv.h"
#include "testtime.h"
#include "tscatalogue.h"

namespace {

QString catalogueSource(const char *name)
{
    return TsCatalogue::sourcePath(QLatin1String(name));
}

} // namespace

// Each slot builds its own temporary files and translators, so the slots share no state and can
// run in any order.
class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    // Running lupdate over a copy leaves the checked-in catalogue untouched, while a text newly
    // added under src/qml still enters the copy as an unfinished entry with an empty translation,
    // which the loop below reports by context and source.
    void chineseCoversEveryQmlText()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString copy = dir.filePath(QStringLiteral("zh.ts"));
        QVERIFY(QFile::copy(catalogueSource("os_language_ChineseTraditional.ts"), copy));
        // QFile::copy keeps the source file's permissions, which may be read-only; making the copy
        // owner-writable lets lupdate rewrite it in place.
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        // The same run as scripts/update-translations.sh, into the copy.
        QProcess lupdate;
        // Merging the channels lets the failure message at the exit check carry everything lupdate
        // printed, on either stream.
        lupdate.setProcessChannelMode(QProcess::MergedChannels);
        lupdate.start(QStringLiteral(KIV_LUPDATE),
                      {QStringLiteral("-silent"), QStringLiteral("-locations"),
                       QStringLiteral("none"), QStringLiteral("-source-language"),
                       QStringLiteral("en"), QStringLiteral("-target-language"),
                       QStringLiteral("zh_HK"), TestEnv::sourceDir() + QStringLiteral("/src/qml"),
                       QStringLiteral("-ts"), copy});
        QVERIFY(lupdate.waitForStarted(TestTime::ms(10000)));
        // On a time-out the process is killed and reaped before the slot fails, so no lupdate
        // keeps running after the test.
        if (!lupdate.waitForFinished(TestTime::ms(30000))) {
            lupdate.kill();
            lupdate.waitForFinished(TestTime::ms(5000));
            QFAIL("lupdate did not finish within a minute");
        }
        // Both conditions are needed: a crashed process can still report exit code 0, and a normal
        // exit can carry a nonzero code.
        QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0,
                 lupdate.readAll().constData());

        QList<TsMessage> messages;
        QString error;
        QVERIFY2(TsCatalogue::read(copy, messages, &error), qPrintable(error));
        QStringList untranslated;
        // Without this count, a copy that came back empty or unreadable would give an empty
        // untranslated list and pass; requiring more than 100 live messages rules that out.
        int live = 0;
        for (const TsMessage &m : messages) {
            if (!m.isLive())
                continue;
            ++live;
            // Either mark is enough: an entry typed unfinished counts even if it has text, and a
            // finished entry counts if its translation is empty.
            if (m.type == QLatin1String("unfinished") || m.translation.isEmpty())
                untranslated << m.context + QStringLiteral(": ") + m.source;
        }
        QVERIFY(live > 100);
        QVERIFY2(untranslated.isEmpty(),
                 qPrintable(QStringLiteral("run scripts/update-translations.sh and translate:\n") +
                            untranslated.join(QLatin1Char('\n'))));
    }

    // Every live message of the Chinese source catalogue is in both compiled catalogues;
    // the English one maps it to itself.
    void compiledCataloguesHoldEveryMessage()
    {
        // The expected texts come from the .ts source, so the check fails when the compiled .qm
        // files are stale against it.
        QList<TsMessage> messages;
        QString error;
        QVERIFY2(TsCatalogue::read(catalogueSource("os_language_ChineseTraditional.ts"), messages,
                                   &error),
                 qPrintable(error));
        QTranslator english;
        QTranslator chinese;
        QVERIFY(english.load(QStringLiteral(":/internationalization/os_language_English.qm")));
        QVERIFY(chinese.load(
            QStringLiteral(":/internationalization/os_language_ChineseTraditional.qm")));
        QStringList wrong;
        for (const TsMessage &m : messages) {
            if (!m.isLive())
                continue;
            const QByteArray context = m.context.toUtf8();
            const QByteArray source = m.source.toUtf8();
            // QTranslator::translate returns an empty string for a message it does not hold, so a
            // missing message shows up as a mismatch. For example, "Show" missing from the English
            // catalogue gives "" instead of "Show".
            const QString en = english.translate(context.constData(), source.constData());
            const QString zh = chinese.translate(context.constData(), source.constData());
            if (en != m.source)
                wrong << QStringLiteral("English %1: %2 -> %3").arg(m.context, m.source, en);
            if (zh != m.translation)
                wrong << QStringLiteral("Chinese %1: %2 -> %3").arg(m.context, m.source, zh);
        }
        // Mismatches are collected rather than failing on the first, so one run lists every stale
        // message.
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    }

    // scripts/finish-translations.py, which the update script runs over both catalogues:
    // texts without a letter are finished with themselves, the English catalogue with
    // every text; a finished entry before an unfinished one stays as it is.
    void finishingScript_data()
    {
        QTest::addColumn<bool>("identity");
        QTest::addColumn<QStringList>("expected"); // "source=translation", "source?" unfinished
        QTest::newRow("Chinese") << false << QStringList{QStringLiteral("Show=展示"),
                                                         QStringLiteral("--=--"),
                                                         QStringLiteral("88.88.0.0=88.88.0.0"),
                                                         QStringLiteral("Quit?"),
                                                         QStringLiteral("A & B?"),
                                                         QStringLiteral("100=100")};
        QTest::newRow("English") << true << QStringList{QStringLiteral("Show=展示"),
                                                        QStringLiteral("--=--"),
                                                        QStringLiteral("88.88.0.0=88.88.0.0"),
                                                        QStringLiteral("Quit=Quit"),
                                                        QStringLiteral("A & B=A & B"),
                                                        QStringLiteral("100=100")};
    }
    void finishingScript()
    {
        QFETCH(bool, identity);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("t.ts"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The translation argument carries the rest of the opening tag. So ">" followed by text
        // gives a finished entry, and ' type="unfinished">' gives an empty unfinished one.
        const auto entry = [](const char *source, const char *translation) {
            return QByteArray("    <message>\n        <source>") + source +
                   "</source>\n        <translation" + translation +
                   "</translation>\n"
                   "    </message>\n";
        };
        file.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
                   "<TS version=\"2.1\" language=\"zh_HK\" sourcelanguage=\"en\">\n"
                   "<context>\n    <name>main</name>\n");
        // This finished entry comes first, so the expected list checks that an existing
        // translation ahead of unfinished entries is left as it is.
        file.write(entry("Show", ">\xe5\xb1\x95\xe7\xa4\xba"));
        file.write(entry("--", " type=\"unfinished\">"));
        file.write(entry("88.88.0.0", " type=\"unfinished\">"));
        file.write(entry("Quit", " type=\"unfinished\">"));
        // The ampersand must be escaped in XML. Read back, the source is "A & B", which is how the
        // expected lists spell it.
        file.write(entry("A &amp; B", " type=\"unfinished\">"));
        file.write(entry("100", " type=\"unfinished\">"));
        file.write("</context>\n</TS>\n");
        file.close();

        QProcess script;
        script.setProcessChannelMode(QProcess::MergedChannels);
        // The argument order is script path, the optional --identity flag, then the catalogue
        // path, which is appended in the start call.
        QStringList args{TestEnv::sourceDir() + QStringLiteral("/scripts/finish-translations.py")};
        if (identity)
            args << QStringLiteral("--identity");
        // python3 is looked up on the PATH; if it is missing, waitForStarted fails.
        script.start(QStringLiteral("python3"), args << path);
        QVERIFY(script.waitForStarted(TestTime::ms(10000)));
        if (!script.waitForFinished(TestTime::ms(30000))) {
            script.kill();
            script.waitForFinished(TestTime::ms(5000));
            QFAIL("the script did not finish within 30 s");
        }
        QVERIFY2(script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0,
                 script.readAll().constData());

        QList<TsMessage> messages;
        QString error;
        QVERIFY2(TsCatalogue::read(path, messages, &error), qPrintable(error));
        QStringList seen;
        // The list keeps file order, so the comparison also checks that the script neither
        // reorders nor drops entries.
        for (const TsMessage &m : messages)
            seen << (m.type == QLatin1String("unfinished")
                         ? m.source + QLatin1Char('?')
                         : m.source + QLatin1Char('=') + m.translation);
        QCOMPARE(seen, expected);
    }

    void sampleTranslations_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("translation");
        // Naming rows "context: source" keeps them unique, because the same source text appears
        // under more than one context below.
        const auto row = [](const char *context, const char *source, const char *translation) {
            QTest::addRow("%s: %s", context, source)
                << QString::fromUtf8(context) << QString::fromUtf8(source)
                << QString::fromUtf8(translation);
        };
        row("main", "Show", "展示");
        row("main", "Hide", "隱藏");
        row("main", "Quit", "退出");
        row("main", "Status: Run", "狀態:運行");
        row("main", "Status: Stop", "狀態：停止");
        row("main", "Please log in first!", "請先登錄!");
        row("RotatingListPages", "Please log in first!", "請先登錄!");
        row("main", "Rotating Residential IPs", "旋轉住宅IP");
        row("main", "Static Residential IPs", "靜態住宅IP");
        row("main", "Program Proxy", "程序代理");
        row("main", "Setting", "設置");
        row("Login", "Sign In", "登錄");
        row("Update", "Cancel", "取消");
        // Source texts are the keys, typos included.
        row("DialogButtons", "Cancel", "取消");
    }
    void sampleTranslations()
    {
        QFETCH(QString, context);
        QFETCH(QString, source);
        QFETCH(QString, translation);
        // A fresh translator per row keeps the rows independent; the load fails if the compiled
        // catalogue is absent from the resources.
        QTranslator chinese;
        QVERIFY(chinese.load(
            QStringLiteral(":/internationalization/os_language_ChineseTraditional.qm")));
        // The temporary byte arrays live until the end of the full expression, so their constData
        // pointers stay valid for the whole translate call.
        QCOMPARE(chinese.translate(context.toUtf8().constData(), source.toUtf8().constData()),
                 translation);
    }
};

// No window or widget is needed: translators and the resource files work with a core application
// only.
QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
