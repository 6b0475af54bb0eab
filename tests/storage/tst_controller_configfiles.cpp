/*
 * Drives the Controller's start-up read and its saves of proxy.json and windowsFlag.json in the
 * config folder of a TestEnv. Covered: the first run, restoring the time zone, credentials
 * protected end to end, setting aside a file that does not parse, a FIFO at the config path,
 * reported write failures, the window flags passed from one launch to the next, and saves killed
 * by SIGKILL in a separate saver process. UserInfo is one shared instance, so init() clears the
 * account before every test, and tests fill it through setAccount. A second Controller made over
 * the same TestEnv reads the first one's files, which stands for the next run.
 */
#include <QtTest>

#include <QDirIterator>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>

#include <memory>

#include "core/controller.h"
#include "fifoguard.h"
#include "model/userinfo.h"
#include "platform/credentialprotector.h"
#include "storage/savefile.h"
#include "storage/windowsflags.h"
#include "testenv.h"
#include "testtime.h"

namespace {

// State shared by captureMessage and LogCapture: only one LogCapture may live at a time, since
// each constructor clears the log and keeps the handler it replaces.
QStringList s_log;
QtMessageHandler s_previous = nullptr;

// Each message is recorded and then passed on to the handler that was installed before, so it
// still appears in the test output.
void captureMessage(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    s_log.append(msg);
    s_previous(type, context, msg);
}

// Every log line written while it lives.
struct LogCapture
{
    LogCapture()
    {
        // Starting empty, text() holds only the lines written since this capture began.
        s_log.clear();
        s_previous = qInstallMessageHandler(captureMessage);
    }
    ~LogCapture() { qInstallMessageHandler(s_previous); }
    QString text() const { return s_log.join(QLatin1Char('\n')); }
    // Whether one line holds every one of the texts.
    bool hasLine(const QStringList &texts) const
    {
        // True only when one single line contains every text; for example, {"wrong type",
        // "portNum"} needs both on the same line.
        return std::any_of(s_log.begin(), s_log.end(), [&texts](const QString &line) {
            return std::all_of(texts.begin(), texts.end(),
                               [&line](const QString &t) { return line.contains(t); });
        });
    }
};

// The Controller gets the env's program and documents folders and the default deployment; every
// Controller made over one env shares its config folder.
std::unique_ptr<Controller> makeController(const TestEnv &env)
{
    AppEnvironment app;
    app.programDir = env.programDir();
    app.documentsDir = env.documentsDir();
    app.deployment = Deployment::defaults();
    return std::make_unique<Controller>(app);
}

// The username is also set as the email.
void setAccount(const QString &user, const QString &password, const QString &pwd,
                const QString &session)
{
    UserInfo *u = UserInfo::getInstance();
    u->setUserName(user);
    u->setEmail(user);
    u->setPassword(password);
    u->setPwd(pwd);
    u->setSessionId(session);
}

// Creates the parent folder first; a short write fails the test.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(content), qint64(content.size()));
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A missing file, a folder or anything else that cannot be opened reads as empty bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString proxyJson(const Controller &c)
{
    return c.getConfigDir() + QStringLiteral("/proxy.json");
}

QString flagJson(const Controller &c)
{
    return c.getConfigDir() + QStringLiteral("/windowsFlag.json");
}

} // namespace

class TestControllerConfigFiles : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test function and clears the account left by the one before.
    void init() { setAccount({}, {}, {}, {}); }

    void firstRunWithoutFile()
    {
        TestEnv env;
        auto c = makeController(env);
        setAccount(QStringLiteral("before"), {}, {}, {});
        // false means no file was there.
        QVERIFY(!c->readConfigFromFile());
        // The user's own zone is recorded, nothing is restored, nothing else changes.
        QCOMPARE(c->getTimeZoneName(), env.timeZone().current);
        QVERIFY(env.timeZone().setCalls.isEmpty());
        QCOMPARE(c->getPortNum(), 100);
        QCOMPARE(c->getCoolingHour(), 24);
        QCOMPARE(UserInfo::getInstance()->getUserName(), QStringLiteral("before"));
    }

    // setCalls lists the zone names the Controller asked the env to set; emitted counts
    // timeZoneChanged signals. "set fails" and "unknown zone" each make the call with the name as
    // written but send no signal. A system without a zone, or a file that is not an object, makes
    // no call at all.
    void restoresTheUsersZone_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("failSets");
        QTest::addColumn<QStringList>("setCalls");
        QTest::addColumn<int>("emitted");
        const QString berlin = QStringLiteral("W. Europe Standard Time");
        const QString tokyo = QStringLiteral("Tokyo Standard Time");
        QTest::newRow("zone of the file")
            << QByteArray("{\"timeZoneName\":\"Tokyo Standard Time\"}") << berlin << false
            << QStringList{tokyo} << 1;
        QTest::newRow("no zone: the current one")
            << QByteArray("{}") << berlin << false << QStringList{berlin} << 1;
        QTest::newRow("empty zone: the current one")
            << QByteArray("{\"timeZoneName\":\"\"}") << berlin << false << QStringList{berlin} << 1;
        QTest::newRow("system without a zone")
            << QByteArray("{}") << QString() << false << QStringList{} << 0;
        QTest::newRow("set fails") << QByteArray("{\"timeZoneName\":\"Tokyo Standard Time\"}")
                                   << berlin << true << QStringList{tokyo} << 0;
        QTest::newRow("unknown zone") << QByteArray("{\"timeZoneName\":\"--help\"}") << berlin
                                      << false << QStringList{QStringLiteral("--help")} << 0;
        QTest::newRow("array") << QByteArray("[]") << berlin << false << QStringList{} << 0;
    }
    void restoresTheUsersZone()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, current);
        QFETCH(bool, failSets);
        QFETCH(QStringList, setCalls);
        QFETCH(int, emitted);
        TestEnv env;
        env.timeZone().current = current;
        env.timeZone().failSets = failSets;
        auto c = makeController(env);
        writeFile(proxyJson(*c), content);
        QSignalSpy changed(c.get(), &Controller::timeZoneChanged);
        // readConfigFromFile returns true whenever the file exists, whatever it holds.
        QVERIFY(c->readConfigFromFile());
        QCOMPARE(env.timeZone().setCalls, setCalls);
        QCOMPARE(changed.count(), emitted);
    }

    void arrayFileChangesNothing()
    {
        TestEnv env;
        auto c = makeController(env);
        writeFile(proxyJson(*c), "[]");
        setAccount(QStringLiteral("kept"), {}, {}, {});
        QVERIFY(c->readConfigFromFile());
        // Unlike a missing file, an array leaves the zone empty, because nothing is taken from the
        // system either.
        QCOMPARE(c->getTimeZoneName(), QString());
        QCOMPARE(c->getPortNum(), 100);
        QCOMPARE(UserInfo::getInstance()->getUserName(), QStringLiteral("kept"));
    }

    void apiTimerGoesThroughItsSetter()
    {
        TestEnv env;
        auto c = makeController(env);
        writeFile(proxyJson(*c), "{\"autoSwitchTimerForApi\":0,\"theme\":2}");
        QVERIFY(c->readConfigFromFile());
        // A 0 from the file goes through the setter and becomes 1, while theme is read as written.
        QCOMPARE(c->getAutoSwitchTimerForApi(), 1);
        QCOMPARE(c->getTheme(), 2);
    }

    // The sign-in reply handler stores these fields and then saves; here they are set the
    // same way, and the whole sign-in is covered with the sign-in code's tests.
    void savedCredentialsNeverInTheClear()
    {
        TestEnv env;
        const QString password = QStringLiteral("Known-Passw0rd!");
        const QString pwd = QStringLiteral("server-scrambled-9d2c");
        const QString session = QStringLiteral("session-4f1e77");
        {
            LogCapture log;
            auto c = makeController(env);
            // There is no file yet, so this is a first run.
            QVERIFY(!c->readConfigFromFile());
            setAccount(QStringLiteral("bob@example.org"), password, pwd, session);
            c->setPortNum(120);
            c->saveConfigToFile();
            c->setIsCreateOver(true);
            c->saveQuickWindowsFlag();

            auto next = makeController(env); // the next run
            setAccount({}, {}, {}, {});
            QVERIFY(next->readConfigFromFile());
            QCOMPARE(UserInfo::getInstance()->getPassword(), password);
            QCOMPARE(UserInfo::getInstance()->getPwd(), pwd);
            QCOMPARE(UserInfo::getInstance()->getSessionId(), session);
            QCOMPARE(UserInfo::getInstance()->getUserName(), QStringLiteral("bob@example.org"));
            QCOMPARE(next->getPortNum(), 120);
            for (const QString &secret : {password, pwd, session})
                QVERIFY2(!log.text().contains(secret), qPrintable(log.text()));
            // The save logs the port count and start port (120 and the default 40000) but none of
            // the secrets checked above.
            QVERIFY(log.text().contains(QStringLiteral("saveConfigToFile!120:40000")));
        }
        // No file of this user holds them: configuration, key folder, anything else.
        QDirIterator it(env.root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        int files = 0;
        while (it.hasNext()) {
            const QByteArray data = readFile(it.next());
            ++files;
            for (const QString &secret : {password, pwd, session}) {
                QVERIFY2(!data.contains(secret.toUtf8()), qPrintable(it.filePath()));
                QVERIFY2(!data.contains(secret.toUtf8().toBase64()), qPrintable(it.filePath()));
            }
        }
        QVERIFY(files >= 2);
    }

    // A clear password found in the file is loaded as it is. The save protects it and keeps the
    // empty pwd empty. The blob opens with a new default-constructed protector, so the key it
    // needs is stored under the default key file path rather than held only in memory.
    void clearPasswordOfAnEarlierVersionIsProtectedOnSave()
    {
        TestEnv env;
        auto c = makeController(env);
        writeFile(proxyJson(*c),
                  "{\"username\":\"old@example.org\",\"password\":\"older-clear\",\"pwd\":\"\"}");
        QVERIFY(c->readConfigFromFile());
        QCOMPARE(UserInfo::getInstance()->getPassword(), QStringLiteral("older-clear"));
        c->saveConfigToFile();
        const QByteArray data = readFile(proxyJson(*c));
        QVERIFY(!data.contains("older-clear"));
        const QJsonObject obj = QJsonDocument::fromJson(data).object();
        QCOMPARE(obj.value(QStringLiteral("pwd")).toString(), QString());
        QCOMPARE(CredentialProtector()
                     .unprotect(obj.value(QStringLiteral("password")).toString().toUtf8())
                     .value_or("<none>"),
                 QByteArray("older-clear"));
    }

    // Every row is a file that exists, so the read returns true even though nothing usable is in
    // it.
    void badFileThenSoundSave_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("readResult");
        QTest::newRow("not json") << QByteArray("\xef\xbb\xbfnot json at all") << true;
        QTest::newRow("array") << QByteArray("[1,2,3]") << true;
        QTest::newRow("huge") << QByteArray(3 * 1024 * 1024, '{') << true;
        QTest::newRow("wrong types")
            << QByteArray("{\"portNum\":\"100\",\"theme\":[2],\"isAutoRefresh\":\"yes\","
                          "\"username\":5,\"password\":{},\"timeZoneName\":7}")
            << true;
    }
    // Whatever was in the file, the save writes a 46-key object, and a new Controller reads back
    // the same portNum and theme.
    void badFileThenSoundSave()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, readResult);
        TestEnv env;
        auto c = makeController(env);
        writeFile(proxyJson(*c), content);
        QCOMPARE(c->readConfigFromFile(), readResult);
        c->saveConfigToFile();
        const QJsonDocument doc = QJsonDocument::fromJson(readFile(proxyJson(*c)));
        QVERIFY(doc.isObject());
        QCOMPARE(doc.object().size(), 46);
        auto next = makeController(env);
        QVERIFY(next->readConfigFromFile());
        QCOMPARE(next->getPortNum(), c->getPortNum());
        QCOMPARE(next->getTheme(), c->getTheme());
    }

    // A "proxy.json" that does not parse is moved aside whole before the exit save writes
    // the file again, so the account in it is never silently replaced by empty values;
    // one that parses keeps every good value, the account too.
    void damagedConfigIsSetAside_data()
    {
        // setAside says whether the original bytes end up in proxy.json.damaged; user is the
        // username in the new file; each badKeys entry must share a log line with "wrong type".
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("setAside");
        QTest::addColumn<QString>("user"); // kept in the new file ("" when none is)
        QTest::addColumn<QStringList>("badKeys");
        const QByteArray sound = "{\"username\":\"carol@example.org\",\"password\":"
                                 "\"carol-clear-pass\",\"email\":\"carol@example.org\","
                                 "\"portNum\":120,\"startPort\":41000,\"theme\":2}";
        const QString carol = QStringLiteral("carol@example.org");
        // Truncated, corrupt, binary-prefixed, over the read cap, not an object and spaces only
        // are all set aside. An empty file and an empty object are not. The wrong-types row
        // parses, so its good values, the account included, are kept.
        QTest::newRow("truncated")
            << sound.left(sound.size() / 2) << true << QString() << QStringList();
        QTest::newRow("corrupt json") << QByteArray(sound).replace(",\"email", ";\"email") << true
                                      << QString() << QStringList();
        QTest::newRow("binary") << QByteArray("\x00\x01\xfe\xff\x80", 5) + sound << true
                                << QString() << QStringList();
        QTest::newRow("over the read cap") << sound + QByteArray(int(SaveFile::kFileReadLimit), ' ')
                                           << true << QString() << QStringList();
        QTest::newRow("not an object") << '[' + sound + ']' << true << QString() << QStringList();
        QTest::newRow("only spaces") << QByteArray("  \n") << true << QString() << QStringList();
        QTest::newRow("empty file") << QByteArray() << false << QString() << QStringList();
        QTest::newRow("empty object") << QByteArray("{}") << false << QString() << QStringList();
        QTest::newRow("wrong value types")
            << QByteArray("{\"username\":\"carol@example.org\",\"password\":"
                          "\"carol-clear-pass\",\"portNum\":\"100\",\"theme\":[2],"
                          "\"isAutoRefresh\":\"yes\",\"email\":7,\"startPort\":41000}")
            << false << carol
            << QStringList{QStringLiteral("portNum"), QStringLiteral("theme"),
                           QStringLiteral("isAutoRefresh"), QStringLiteral("email")};
    }
    void damagedConfigIsSetAside()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, setAside);
        QFETCH(QString, user);
        QFETCH(QStringList, badKeys);
        TestEnv env;
        auto c = makeController(env);
        const QString path = proxyJson(*c);
        const QString aside = path + QStringLiteral(".damaged");
        writeFile(path, content);
        // A stale .damaged file is planted first. It must be replaced with the new bytes when a
        // file is set aside, and left untouched when none is.
        writeFile(aside, "an earlier damaged file");
        LogCapture log;
        QVERIFY(c->readConfigFromFile()); // the file was there: no first-run guide
        c->saveConfigToFile();            // the exit save

        const QJsonObject saved = QJsonDocument::fromJson(readFile(path)).object();
        QCOMPARE(saved.size(), 46);
        if (setAside) {
            QCOMPARE(readFile(aside), content);
            QVERIFY2(log.text().contains(QStringLiteral("proxy.json.damaged")),
                     qPrintable(log.text()));
            // Why it went: a file over the cap was never read.
            const bool tooLarge = content.size() > SaveFile::kFileReadLimit;
            QVERIFY2(log.text().contains(tooLarge ? QStringLiteral("proxy.json is too large")
                                                  : QStringLiteral("proxy.json does not parse")),
                     qPrintable(log.text()));
            QCOMPARE(log.text().contains(QStringLiteral("does not parse")), !tooLarge);
            // The set-aside copy must carry neither group-read nor other-read permission, since it
            // can hold a clear password.
            QCOMPARE(QFileInfo(aside).permissions() & (QFile::ReadGroup | QFile::ReadOther),
                     QFile::Permissions());
        } else {
            QCOMPARE(readFile(aside), QByteArray("an earlier damaged file"));
        }
        QCOMPARE(saved.value(QStringLiteral("username")).toString(), user);
        // Only the wrong-types row keeps the account. Its clear password is loaded, sealed in the
        // new file so that a default protector opens it, and startPort 41000 survives beside the
        // bad values.
        if (!user.isEmpty()) {
            QCOMPARE(UserInfo::getInstance()->getPassword(), QStringLiteral("carol-clear-pass"));
            QCOMPARE(CredentialProtector()
                         .unprotect(saved.value(QStringLiteral("password")).toString().toUtf8())
                         .value_or("<none>"),
                     QByteArray("carol-clear-pass"));
            QCOMPARE(c->getStartPort(), 41000);
        }
        for (const QString &key : badKeys)
            QVERIFY2(log.hasLine({QStringLiteral("wrong type"), key}), qPrintable(key));
    }

    // A FIFO in the file's place would block start-up for good: it is skipped instead,
    // and the exit save puts a sound file there.
    void fifoInPlaceOfTheConfigIsSkipped()
    {
        TestEnv env;
        auto c = makeController(env);
        const QString path = proxyJson(*c);
        // FifoGuard::make puts a FIFO at the config path, and returnsWithin fails the test if the
        // call takes longer than 5000 ms.
        QVERIFY(FifoGuard::make(path));
        LogCapture log;
        // Starts true, so the false check shows the read really ran and returned.
        bool result = true;
        QVERIFY2(FifoGuard::returnsWithin(5000, path, [&] { result = c->readConfigFromFile(); }),
                 "start-up waited on a FIFO named proxy.json");
        // A FIFO is treated like no file: the read returns false and logs that proxy.json is not a
        // regular file. The save then puts a regular 46-key file in its place without making a
        // .damaged copy.
        QVERIFY(!result);
        QVERIFY2(log.hasLine({QStringLiteral("proxy.json"), QStringLiteral("not a regular file")}),
                 qPrintable(log.text()));
        QVERIFY(FifoGuard::returnsWithin(5000, path, [&] { c->saveConfigToFile(); }));
        QVERIFY(QFileInfo(path).isFile());
        QCOMPARE(QJsonDocument::fromJson(readFile(path)).object().size(), 46);
        QVERIFY(!QFile::exists(path + QStringLiteral(".damaged")));
    }

    void failedWritesAreReported()
    {
        TestEnv env;
        auto c = makeController(env);
        // A folder in the file's place: the rename into place fails.
        QVERIFY(QDir().mkpath(proxyJson(*c)));
        QVERIFY(QDir().mkpath(flagJson(*c)));
        QSignalSpy messages(c.get(), &Controller::proxyClientMessage);
        c->saveConfigToFile();
        c->saveQuickWindowsFlag();
        // Each of the two saves must emit exactly one proxyClientMessage, starting with "save file
        // error:" and followed by some detail.
        QCOMPARE(messages.count(), 2);
        for (const QList<QVariant> &m : messages) {
            QVERIFY(m.at(0).toString().startsWith(QStringLiteral("save file error:")));
            QVERIFY(m.at(0).toString().size() > int(qstrlen("save file error:")));
        }
    }

    void windowFlagsRead_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("createOver");
        QTest::addColumn<bool>("startCreateOver");
        // The flags are true before the read, so "kept" shows as true.
        QTest::newRow("missing") << false << QByteArray() << false << false << true;
        QTest::newRow("both") << true << QByteArray("{\"flag\":true,\"startFlag\":true}") << true
                              << true << true;
        QTest::newRow("flag only")
            << true << QByteArray("{\"flag\":true}") << true << true << false;
        QTest::newRow("wrong types")
            << true << QByteArray("{\"flag\":1,\"startFlag\":\"true\"}") << true << false << false;
        QTest::newRow("half written")
            << true << QByteArray("{\"flag\":true,\"sta") << true << true << true;
    }
    void windowFlagsRead()
    {
        QFETCH(bool, exists);
        QFETCH(QByteArray, content);
        QFETCH(bool, result);
        QFETCH(bool, createOver);
        QFETCH(bool, startCreateOver);
        TestEnv env;
        auto c = makeController(env);
        if (exists)
            writeFile(flagJson(*c), content);
        c->setIsCreateOver(true);
        c->setIsStartCreateOver(true);
        QCOMPARE(c->readQuickWindowsFlag(), result);
        QCOMPARE(c->getIsCreateOver(), createOver);
        QCOMPARE(c->getIsStartCreateOver(), startCreateOver);
    }

    void secondLaunchReadsTheFlagsOfTheFirst()
    {
        TestEnv env;
        auto first = makeController(env);
        const QString path = flagJson(*first);
        // True only when the file opens and both flags in it are true; this is what a second
        // launch would act on.
        auto secondLaunchSees = [&path] {
            bool opened = false;
            const WindowsFlags f = WindowsFlagFile::read(path, &opened);
            return opened && f.flag && f.startFlag;
        };
        QVERIFY(!secondLaunchSees());
        first->setIsStartCreateOver(true); // the splash hands over
        first->saveQuickWindowsFlag();
        // After only the splash hand-over, startFlag is saved true but flag is still false.
        QVERIFY(!secondLaunchSees());
        first->setIsCreateOver(true); // the main window is complete
        first->saveQuickWindowsFlag();
        QVERIFY(secondLaunchSees());
        // The saved file is compact, with flag before startFlag.
        QCOMPARE(readFile(path), QByteArray("{\"flag\":true,\"startFlag\":true}"));

        auto second = makeController(env);
        QVERIFY(second->readQuickWindowsFlag());
        QVERIFY(second->getIsCreateOver());
        QVERIFY(second->getIsStartCreateOver());

        // End of run: both flags cleared and saved.
        first->setIsCreateOver(false);
        first->setIsStartCreateOver(false);
        first->saveQuickWindowsFlag();
        QVERIFY(!secondLaunchSees());
    }

    // A save killed at any moment leaves the old file or the new one, never a broken one.
    void killedSaveLeavesAWholeFile()
    {
        TestEnv env;
        auto c = makeController(env);
        // A default save first writes portNum 100, so a whole file exists before any saver starts.
        c->saveConfigToFile();
        const QString path = proxyJson(*c);
        // The seed comes from KIV_TEST_SEED when that is set and is otherwise random; it is logged
        // so that a failing run can be repeated.
        const quint32 seed = qEnvironmentVariableIsSet("KIV_TEST_SEED")
                                 ? quint32(qEnvironmentVariableIntValue("KIV_TEST_SEED"))
                                 : QRandomGenerator::system()->generate();
        qInfo("kill test seed: %u (set KIV_TEST_SEED to repeat)", seed);
        QRandomGenerator random(seed);
        QElapsedTimer clock;
        clock.start();
        int rounds = 0;
        QSet<int> seen; // portNum of each file found: the saves did go on
        // At least three rounds however slow a start is; more while time allows.
        while (rounds < 15 && (rounds < 3 || clock.elapsed() < TestTime::ms(10000))) {
            QProcess saver;
            saver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // KIV_CONFIG_SAVER is the saver program's path, given at build time; it gets the
            // config path as its argument. Its first output on stdout is taken as the start of
            // saving.
            saver.start(QStringLiteral(KIV_CONFIG_SAVER), {path});
            QVERIFY(saver.waitForStarted(TestTime::ms(5000)));
            QVERIFY2(saver.waitForReadyRead(TestTime::ms(10000)), "the saver did not start saving");
            // Waiting a random time under 20 ms makes the kill land at different points of the
            // save.
            QThread::usleep(random.bounded(20000u));
            saver.kill(); // SIGKILL
            QVERIFY(saver.waitForFinished(TestTime::ms(5000)));
            ++rounds;

            const QJsonDocument doc = QJsonDocument::fromJson(readFile(path));
            // After each kill, the file must parse as a 46-key object with a numeric portNum; the
            // portNum values seen are collected.
            QVERIFY2(doc.isObject(), qPrintable(QStringLiteral("round %1").arg(rounds)));
            QCOMPARE(doc.object().size(), 46);
            QVERIFY(doc.object().value(QStringLiteral("portNum")).isDouble());
            seen.insert(doc.object().value(QStringLiteral("portNum")).toInt());
        }
        qInfo("kill test: %d rounds, %d different files seen", rounds, int(seen.size()));
        QVERIFY(rounds >= 3);
        QVERIFY(!seen.contains(100)); // the saver's own files, never the one from before
        auto next = makeController(env);
        QVERIFY(next->readConfigFromFile());
        // The password stored by the saver program is read back through the protector by a
        // Controller in this process.
        QCOMPARE(UserInfo::getInstance()->getPassword(), QStringLiteral("saver password"));
    }
};

QTEST_MAIN(TestControllerConfigFiles)
#include "tst_controller_configfiles.moc"
