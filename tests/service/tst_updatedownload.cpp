#include <QtTest>

#include <QDir>

#include "core/controller.h"
#include "logcapture.h"
#include "service/httptransport.h"
#include "service/updatedownload.h"
#include "standinbackend.h"
#include "storage/savefile.h"
#include "testcerts.h"
#include "testenv.h"
#include "testtime.h"

namespace {

// How long a test waits for a download to end (on a loaded machine under the sanitizers).
constexpr int kWaitMs = 20000;

struct Fixture
{
    Fixture()
    {
        ok = backend.setCertificate(TestCerts::serverCert(), TestCerts::serverKey()) &&
             backend.listen();
        Deployment d = Deployment::defaults();
        d.accountHost = backend.baseUrl();
        d.extraCaFile = TestCerts::caFile();
        controller =
            std::make_unique<Controller>(AppEnvironment{env.programDir(), env.documentsDir(), d});
    }
    QString target() const
    {
        return controller->getConfigDir() + QLatin1Char('/') + controller->getUpdateFileName();
    }
    // Every file of the configuration folder that belongs to the download.
    QStringList downloadFiles() const
    {
        return QDir(controller->getConfigDir())
            .entryList({controller->getUpdateFileName() + QLatin1Char('*')}, QDir::Files);
    }

    TestEnv env;
    StandinBackend backend;
    bool ok = false;
    std::unique_ptr<Controller> controller;
};

QByteArray payload(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 131 + 7) & 0xff);
    return data;
}

} // namespace

class TestUpdateDownload : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void completeFileIsKeptAndReported();
    void failedDownloadsKeepNothing_data();
    void failedDownloadsKeepNothing();
    void onlyHttpsIsFetched_data();
    void onlyHttpsIsFetched();
    void secondDownloadIsRefused();
};

void TestUpdateDownload::initTestCase()
{
    // The spies below read the reason of a failure.
    qRegisterMetaType<UpdateDownload::Failure>();
}

void TestUpdateDownload::completeFileIsKeptAndReported()
{
    Fixture f;
    QVERIFY(f.ok);
    const QByteArray data = payload(300 * 1024);
    f.backend.setAnswer(QStringLiteral("/files/update.exe"),
                        StandinAnswer::raw(data, 200, "application/octet-stream"));
    QSignalSpy success(f.controller.get(), &Controller::sendDownloadFileSuccess);
    QSignalSpy progress(f.controller.get(), &Controller::sendDownloadUpdatePraProgress);
    LogCapture log;

    f.controller->httpRequestFile(f.backend.baseUrl() + QStringLiteral("/files/update.exe"));
    QVERIFY(success.wait(TestTime::ms(kWaitMs)));
    QCOMPARE(success.count(), 1);
    QVERIFY(!f.controller->isDownloadRunning());
    bool read = false;
    QCOMPARE(SaveFile::read(f.target(), 1 << 24, &read), data);
    QVERIFY(read);
    QCOMPARE(f.downloadFiles(), QStringList{f.controller->getUpdateFileName()});
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last().at(0).toInt(), data.size());
    QCOMPARE(progress.last().at(1).toInt(), data.size());
    QCOMPARE(f.controller->getDownloadFileSize(), data.size());
    QVERIFY(log.contains(QStringLiteral("httpRequestFile----->")));
    QVERIFY(log.contains(QStringLiteral("onDownloadProgress:")));
    // The download carries none of the common headers.
    const RecordedRequest r = f.backend.requests().at(0);
    QCOMPARE(r.method, QByteArray("GET"));
    QVERIFY(!r.headerNames().contains("session-id"));
    QVERIFY(!r.headerNames().contains("union-id"));
}

void TestUpdateDownload::failedDownloadsKeepNothing_data()
{
    QTest::addColumn<int>("kind");
    // The HTTP status of a whole body of the announced length (kind 4).
    QTest::addColumn<int>("status");
    QTest::newRow("chunked without a length") << 0 << 200;
    QTest::newRow("404") << 1 << 404;
    QTest::newRow("cut connection") << 2 << 200;
    QTest::newRow("empty body") << 3 << 200;
    // Qt 5.15 follows no redirect: the page of a redirect, or one part of the file, arrives
    // whole and with its own length, and only the status tells it from the update.
    QTest::newRow("301") << 4 << 301;
    QTest::newRow("302") << 4 << 302;
    QTest::newRow("206 partial content") << 4 << 206;
    QTest::newRow("500 with a body") << 4 << 500;
    // One byte now and then: never a stall, and it would never end.
    QTest::newRow("trickle") << 5 << 200;
}

void TestUpdateDownload::failedDownloadsKeepNothing()
{
    QFETCH(int, kind);
    QFETCH(int, status);
    Fixture f;
    QVERIFY(f.ok);
    const QByteArray data = payload(200 * 1024);
    StandinAnswer answer = StandinAnswer::raw(data, status, "application/octet-stream");
    if (kind == 0)
        answer.chunked = true;
    else if (kind == 1)
        answer = StandinAnswer::raw("not here", 404);
    else if (kind == 2)
        answer = StandinAnswer::cut(64 * 1024, data);
    else if (kind == 3)
        answer = StandinAnswer::raw(QByteArray(), 200, "application/octet-stream");
    else if (kind == 5)
        answer = StandinAnswer::trickle(20, data);
    f.backend.setAnswer(QStringLiteral("/u.exe"), answer);
    // A window far shorter than the whole file takes at that pace.
    if (kind == 5)
        f.controller->updateDownload()->setRateWindow(TestTime::ms(500));
    // An update file left by an earlier run is not what this download produced.
    QVERIFY(SaveFile::write(f.target(), "old file"));
    QSignalSpy success(f.controller.get(), &Controller::sendDownloadFileSuccess);
    LogCapture log;

    f.controller->httpRequestFile(f.backend.baseUrl() + QStringLiteral("/u.exe"));
    QVERIFY(f.controller->isDownloadRunning());
    auto *download = f.controller->findChild<UpdateDownload *>();
    QVERIFY(download);
    QSignalSpy failed(download, &UpdateDownload::failed);
    QVERIFY(failed.wait(TestTime::ms(kWaitMs)));
    QVERIFY(!f.controller->isDownloadRunning());
    QCOMPARE(success.count(), 0);
    QCOMPARE(failed.count(), 1);
    if (kind == 4)
        QVERIFY(log.contains(QStringLiteral("HTTP status %1").arg(status)));
    QCOMPARE(failed.first().at(0).value<UpdateDownload::Failure>() ==
                 UpdateDownload::Failure::TooSlow,
             kind == 5);
    QCOMPARE(SaveFile::read(f.target(), 1 << 20), QByteArray("old file"));
    QCOMPARE(f.downloadFiles(), QStringList{f.controller->getUpdateFileName()});
}

void TestUpdateDownload::onlyHttpsIsFetched_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("http") << "http://127.0.0.1:%1/u.exe";
    QTest::newRow("file") << "file:///etc/hostname";
    QTest::newRow("no host") << "https:///u.exe";
    QTest::newRow("garbage") << "::not a url::";
}

void TestUpdateDownload::onlyHttpsIsFetched()
{
    QFETCH(QString, url);
    Fixture f;
    QVERIFY(f.ok);
    StandinBackend plain;
    QVERIFY(plain.listen());
    plain.setAnswer(QStringLiteral("/u.exe"), StandinAnswer::raw(payload(1000)));
    QSignalSpy success(f.controller.get(), &Controller::sendDownloadFileSuccess);

    LogCapture log;
    f.controller->httpRequestFile(url.contains(QLatin1String("%1")) ? url.arg(plain.port()) : url);
    // Refused before any transfer was made.
    QVERIFY(!f.controller->isDownloadRunning());
    QVERIFY(f.controller->findChildren<QNetworkReply *>().isEmpty());
    QVERIFY(log.contains(QStringLiteral("update download refused, not https")));
    QVERIFY(f.downloadFiles().isEmpty());

    // An https download afterwards goes through, and the plain server still saw nothing.
    const QByteArray data = payload(1000);
    f.backend.setAnswer(QStringLiteral("/u.exe"),
                        StandinAnswer::raw(data, 200, "application/octet-stream"));
    f.controller->httpRequestFile(f.backend.baseUrl() + QStringLiteral("/u.exe"));
    QVERIFY(success.wait(TestTime::ms(kWaitMs)));
    QCOMPARE(success.count(), 1);
    QCOMPARE(SaveFile::read(f.target(), 1 << 20), data);
    QVERIFY(plain.requests().isEmpty());
}

void TestUpdateDownload::secondDownloadIsRefused()
{
    Fixture f;
    QVERIFY(f.ok);
    const QByteArray data = payload(50 * 1024);
    f.backend.setAnswer(QStringLiteral("/a.exe"),
                        StandinAnswer::raw(data, 200, "application/octet-stream").delayed(300));
    f.backend.setAnswer(QStringLiteral("/b.exe"), StandinAnswer::raw(payload(10)));
    QSignalSpy success(f.controller.get(), &Controller::sendDownloadFileSuccess);

    LogCapture log;
    f.controller->httpRequestFile(f.backend.baseUrl() + QStringLiteral("/a.exe"));
    f.controller->httpRequestFile(f.backend.baseUrl() + QStringLiteral("/b.exe"));
    // The second is refused at once: the first download's transfer is the only one.
    QVERIFY(log.contains(QStringLiteral("an update download is already running")));
    QCOMPARE(f.controller->findChildren<QNetworkReply *>().size(), 1);
    QVERIFY(success.wait(TestTime::ms(kWaitMs)));
    QCOMPARE(success.count(), 1);
    QCOMPARE(SaveFile::read(f.target(), 1 << 20), data);

    // Once it is over, the next download runs: the server saw the first and this one, never
    // the refused one.
    const QByteArray next = payload(2000);
    f.backend.setAnswer(QStringLiteral("/c.exe"),
                        StandinAnswer::raw(next, 200, "application/octet-stream"));
    f.controller->httpRequestFile(f.backend.baseUrl() + QStringLiteral("/c.exe"));
    QVERIFY(success.wait(TestTime::ms(kWaitMs)));
    QCOMPARE(SaveFile::read(f.target(), 1 << 20), next);
    QStringList paths;
    for (const RecordedRequest &r : f.backend.requests())
        paths << r.path;
    QCOMPARE(paths, (QStringList{QStringLiteral("/a.exe"), QStringLiteral("/c.exe")}));
}

QTEST_MAIN(TestUpdateDownload)
#include "tst_updatedownload.moc"
