// The interface's language through the Controller: the language at start from the stored
// choice or the system's language, the switch with its catalogue, tag and fallback to
// English, the signals in order, and the "language" header of the next request; and, over
// fixture catalogues, one catalogue at a time with a missing one showing English.
#include <QtTest>

#include <QSslConfiguration>
#include <QTemporaryDir>

#include <memory>

#include "core/controller.h"
#include "core/languagecontrol.h"
#include "service/httptransport.h"
#include "standinbackend.h"
#include "testcerts.h"
#include "testenv.h"
#include "teststate.h"

namespace {

// Copies the test environment and replaces only the system locale, so the Controller starts as if
// the system used that language.
AppEnvironment environmentOf(const TestEnv &env, const QLocale &locale)
{
    AppEnvironment app = env.appEnvironment();
    app.systemLocale = locale;
    return app;
}

// Translates "Show" in the "main" context through whatever catalogue the application has
// installed, so the text shows which catalogue is active.
QString show()
{
    return QCoreApplication::translate("main", "Show");
}

} // namespace

class TestLanguages : public QObject
{
    Q_OBJECT

private slots:
    void startLanguage_data();
    void startLanguage();
    void changeLanguage_data();
    void changeLanguage();
    void signalsInOrder_data();
    void signalsInOrder();
    void oneCatalogueAtATime_data();
    void oneCatalogueAtATime();
    void requestsCarryTheTag_data();
    void requestsCarryTheTag();
};

// getLocalLanguage: the stored choice as it is; without one the system's language, any
// script and country of it; nothing for a language outside the table.
void TestLanguages::startLanguage_data()
{
    // The expected indexes follow the language table: 0 English, 1 Chinese, 2 Indonesian, 3
    // Russian, 4 German, 5 Korean, 6 French, 7 Spanish. A stored value of -1 means no choice is
    // stored.
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<int>("stored");
    // raised holds every value sendDefaultLanguage carried. An empty list means the signal was not
    // raised, as for Japanese and the C locale.
    QTest::addColumn<QList<int>>("raised");
    const auto chinese = [](QLocale::Script script, QLocale::Country country) {
        return QLocale(QLocale::Chinese, script, country);
    };
    QTest::newRow("fresh, English")
        << QLocale(QLocale::English, QLocale::UnitedStates) << -1 << QList<int>{0};
    // Simplified and traditional Chinese, from any country, map to the one Chinese entry, 1.
    QTest::newRow("fresh, Chinese, simplified")
        << chinese(QLocale::SimplifiedChineseScript, QLocale::China) << -1 << QList<int>{1};
    QTest::newRow("fresh, Chinese, traditional (Hong Kong)")
        << chinese(QLocale::TraditionalChineseScript, QLocale::HongKong) << -1 << QList<int>{1};
    QTest::newRow("fresh, Chinese, traditional (Taiwan)")
        << chinese(QLocale::TraditionalChineseScript, QLocale::Taiwan) << -1 << QList<int>{1};
    QTest::newRow("fresh, Indonesian") << QLocale(QLocale::Indonesian) << -1 << QList<int>{2};
    QTest::newRow("fresh, Russian") << QLocale(QLocale::Russian) << -1 << QList<int>{3};
    QTest::newRow("fresh, German")
        << QLocale(QLocale::German, QLocale::Germany) << -1 << QList<int>{4};
    QTest::newRow("fresh, Korean") << QLocale(QLocale::Korean) << -1 << QList<int>{5};
    QTest::newRow("fresh, French") << QLocale(QLocale::French) << -1 << QList<int>{6};
    QTest::newRow("fresh, Spanish") << QLocale(QLocale::Spanish) << -1 << QList<int>{7};
    QTest::newRow("fresh, Japanese (not offered)")
        << QLocale(QLocale::Japanese) << -1 << QList<int>{};
    QTest::newRow("fresh, C locale (not offered)") << QLocale::c() << -1 << QList<int>{};
    // A stored choice wins over the system's language, even when the system's language is offered
    // too.
    QTest::newRow("stored Chinese, German system")
        << QLocale(QLocale::German) << 1 << QList<int>{1};
    QTest::newRow("stored English, Chinese system")
        << chinese(QLocale::SimplifiedChineseScript, QLocale::China) << 0 << QList<int>{0};
    QTest::newRow("stored German, English system")
        << QLocale(QLocale::English) << 4 << QList<int>{4};
}

void TestLanguages::startLanguage()
{
    QFETCH(QLocale, locale);
    QFETCH(int, stored);
    QFETCH(QList<int>, raised);
    TestEnv env;
    Controller c(environmentOf(env, locale));
    // The stored choice is set before getLocalLanguage, so -1 gives the fresh case.
    c.setUseLanguage(stored);
    QSignalSpy spy(&c, &Controller::sendDefaultLanguage);
    QSignalSpy changed(&c, &Controller::languageChanged);
    c.getLocalLanguage();
    QList<int> seen;
    for (const QList<QVariant> &args : spy)
        seen << args.at(0).toInt();
    QCOMPARE(seen, raised);
    // Announcing switches nothing: the main window's handler does.
    QCOMPARE(changed.size(), 0);
    // getLocalLanguage only announces a language. It stores nothing, so the stored value is
    // unchanged.
    QCOMPARE(c.getUseLanguage(), stored);
}

// changeLanguage with the program's catalogues. A language without a catalogue and an
// index outside the table show English everywhere (the catalogue, the tag, the texts the
// program builds in two variants) and keep the earlier choice.
void TestLanguages::changeLanguage_data()
{
    // before lists the switches made first; useLanguage is the stored choice afterwards,
    // currentLanguage the language shown and tag its request tag.
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("useLanguage");
    QTest::addColumn<int>("currentLanguage");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("englishPortRange");
    const QString en = QStringLiteral("Show");
    const QString zh = QString::fromUtf8("展示");
    QTest::newRow("English") << QList<int>{} << 0 << 0 << 0 << "en" << en << true;
    QTest::newRow("Chinese") << QList<int>{} << 1 << 1 << 1 << "zh_hk" << zh << false;
    QTest::newRow("Chinese then English") << QList<int>{1} << 0 << 0 << 0 << "en" << en << true;
    // German has no catalogue: English is shown with the tag "en", and the stored choice stays -1
    // because none came before.
    QTest::newRow("German, fresh") << QList<int>{} << 4 << -1 << 0 << "en" << en << true;
    // After Chinese, a failed switch to German still shows English, yet the stored choice keeps 1.
    QTest::newRow("German after Chinese") << QList<int>{1} << 4 << 1 << 0 << "en" << en << true;
    QTest::newRow("Spanish after Chinese") << QList<int>{1} << 7 << 1 << 0 << "en" << en << true;
    QTest::newRow("9 after Chinese") << QList<int>{1} << 9 << 1 << 0 << "en" << en << true;
    // -1 is outside the table and is treated like a language without a catalogue.
    QTest::newRow("-1, fresh") << QList<int>{} << -1 << -1 << 0 << "en" << en << true;
}

void TestLanguages::changeLanguage()
{
    QFETCH(QList<int>, before);
    QFETCH(int, index);
    QFETCH(int, useLanguage);
    QFETCH(int, currentLanguage);
    QFETCH(QString, tag);
    QFETCH(QString, shown);
    QFETCH(bool, englishPortRange);
    TestEnv env;
    {
        // The Controller lives in this block, so it is destroyed before the check after the block.
        Controller c(env.appEnvironment());
        for (int earlier : before)
            c.changeLanguage(earlier);
        c.changeLanguage(index);
        QCOMPARE(c.getUseLanguage(), useLanguage);
        QCOMPARE(c.getCurrentLanguage(), currentLanguage);
        QCOMPARE(c.getLanguage(), tag);
        QCOMPARE(show(), shown);
        // A second message checks that the whole catalogue is switched, not just "Show".
        QCOMPARE(QCoreApplication::translate("main", "Status: Stop"),
                 currentLanguage == 0 ? QStringLiteral("Status: Stop")
                                      : QString::fromUtf8("狀態：停止"));
        // The port-range text is built by the program in two variants, and only the English one
        // begins with this word.
        QCOMPARE(c.getPortRange().startsWith(QLatin1String("Forword ")), englishPortRange);
    }
    // The catalogue leaves with its owner.
    QCOMPARE(show(), QStringLiteral("Show"));
}

// languageChanged first, then localTranStatus with the engine's flag, also after a
// fallback to English.
void TestLanguages::signalsInOrder_data()
{
    // isStart is the engine's running flag, which localTranStatus must echo after the switch.
    QTest::addColumn<bool>("isStart");
    QTest::addColumn<int>("index");
    QTest::newRow("English, stopped") << false << 0;
    QTest::newRow("Chinese, running") << true << 1;
    QTest::newRow("German, stopped") << false << 4;
}

void TestLanguages::signalsInOrder()
{
    QFETCH(bool, isStart);
    QFETCH(int, index);
    TestEnv env;
    Controller c(env.appEnvironment());
    // The flag is set before the signals are connected, so setting it adds nothing to seen.
    c.setIsStart(isStart);
    QStringList seen;
    // Both lambdas run in this thread during changeLanguage, so seen is complete when it returns.
    connect(&c, &Controller::languageChanged, this,
            [&] { seen << QStringLiteral("languageChanged"); });
    connect(&c, &Controller::localTranStatus, this, [&](bool status) {
        seen << QStringLiteral("localTranStatus %1").arg(QLatin1String(status ? "true" : "false"));
    });
    c.changeLanguage(index);
    QCOMPARE(
        seen,
        (QStringList{
            QStringLiteral("languageChanged"),
            QStringLiteral("localTranStatus %1").arg(QLatin1String(isStart ? "true" : "false"))}));
}

// One catalogue at a time: after Chinese, an English catalogue that lacks a message shows
// that message's source text, not the Chinese one. A missing catalogue shows English.
void TestLanguages::oneCatalogueAtATime_data()
{
    // Each case copies only the named fixture catalogues into a fresh folder; a name left out
    // means that language has no catalogue.
    QTest::addColumn<QStringList>("catalogues");
    QTest::addColumn<QList<int>>("switches");
    QTest::addColumn<int>("currentLanguage");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<int>("useLanguage");
    QTest::addColumn<QString>("showText");
    QTest::addColumn<QString>("quitText");
    const QStringList both{QStringLiteral("os_language_English.qm"),
                           QStringLiteral("os_language_ChineseTraditional.qm")};
    const QStringList englishOnly{QStringLiteral("os_language_English.qm")};
    const QString show = QStringLiteral("Show");
    const QString quit = QStringLiteral("Quit");
    QTest::newRow("Chinese") << both << QList<int>{1} << 1 << "zh_hk" << 1
                             << QString::fromUtf8("展示") << QString::fromUtf8("退出");
    QTest::newRow("Chinese then English lacking Quit")
        << both << QList<int>{1, 0} << 0 << "en" << 0 << show << quit;
    // German fails, English is shown, and the stored choice stays at the earlier 1.
    QTest::newRow("Chinese then German")
        << both << QList<int>{1, 4} << 0 << "en" << 1 << show << quit;
    // Without the Chinese catalogue the switch fails, and with no earlier choice nothing is
    // stored, so the value stays -1.
    QTest::newRow("Chinese catalogue missing")
        << englishOnly << QList<int>{1} << 0 << "en" << -1 << show << quit;
    QTest::newRow("no catalogue, Chinese")
        << QStringList{} << QList<int>{1} << 0 << "en" << -1 << show << quit;
    // English is stored as 0 even with no catalogue at all, and the texts are then the source
    // texts.
    QTest::newRow("no catalogue, Chinese then English")
        << QStringList{} << QList<int>{1, 0} << 0 << "en" << 0 << show << quit;
}

void TestLanguages::oneCatalogueAtATime()
{
    QFETCH(QStringList, catalogues);
    QFETCH(QList<int>, switches);
    QFETCH(int, currentLanguage);
    QFETCH(QString, tag);
    QFETCH(int, useLanguage);
    QFETCH(QString, showText);
    QFETCH(QString, quitText);
    // The folder and its copies are removed when dir leaves scope at the end of the case.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const QString &name : catalogues)
        QVERIFY(QFile::copy(QStringLiteral(KIV_FIXTURE_LANGUAGES "/") + name, dir.filePath(name)));
    TestEnv env;
    // TestState holds the environment, settings and engine that LanguageControl writes to; the
    // results are read back from there.
    TestState state(env.appEnvironment());
    LanguageControl languages(state.environment, state.settings, state.engine);
    // The catalogue folder must be set before the first switch, or the program's own catalogues
    // would be loaded.
    languages.setCatalogueDir(dir.path());
    for (int index : switches)
        languages.changeLanguage(index);
    QCOMPARE(state.environment.currentLanguage, currentLanguage);
    QCOMPARE(state.environment.language, tag);
    QCOMPARE(state.settings.useLanguage, useLanguage);
    QCOMPARE(show(), showText);
    QCOMPARE(QCoreApplication::translate("main", "Quit"), quitText);
}

// Every request after a switch carries the tag of the language shown, over HTTPS to the
// stand-in backend.
void TestLanguages::requestsCarryTheTag_data()
{
    QTest::addColumn<QList<int>>("switches");
    QTest::addColumn<QByteArray>("header");
    QTest::newRow("none yet") << QList<int>{} << QByteArray("en");
    QTest::newRow("Chinese") << QList<int>{1} << QByteArray("zh_hk");
    QTest::newRow("Chinese then German") << QList<int>{1, 4} << QByteArray("en");
}

void TestLanguages::requestsCarryTheTag()
{
    QFETCH(QList<int>, switches);
    QFETCH(QByteArray, header);
    // The default TLS configuration is global to the process, so it is saved here and restored at
    // the end for later tests.
    const QSslConfiguration tlsBefore = QSslConfiguration::defaultConfiguration();
    QSslConfiguration tls = tlsBefore;
    tls.setCaCertificates(QSslCertificate::fromPath(TestCerts::caFile()));
    QSslConfiguration::setDefaultConfiguration(tls);
    StandinBackend backend;
    QVERIFY(backend.setCertificate(TestCerts::serverCert(), TestCerts::serverKey()));
    QVERIFY(backend.listen());
    TestEnv env;
    AppEnvironment app = env.appEnvironment();
    app.deployment.accountHost = backend.baseUrl();
    {
        Controller c(app);
        for (int index : switches)
            c.changeLanguage(index);
        c.getConfig();
        // The first request is awaited before the header is read; without the wait the list could
        // still be empty.
        QVERIFY(backend.waitForRequests(1));
        QCOMPARE(backend.requests().first().header("language"), header);
    }
    // The default is restored only after the Controller's block has ended, so the Controller is
    // gone first.
    QSslConfiguration::setDefaultConfiguration(tlsBefore);
}

QTEST_MAIN(TestLanguages)
#include "tst_languages.moc"
