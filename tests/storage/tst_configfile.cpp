/*
 * Checks how ConfigFile turns Settings and AccountFields into the JSON file and back, one key at a
 * time and as a whole. The table kRows drives the per-key test, and valueOf and setValueOf send
 * the five account keys to AccountFields and every other key to Settings::field. Each test builds
 * a TestEnv, then a CredentialProtector, then fresh Settings and AccountFields. It then runs
 * encode and decode, or write and read on a path under env.root(), and compares members, JSON
 * types and raw bytes. The protected keys are checked for clear text in the output, for blobs that
 * fail to open, for values that were stored in the clear, and for a protector that cannot work.
 */
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/base/settings.h"
#include "logcapture.h"
#include "platform/credentialprotector.h"
#include "storage/configfile.h"
#include "testenv.h"

namespace {

// The file's keys as the file format lists them: JSON type, read rule, first-run value,
// and the value a present key of another JSON type reads as.
struct Row
{
    // JSON member name; it also names the data row and is passed to ConfigFile::ruleOf and, for
    // non-account keys, to Settings::field.
    const char *key;
    // Decides which JSON type the written value must have and which wrong types are fed back. A
    // "protected" value is written as a string whose bytes must not hold the clear text.
    const char *type; // "string", "protected", "bool", "int", "double"
    // Always: a missing key sets the member to the zero value. Present: a missing key leaves the
    // member as it was.
    ConfigFile::Rule rule;
    QVariant initial;
    // Expected after a wrong-type value under either rule, and after a missing key only for Always
    // rows.
    QVariant zero; // invalid: the member keeps its value
};

using R = ConfigFile::Rule;
// The 46 rows: the first 17 are Always and the other 29 are Present. tableCoversTheFile requires
// this count to match ConfigFile::keys() and the encoded object, so a key added to the file needs
// a row here.
const Row kRows[] = {
    {"username", "string", R::Always, QString(), QString()},
    {"password", "protected", R::Always, QString(), QString()},
    {"pwd", "protected", R::Always, QString(), QString()},
    {"email", "string", R::Always, QString(), QString()},
    {"session_id", "protected", R::Always, QString(), QString()},
    {"portNum", "int", R::Always, 100, 0},
    {"startPort", "int", R::Always, 40000, 0},
    {"clearChrome", "bool", R::Always, true, false},
    {"clearEdge", "bool", R::Always, false, false},
    {"clearFirefox", "bool", R::Always, true, false},
    {"clearIE", "bool", R::Always, false, false},
    {"autoChangeTimeZone", "bool", R::Always, false, false},
    {"autoChangeUseragent", "bool", R::Always, false, false},
    {"autoClearBrowerCache", "bool", R::Always, true, false},
    {"autoCloseApp", "bool", R::Always, true, false},
    {"autoRunApp", "bool", R::Always, false, false},
    {"disableWebRTC", "bool", R::Always, false, false},
    {"proxyModel", "int", R::Present, 1, 0},
    // Without a usable zone of its own the reader keeps the member (and start-up asks
    // the system), so an empty zone is never what gets restored.
    {"timeZoneName", "string", R::Present, QString(), QVariant()},
    {"isAutoStart", "bool", R::Present, true, false},
    {"autoSwitchApi", "bool", R::Present, false, false},
    {"autoSwitchTimer", "int", R::Present, 10, 0},
    {"autoSwitchTimerHourForAutoProxy", "double", R::Present, 1.0, 0.0},
    {"autoRunAppWhenProxyChange", "bool", R::Present, false, false},
    {"delayTimeBeforeRuning", "int", R::Present, 30, 0},
    {"closeAppBeforeRunning", "bool", R::Present, false, false},
    {"freezeHour", "int", R::Present, 24, 0},
    {"limitCountryCode", "string", R::Present, QString(), QString()},
    {"processProxyPort", "int", R::Present, 19000, 0},
    {"useLanguage", "int", R::Present, -1, 0},
    {"coolingHour", "int", R::Present, 24, 0},
    {"defaultHeight", "int", R::Present, 720, 0},
    {"defaultWidth", "int", R::Present, 1200, 0},
    {"isMaxWindow", "bool", R::Present, false, false},
    {"autoProxyPortNum", "int", R::Present, 1, 0},
    {"autoProxyStartPort", "int", R::Present, 50000, 0},
    // Read through its setter's rule: 0 becomes 1.
    {"autoSwitchTimerForApi", "int", R::Present, 30, 1},
    {"isAutoRefresh", "bool", R::Present, true, false},
    {"autoRefreshTime", "int", R::Present, 5, 0},
    {"isNeedGuide", "bool", R::Present, true, false},
    {"selectRegion", "int", R::Present, 0, 0},
    {"theme", "int", R::Present, 1, 0},
    {"isUseIp", "bool", R::Present, true, false},
    {"rechargeMode", "int", R::Present, 0, 0},
    {"bindByIp", "bool", R::Present, true, false},
    {"isIpResDomain", "bool", R::Present, true, false},
};

// Returns the AccountFields member for the five account keys, and nullptr for any other key;
// callers take nullptr to mean the key is a Settings one.
QString *accountMember(AccountFields &a, const QByteArray &key)
{
    if (key == "username")
        return &a.username;
    if (key == "password")
        return &a.password;
    if (key == "pwd")
        return &a.pwd;
    if (key == "email")
        return &a.email;
    if (key == "session_id")
        return &a.sessionId;
    return nullptr;
}

// AccountFields is taken by value, so the pointer from accountMember points into this copy and is
// read before the copy goes away. Any non-account key must be one Settings::field knows, because
// its result is dereferenced here.
QVariant valueOf(const Settings &s, AccountFields a, const QByteArray &key)
{
    if (QString *m = accountMember(a, key))
        return *m;
    return s.value(*Settings::field(QLatin1String(key)));
}

// Account keys are stored as strings. Any other key goes through Settings::setValue, and if that
// refuses, QVERIFY records the failure and returns from this helper only.
void setValueOf(Settings &s, AccountFields &a, const QByteArray &key, const QVariant &v)
{
    if (QString *m = accountMember(a, key)) {
        *m = v.toString();
        return;
    }
    QVERIFY(s.setValue(*Settings::field(QLatin1String(key)), v));
}

// A value unlike both the first-run value and the zero value of the row's type.
QVariant changedValue(const QByteArray &key, const QByteArray &type, const QVariant &initial)
{
    // Booleans are negated: clearChrome goes from true to false, and clearEdge goes from false to
    // true.
    if (type == "bool")
        return !initial.toBool();
    // Whole numbers are shifted by 1234: portNum 100 becomes 1334, useLanguage -1 becomes 1233,
    // and autoSwitchTimerForApi 30 becomes 1264, which its setter leaves alone.
    if (type == "int")
        return initial.toInt() + 1234;
    // Only one key is a double; 0.5 differs from its 1.0 and its 0.0 and has an exact binary form.
    if (type == "double")
        return 0.5;
    // The zone key gets a real zone name; every other string, protected ones included, falls
    // through to the line below.
    if (key == "timeZoneName")
        return QStringLiteral("Tokyo Standard Time");
    // For example, "email" becomes "v-email-" plus one non-Latin character, so the UTF-8 path is
    // exercised too.
    return QStringLiteral("v-%1-密").arg(QString::fromLatin1(key));
}

// Text that does not parse, or that is not an object, gives an empty object, so size checks and
// missing values show the failure.
QJsonObject objectOf(const QByteArray &data)
{
    return QJsonDocument::fromJson(data).object();
}

// Compact output matches the form ConfigFile writes.
QByteArray bytesOf(const QJsonObject &obj)
{
    return QJsonDocument(obj).toJson(QJsonDocument::Compact);
}

} // namespace

class TestConfigFile : public QObject
{
    Q_OBJECT

private:
    // Adds one data row per kRows entry, named by its key. The rule is carried as an int and
    // compared as an int with ruleOf's result.
    void addRows()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<int>("rule");
        QTest::addColumn<QVariant>("initial");
        QTest::addColumn<QVariant>("zero");
        for (const Row &r : kRows)
            QTest::newRow(r.key) << QByteArray(r.key) << QByteArray(r.type) << int(r.rule)
                                 << r.initial << r.zero;
    }

private slots:
    // Three counts must agree: the table, ConfigFile::keys(), and the object encoded from default
    // Settings with an empty account. Then each table key must be present in that object.
    void tableCoversTheFile()
    {
        QCOMPARE(int(std::size(kRows)), 46);
        QCOMPARE(int(ConfigFile::keys().size()), 46);
        TestEnv env;
        CredentialProtector protector;
        const QJsonObject obj = objectOf(ConfigFile::encode(Settings(), {}, protector));
        QCOMPARE(obj.size(), 46);
        for (const Row &r : kRows)
            QVERIFY2(obj.contains(QLatin1String(r.key)), r.key);
    }

    void everyKey_data() { addRows(); }
    // Runs once per table row: the rule, the first-run value, the written JSON type, the round
    // trip, the missing-key rule and the wrong-type rule.
    void everyKey()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, type);
        QFETCH(int, rule);
        QFETCH(QVariant, initial);
        QFETCH(QVariant, zero);
        TestEnv env;
        CredentialProtector protector;
        const QString name = QString::fromLatin1(key);

        QCOMPARE(int(ConfigFile::ruleOf(key.constData())), rule);
        Settings defaults;
        AccountFields noAccount;
        // Default-constructed Settings and AccountFields must already hold the row's first-run
        // value.
        QCOMPARE(valueOf(defaults, noAccount, key), initial);

        // Written with its JSON type, and read back unchanged.
        Settings s;
        AccountFields a;
        const QVariant changed = changedValue(key, type, initial);
        setValueOf(s, a, key, changed);
        const QByteArray data = ConfigFile::encode(s, a, protector);
        const QJsonValue written = objectOf(data).value(name);
        // JSON has a single number type, so int and double keys must both come out as isDouble().
        // Protected keys are written as strings.
        if (type == "bool")
            QVERIFY(written.isBool());
        else if (type == "int" || type == "double")
            QVERIFY(written.isDouble());
        else
            QVERIFY(written.isString());
        // A protected value must not appear as UTF-8 anywhere in the output. Other values are
        // compared after both pass through QJsonValue, so an int member and its JSON number
        // compare as the same kind of value.
        if (type == "protected")
            QVERIFY(!data.contains(changed.toString().toUtf8()));
        else
            QCOMPARE(written.toVariant(), QJsonValue::fromVariant(changed).toVariant());

        Settings back;
        AccountFields backAccount;
        const ConfigFile::ReadResult result =
            ConfigFile::decode(data, back, backAccount, protector);
        // isObject reports that the bytes parsed as a JSON object.
        QVERIFY(result.isObject);
        QCOMPARE(valueOf(back, backAccount, key), changed);

        // Missing key: "always" gives the zero value, "present" keeps the member.
        QJsonObject without = objectOf(data);
        without.remove(name);
        Settings kept = s;
        AccountFields keptAccount = a;
        ConfigFile::decode(bytesOf(without), kept, keptAccount, protector);
        const QVariant expectMissing = rule == int(ConfigFile::Rule::Always) ? zero : changed;
        QCOMPARE(valueOf(kept, keptAccount, key), expectMissing);

        // Another JSON type gives the zero value under either rule.
        const QList<QJsonValue> wrongTypes{
            QJsonValue(QJsonArray{1}), QJsonValue(QJsonObject()), QJsonValue(QJsonValue::Null),
            type == "bool" ? QJsonValue(1) : QJsonValue(true),
            (type == "int" || type == "double") ? QJsonValue(QStringLiteral("7")) : QJsonValue(7)};
        for (const QJsonValue &wrong : wrongTypes) {
            QJsonObject bad = objectOf(data);
            bad.insert(name, wrong);
            Settings w = s;
            AccountFields wa = a;
            ConfigFile::decode(bytesOf(bad), w, wa, protector);
            // Only timeZoneName has an invalid zero, so after a wrong type it still holds its
            // changed zone name; every other key reads as its zero.
            QCOMPARE(valueOf(w, wa, key), zero.isValid() ? zero : changed);
        }
    }

    // Number edge cases. 1.5 for an int key, the text "2" and 1e12 (beyond int) all read as the
    // zero value 0. -1 and 19555 are taken as written. The API timer's setter turns 0 into 1 but
    // leaves 5 and -3 alone. The double key takes a whole 3 as 3.0. With portNum absent, its
    // Always rule gives 0 rather than 100; with coolingHour absent, its Present rule keeps the
    // default 24.
    void numbers_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("fraction as whole number")
            << QByteArray("{\"theme\":1.5}") << QByteArray("theme") << QVariant(0);
        QTest::newRow("number text")
            << QByteArray("{\"theme\":\"2\"}") << QByteArray("theme") << QVariant(0);
        QTest::newRow("beyond int")
            << QByteArray("{\"coolingHour\":1e12}") << QByteArray("coolingHour") << QVariant(0);
        QTest::newRow("negative") << QByteArray("{\"useLanguage\":-1}") << QByteArray("useLanguage")
                                  << QVariant(-1);
        QTest::newRow("other port") << QByteArray("{\"processProxyPort\":19555}")
                                    << QByteArray("processProxyPort") << QVariant(19555);
        QTest::newRow("api timer 0") << QByteArray("{\"autoSwitchTimerForApi\":0}")
                                     << QByteArray("autoSwitchTimerForApi") << QVariant(1);
        QTest::newRow("api timer 5") << QByteArray("{\"autoSwitchTimerForApi\":5}")
                                     << QByteArray("autoSwitchTimerForApi") << QVariant(5);
        QTest::newRow("api timer negative") << QByteArray("{\"autoSwitchTimerForApi\":-3}")
                                            << QByteArray("autoSwitchTimerForApi") << QVariant(-3);
        QTest::newRow("half hour")
            << QByteArray("{\"autoSwitchTimerHourForAutoProxy\":0.5}")
            << QByteArray("autoSwitchTimerHourForAutoProxy") << QVariant(0.5);
        QTest::newRow("whole hours")
            << QByteArray("{\"autoSwitchTimerHourForAutoProxy\":3}")
            << QByteArray("autoSwitchTimerHourForAutoProxy") << QVariant(3.0);
        QTest::newRow("no portNum")
            << QByteArray("{\"coolingHour\":24}") << QByteArray("portNum") << QVariant(0);
        QTest::newRow("no coolingHour")
            << QByteArray("{\"portNum\":100}") << QByteArray("coolingHour") << QVariant(24);
    }
    // After the first decode, the value is encoded and decoded again into default Settings,
    // reusing the same AccountFields, so it must survive a save as well.
    void numbers()
    {
        QFETCH(QByteArray, json);
        QFETCH(QByteArray, key);
        QFETCH(QVariant, expected);
        TestEnv env;
        CredentialProtector protector;
        Settings s;
        AccountFields a;
        QVERIFY(ConfigFile::decode(json, s, a, protector).isObject);
        QCOMPARE(valueOf(s, a, key), expected);
        // And the value survives the next save and read.
        Settings back;
        ConfigFile::decode(ConfigFile::encode(s, a, protector), back, a, protector);
        QCOMPARE(valueOf(back, a, key), expected);
    }

    // None of these contents is a JSON object; the truncated one begins as an object but never
    // closes.
    void notAnObjectChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("array") << QByteArray("[]");
        QTest::newRow("array of object") << QByteArray("[{\"portNum\":1}]");
        QTest::newRow("not json") << QByteArray("portNum=1\n");
        QTest::newRow("truncated") << QByteArray("{\"portNum\":1,\"startPo");
        QTest::newRow("number") << QByteArray("42");
        QTest::newRow("string") << QByteArray("\"x\"");
        // The explicit length of 4 keeps the leading NUL byte in the content.
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe{", 4);
    }
    // Members are set away from their defaults first, so a decode that wrongly applied Always
    // zeros would turn portNum 7 into 0 and username "kept" into empty.
    void notAnObjectChangesNothing()
    {
        QFETCH(QByteArray, content);
        TestEnv env;
        CredentialProtector protector;
        Settings s;
        s.portNum = 7;
        s.timeZoneName = QStringLiteral("Tokyo Standard Time");
        AccountFields a;
        a.username = QStringLiteral("kept");
        const QByteArray before = ConfigFile::encode(s, a, protector);
        const ConfigFile::ReadResult r = ConfigFile::decode(content, s, a, protector);
        // opened is true for any bytes handed to decode, even empty ones. isObject is false for
        // each of these contents.
        QVERIFY(r.opened);
        QVERIFY(!r.isObject);
        QCOMPARE(s.portNum, 7);
        QCOMPARE(a.username, QStringLiteral("kept"));
        // Only the size is compared: encode still writes every key after the failed decode.
        QCOMPARE(objectOf(ConfigFile::encode(s, a, protector)).size(), objectOf(before).size());
    }

    // Each of the three protected values must be absent both as UTF-8 and as base64 of that UTF-8.
    // Each stored blob must open with the same protector, and decode must give back the clear
    // values. The username is not protected and is only checked on the way back.
    void credentialsNeverInTheClear()
    {
        TestEnv env;
        CredentialProtector protector;
        AccountFields a{QStringLiteral("alice@example.org"), QStringLiteral("S3cret pässword"),
                        QStringLiteral("scrambled-7f3a"), QStringLiteral("alice@example.org"),
                        QStringLiteral("sess-0123456789")};
        const QByteArray data = ConfigFile::encode(Settings(), a, protector);
        for (const QString &secret : {a.password, a.pwd, a.sessionId}) {
            QVERIFY(!data.contains(secret.toUtf8()));
            QVERIFY(!data.contains(secret.toUtf8().toBase64()));
        }
        const QJsonObject obj = objectOf(data);
        for (const char *k : {"password", "pwd", "session_id"})
            QVERIFY(protector.unprotect(obj.value(QLatin1String(k)).toString().toUtf8()));
        Settings s;
        AccountFields back;
        ConfigFile::decode(data, s, back, protector);
        QCOMPARE(back.password, a.password);
        QCOMPARE(back.pwd, a.pwd);
        QCOMPARE(back.sessionId, a.sessionId);
        QCOMPARE(back.username, a.username);
    }

    void clearValueOfAnEarlierVersion_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("plain") << QStringLiteral("abc");
        // Valid base64 text that is not a blob must still be read as the clear value it is.
        QTest::newRow("looks like base64") << QStringLiteral("abcd1234");
        QTest::newRow("utf8") << QStringLiteral("пароль");
        // Base64 of the blob's magic, but too short to be one.
        QTest::newRow("magic only") << QStringLiteral("S0lWUA==");
    }
    // A clear string in a protected key is read as it stands into all three members. The next
    // encode must protect it, so its bytes are gone, and decoding that output gives the same
    // string again.
    void clearValueOfAnEarlierVersion()
    {
        QFETCH(QString, stored);
        TestEnv env;
        CredentialProtector protector;
        QJsonObject old;
        for (const char *k : {"password", "pwd", "session_id"})
            old.insert(QLatin1String(k), stored);
        Settings s;
        AccountFields a;
        ConfigFile::decode(bytesOf(old), s, a, protector);
        QCOMPARE(a.password, stored);
        QCOMPARE(a.pwd, stored);
        QCOMPARE(a.sessionId, stored);
        const QByteArray next = ConfigFile::encode(s, a, protector);
        QVERIFY(!next.contains(stored.toUtf8()));
        AccountFields back;
        ConfigFile::decode(next, s, back, protector);
        QCOMPARE(back.password, stored);
    }

    void credentialWithNulSurvives()
    {
        TestEnv env;
        CredentialProtector protector;
        AccountFields a;
        // Five characters with a NUL in the middle; the size check catches any step that cuts at
        // the first NUL.
        a.password = QString::fromUtf8("ab\0cd", 5);
        Settings s;
        AccountFields back;
        ConfigFile::decode(ConfigFile::encode(s, a, protector), s, back, protector);
        QCOMPARE(back.password.size(), 5);
        QCOMPARE(back.password, a.password);
    }

    // Empty credentials are written as empty strings rather than as a protected blob of nothing.
    void emptyCredentialStaysEmpty()
    {
        TestEnv env;
        CredentialProtector protector;
        const QJsonObject obj = objectOf(ConfigFile::encode(Settings(), {}, protector));
        for (const char *k : {"password", "pwd", "session_id"})
            QCOMPARE(obj.value(QLatin1String(k)), QJsonValue(QString()));
    }

    // A blob of ours that does not open here (made with another key, its key file lost,
    // its bytes changed) is no credential: it reads as empty, so the user is asked to
    // sign in and the blob is neither sent nor protected again as if it were the value.
    void blobThatDoesNotOpenIsNoCredential_data()
    {
        // Four ways a blob fails to open here: it was sealed under a key at another path, the
        // default key file was removed, its last byte changed, or its fifth byte changed.
        QTest::addColumn<QString>("kind");
        QTest::newRow("another key") << QStringLiteral("another key");
        QTest::newRow("key file lost") << QStringLiteral("key file lost");
        QTest::newRow("changed byte") << QStringLiteral("changed byte");
        QTest::newRow("other version") << QStringLiteral("other version");
    }
    void blobThatDoesNotOpenIsNoCredential()
    {
        QFETCH(QString, kind);
        TestEnv env;
        // For "another key", the maker's key file sits under env.root() in a separate folder.
        // Every other kind seals the blob with the default key file.
        CredentialProtector maker(kind == QLatin1String("another key")
                                      ? env.root() + QStringLiteral("/elsewhere/credential.key")
                                      : CredentialProtector::defaultKeyFilePath());
        AccountFields a{QStringLiteral("carol@example.org"), QStringLiteral("their password"),
                        QStringLiteral("their scrambled"), QStringLiteral("carol@example.org"),
                        QStringLiteral("their session")};
        QJsonObject obj = objectOf(ConfigFile::encode(Settings(), a, maker));
        if (kind == QLatin1String("key file lost")) {
            QVERIFY(QFile::remove(CredentialProtector::defaultKeyFilePath()));
        } else if (kind != QLatin1String("another key")) {
            for (const char *k : {"password", "pwd", "session_id"}) {
                QByteArray blob =
                    QByteArray::fromBase64(obj.value(QLatin1String(k)).toString().toLatin1());
                // "changed byte" flips the lowest bit of the last byte; "other version" flips the
                // same bit of the byte at index 4.
                const int at = kind == QLatin1String("changed byte") ? blob.size() - 1 : 4;
                blob[at] = char(blob[at] ^ 0x01);
                // The changed blob goes back into the object as base64 text, the form the file
                // holds.
                obj.insert(QLatin1String(k), QString::fromLatin1(blob.toBase64()));
            }
        }

        // Built after the changes above, with the default key file path's protector.
        CredentialProtector mine;
        Settings s;
        AccountFields back;
        // The file still parses as an object. The clear username and email come through, and each
        // protected field reads as empty.
        QVERIFY(ConfigFile::decode(bytesOf(obj), s, back, mine).isObject);
        QCOMPARE(back.username, a.username);
        QCOMPARE(back.email, a.email);
        QCOMPARE(back.password, QString());
        QCOMPARE(back.pwd, QString());
        QCOMPARE(back.sessionId, QString());
        // The next save holds no credential, neither the blob nor a blob of it.
        const QJsonObject next = objectOf(ConfigFile::encode(s, back, mine));
        for (const char *k : {"password", "pwd", "session_id"})
            QCOMPARE(next.value(QLatin1String(k)).toString(), QString());
    }

    void unprotectableValueIsWrittenEmpty()
    {
        TestEnv env;
        // A regular file named blocker sits where the key path needs a folder, so the protector
        // below cannot create its key file.
        const QString blocker = env.root() + QStringLiteral("/blocker");
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        CredentialProtector broken(blocker + QStringLiteral("/credential.key"));
        AccountFields a;
        a.password = QStringLiteral("never clear");
        // Because protection fails, encode writes an empty string for the password rather than the
        // clear text.
        const QByteArray data = ConfigFile::encode(Settings(), a, broken);
        QVERIFY(!data.contains("never clear"));
        QCOMPARE(objectOf(data).value(QStringLiteral("password")).toString(), QString());
    }

    // For a missing file, and for an object with no usable zone, timeZoneName takes the zone from
    // env.timeZone(). For content that is not an object it stays empty. portNum keeps its default
    // 100 unless an object is read; then the Always rule gives the file's value or 0.
    void readOfTheFile_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<bool>("isObject");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<int>("portNum");
        const QString current = QStringLiteral("W. Europe Standard Time");
        QTest::newRow("missing") << false << QByteArray() << false << false << current << 100;
        QTest::newRow("array") << true << QByteArray("[]") << true << false << QString() << 100;
        QTest::newRow("not json") << true << QByteArray("{oops") << true << false << QString()
                                  << 100;
        // Over 2 MiB of spaces before "{}": the file counts as opened but not as an object, even
        // though the text would parse.
        QTest::newRow("huge") << true << QByteArray(2 * 1024 * 1024, ' ') + "{}" << true << false
                              << QString() << 100;
        QTest::newRow("no zone") << true << QByteArray("{\"portNum\":5}") << true << true << current
                                 << 5;
        QTest::newRow("empty zone")
            << true << QByteArray("{\"timeZoneName\":\"\"}") << true << true << current << 0;
        QTest::newRow("zone") << true << QByteArray("{\"timeZoneName\":\"Tokyo Standard Time\"}")
                              << true << true << QStringLiteral("Tokyo Standard Time") << 0;
    }
    // The content is written to proxy.json under env.root() unless the row is "missing", then read
    // through read() with the env's time zone.
    void readOfTheFile()
    {
        QFETCH(bool, exists);
        QFETCH(QByteArray, content);
        QFETCH(bool, opened);
        QFETCH(bool, isObject);
        QFETCH(QString, zone);
        QFETCH(int, portNum);
        TestEnv env;
        CredentialProtector protector;
        const QString path = env.root() + QStringLiteral("/proxy.json");
        if (exists) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        Settings s;
        AccountFields a;
        const ConfigFile::ReadResult r = ConfigFile::read(path, s, a, protector, env.timeZone());
        QCOMPARE(r.opened, opened);
        QCOMPARE(r.isObject, isObject);
        QCOMPARE(s.timeZoneName, zone);
        QCOMPARE(s.portNum, portNum);
        QVERIFY(env.timeZone().setCalls.isEmpty()); // reading never changes the zone

        // The next save writes a sound file whatever was there.
        QVERIFY(ConfigFile::write(path, s, a, protector));
        Settings back;
        AccountFields backAccount;
        const ConfigFile::ReadResult again =
            ConfigFile::read(path, back, backAccount, protector, env.timeZone());
        QVERIFY(again.isObject);
        QCOMPARE(back.portNum, portNum);
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray text = written.readAll();
        QVERIFY(!text.contains('\n'));
        QCOMPARE(QJsonDocument::fromJson(text).object().size(), 46);
    }

    // The range from the file is cut as the settings page would allow it: the first port
    // 1 to 65535 and the last one never past 65535, so no table or engine gets a port
    // beyond it (or millions of them) before the user has even signed in.
    void portRangeIsClamped_data()
    {
        // Expected values follow last = start + num - 1 capped at 65535. "huge count": 65535 -
        // 40000 + 1 = 25536. "sum overflows int": 65535 - 65000 + 1 = 536. "one past 65535": 65437
        // + 100 - 1 = 65536, so num becomes 99. A start below 1 becomes 1 with num kept. A start
        // above 65535 becomes 65535 with num at most 1. A negative num becomes 0.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("startPort");
        QTest::addColumn<int>("portNum");
        QTest::addColumn<bool>("clamped");
        // The arguments are qint64, so the JSON text carries values such as 3000000 and 2147483647
        // exactly.
        auto range = [](qint64 start, qint64 num) {
            return QByteArray("{\"startPort\":") + QByteArray::number(start) +
                   ",\"portNum\":" + QByteArray::number(num) + '}';
        };
        QTest::newRow("defaults") << range(40000, 100) << 40000 << 100 << false;
        QTest::newRow("huge count") << range(40000, 3000000) << 40000 << 25536 << true;
        QTest::newRow("negative count") << range(40000, -5) << 40000 << 0 << true;
        QTest::newRow("no ports") << range(40000, 0) << 40000 << 0 << false;
        QTest::newRow("negative start") << range(-1, 100) << 1 << 100 << true;
        QTest::newRow("start 0") << range(0, 100) << 1 << 100 << true;
        QTest::newRow("start past 65535") << range(70000, 10) << 65535 << 1 << true;
        QTest::newRow("both at int max") << range(2147483647, 2147483647) << 65535 << 1 << true;
        QTest::newRow("sum overflows int") << range(65000, 2147483647) << 65000 << 536 << true;
        QTest::newRow("ends at 65535") << range(65436, 100) << 65436 << 100 << false;
        QTest::newRow("one past 65535") << range(65437, 100) << 65437 << 99 << true;
        QTest::newRow("start 65535") << range(65535, 1) << 65535 << 1 << false;
        QTest::newRow("start 1, all ports") << range(1, 65535) << 1 << 65535 << false;
        QTest::newRow("start 1, one too many") << range(1, 65536) << 1 << 65535 << true;
    }
    // clamped is true when some log line captured during the read contains "clamped"; a range left
    // as it was must log no such line.
    void portRangeIsClamped()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, startPort);
        QFETCH(int, portNum);
        QFETCH(bool, clamped);
        TestEnv env;
        CredentialProtector protector;
        const QString path = env.root() + QStringLiteral("/proxy.json");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(json);
        f.close();
        Settings s;
        AccountFields a;
        // Created before the read so that the read's messages are captured.
        LogCapture log;
        QVERIFY(ConfigFile::read(path, s, a, protector, env.timeZone()).isObject);
        QCOMPARE(s.startPort, startPort);
        QCOMPARE(s.portNum, portNum);
        QCOMPARE(log.contains(QStringLiteral("clamped")), clamped);
    }

    // A non-Latin country code must be stored as raw UTF-8 bytes. The file must have no newline
    // and no ": " separator, so it is compact JSON.
    void writtenCompactUtf8()
    {
        TestEnv env;
        CredentialProtector protector;
        Settings s;
        s.limitCountryCode = QStringLiteral("中国");
        const QString path = env.root() + QStringLiteral("/proxy.json");
        QVERIFY(ConfigFile::write(path, s, {}, protector));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray data = f.readAll();
        QVERIFY(!data.contains('\n'));
        QVERIFY(!data.contains(": "));
        QVERIFY(data.contains(QStringLiteral("中国").toUtf8()));
    }
};

// The moc include below is needed because the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(TestConfigFile)
#include "tst_configfile.moc"
