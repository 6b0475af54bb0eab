/*
 * Table-driven tests for the entry function's plain rules. They check how parseCommandLine turns
 * the argument list into CommandLineOptions, and how applyCommandLine then hands a Controller only
 * the values that were given. They also cover the small-screen threshold and its KIV_SCREEN_SIZE
 * override, the keep-or-drop OpenGL decision made from a probe result, and the byte form of debug
 * log records, both alone and appended to a file. Each _data slot builds rows that QTest feeds,
 * one at a time, to the slot of the same name through QFETCH. Slots that need a Controller build
 * it on the folders of a fresh TestEnv.
 */
#include <QtTest>

#include "app/commandline.h"
#include "app/debuglog.h"
#include "app/openglprobe.h"
#include "app/screensize.h"
#include "core/controller.h"
#include "testenv.h"

Q_DECLARE_METATYPE(QSize)

// The plain rules of the entry function: option table, screen size, graphics choice
// and the debug log record.
class TestShellRules : public QObject
{
    Q_OBJECT
private slots:
    // The rows pin down the parser's matching rules. --debug must equal the whole argument, case
    // included. --version, --ip and --port may sit anywhere inside an argument and take the next
    // argument as their value. --gl and --fb keep the whole argument text. When one argument
    // matches several rules, the value-taking rules are tried first.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("debug");
        QTest::addColumn<QString>("version"); // "<none>": not given
        QTest::addColumn<QString>("debugIp");
        QTest::addColumn<int>("debugPort"); // -1: not given
        QTest::addColumn<QString>("gl");
        QTest::addColumn<QString>("fb");
        // This sentinel stands for an absent value, so one QString column can tell a missing
        // option from a given one.
        const QString none = QStringLiteral("<none>");
        // QTest::newRow returns a QTestData reference, so the lambda lets each row chain its
        // values with the << operator.
        auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };

        row("empty") << QStringList() << false << none << none << -1 << QString() << QString();
        row("debug exact") << QStringList{QStringLiteral("--debug")} << true << none << none << -1
                           << QString() << QString();
        row("debug with more characters") << QStringList{QStringLiteral("--debugx")} << false
                                          << none << none << -1 << QString() << QString();
        row("debug is case sensitive") << QStringList{QStringLiteral("--DEBUG")} << false << none
                                       << none << -1 << QString() << QString();
        row("version then value") << QStringList{QStringLiteral("--version"),
                                                 QStringLiteral("2.1.0")}
                                  << false << QStringLiteral("2.1.0") << none << -1 << QString()
                                  << QString();
        row("version contained") << QStringList{QStringLiteral("x--versionx"), QStringLiteral("3")}
                                 << false << QStringLiteral("3") << none << -1 << QString()
                                 << QString();
        // The value taken by --version is also parsed as an argument of its own. Here --debug
        // becomes the version text and also turns debug on.
        row("version value examined again")
            << QStringList{QStringLiteral("--version"), QStringLiteral("--debug")} << true
            << QStringLiteral("--debug") << none << -1 << QString() << QString();
        // With nothing after it, --version sets no value and hasVersion stays false, while the
        // earlier --debug still counts.
        row("version as last argument is ignored")
            << QStringList{QStringLiteral("--debug"), QStringLiteral("--version")} << true << none
            << none << -1 << QString() << QString();
        row("ip") << QStringList{QStringLiteral("--ip"), QStringLiteral("127.0.0.1")} << false
                  << none << QStringLiteral("127.0.0.1") << -1 << QString() << QString();
        row("port") << QStringList{QStringLiteral("--port"), QStringLiteral("8080")} << false
                    << none << none << 8080 << QString() << QString();
        // A port text that is not a decimal number still marks the port as given, with the value
        // 0. The 12ab and 0x50 rows show the same for partial and hexadecimal text.
        row("port not a number") << QStringList{QStringLiteral("--port"), QStringLiteral("abc")}
                                 << false << none << none << 0 << QString() << QString();
        row("port partly a number") << QStringList{QStringLiteral("--port"), QStringLiteral("12ab")}
                                    << false << none << none << 0 << QString() << QString();
        row("port hexadecimal is not decimal")
            << QStringList{QStringLiteral("--port"), QStringLiteral("0x50")} << false << none
            << none << 0 << QString() << QString();
        row("port as last argument is ignored") << QStringList{QStringLiteral("--port")} << false
                                                << none << none << -1 << QString() << QString();
        // As with --version, the value after --port is parsed again as an argument. The port gets
        // 0 from the text --gl1, and the same text also becomes the gl value.
        row("port value that is an option")
            << QStringList{QStringLiteral("--port"), QStringLiteral("--gl1")} << false << none
            << none << 0 << QStringLiteral("--gl1") << QString();
        // The --gl match needs no leading position, and the stored text keeps its prefix and
        // suffix.
        row("gl whole argument") << QStringList{QStringLiteral("a--glb")} << false << none << none
                                 << -1 << QStringLiteral("a--glb") << QString();
        row("gl and fb") << QStringList{QStringLiteral("--fb2"), QStringLiteral("--gl1")} << false
                         << none << none << -1 << QStringLiteral("--gl1")
                         << QStringLiteral("--fb2");
        // Version, ip and port are checked before gl and fb wherever they sit in the argument. So
        // --version--gl yields version v and no gl text, and in the next row --fb--port yields
        // port 7 and no fb text.
        row("first rule wins: version before gl")
            << QStringList{QStringLiteral("--version--gl"), QStringLiteral("v")} << false
            << QStringLiteral("v") << none << -1 << QString() << QString();
        row("first rule wins: port before fb")
            << QStringList{QStringLiteral("--fb--port"), QStringLiteral("7")} << false << none
            << none << 7 << QString() << QString();
        // Each later --gl argument replaces the stored text, so only the last one survives.
        row("last gl wins") << QStringList{QStringLiteral("--gl1"), QStringLiteral("--gl2")}
                            << false << none << none << -1 << QStringLiteral("--gl2") << QString();
        // A single-dash -gl matches no rule, and --foo takes no value, so bar is ignored too.
        row("unknown options ignored")
            << QStringList{QStringLiteral("--foo"), QStringLiteral("bar"), QStringLiteral("-gl")}
            << false << none << none << -1 << QString() << QString();
    }
    // The parse result is applied to a Controller preloaded with old values, and every value the
    // row leaves out must come through unchanged. For example, the port row turns 77 into 8080
    // while the version stays old and the IP stays 10.0.0.1.
    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, debug);
        QFETCH(QString, version);
        QFETCH(QString, debugIp);
        QFETCH(int, debugPort);
        QFETCH(QString, gl);
        QFETCH(QString, fb);
        const CommandLineOptions o = parseCommandLine(args);
        QCOMPARE(o.debug, debug);
        // An absent value maps to the sentinel, so the has-flag and the value are checked in one
        // comparison.
        QCOMPARE(o.hasVersion ? o.version : QStringLiteral("<none>"), version);
        QCOMPARE(o.hasDebugIp ? o.debugIp : QStringLiteral("<none>"), debugIp);
        QCOMPARE(o.hasDebugPort ? o.debugPort : -1, debugPort);
        QCOMPARE(o.glText, gl);
        QCOMPARE(o.fbText, fb);

        // Only what was given reaches the Controller.
        TestEnv env;
        AppEnvironment app;
        app.programDir = env.programDir();
        app.documentsDir = env.documentsDir();
        Controller c(app);
        c.setVersion(QStringLiteral("old"));
        c.setDebugIp(QStringLiteral("10.0.0.1"));
        c.setDebugPort(77);
        applyCommandLine(c, o);
        // Debug has no preset to keep, so it must equal the parsed flag outright.
        QCOMPARE(c.getIsDebug(), debug);
        QCOMPARE(c.getVersion(), o.hasVersion ? version : QStringLiteral("old"));
        QCOMPARE(c.getDebugIp(), o.hasDebugIp ? debugIp : QStringLiteral("10.0.0.1"));
        QCOMPARE(c.getDebugPort(), o.hasDebugPort ? debugPort : 77);
    }

    // A screen counts as small when its width is at most 1366 or its height is at most 768. For
    // example, 1920x768 is small by height, and 1366x900 and 1280x1024 are small by width.
    void screenRule_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("small");
        QTest::newRow("1366x768") << QSize(1366, 768) << true;
        QTest::newRow("1920x768") << QSize(1920, 768) << true;
        QTest::newRow("1366x900") << QSize(1366, 900) << true;
        // This is the closest case that is not small: one pixel past both 1366 and 768.
        QTest::newRow("1367x769") << QSize(1367, 769) << false;
        QTest::newRow("1920x1080") << QSize(1920, 1080) << false;
        QTest::newRow("1280x1024") << QSize(1280, 1024) << true;
        QTest::newRow("3840x2160") << QSize(3840, 2160) << false;
        // An empty size, as given when no screen is known, counts as small.
        QTest::newRow("no screen") << QSize(0, 0) << true;
    }
    // A small screen overrides the saved size; any other keeps it.
    void screenRule()
    {
        QFETCH(QSize, screen);
        QFETCH(bool, small);
        QCOMPARE(isSmallScreen(screen), small);
        TestEnv env;
        AppEnvironment app;
        app.programDir = env.programDir();
        app.documentsDir = env.documentsDir();
        Controller c(app);
        // The saved size is preset so the test can see whether applyScreenRule replaced it with
        // 1200x720.
        c.setDefaultWidth(1600);
        c.setDefaultHeight(900);
        // The return value equals the small verdict, so a caller can tell whether the saved size
        // was replaced.
        QCOMPARE(applyScreenRule(c, screen), small);
        QCOMPARE(QSize(c.getDefaultWidth(), c.getDefaultHeight()),
                 small ? QSize(1200, 720) : QSize(1600, 900));
    }

    // parseScreenSize accepts width x height with surrounding blanks trimmed. A missing height,
    // words or a negative number all yield a default-constructed, invalid QSize.
    void screenOverride_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSize>("parsed");
        QTest::newRow("valid") << QStringLiteral("1367x769") << QSize(1367, 769);
        QTest::newRow("blanks") << QStringLiteral(" 800x600 ") << QSize(800, 600);
        QTest::newRow("missing height") << QStringLiteral("1367x") << QSize();
        QTest::newRow("words") << QStringLiteral("big") << QSize();
        QTest::newRow("negative") << QStringLiteral("-1x5") << QSize();
    }
    void screenOverride()
    {
        QFETCH(QString, text);
        QFETCH(QSize, parsed);
        QCOMPARE(parseScreenSize(text), parsed);
        // With the variable set to a valid size, primaryScreenPixels answers that size, which lets
        // the test pose as any screen.
        qputenv("KIV_SCREEN_SIZE", text.toUtf8());
        // For text that does not parse, the check only requires some answer other than -1x-1.
        if (parsed.isValid())
            QCOMPARE(primaryScreenPixels(), parsed);
        else
            QVERIFY(primaryScreenPixels() != QSize(-1, -1)); // falls back to the real screen
        // The variable is removed so that later slots see the real screen again.
        qunsetenv("KIV_SCREEN_SIZE");
    }

    // OpenGL is kept only when a context was created and made current, the function table was
    // resolved, and the major version is at least 3. A major of 0 stands for no reported version,
    // so 2.1 and 0 are both dropped.
    void openGLChoice_data()
    {
        QTest::addColumn<bool>("created");
        QTest::addColumn<bool>("current");
        QTest::addColumn<bool>("functions");
        QTest::addColumn<int>("major");
        QTest::addColumn<bool>("keep");
        QTest::newRow("3.0") << true << true << true << 3 << true;
        QTest::newRow("4.6") << true << true << true << 4 << true;
        QTest::newRow("2.1") << true << true << true << 2 << false;
        QTest::newRow("no version reported") << true << true << true << 0 << false;
        QTest::newRow("no function table") << true << true << false << 4 << false;
        QTest::newRow("not current") << true << false << false << 0 << false;
        QTest::newRow("no context") << false << false << false << 0 << false;
    }
    void openGLChoice()
    {
        QFETCH(bool, created);
        QFETCH(bool, current);
        QFETCH(bool, functions);
        QFETCH(int, major);
        QFETCH(bool, keep);
        // The result is filled in by hand, so the decision is tested without creating any real
        // context.
        OpenGLProbeResult r;
        r.created = created;
        r.current = current;
        r.functions = functions;
        r.major = major;
        QCOMPARE(keepsOpenGL(r), keep);
    }

    // A record is a bracketed header of time, file, line and function, then CRLF, then the marked
    // message line and a closing CRLF, all compared as UTF-8 bytes.
    void logRecord_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("line");
        QTest::addColumn<QByteArray>("function");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("with context")
            << QByteArray("src/app/main.cpp") << 42 << QByteArray("int main(int, char **)")
            << QStringLiteral("load dll failed!")
            << QByteArray(
                   "[2026-03-04 05:06:07][File:src/app/main.cpp][Line:42][Function:int main(int, "
                   "char **)]\r\n\xe3\x80\x90msg\xe3\x80\x91:[load dll failed!]\r\n");
        QTest::newRow("no context")
            << QByteArray() << 0 << QByteArray() << QStringLiteral("x")
            << QByteArray(
                   "[2026-03-04 "
                   "05:06:07][File:][Line:0][Function:]\r\n\xe3\x80\x90msg\xe3\x80\x91:[x]\r\n");
        // Percent sequences such as %1, %2 and %5 in the file name or message must come out
        // unchanged in the record.
        QTest::newRow("placeholders in the text stay")
            << QByteArray("a%2.cpp") << 7 << QByteArray("f") << QStringLiteral("100%1 %5 done")
            << QByteArray("[2026-03-04 "
                          "05:06:07][File:a%2.cpp][Line:7][Function:f]"
                          "\r\n\xe3\x80\x90msg\xe3\x80\x91:[100%1 %5 done]\r\n");
        // The expected bytes append the message's own UTF-8 encoding, so non-ASCII characters must
        // pass through unaltered.
        QTest::newRow("non-ASCII message")
            << QByteArray("f.cpp") << 1 << QByteArray("g") << QStringLiteral("狀態:運行")
            << (QByteArray(
                    "[2026-03-04 "
                    "05:06:07][File:f.cpp][Line:1][Function:g]\r\n\xe3\x80\x90msg\xe3\x80\x91:[") +
                QStringLiteral("狀態:運行").toUtf8() + "]\r\n");
    }
    void logRecord()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, line);
        QFETCH(QByteArray, function);
        QFETCH(QString, message);
        QFETCH(QByteArray, expected);
        // Empty columns become null pointers, the form a QMessageLogContext takes when no file or
        // function is recorded.
        const QMessageLogContext context(file.isEmpty() ? nullptr : file.constData(), line,
                                         function.isEmpty() ? nullptr : function.constData(),
                                         "kiv.app");
        // A fixed time makes the timestamp part of each expected record exact.
        const QDateTime time(QDate(2026, 3, 4), QTime(5, 6, 7));
        QCOMPARE(formatLogRecord(time, context, message).toUtf8(), expected);
    }

    // The handler appends the record and one more "\r\n" to the file, record after record.
    void logFileAppend()
    {
        TestEnv env;
        const QString path = env.programDir() + QStringLiteral("/log.txt");
        // Logging starts disabled in the test process. enableDebugLog switches it on and names the
        // file it writes to.
        QVERIFY(!isDebugLogEnabled());
        enableDebugLog(path);
        QVERIFY(isDebugLogEnabled());
        const QMessageLogContext context("x.cpp", 3, "void f()", "kiv.app");
        // The clock is read before writing, so the stamp in the file can be checked against it
        // afterwards.
        const QDateTime before = QDateTime::currentDateTime();
        // One info and one warning are written, and both must come out in the same record form.
        debugMessageHandler(QtInfoMsg, context, QStringLiteral("one"));
        debugMessageHandler(QtWarningMsg, context, QStringLiteral("two"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray all = f.readAll();
        // After each record comes one more CRLF, giving a blank line between records. The ^ and $
        // anchors make the two records the whole file.
        const QRegularExpression re(QStringLiteral(
            "^\\[(\\d{4}-\\d\\d-\\d\\d "
            "\\d\\d:\\d\\d:\\d\\d)\\]\\[File:x\\.cpp\\]\\[Line:3\\]\\[Function:void "
            "f\\(\\)\\]\\r\\n"
            "【msg】:\\[one\\]\\r\\n\\r\\n"
            "\\[\\d{4}-\\d\\d-\\d\\d "
            "\\d\\d:\\d\\d:\\d\\d\\]\\[File:x\\.cpp\\]\\[Line:3\\]\\[Function:void f\\(\\)\\]\\r\\n"
            "【msg】:\\[two\\]\\r\\n\\r\\n$"));
        const QRegularExpressionMatch m = re.match(QString::fromUtf8(all));
        // On a mismatch, the file's content is printed as the failure message.
        QVERIFY2(m.hasMatch(), all.constData());
        const QDateTime stamp =
            QDateTime::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        // Only the first stamp is parsed, and it must lie within two seconds of the time read
        // before writing.
        QVERIFY(qAbs(stamp.secsTo(before)) <= 2);
    }
};

QTEST_MAIN(TestShellRules)
#include "tst_shellrules.moc"
