// The service data against the stand-in backend over HTTPS (test CA, verification on):
// configuration and update requests, their re-sends giving up, the update download, and
// the advert and partner images with their cache in "adv_image".
#include <QtTest>

#include <QDir>
#include <QImage>
#include <QSslConfiguration>

#include <memory>

#include "core/controller.h"
#include "logcapture.h"
#include "model/partnerinfo.h"
#include "model/updateinfo.h"
#include "service/httptransport.h"
#include "service/imagecache.h"
#include "service/updatedownload.h"
#include "servicestandin.h"
#include "standinbackend.h"
#include "testcerts.h"
#include "testenv.h"
#include "testtime.h"

namespace {

// Upper bound for each wait: used directly by waitFor, and through TestTime::ms in the QTRY checks
// and in QSignalSpy::wait.
constexpr int kWaitMs = 10000;

// A Controller whose account host is the TLS stand-in with the service-data endpoints.
struct WireFixture
{
    // The process-wide default TLS configuration is captured first so the destructor can put it
    // back. The test CA is installed before the backend listens and before the Controller exists,
    // so every transport the Controller builds already sees it.
    WireFixture() : tlsBefore(QSslConfiguration::defaultConfiguration())
    {
        // Trusted through the default configuration: the deployment's extra CA file would
        // make each transport read the whole system store.
        QSslConfiguration tls = tlsBefore;
        // setCaCertificates replaces the CA list, so by default the test CA is the only authority
        // trusted while the fixture lives.
        tls.setCaCertificates(QSslCertificate::fromPath(TestCerts::caFile()));
        QSslConfiguration::setDefaultConfiguration(tls);
        // The && stops at a failed setCertificate, so listen is not tried then; each test checks
        // ok before doing anything else.
        ok = backend.setCertificate(TestCerts::serverCert(), TestCerts::serverKey()) &&
             backend.listen();
        service = std::make_unique<ServiceStandin>(&backend);
        Deployment d = Deployment::defaults();
        d.accountHost = backend.baseUrl();
        c = std::make_unique<Controller>(AppEnvironment{env.programDir(), env.documentsDir(), d});
        // A ten-minute deadline keeps the transport's own time-out out of the way; resendsGiveUp
        // lowers it on purpose.
        c->transport()->setTimeoutPeriod(10 * 60 * 1000);
    }
    ~WireFixture()
    {
        // The Controller goes first, while the test CA is still the default; only then is the
        // earlier TLS configuration restored. The remaining members are destroyed afterwards, in
        // reverse order of declaration.
        c.reset();
        QSslConfiguration::setDefaultConfiguration(tlsBefore);
    }

    QString cacheFile(const char *path) const
    {
        return c->getConfigDir() + QStringLiteral("/adv_image/") +
               ImageCache::fileName(service->url(path));
    }
    QStringList cachedFiles() const
    {
        // Only regular files are counted. A cache directory that was never created yields an empty
        // list, so "nothing cached" passes either way.
        return QDir(c->getConfigDir() + QStringLiteral("/adv_image")).entryList(QDir::Files);
    }
    // Counts what the backend recorded for that path, so repeated fetches of one image show up as
    // a number.
    int imageGets(const char *path) const { return backend.requestsTo(QLatin1String(path)).size(); }
    // Image paths of the Controller's current partner list, in list order. The static_cast relies
    // on every entry being a PartnerInfo.
    QStringList partnerImages() const
    {
        QStringList images;
        for (QObject *o : c->getPartnerInfoList())
            images << static_cast<PartnerInfo *>(o)->getImagePath();
        return images;
    }

    // Declared first because the constructor's initializer reads the default configuration before
    // anything else is built.
    const QSslConfiguration tlsBefore;
    TestEnv env;
    StandinBackend backend;
    std::unique_ptr<ServiceStandin> service;
    std::unique_ptr<Controller> c;
    // Set by the constructor, false until the certificate and listen both succeed.
    bool ok = false;
};

// Runs the event loop in 10 ms slices until the spy holds count emissions or kWaitMs passes. The
// count is cumulative, so a second round of the same test waits for 2.
bool waitFor(QSignalSpy &spy, int count = 1)
{
    QElapsedTimer t;
    t.start();
    while (spy.size() < count && t.elapsed() < kWaitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return spy.size() >= count;
}

} // namespace

// A fresh WireFixture in each test gives it its own directories, backend and Controller. Each
// _data slot supplies the rows for the test of the same name.
class TestServiceDataWire : public QObject
{
    Q_OBJECT

private slots:
    void configuration();
    void updateCheck_data();
    void updateCheck();
    void resendsGiveUp_data();
    void resendsGiveUp();
    void updateDownload_data();
    void updateDownload();
    void updateDownloadLogsItsProgressInSteps();
    void secondDownloadLeavesTheFirstRunning();
    void advertImageIsCached_data();
    void advertImageIsCached();
    void imagesThatAreNotFetched_data();
    void imagesThatAreNotFetched();
    void brokenImageLeavesNoFile();
    void partners();
    void oneDownloadPerFile();
};

void TestServiceDataWire::configuration()
{
    WireFixture f;
    QVERIFY(f.ok);
    // With check_ip_url missing from the reply, the address set beforehand must survive getConfig
    // unchanged.
    f.service->config.remove(QStringLiteral("check_ip_url"));
    f.service->config.insert(QStringLiteral("effective_time"), 5400);
    f.c->setCheckIpUrl(QStringLiteral("https://old.kiv.test/ip"));
    QSignalSpy status(f.c.get(), &Controller::getConfigStatus);
    f.c->getConfig();
    QVERIFY(waitFor(status));
    // A successful configuration reply signals true with an empty text.
    QCOMPARE(status.first(), QVariantList({true, QString()}));
    QCOMPARE(f.c->getEffectiveTime(), 5400);
    // The test expects 45 here while the served effective_time is 5400.
    QCOMPARE(f.c->getCheckReturnIpTime(), 45);
    QCOMPARE(f.c->getCheckIpUrl(), QStringLiteral("https://old.kiv.test/ip"));
    QCOMPARE(f.c->getCountryCodeUrl(), QStringLiteral("https://www.kiv.test/locations"));
    QCOMPARE(f.c->getFlowPriceImageUrl(), QStringLiteral("https://www.kiv.test/flow.png"));
    // Exactly one configuration request goes out, so nothing was re-sent.
    QCOMPARE(f.backend.requestsTo(QStringLiteral("/api/config")).size(), 1);
}

void TestServiceDataWire::updateCheck_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QJsonValue>("force");
    QTest::addColumn<bool>("status");
    QTest::addColumn<bool>("forced");
    // Only the text "true" sets forced; a JSON boolean true does not. Code 0 gives a false status
    // and no forced update, even with the text.
    QTest::newRow("forced by text") << 1 << QJsonValue(QStringLiteral("true")) << true << true;
    QTest::newRow("boolean true") << 1 << QJsonValue(true) << true << false;
    QTest::newRow("code 0") << 0 << QJsonValue(QStringLiteral("true")) << false << false;
}

void TestServiceDataWire::updateCheck()
{
    QFETCH(int, code);
    QFETCH(QJsonValue, force);
    QFETCH(bool, status);
    WireFixture f;
    QVERIFY(f.ok);
    // UpdateInfo is a singleton shared across tests, so its flags are cleared before the check and
    // again at the end.
    UpdateInfo::getInstance()->setForceUpate(false);
    UpdateInfo::getInstance()->setIsNeedUpdate(false);
    f.service->updateCode = code;
    f.service->update = ServiceStandin::updateOffer(force);
    QSignalSpy answer(f.c.get(), &Controller::updateStatus);
    QSignalSpy timeout(f.c.get(), &Controller::updateTimeout);
    f.c->checkUpdate();
    QVERIFY(waitFor(answer));
    QCOMPARE(answer.first(), QVariantList({status, QString()}));
    // A reply that arrives in time must not also raise a time-out.
    QCOMPARE(timeout.size(), 0);
    QTEST(UpdateInfo::getInstance()->getForceUpate(), "forced");
    QCOMPARE(UpdateInfo::getInstance()->getIsNeedUpdate(), status);
    const RecordedRequest sent = f.backend.requestsTo(QStringLiteral("/api/check_update")).first();
    // The form fields must be exactly version and type, in that order.
    QCOMPARE(sent.fieldNames(), (QStringList{QStringLiteral("version"), QStringLiteral("type")}));
    QCOMPARE(sent.field(QStringLiteral("version")), QByteArray("210"));
    QCOMPARE(sent.field(QStringLiteral("type")), QByteArray("install"));
    UpdateInfo::getInstance()->setForceUpate(false);
    UpdateInfo::getInstance()->setIsNeedUpdate(false);
}

// The main window sends both again on every time-out; after the third failure in a row the
// status says false, so the start-up that waits for it goes on.
void TestServiceDataWire::resendsGiveUp_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("configuration") << QStringLiteral("/api/config");
    QTest::newRow("update check") << QStringLiteral("/api/check_update");
}

void TestServiceDataWire::resendsGiveUp()
{
    QFETCH(QString, path);
    WireFixture f;
    QVERIFY(f.ok);
    f.backend.setResponder(
        path, [](const RecordedRequest &) { return StandinAnswer::raw("unavailable", 503); });
    // Each request fails one way or the other: the stand-in's error status, or the short
    // deadline passing first.
    f.c->transport()->setTimeoutPeriod(50);
    // Picks which request is driven and which pair of signals is watched, according to the data
    // row.
    const bool config = path == QLatin1String("/api/config");
    Controller *c = f.c.get();
    // These connections stand in for the main window: each time-out re-sends the same request.
    QObject::connect(c, &Controller::getConfigTimeout, c, &Controller::getConfig);
    QObject::connect(c, &Controller::updateTimeout, c, &Controller::checkUpdate);
    // The signal is chosen at run time, so the spies are built from a QMetaMethod instead of a
    // member-function pointer.
    QSignalSpy status(c, config ? QMetaMethod::fromSignal(&Controller::getConfigStatus)
                                : QMetaMethod::fromSignal(&Controller::updateStatus));
    QSignalSpy timeouts(c, config ? QMetaMethod::fromSignal(&Controller::getConfigTimeout)
                                  : QMetaMethod::fromSignal(&Controller::updateTimeout));
    QSignalSpy posted(c->transport(), &HttpTransport::requestPosted);
    if (config)
        c->getConfig();
    else
        c->checkUpdate();
    QVERIFY(waitFor(status));
    QCOMPARE(status.first(), QVariantList({false, QString()}));
    // Three time-outs trigger three re-sends, giving four posts in all. After the fourth failure a
    // false status comes instead of another time-out.
    QCOMPARE(timeouts.size(), 3);
    QCOMPARE(posted.size(), 4);
}

void TestServiceDataWire::updateDownload_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("complete");
    // One path serves the whole update file, the other stops before the end.
    QTest::newRow("whole file") << QByteArray(ServiceStandin::kUpdateFile) << true;
    QTest::newRow("cut short") << QByteArray(ServiceStandin::kShortUpdateFile) << false;
}

void TestServiceDataWire::updateDownload()
{
    QFETCH(QByteArray, path);
    QFETCH(bool, complete);
    WireFixture f;
    QVERIFY(f.ok);
    // The downloaded update is expected in the config directory, under the Controller's update
    // file name.
    const QString target = f.c->getConfigDir() + QLatin1Char('/') + f.c->getUpdateFileName();
    QSignalSpy success(f.c.get(), &Controller::sendDownloadFileSuccess);
    QSignalSpy failed(f.c.get(), &Controller::downloadUpdateFileStatus);
    f.c->downloadUpdateFile(f.service->url(path.constData()));
    // The download counts as running as soon as downloadUpdateFile returns.
    QVERIFY(f.c->isDownloadRunning());
    QTRY_VERIFY_WITH_TIMEOUT(!f.c->isDownloadRunning(), TestTime::ms(kWaitMs));
    QCOMPARE(success.size(), complete ? 1 : 0);
    // Either end is told, once.
    QCOMPARE(failed.size(), complete ? 0 : 1);
    if (!complete)
        QCOMPARE(
            failed.first(),
            QVariantList({false, QStringLiteral("Update failed: the download is incomplete.")}));
    QCOMPARE(QFile::exists(target), complete);
    if (complete) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), ServiceStandin::updateBytes());
    }
    // Nothing of a failed download stays beside it.
    const QStringList left =
        QDir(f.c->getConfigDir())
            .entryList({f.c->getUpdateFileName() + QLatin1Char('*')}, QDir::Files);
    // A complete download leaves exactly the finished file; a cut-short one leaves nothing
    // matching.
    QCOMPARE(left.size(), complete ? 1 : 0);
}

// A large file reports its progress thousands of times; the log gets a line per tenth of
// it, or per MiB while its size is unknown.
void TestServiceDataWire::updateDownloadLogsItsProgressInSteps()
{
    // No network is involved: the progress handler is called by name through the meta-object.
    // invokeMethod returns false if no such invokable exists, and QVERIFY catches that.
    UpdateDownload download;
    QSignalSpy progress(&download, &UpdateDownload::progress);
    LogCapture log;
    // 1000 reports from 1000 up to 1000000 bytes, all with a known total of 1000000.
    for (qint64 received = 1000; received <= 1000000; received += 1000)
        QVERIFY(QMetaObject::invokeMethod(&download, "onDownloadProgress", Q_ARG(qint64, received),
                                          Q_ARG(qint64, 1000000)));
    // Every report is still signalled; only the log is stepped.
    QCOMPARE(progress.size(), 1000);
    QCOMPARE(log.count(QStringLiteral("onDownloadProgress:")), 11);
    QVERIFY(log.contains(QStringLiteral("onDownloadProgress: 1000000 : 1000000")));
    // The log is cleared so the next count covers only the unknown-size run.
    log.clear();
    // 5 MiB in 4096-byte steps is 1280 reports with a total of -1, and they are expected to give
    // six log lines.
    for (qint64 received = 4096; received <= 5 * 1024 * 1024; received += 4096)
        QVERIFY(QMetaObject::invokeMethod(&download, "onDownloadProgress", Q_ARG(qint64, received),
                                          Q_ARG(qint64, -1)));
    QCOMPARE(log.count(QStringLiteral("onDownloadProgress:")), 6);
}

// Update asked for again while a download runs starts nothing and reports no failure:
// the running download goes on, and its own end is the one told. Here nothing arrives,
// and the download ends after its stall time.
void TestServiceDataWire::secondDownloadLeavesTheFirstRunning()
{
    WireFixture f;
    QVERIFY(f.ok);
    // The reply is held back for ten minutes, so no data arrives and only the stall limit can end
    // the download.
    f.backend.setAnswer(QStringLiteral("/download/slow.bin"),
                        StandinAnswer::raw("late", 200).delayed(10 * 60 * 1000));
    // The stall limit must outlast the request's way to the stand-in (a TLS handshake of
    // a sanitized build on a loaded machine), or the download ends before anything is sent.
    const int stallMs = TestTime::ms(2000);
    f.c->updateDownload()->setStallTimeout(stallMs);
    QSignalSpy failed(f.c.get(), &Controller::downloadUpdateFileStatus);
    const QString url = f.backend.baseUrl() + QStringLiteral("/download/slow.bin");
    f.c->downloadUpdateFile(url);
    // The same URL asked for again at once must not start a second download or report a failure.
    f.c->downloadUpdateFile(url);
    QVERIFY(f.c->isDownloadRunning());
    QCOMPARE(failed.size(), 0);
    QTRY_VERIFY2_WITH_TIMEOUT(
        !f.backend.requestsTo(QStringLiteral("/download/slow.bin")).isEmpty() || !failed.isEmpty(),
        "the download request at the stand-in", TestTime::ms(kWaitMs));
    QVERIFY2(failed.isEmpty(), "the stall limit ran out before the request reached the stand-in");
    // QSignalSpy::wait runs the event loop until the stall failure is signalled.
    QVERIFY2(failed.wait(TestTime::ms(kWaitMs)), "the stalled download's status");
    // The message rounds the stall time up to whole seconds: 2000 ms gives 2, and 2500 ms would
    // give 3.
    QCOMPARE(failed.first(),
             QVariantList({false, QStringLiteral("Update failed: no data arrived for %1 seconds.")
                                      .arg((stallMs + 999) / 1000)}));
    QVERIFY(!f.c->isDownloadRunning());
    QCOMPARE(f.backend.requestsTo(QStringLiteral("/download/slow.bin")).size(), 1);
}

// The first reply shows the remote address and fetches the image; the next one shows the
// cached file. The position signalled is the reply's place.
void TestServiceDataWire::advertImageIsCached_data()
{
    QTest::addColumn<QString>("place");
    QTest::newRow("index") << QStringLiteral("index");
    QTest::newRow("lower_right") << QStringLiteral("lower_right");
    // Any place text, not only the known ones, is expected back unchanged.
    QTest::newRow("another place") << QStringLiteral("popup-7");
}

void TestServiceDataWire::advertImageIsCached()
{
    QFETCH(QString, place);
    WireFixture f;
    QVERIFY(f.ok);
    const QString img = f.service->url(ServiceStandin::kPng);
    f.service->adverts.insert(QStringLiteral("1"), ServiceStandin::advert(img, place));
    QSignalSpy status(f.c.get(), &Controller::checkActivitiesStatus);
    f.c->checkActivities(QStringLiteral("1"));
    QVERIFY(waitFor(status));
    // The first reply carries true, the remote image address, the place, the position asked for
    // and the advert's jump address.
    QCOMPARE(status.at(0), QVariantList({true, img, place, QStringLiteral("1"),
                                         QStringLiteral("https://www.kiv.test/offer")}));
    const QString file = f.cacheFile(ServiceStandin::kPng);
    // The cache file is written asynchronously, after the status has been signalled.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(file).isFile(), TestTime::ms(kWaitMs));
    // The pixel colour ties the file to the image served for this path; the png suffix is kept.
    QCOMPARE(QImage(file).pixelColor(5, 1), ServiceStandin::colourOf(ServiceStandin::kPng));
    QCOMPARE(QFileInfo(file).suffix(), QStringLiteral("png"));

    f.c->checkActivities(QStringLiteral("1"));
    QVERIFY(waitFor(status, 2));
    QCOMPARE(status.at(1).at(1).toString(), QUrl::fromLocalFile(file).toString());
    QCOMPARE(status.at(1).at(2).toString(), place);
    // Two replies, one image fetch.
    QCOMPARE(f.imageGets(ServiceStandin::kPng), 1);

    // A position without an advert: false and four empty texts.
    f.c->checkActivities(QStringLiteral("9"));
    QVERIFY(waitFor(status, 3));
    QCOMPARE(status.at(2), QVariantList({false, QString(), QString(), QString(), QString()}));
    // The advert request carries a user_type field, expected to be "3".
    QCOMPARE(f.backend.requestsTo(QStringLiteral("/api/advert"))
                 .last()
                 .field(QStringLiteral("user_type")),
             QByteArray("3"));
}

// Addresses that are not fetched: local ones are not shown at all, web addresses without
// an image suffix are shown from their address and never cached.
void TestServiceDataWire::imagesThatAreNotFetched_data()
{
    QTest::addColumn<QString>("img"); // "%1" is the stand-in's base address
    QTest::addColumn<bool>("shown");
    // Local file and qrc addresses end up empty; web addresses without an image suffix are shown
    // as they are; an empty address stays empty.
    QTest::newRow("file address") << QStringLiteral("file:///etc/hostname.png") << false;
    QTest::newRow("resource") << QStringLiteral("qrc:/image/adv.png") << false;
    QTest::newRow("ends in /") << QStringLiteral("%1/img/folder/") << true;
    QTest::newRow("no image suffix") << QStringLiteral("%1/img/picture") << true;
    QTest::newRow("empty") << QString() << false;
}

void TestServiceDataWire::imagesThatAreNotFetched()
{
    QFETCH(QString, img);
    QFETCH(bool, shown);
    WireFixture f;
    QVERIFY(f.ok);
    if (img.contains(QLatin1String("%1")))
        img = img.arg(f.backend.baseUrl());
    f.service->adverts.insert(QStringLiteral("1"),
                              ServiceStandin::advert(img, QStringLiteral("index")));
    f.service->partners = {ServiceStandin::partner(img, QStringLiteral("https://p.kiv.test"))};
    QSignalSpy advert(f.c.get(), &Controller::checkActivitiesStatus);
    QSignalSpy partner(f.c.get(), &Controller::getPartnerInfoStatus);
    // A second round would reveal a cached file if the first had written one; both rounds must
    // give the same text.
    for (int round = 1; round <= 2; ++round) {
        f.c->checkActivities(QStringLiteral("1"));
        f.c->getPartnerInfo();
        QVERIFY(waitFor(advert, round));
        QVERIFY(waitFor(partner, round));
        QCOMPARE(advert.last().at(0).toBool(), true);
        QCOMPARE(advert.last().at(1).toString(), shown ? img : QString());
        QCOMPARE(f.partnerImages(), QStringList{shown ? img : QString()});
    }
    QCOMPARE(f.service->imageRequests().size(), 0);
    QVERIFY(f.cachedFiles().isEmpty());
}

void TestServiceDataWire::brokenImageLeavesNoFile()
{
    WireFixture f;
    QVERIFY(f.ok);
    const QString img = f.service->url(ServiceStandin::kBroken);
    f.service->adverts.insert(QStringLiteral("1"),
                              ServiceStandin::advert(img, QStringLiteral("index")));
    QSignalSpy status(f.c.get(), &Controller::checkActivitiesStatus);
    f.c->checkActivities(QStringLiteral("1"));
    QVERIFY(waitFor(status));
    // The one failed fetch of the broken image is waited for before asking again.
    QTRY_COMPARE_WITH_TIMEOUT(f.imageGets(ServiceStandin::kBroken), 1, TestTime::ms(kWaitMs));
    // The next reply finds no copy, shows the address again and tries once more.
    f.c->checkActivities(QStringLiteral("1"));
    QVERIFY(waitFor(status, 2));
    // With no file written, the remote address is shown again.
    QCOMPARE(status.at(1).at(1).toString(), img);
    QTRY_COMPARE_WITH_TIMEOUT(f.imageGets(ServiceStandin::kBroken), 2, TestTime::ms(kWaitMs));
    // Neither fetch leaves a file behind.
    QVERIFY(f.cachedFiles().isEmpty());
}

void TestServiceDataWire::partners()
{
    WireFixture f;
    QVERIFY(f.ok);
    const QString a = f.service->url(ServiceStandin::kSameA);
    const QString b = f.service->url(ServiceStandin::kSameB);
    f.service->partners = {ServiceStandin::partner(a, QStringLiteral("https://a.kiv.test")),
                           ServiceStandin::partner(b, QStringLiteral("https://b.kiv.test"))};
    QSignalSpy status(f.c.get(), &Controller::getPartnerInfoStatus);
    f.c->getPartnerInfo();
    QVERIFY(waitFor(status));
    // The partner status carries only the success flag.
    QCOMPARE(status.first(), QVariantList{true});
    // On the first reply the list keeps reply order and shows the remote addresses.
    QCOMPARE(f.partnerImages(), (QStringList{a, b}));

    // One file name under two paths: two files, each with its own image.
    const QString fileA = f.cacheFile(ServiceStandin::kSameA);
    const QString fileB = f.cacheFile(ServiceStandin::kSameB);
    // The cache name must depend on the whole URL, because the two paths share a last segment.
    QVERIFY(fileA != fileB);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(fileA).isFile() && QFileInfo(fileB).isFile(),
                             TestTime::ms(kWaitMs));
    QCOMPARE(QImage(fileA).pixelColor(5, 1), ServiceStandin::colourOf(ServiceStandin::kSameA));
    QCOMPARE(QImage(fileB).pixelColor(5, 1), ServiceStandin::colourOf(ServiceStandin::kSameB));

    // The second reply replaces the list: its entries only, cached ones as files.
    const QString png = f.service->url(ServiceStandin::kPng);
    f.service->partners = {ServiceStandin::partner(b, QStringLiteral("https://b2.kiv.test")),
                           ServiceStandin::partner(png, QStringLiteral("https://c.kiv.test"))};
    f.c->getPartnerInfo();
    QVERIFY(waitFor(status, 2));
    // b is already cached, so it is shown as a file URL; png has not been fetched yet, so it is
    // shown from its address.
    QCOMPARE(f.partnerImages(), (QStringList{QUrl::fromLocalFile(fileB).toString(), png}));
    const QList<QObject *> list = f.c->getPartnerInfoList();
    // The jump address comes from the new reply, not from the earlier entry for b.
    QCOMPARE(static_cast<PartnerInfo *>(list.at(0))->getJumpUrl(),
             QStringLiteral("https://b2.kiv.test"));
    QTRY_COMPARE_WITH_TIMEOUT(f.imageGets(ServiceStandin::kPng), 1, TestTime::ms(kWaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(f.cacheFile(ServiceStandin::kPng)).isFile(),
                             TestTime::ms(kWaitMs));
    // b is not fetched again, because its cached file is reused.
    QCOMPARE(f.imageGets(ServiceStandin::kSameB), 1);

    // A failed reply leaves the list as it was.
    f.backend.queueAnswer(QStringLiteral("/api/get_partner_info"),
                          StandinAnswer::envelope(2, QStringLiteral("busy")));
    f.c->getPartnerInfo();
    QVERIFY(waitFor(status, 3));
    QCOMPARE(status.at(2), QVariantList{false});
    // Comparing the pointer lists shows the same objects are kept, not rebuilt.
    QCOMPARE(f.c->getPartnerInfoList(), list);

    // The image GETs are plain: none of the headers every service request carries.
    QList<QByteArray> common;
    // Names are lowercased so the comparison ignores the case of header names.
    for (const auto &h : commonHeaderList(CommonHeaders{}, 0))
        common << h.first.toLower();
    const QList<RecordedRequest> gets = f.service->imageRequests();
    // Three image GETs: a, b and png.
    QCOMPARE(gets.size(), 3);
    for (const RecordedRequest &r : gets) {
        QCOMPARE(r.method, QByteArray("GET"));
        for (const QByteArray &name : r.headerNames())
            QVERIFY2(!common.contains(name), name.constData());
    }
    const RecordedRequest partnerRequest =
        f.backend.requestsTo(QStringLiteral("/api/get_partner_info")).first();
    // The partner request does carry every common header, so the absence checked above means
    // something.
    for (const QByteArray &name : common)
        QVERIFY2(partnerRequest.headerNames().contains(name), name.constData());
}

// While one download for a file runs, asking again starts nothing.
void TestServiceDataWire::oneDownloadPerFile()
{
    WireFixture f;
    QVERIFY(f.ok);
    const QString img = f.service->url(ServiceStandin::kPng);
    const QString file = f.cacheFile(ServiceStandin::kPng);
    // saveImageFromUrl is called directly, not through a reply, so the cache directory is created
    // here first.
    QVERIFY(QDir().mkpath(QFileInfo(file).path()));
    f.c->saveImageFromUrl(img, file);
    // The second call comes while the first fetch of the same file is still running.
    f.c->saveImageFromUrl(img, file);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(file).isFile(), TestTime::ms(kWaitMs));
    QCOMPARE(f.imageGets(ServiceStandin::kPng), 1);
    // Once it has ended, another may start.
    QVERIFY(QFile::remove(file));
    f.c->saveImageFromUrl(img, file);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(file).isFile(), TestTime::ms(kWaitMs));
    QCOMPARE(f.imageGets(ServiceStandin::kPng), 2);
}

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestServiceDataWire)
#include "tst_servicedata_wire.moc"
