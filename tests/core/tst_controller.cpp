/*
 * Tests the Controller object that the QML layer talks to. Each case builds a fresh Controller
 * from a TestEnv so its folders and settings start new. The helpers in the anonymous namespace
 * reach the get and set accessors through the meta-object by name, the way QML does, so a missing
 * or renamed accessor fails at run time. The settingRows table lists the expected settings in
 * Settings::fields() order, each with an initial value, a different value and whether QML may set
 * it. The data-driven and setter cases iterate that table, and other cases check properties, fixed
 * defaults, deployment values, config folder seeding and the QML singleton.
 */
#include <QtQml>
#include <QtTest>

#include <QDirIterator>
#include <QNetworkAccessManager>
#include <QNetworkProxy>

#include "core/base/settings.h"
#include "core/controller.h"
#include "testenv.h"

namespace {

// Points the program and documents folders at the TestEnv folders and uses Deployment::defaults().
// Cases that need other deployment values edit the returned copy before constructing, as
// deploymentValues does.
AppEnvironment environmentOf(const TestEnv &env)
{
    AppEnvironment app;
    app.programDir = env.programDir();
    app.documentsDir = env.documentsDir();
    app.deployment = Deployment::defaults();
    return app;
}

// Uppercases only the first character, so portNum becomes PortNum and "get" plus it matches
// getPortNum. An empty name stays empty.
QString capitalised(const QString &name)
{
    return name.left(1).toUpper() + name.mid(1);
}

// Calls a no-argument invokable through the meta-object, as the QML does, so a missing
// or misnamed accessor fails the test instead of the build.
QVariant invokeGetter(QObject *object, const QString &name, bool *found)
{
    const QMetaObject *mo = object->metaObject();
    // Looks up the exact signature name plus "()", so only an overload with no parameters matches.
    // *found reports the lookup, and the result is an invalid QVariant when nothing matched.
    const int index = mo->indexOfMethod(
        QMetaObject::normalizedSignature((name + QStringLiteral("()")).toLatin1().constData()));
    *found = index >= 0;
    if (index < 0)
        return {};
    const QMetaMethod method = mo->method(index);
    // A default-constructed value of the method's return type gives invoke typed storage to write
    // into. result.data() points at that storage, so the QVariant holds the returned value
    // afterwards.
    QVariant result(method.returnType(), nullptr);
    method.invoke(object, Qt::DirectConnection,
                  QGenericReturnArgument(method.typeName(), result.data()));
    return result;
}

// Finds the first method from methodOffset onward, skipping methods inherited from base classes,
// whose name matches and which takes exactly one argument. It converts value to that parameter's
// type and calls the method directly. It returns false when no such method exists or conversion
// fails, otherwise the result of invoke.
bool invokeSetter(QObject *object, const QString &name, const QVariant &value)
{
    const QMetaObject *mo = object->metaObject();
    for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
        const QMetaMethod method = mo->method(i);
        if (method.name() != name.toLatin1() || method.parameterCount() != 1)
            continue;
        QVariant arg = value;
        // convert changes arg in place. When a row's value cannot become the parameter type, the
        // setter is never called.
        if (!arg.convert(method.parameterType(0)))
            return false;
        return method.invoke(
            object, Qt::DirectConnection,
            QGenericArgument(method.parameterTypes().at(0).constData(), arg.constData()));
    }
    return false;
}

// Every file under `root` with its size and modification time.
QStringList snapshot(const QString &root)
{
    QStringList out;
    // Hidden entries are included and the walk descends into subfolders, so a file written
    // anywhere under root changes the snapshot.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        // Each entry has the form "path size mtime-in-ms", so a rewrite that changes only the time
        // still differs.
        out << info.filePath() + QLatin1Char(' ') + QString::number(info.size()) +
                   QLatin1Char(' ') + QString::number(info.lastModified().toMSecsSinceEpoch());
    }
    // Sorting makes two snapshots comparable regardless of the order in which the directory walk
    // visits entries.
    out.sort();
    return out;
}

// The Settings rows as the accessors see them, typed as in the settings table.
struct SettingRow
{
    // The setting's name in Settings::fields() and also the accessor stem, with get or set
    // prepended and the first letter capitalised.
    const char *name;
    // The expected value on a fresh Controller. Its QVariant type is also the type the getter, the
    // setter parameter and Settings::metaType must report, so 100 means int and 1.0 means double.
    QVariant initial;
    QVariant other; // a value different from the initial one
    // Whether a one-argument setter must be visible to the meta-object; rows marked false must
    // have none.
    bool hasSetter;
};

// Order matters because settingsTableIsComplete compares this list index by index with
// Settings::fields(). It is static so every case and data row share one list.
const QList<SettingRow> &settingRows()
{
    static const QList<SettingRow> rows = {
        {"portNum", 100, 120, true},
        {"startPort", 40000, 41000, true},
        {"clearChrome", true, false, true},
        {"clearFirefox", true, false, true},
        {"clearIE", false, true, true},
        {"clearEdge", false, true, true},
        {"autoClearBrowerCache", true, false, true},
        {"autoCloseApp", true, false, true},
        {"autoRunApp", false, true, true},
        {"autoChangeTimeZone", false, true, true},
        {"autoChangeUseragent", false, true, true},
        {"disableWebRTC", false, true, true},
        {"proxyModel", 1, 2, true},
        {"timeZoneName", QString(), QStringLiteral("Tokyo Standard Time"), false},
        {"isAutoStart", true, false, false},
        {"autoSwitchApi", false, true, true},
        {"autoSwitchTimer", 10, 11, true},
        {"autoSwitchTimerHourForAutoProxy", 1.0, 2.5, true},
        {"autoRunAppWhenProxyChange", false, true, true},
        {"delayTimeBeforeRuning", 30, 31, true},
        {"closeAppBeforeRunning", false, true, true},
        {"freezeHour", 24, 25, true},
        {"limitCountryCode", QString(), QStringLiteral("US"), true},
        {"processProxyPort", 19000, 19001, true},
        {"useLanguage", -1, 1, true},
        {"coolingHour", 24, 12, true},
        {"defaultWidth", 1200, 1400, true},
        {"defaultHeight", 720, 800, true},
        {"isMaxWindow", false, true, true},
        {"autoProxyPortNum", 1, 3, true},
        {"autoProxyStartPort", 50000, 50100, true},
        {"autoSwitchTimerForApi", 30, 7, true},
        {"isAutoRefresh", true, false, true},
        {"autoRefreshTime", 5, 15, true},
        {"isNeedGuide", true, false, true},
        {"selectRegion", 0, 2, true},
        {"theme", 1, 2, true},
        {"isUseIp", true, false, true},
        {"rechargeMode", 0, 1, true},
        {"bindByIp", true, false, true},
        {"isIpResDomain", true, false, true},
    };
    return rows;
}

// Reads every row's getter into a map keyed by row name. A missing getter leaves an invalid
// QVariant in its slot instead of failing here, so the difference shows up in the map comparison.
QMap<QString, QVariant> readAllSettings(Controller *c)
{
    QMap<QString, QVariant> values;
    for (const SettingRow &row : settingRows()) {
        bool found = false;
        values.insert(
            QLatin1String(row.name),
            invokeGetter(c, QStringLiteral("get") + capitalised(QLatin1String(row.name)), &found));
    }
    return values;
}

} // namespace

// QtTest runs each private slot as a case, with initTestCase run once before the others.
class TestController : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Registers the getInstance() object as the QML singleton of module Qt.Controller 1.0,
        // which the inline QML in the singleton and binding cases imports. This must happen before
        // any engine loads that import.
        qmlRegisterSingletonType<Controller>(
            "Qt.Controller", 1, 0, "Controller",
            [](QQmlEngine *, QJSEngine *) -> QObject * { return Controller::getInstance(); });
    }

    // Adds one data row per settings row, tagged with the setting name; the other value is not
    // needed by this case.
    void settingsInitialValues_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("initial");
        QTest::addColumn<bool>("hasSetter");
        for (const SettingRow &row : settingRows())
            QTest::newRow(row.name)
                << QString::fromLatin1(row.name) << row.initial << row.hasSetter;
    }
    void settingsInitialValues()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, initial);
        QFETCH(bool, hasSetter);
        TestEnv env;
        Controller c(environmentOf(env));
        // Settings::field returns null for an unknown name, as settingsRowsConvertValues shows, so
        // this check stops the row before the pointer is dereferenced.
        const Settings::Field *field = Settings::field(QLatin1String(name.toLatin1()));
        QVERIFY(field);
        // The stored value is read before any getter runs; for isAutoStart this is still the
        // table's true.
        QCOMPARE(c.settings().value(*field), initial);

        // The autostart switch shows whether the entry exists, whatever the setting's
        // default says: a fresh home has none (and the setting follows it).
        const QVariant shown = name == QLatin1String("isAutoStart") ? QVariant(false) : initial;
        bool found = false;
        const QVariant value = invokeGetter(&c, QStringLiteral("get") + capitalised(name), &found);
        QVERIFY2(found, qPrintable(QStringLiteral("no invokable getter for ") + name));
        // The getter's type must match the row's type, so a getter that returns the right number
        // under another type still fails.
        QCOMPARE(value.userType(), initial.userType());
        QCOMPARE(value, shown);

        // The QML may write every setting except the two the program keeps for itself.
        const QByteArray setter = (QStringLiteral("set") + capitalised(name)).toLatin1();
        bool hasInvokableSetter = false;
        // Scans every method, inherited ones included. Any one-argument method with the setter's
        // name counts, and its parameter type must equal the row's type, for example int for
        // portNum.
        for (int i = 0; i < c.metaObject()->methodCount(); ++i) {
            const QMetaMethod m = c.metaObject()->method(i);
            if (m.name() == setter && m.parameterCount() == 1) {
                hasInvokableSetter = true;
                QCOMPARE(m.parameterType(0), initial.userType());
            }
        }
        // Only timeZoneName and isAutoStart are marked false in the table, so those two must lack
        // a setter and every other row must have one.
        QCOMPARE(hasInvokableSetter, hasSetter);

        // The configuration file keys: one row per setting, named like the accessors.
        QCOMPARE(Settings::metaType(*field), initial.userType());
        // Checked after the getter call. For isAutoStart the stored value is now expected to be
        // false, not the true checked above, while every other row must still hold its initial
        // value.
        QCOMPARE(c.settings().value(*field), shown);
    }

    // The table must list exactly the fields Settings defines, in the same order. A field added
    // without a row, or rows out of order, fail here.
    void settingsTableIsComplete()
    {
        QCOMPARE(int(Settings::fields().size()), settingRows().size());
        for (int i = 0; i < settingRows().size(); ++i)
            QCOMPARE(QLatin1String(Settings::fields()[i].name),
                     QLatin1String(settingRows()[i].name));
    }

    // Each setter changes its own value only, raises no signal and writes no file.
    void settersChangeOnlyTheirValue()
    {
        TestEnv env;
        Controller c(environmentOf(env));
        // Taken before any setter runs and compared at the end, so creating, resizing or touching
        // any file under the root fails the case.
        const QStringList filesBefore = snapshot(env.root());

        QList<QSharedPointer<QSignalSpy>> spies;
        const QMetaObject *mo = c.metaObject();
        // Creates one spy per signal from methodOffset onward, so any signal the Controller class
        // declares and a setter raises is counted.
        for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
            if (mo->method(i).methodType() == QMetaMethod::Signal)
                spies << QSharedPointer<QSignalSpy>::create(&c, mo->method(i));
        }

        // expected starts as the full readout, and each setter call updates only its own entry.
        // Comparing the whole map after each call catches a setter that also changes another
        // setting.
        QMap<QString, QVariant> expected = readAllSettings(&c);
        for (const SettingRow &row : settingRows()) {
            if (!row.hasSetter)
                continue;
            const QString name = QLatin1String(row.name);
            // Setters are applied one after another in table order on the same object, so earlier
            // changes stay in place while later rows are checked.
            QVERIFY(invokeSetter(&c, QStringLiteral("set") + capitalised(name), row.other));
            expected[name] = row.other;
            QCOMPARE(readAllSettings(&c), expected);
        }
        for (const auto &spy : spies)
            QCOMPARE(spy->count(), 0);
        QCOMPARE(snapshot(env.root()), filesBefore);
    }

    // Expected mapping: 0 is stored as 1, while 1, 5 and -3 are stored as written. Only zero is
    // replaced; values are not clamped to a range.
    void autoSwitchTimerForApi_data()
    {
        QTest::addColumn<int>("written");
        QTest::addColumn<int>("stored");
        QTest::newRow("zero means one minute") << 0 << 1;
        QTest::newRow("one") << 1 << 1;
        QTest::newRow("five") << 5 << 5;
        QTest::newRow("negative kept") << -3 << -3;
    }
    void autoSwitchTimerForApi()
    {
        QFETCH(int, written);
        QFETCH(int, stored);
        TestEnv env;
        Controller c(environmentOf(env));
        // The setter is expected to log the stored value at debug level, for example
        // "autoSwitchTimerForApi: 1" for a written 0. ignoreMessage must come before the call and
        // fails the case if that message never appears.
        QTest::ignoreMessage(QtDebugMsg,
                             qPrintable(QStringLiteral("autoSwitchTimerForApi: %1").arg(stored)));
        QVERIFY(invokeSetter(&c, QStringLiteral("setAutoSwitchTimerForApi"), written));
        QCOMPARE(c.getAutoSwitchTimerForApi(), stored);
        // Checking the Settings field as well as the getter shows the value is stored converted,
        // not only converted on read.
        QCOMPARE(c.settings().autoSwitchTimerForApi, stored);
    }

    // localTranStatus must fire on every setIsStart call with the new value, even when it repeats
    // the current one. Three calls give three emissions: true, true, false.
    void setIsStartAlwaysReports()
    {
        TestEnv env;
        Controller c(environmentOf(env));
        QSignalSpy spy(&c, &Controller::localTranStatus);
        c.setIsStart(true);
        c.setIsStart(true);
        c.setIsStart(false);
        QCOMPARE(spy.count(), 3);
        QCOMPARE(spy.at(0).at(0).toBool(), true);
        QCOMPARE(spy.at(1).at(0).toBool(), true);
        QCOMPARE(spy.at(2).at(0).toBool(), false);
        QCOMPARE(c.getIsStart(), false);
    }

    // showPhoneBindChanged must fire on every write through the property system, including false
    // written over the initial false. The three writes give counts 1 and then 3.
    void showPhoneBindEmitsOnEveryWrite()
    {
        TestEnv env;
        Controller c(environmentOf(env));
        QSignalSpy spy(&c, &Controller::showPhoneBindChanged);
        QVERIFY(c.setProperty("qShowPhoneBind", false)); // unchanged
        QCOMPARE(spy.count(), 1);
        QVERIFY(c.setProperty("qShowPhoneBind", true));
        QVERIFY(c.setProperty("qShowPhoneBind", true));
        QCOMPARE(spy.count(), 3);
        QCOMPARE(c.property("qShowPhoneBind").toBool(), true);
    }

    // Only qShowPhoneBind may be written from the QML.
    void propertiesAndNotifiers_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("notify");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QVariant>("initial");
        // Each row gives the property, the name of its notify signal, whether it is writable and
        // its value on a fresh Controller. The two empty-string properties notify on the language
        // and time-zone signals, which emptyStringRefreshesBindings relies on.
        QTest::newRow("emptyString") << "emptyString"
                                     << "languageChanged" << false << QVariant(QString());
        QTest::newRow("qShowPhoneBind") << "qShowPhoneBind"
                                        << "showPhoneBindChanged" << true << QVariant(false);
        QTest::newRow("emptyStringForTimeZone")
            << "emptyStringForTimeZone"
            << "timeZoneChanged" << false << QVariant(QString());
        QTest::newRow("qExpiringSoonNum") << "qExpiringSoonNum"
                                          << "expiringSoonNumChanged" << false << QVariant(0);
        QTest::newRow("qTotalBindPort") << "qTotalBindPort"
                                        << "totalBindPortChanged" << false << QVariant(0);
        QTest::newRow("qTotalInvalidBindPort")
            << "qTotalInvalidBindPort"
            << "invalidTotalBindPortChanged" << false << QVariant(0);
    }
    void propertiesAndNotifiers()
    {
        QFETCH(QString, property);
        QFETCH(QString, notify);
        QFETCH(bool, writable);
        QFETCH(QVariant, initial);
        TestEnv env;
        Controller c(environmentOf(env));
        const QMetaObject *mo = c.metaObject();
        // indexOfProperty searches the whole meta-object, inherited properties included, and
        // returns -1 when the name is absent.
        const int index = mo->indexOfProperty(property.toLatin1().constData());
        QVERIFY(index >= 0);
        const QMetaProperty p = mo->property(index);
        QVERIFY(p.hasNotifySignal());
        // Only the signal's name is compared, not its parameter list.
        QCOMPARE(QString::fromLatin1(p.notifySignal().name()), notify);
        QCOMPARE(p.isWritable(), writable);
        QCOMPARE(p.read(&c), initial);
    }

    // Emitting the two notify signals by hand must not change what the properties read. Both stay
    // empty, so joining them to a text adds nothing.
    void emptyStringsStayEmpty()
    {
        TestEnv env;
        Controller c(environmentOf(env));
        emit c.languageChanged();
        emit c.timeZoneChanged();
        QCOMPARE(c.property("emptyString").toString(), QString());
        QCOMPARE(c.property("emptyStringForTimeZone").toString(), QString());
    }

    // Fixed values a fresh Controller reports in a new TestEnv with default deployment. A changed
    // default shows up as its own failing comparison.
    void coreInitialValues()
    {
        TestEnv env;
        Controller c(environmentOf(env));
        QCOMPARE(c.getIsCreateOver(), false);
        QCOMPARE(c.getIsStartCreateOver(), false);
        QCOMPARE(c.getIsUseCPU(), false);
        QCOMPARE(c.getIsDebug(), false);
        QCOMPARE(c.getDebugIp(), QString());
        QCOMPARE(c.getDebugPort(), 0);
        QCOMPARE(c.getVersion(), QStringLiteral("210"));
        QCOMPARE(c.getShowVersion(), QStringLiteral("2.1.0"));
        QCOMPARE(c.getLanguage(), QStringLiteral("en"));
        QCOMPARE(c.getCurrentLanguage(), 0);
        QCOMPARE(c.getIsEncryptFile(), true);
        QCOMPARE(c.getEngineApiBase(), QStringLiteral("http://127.0.0.1:10086"));
        QCOMPARE(c.getLocalPort(), 12369);
        QCOMPARE(c.getLocalUDPPort(), 5000);
        QCOMPARE(c.getAppUrl(), QString());
        QCOMPARE(c.getIpPriceImageUrl(), QStringLiteral("qrc:/image/adv.png"));
        QCOMPARE(c.getFlowPriceImageUrl(), QStringLiteral("qrc:/image/adv_flow.png"));
        QCOMPARE(c.getUpdateFileName(), QStringLiteral("KIV_S5_Proxy_temp.exe"));
        QCOMPARE(c.getEngineExeName(), QStringLiteral("KivLocalProxy.exe"));
        QCOMPARE(c.getNsqExeName(), QStringLiteral("nsqclient.exe"));
        QCOMPARE(c.getShortcutName(), QStringLiteral("KIV S5 Proxy.lnk"));
        QCOMPARE(c.getIsLogin(), false);
        QCOMPARE(c.getIsStart(), false);
        QCOMPARE(c.getIsDisableIp(), false);
        QCOMPARE(c.getIsRealNameAuth(), false);
        QCOMPARE(c.getEffectiveTime(), 86400);
        QCOMPARE(c.getCheckReturnIpTime(), 30);
        QCOMPARE(c.getIsDriverRun(), false);
        QCOMPARE(c.getIsAllowController(), true);
        QCOMPARE(c.getIsOpenProgramFun(), true);
        QCOMPARE(c.getIsOpenFavoriteFun(), true);
        QCOMPARE(c.getIsStartProgramAutoProxy(), false);
        QCOMPARE(c.getAutoProxyCountry(), QString());
        QCOMPARE(c.getAutoProxyState(), QString());
        QCOMPARE(c.getAutoProxyCity(), QString());
        QCOMPARE(c.getErrorType(), 0);
        QCOMPARE(c.getProxyStartErrorMessage(), QString());
        QCOMPARE(c.getCurrentSn(), QString());
        QCOMPARE(c.getCurrentIp(), QString());
        QCOMPARE(c.getIsBatchSet(), false);
        QCOMPARE(c.getIsShowAutoRefresh(), false);
        QCOMPARE(c.getShowNumber(), 100);
        QCOMPARE(c.getClearTodayListOnRead(), true);
        QCOMPARE(c.getReadNoticeId(), QString());
        QCOMPARE(c.getStopUdpServer(), false);
        QCOMPARE(c.getStopUdpClient(), false);

        // The Controller must own a QNetworkAccessManager child. findChild returns the first one
        // found, and its proxy must start as NoProxy.
        auto *nam = c.findChild<QNetworkAccessManager *>();
        QVERIFY(nam);
        QCOMPARE(nam->proxy().type(), QNetworkProxy::NoProxy);
    }

    // Hosts, keys and pages come from the deployment, never from the code.
    void deploymentValues()
    {
        TestEnv env;
        AppEnvironment app = environmentOf(env);
        Deployment &d = app.deployment;
        // Every deployment field gets a distinct value, so a getter that reads the wrong field, or
        // a value not taken from the deployment, fails its comparison.
        d.accountHost = QStringLiteral("https://127.0.0.1:30001");
        d.catalogueHostSocks = QStringLiteral("https://127.0.0.1:30002");
        d.catalogueHostHttp = QStringLiteral("https://127.0.0.1:30003");
        d.cipherKey = QStringLiteral("abcdefghijk.l");
        d.officalWebSit = QStringLiteral("https://site.test/");
        d.documentationUrl = QStringLiteral("https://site.test/doc");
        d.videoTutorial = QStringLiteral("https://site.test/video");
        d.userCenterUrl = QStringLiteral("https://site.test/user");
        d.helpUrl = QStringLiteral("https://site.test/help");
        d.rechargeUrl = QStringLiteral("https://site.test/pay");
        d.telegramUrl = QStringLiteral("https://site.test/tg");
        d.countryCodeUrl = QStringLiteral("https://site.test/cc");
        d.policyUrl = QStringLiteral("https://site.test/policy");
        d.referralUrl = QStringLiteral("https://site.test/ref");
        d.checkIpUrl = QStringLiteral("http://check.test/");
        d.proxyServerAddress = QStringLiteral("gw.test");
        Controller c(app);
        QCOMPARE(c.getWebDomain(), d.accountHost);
        // Each domain list holds only the single host given by the deployment.
        QCOMPARE(c.getWebDomainList(), QStringList{d.accountHost});
        QCOMPARE(c.getWebDomain4Line(), d.catalogueHostSocks);
        QCOMPARE(c.getWebDomain4LineList(), QStringList{d.catalogueHostSocks});
        QCOMPARE(c.getCipherKey(), QByteArray("abcdefghijk.l"));
        QCOMPARE(c.getTextCipher().key(), QByteArray("abcdefghijk.l"));
        // A separate TextCipher with the same key must decrypt what the Controller's cipher
        // encrypts. This shows the key reached the cipher itself and not only the getter.
        TextCipher peer;
        peer.setKey("abcdefghijk.l");
        QCOMPARE(peer.decrypt(c.getTextCipher().encrypt("[1,2]")), QByteArray("[1,2]"));
        QCOMPARE(c.getOfficalWebSit(), d.officalWebSit);
        QCOMPARE(c.getDocumentationUrl(), d.documentationUrl);
        QCOMPARE(c.getVideoTutorial(), d.videoTutorial);
        QCOMPARE(c.getUserCenterUrl(), d.userCenterUrl);
        QCOMPARE(c.getHelpUrl(), d.helpUrl);
        QCOMPARE(c.getRechargeUrl(), d.rechargeUrl);
        QCOMPARE(c.getTelegramUrl(), d.telegramUrl);
        QCOMPARE(c.getCountryCodeUrl(), d.countryCodeUrl);
        QCOMPARE(c.getPolicyUrl(), d.policyUrl);
        QCOMPARE(c.getReferralUrl(), d.referralUrl);
        QCOMPARE(c.getCheckIpUrl(), d.checkIpUrl);
        QCOMPARE(c.getProxyServerAddress(), d.proxyServerAddress);
        // The key is not something the QML can read.
        QCOMPARE(c.metaObject()->indexOfMethod("getCipherKey()"), -1);
    }

    // The config and driver folders sit under the documents folder. The startup folder is expected
    // under the home folder's .config/autostart, the XDG autostart location.
    void folders()
    {
        TestEnv env;
        Controller c(environmentOf(env));
        QCOMPARE(c.getConfigDir(), env.documentsDir() + QStringLiteral("/KIV_Config"));
        QCOMPARE(c.getDirverPath(), env.documentsDir() + QStringLiteral("/KIV_Config/KIVDriver"));
        QCOMPARE(c.getStartupDir(), env.home() + QStringLiteral("/.config/autostart"));
    }

    // Builds a seed folder under programDir/config holding a nested file, an empty file, a hidden
    // file and an owner-executable script. A fresh Controller is then expected to copy it into the
    // config folder.
    void firstRunSeedsConfigFolder()
    {
        TestEnv env;
        const QString seed = env.programDir() + QStringLiteral("/config");
        QVERIFY(QDir().mkpath(seed + QStringLiteral("/timezone/deep")));
        // QVERIFY inside this lambda returns from the lambda only, so a failed open ends that put
        // but lets the case go on.
        auto put = [](const QString &path, const QByteArray &bytes) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        put(seed + QStringLiteral("/areaList.json"), "{\"code\":0}");
        put(seed + QStringLiteral("/timezone/deep/zones.txt"), "UTC");
        put(seed + QStringLiteral("/empty.txt"), "");
        put(seed + QStringLiteral("/.hidden"), "x");
        put(seed + QStringLiteral("/tool.sh"), "#!/bin/sh\n");
        QFile::setPermissions(seed + QStringLiteral("/tool.sh"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        Controller c(environmentOf(env));
        const QString dir = c.getConfigDir();
        // A missing file reads as "<missing>", so a copy that never happened shows clearly in the
        // comparison message instead of as empty bytes.
        auto bytes = [](const QString &path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
        };
        QCOMPARE(bytes(dir + QStringLiteral("/areaList.json")), QByteArray("{\"code\":0}"));
        QCOMPARE(bytes(dir + QStringLiteral("/timezone/deep/zones.txt")), QByteArray("UTC"));
        // The owner execute permission is expected to travel with the copy.
        QVERIFY(QFileInfo(dir + QStringLiteral("/tool.sh")).isExecutable());
        // An empty file has no checksum and is never copied; hidden entries are skipped.
        QVERIFY(!QFile::exists(dir + QStringLiteral("/empty.txt")));
        QVERIFY(!QFile::exists(dir + QStringLiteral("/.hidden")));
        // program_image and adv_image must exist after construction even though the seed contains
        // neither.
        QVERIFY(QFileInfo(dir + QStringLiteral("/program_image")).isDir());
        QVERIFY(QFileInfo(dir + QStringLiteral("/adv_image")).isDir());
    }

    // When the config folder already exists, nothing is copied from the seed, but the two image
    // folders are still created.
    void existingConfigFolderIsNotSeeded()
    {
        TestEnv env;
        const QString seed = env.programDir() + QStringLiteral("/config");
        QVERIFY(QDir().mkpath(seed));
        QFile f(seed + QStringLiteral("/areaList.json"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{}");
        f.close();
        const QString dir = env.documentsDir() + QStringLiteral("/KIV_Config");
        QVERIFY(QDir().mkpath(dir));

        Controller c(environmentOf(env));
        QVERIFY(!QFile::exists(dir + QStringLiteral("/areaList.json")));
        QVERIFY(QFileInfo(dir + QStringLiteral("/program_image")).isDir());
        QVERIFY(QFileInfo(dir + QStringLiteral("/adv_image")).isDir());
    }

    // With no seed folder under programDir, construction still creates the config folder and its
    // adv_image subfolder.
    void missingSeedFolderStillMakesConfigFolder()
    {
        TestEnv env;
        Controller c(environmentOf(env));
        QVERIFY(QFileInfo(c.getConfigDir() + QStringLiteral("/adv_image")).isDir());
    }

    // externMessageReceived must pass the text on unchanged through sendExternMessageReceived,
    // once per call.
    void externMessageIsPassedOn()
    {
        TestEnv env;
        Controller c(environmentOf(env));
        QSignalSpy spy(&c, &Controller::sendExternMessageReceived);
        c.externMessageReceived(QStringLiteral("raise_window_noop"));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("raise_window_noop"));
    }

    void currentTimeIsUnixSeconds()
    {
        TestEnv env;
        Controller c(environmentOf(env));
        bool found = false;
        const QVariant t = invokeGetter(&c, QStringLiteral("getCurrentTime"), &found);
        QVERIFY(found);
        QCOMPARE(t.userType(), int(QMetaType::Int));
        // getCurrentTime must return an int of seconds since the epoch. The two-second window
        // allows the call and the check to straddle a second boundary.
        QVERIFY(qAbs(qint64(t.toInt()) - QDateTime::currentSecsSinceEpoch()) <= 2);
    }

    // getInstance builds from the environment given first; the QML sees that object.
    void singletonIsTheQmlSingleton()
    {
        TestEnv env;
        // setEnvironment must come before the first getInstance call, which builds the object from
        // that environment. The config folder check shows the TestEnv was used.
        Controller::setEnvironment(environmentOf(env));
        // QPointer clears itself if the object is destroyed, so it is used to tell the kept
        // pointer apart from the object's lifetime.
        QPointer<Controller> a = Controller::getInstance();
        QCOMPARE(Controller::getInstance(), a.data());
        QCOMPARE(a->getConfigDir(), env.documentsDir() + QStringLiteral("/KIV_Config"));
        {
            QQmlEngine engine;
            QQmlComponent component(&engine);
            component.setData("import QtQml 2.15\nimport Qt.Controller 1.0\n"
                              "QtObject { property QtObject c: Controller }",
                              QUrl());
            // Creating the component resolves the Controller import through the registration in
            // initTestCase. Property c must then hold the same object that getInstance returned.
            QScopedPointer<QObject> root(component.create());
            QVERIFY2(root, qPrintable(component.errorString()));
            QCOMPARE(root->property("c").value<QObject *>(), a.data());
        }
        // The QML engine owned it; afterwards getInstance never returns the dead object.
        delete a.data();
        // After the object is deleted, getInstance must hand out a non-null object again, and the
        // case deletes that one as well.
        QVERIFY(Controller::getInstance() != nullptr);
        delete Controller::getInstance();
    }

    // A change of language re-evaluates every QML text joined with emptyString.
    void emptyStringRefreshesBindings()
    {
        TestEnv env;
        Controller::setEnvironment(environmentOf(env));
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // Each binding increments counter.n whenever it is evaluated. Because counter is a
        // JavaScript object, changing n raises no property change and does not set off further
        // evaluations.
        component.setData("import QtQml 2.15\nimport Qt.Controller 1.0\n"
                          "QtObject {\n"
                          "  property var counter: ({ n: 0 })\n"
                          "  property string text: { counter.n++; return 'Hi' + "
                          "Controller.emptyString }\n"
                          "  property string time: { counter.n++; return '1:00' + "
                          "Controller.emptyStringForTimeZone }\n"
                          "  function evaluations() { return counter.n }\n"
                          "}",
                          QUrl());
        QScopedPointer<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        QCOMPARE(root->property("text").toString(), QStringLiteral("Hi"));
        auto evaluations = [&root] {
            QVariant n;
            QMetaObject::invokeMethod(root.data(), "evaluations", Q_RETURN_ARG(QVariant, n));
            return n.toInt();
        };
        // Taken after creation so the first evaluations are excluded. Each signal must re-evaluate
        // only its own binding: languageChanged the text and timeZoneChanged the time, adding one
        // each.
        const int before = evaluations();
        emit Controller::getInstance()->languageChanged();
        QCOMPARE(evaluations(), before + 1);
        emit Controller::getInstance()->timeZoneChanged();
        QCOMPARE(evaluations(), before + 2);
    }

    // setValue is expected to convert to the field's type and to refuse a value it cannot convert,
    // leaving the field alone. 123 is stored, the text is refused and 123 stays, while the double
    // field takes 0.5 as given.
    void settingsRowsConvertValues()
    {
        Settings s;
        const Settings::Field *port = Settings::field(QLatin1String("portNum"));
        QVERIFY(port);
        QVERIFY(s.setValue(*port, 123));
        QCOMPARE(s.portNum, 123);
        QVERIFY(!s.setValue(*port, QStringLiteral("not a number")));
        QCOMPARE(s.portNum, 123);
        const Settings::Field *hours =
            Settings::field(QLatin1String("autoSwitchTimerHourForAutoProxy"));
        QVERIFY(s.setValue(*hours, 0.5));
        QCOMPARE(s.autoSwitchTimerHourForAutoProxy, 0.5);
        QVERIFY(!Settings::field(QLatin1String("noSuchSetting")));
    }
};

// QTEST_MAIN creates the application object and runs every private slot. The moc include is needed
// because the Q_OBJECT test class is declared in this source file.
QTEST_MAIN(TestController)
#include "tst_controller.moc"
