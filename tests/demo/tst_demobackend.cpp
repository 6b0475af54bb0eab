// The run command's demo backend as scripts/run.sh starts it: the stand-in program itself
// (a core application, no GUI platform), over HTTPS with the test CA, its check page over
// plain HTTP. What a person does in the demo must keep it answering, and every address it
// hands out must be one of its own on 127.0.0.1.
#include <QtTest>

#include <QCryptographicHash>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSslConfiguration>

#include <memory>

#include "core/base/deployment.h"
#include "storage/textcipher.h"
#include "testcerts.h"
#include "testports.h"
#include "testtime.h"

namespace {

// The full set of demo switches; switches() compares its words against this to decide whether it
// must start a second program.
const QString kAll = QStringLiteral("update,advert,banner,notice,partner,unverified");
// Sent as the username header on every request unless another user is given; favourites are kept
// per user.
const QByteArray kDemoUser = "demo@kiv.test";

// Holds what the tests need from a finished reply, so the reply itself can be deleted at once.
struct Reply
{
    QNetworkReply::NetworkError error = QNetworkReply::UnknownNetworkError;
    int status = 0;
    QByteArray body;
    // Gives an empty object when the body is not a JSON object, so later lookups give -1 through
    // toInt(-1) and do not crash.
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

// Every address in a reply: the string values holding "://" and the links inside them
// (notice bodies and update notes are HTML).
void collectUrls(const QJsonValue &value, QStringList *urls)
{
    // Walks objects and arrays recursively; only string leaves are searched for links.
    if (value.isObject()) {
        for (const QJsonValue &v : value.toObject())
            collectUrls(v, urls);
    } else if (value.isArray()) {
        for (const QJsonValue &v : value.toArray())
            collectUrls(v, urls);
    } else if (value.isString() && value.toString().contains(QLatin1String("://"))) {
        static const QRegularExpression link(QStringLiteral("[a-z][a-z0-9+.-]*://[^\"'<>\\s]+"));
        // Every match is appended, so a notice body holding two links adds two addresses.
        auto it = link.globalMatch(value.toString());
        while (it.hasNext())
            urls->append(it.next().captured(0));
    }
}

// The demo program on two ports of this test, with the given switches.
class DemoProgram
{
public:
    // Takes two ports in a row: the first for HTTPS, the next for the plain HTTP check page. When
    // no ports can be taken nothing starts and port stays 0, which each caller checks before using
    // the program.
    explicit DemoProgram(const QString &switches)
    {
        const int ports = TestPorts::take(2);
        if (ports <= 0)
            return;
        port = ports;
        checkPort = ports + 1;
        process.setProgram(QStringLiteral(KIV_STANDIN_BACKEND_PROGRAM));
        process.setArguments(
            {QStringLiteral("--port"), QString::number(port), QStringLiteral("--check-port"),
             QString::number(checkPort), QStringLiteral("--cert"), TestCerts::serverCert(),
             QStringLiteral("--key"), TestCerts::serverKey(), QStringLiteral("--demo"), switches});
        // Error output goes straight to the test's own error output; standard output stays
        // readable for ready().
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start();
    }
    // Kills the program and waits for it, so no process outlives the test object that started it.
    ~DemoProgram()
    {
        process.kill();
        process.waitForFinished(TestTime::ms(10000));
    }
    // Waits (on its output) until it says where it listens.
    bool ready()
    {
        // Output is collected over several reads, because the marker text may arrive split over
        // two chunks.
        QByteArray out;
        QElapsedTimer clock;
        clock.start();
        // Stops at the marker, after the time limit, or when the program has exited; an unknown
        // switch therefore gives false quickly and does not wait the full limit.
        while (!out.contains("check page") && clock.elapsed() < TestTime::ms(20000) &&
               process.state() != QProcess::NotRunning) {
            if (process.waitForReadyRead(TestTime::ms(1000)))
                out += process.readAllStandardOutput();
        }
        return out.contains("check page");
    }
    // The HTTPS address of the program, to which post() appends each path.
    QString base() const { return QStringLiteral("https://127.0.0.1:%1").arg(port); }

    QProcess process;
    int port = 0;
    int checkPort = 0;
};

} // namespace

class TestDemoBackend : public QObject
{
    Q_OBJECT

    std::unique_ptr<DemoProgram> m_demo;
    // One manager for all requests, so it keeps TLS connections open between tests until
    // cleanupTestCase clears them.
    QNetworkAccessManager m_nam;
    // The default TLS settings plus the test CA, set in initTestCase and attached to every
    // request.
    QSslConfiguration m_tls;

    // Waits up to 15 s for the reply, copies its error, status and body into a Reply, and deletes
    // the reply.
    Reply finish(QNetworkReply *reply)
    {
        // The spy is connected before the isFinished check, so a finished signal cannot slip in
        // between the two.
        QSignalSpy done(reply, &QNetworkReply::finished);
        if (!reply->isFinished())
            done.wait(TestTime::ms(15000));
        Reply r;
        r.error = reply->error();
        // Status stays 0 when the reply carries no HTTP status, for example after a failed
        // connection.
        r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        r.body = reply->readAll();
        delete reply;
        return r;
    }

    // Every request trusts the test CA and carries the user and a fixed union-id; favoritesStick
    // hashes the same union-id into its expected session id.
    QNetworkRequest request(const QString &url, const QByteArray &user = kDemoUser) const
    {
        QNetworkRequest req{QUrl(url)};
        req.setSslConfiguration(m_tls);
        req.setRawHeader("username", user);
        req.setRawHeader("union-id", "0123456789abcdef0123456789abcdef");
        return req;
    }

    Reply get(const QString &url) { return finish(m_nam.get(request(url))); }

    // A multipart POST as the client sends it, as the given user.
    Reply post(const QString &path, const QList<QPair<QString, QByteArray>> &fields = {},
               const QByteArray &user = kDemoUser)
    {
        // Each field becomes one form-data part named after the pair's first member.
        auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        for (const auto &field : fields) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"%1\"").arg(field.first));
            part.setBody(field.second);
            form->append(part);
        }
        // The address is built from m_demo, so posts go to whichever program m_demo holds at the
        // time, which switches() relies on.
        QNetworkReply *reply = m_nam.post(request(m_demo->base() + path, user), form);
        // Making the form a child of the reply means the delete in finish also frees the form.
        form->setParent(reply);
        return finish(reply);
    }

    // The favourites of the given user, or an empty array when ret_data is missing.
    QJsonArray favorites(const QByteArray &user = kDemoUser)
    {
        return post(QStringLiteral("/api/fetch_collect_ips"), {}, user)
            .json()
            .value(QStringLiteral("ret_data"))
            .toArray();
    }

    // The ip of each row, in the rows' order.
    static QStringList ipsOf(const QJsonArray &rows)
    {
        QStringList ips;
        for (const QJsonValue &row : rows)
            ips << row.toObject().value(QStringLiteral("ip")).toString();
        return ips;
    }

private slots:
    void initTestCase()
    {
        m_tls = QSslConfiguration::defaultConfiguration();
        m_tls.setCaCertificates(m_tls.caCertificates() +
                                QSslCertificate::fromPath(TestCerts::caFile()));
        // One program with every switch on serves all tests; only switches() and
        // unknownSwitchStopsTheStart start programs of their own.
        m_demo = std::make_unique<DemoProgram>(kAll);
        QVERIFY(m_demo->port > 0);
        QVERIFY(m_demo->ready());
    }

    void cleanupTestCase()
    {
        // Nothing of the TLS links outlives the test (the sanitizer's leak check).
        m_nam.clearAccessCache();
        // Runs the pending deferred deletions now, because no event loop runs after this to do it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Stops the shared program through the destructor of DemoProgram.
        m_demo.reset();
    }

    // Drawing the captcha once crashed the program: nothing answered afterwards.
    void captchaServedAgainAndAgain()
    {
        const QJsonObject captcha = post(QStringLiteral("/api/getCaptcha"))
                                        .json()
                                        .value(QStringLiteral("ret_data"))
                                        .toObject();
        const QString image = captcha.value(QStringLiteral("img")).toString();
        // The captcha image must come from the demo itself.
        QCOMPARE(QUrl(image).host(), QStringLiteral("127.0.0.1"));
        // Two fetches: the second shows that drawing the first one left the program alive.
        for (int i = 0; i < 2; ++i) {
            const Reply r = get(image);
            QCOMPARE(r.error, QNetworkReply::NoError);
            const QImage picture = QImage::fromData(r.body, "PNG");
            QVERIFY(!picture.isNull());
            QCOMPARE(picture.size(), QSize(120, 40));
            // Not a blank picture: the letters and stripes are drawn.
            QVERIFY(picture.pixel(0, 0) != picture.pixel(60, 20) ||
                    picture.pixel(30, 20) != picture.pixel(90, 20));
        }
        // After the drawing the process is still up and still answers a normal request with code
        // 0.
        QCOMPARE(m_demo->process.state(), QProcess::Running);
        QCOMPARE(post(QStringLiteral("/api/config")).json().value(QStringLiteral("code")).toInt(-1),
                 0);
    }

    // Every address the demo hands out is its own, on 127.0.0.1, and answers.
    void addressesAreItsOwn_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("fields"); // "name=value"
        QTest::addColumn<int>("minimum");        // addresses at least in the answer
        QTest::newRow("configuration") << "/api/config" << QStringList() << 7;
        QTest::newRow("sign-in") << "/api/login"
                                 << QStringList{QStringLiteral("username=demo@kiv.test"),
                                                QStringLiteral("password=demo-pass-2024")}
                                 << 2;
        QTest::newRow("update") << "/api/check_update"
                                << QStringList{QStringLiteral("version=210"),
                                               QStringLiteral("type=install")}
                                << 2;
        // With both advert switches the two places take turns.
        QTest::newRow("centre advert")
            << "/api/advert" << QStringList{QStringLiteral("pos=1")} << 2;
        QTest::newRow("corner advert")
            << "/api/advert" << QStringList{QStringLiteral("pos=1")} << 2;
        QTest::newRow("partners") << "/api/get_partner_info" << QStringList() << 4;
        QTest::newRow("notices") << "/api/bulletin" << QStringList() << 1;
    }

    void addressesAreItsOwn()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, fields);
        QFETCH(int, minimum);
        QList<QPair<QString, QByteArray>> form;
        // Splits at the first '=' only, so "a=b=c" gives the name "a" and the value "b=c".
        for (const QString &f : qAsConst(fields))
            form.append(
                {f.section(QLatin1Char('='), 0, 0), f.section(QLatin1Char('='), 1).toUtf8()});
        const QJsonObject answer = post(path, form).json();
        // The update check is the only path here that answers with code 1; every other path
        // answers 0.
        QCOMPARE(answer.value(QStringLiteral("code")).toInt(-1),
                 path == QLatin1String("/api/check_update") ? 1 : 0);
        QStringList urls;
        collectUrls(answer.value(QStringLiteral("ret_data")), &urls);
        QVERIFY2(urls.size() >= minimum, qPrintable(urls.join(QLatin1Char(' '))));
        for (const QString &address : qAsConst(urls)) {
            const QUrl url(address);
            QVERIFY2(url.host() == QLatin1String("127.0.0.1"), qPrintable(address));
            // An address on any port other than the program's two fails the test.
            QVERIFY2(url.port() == m_demo->port || url.port() == m_demo->checkPort,
                     qPrintable(address));
            const Reply r = get(address);
            // Every address found is fetched and must answer 200 without a network error.
            QVERIFY2(r.error == QNetworkReply::NoError && r.status == 200, qPrintable(address));
            // Addresses ending in .png must also decode as PNG images.
            if (address.endsWith(QLatin1String(".png")))
                QVERIFY2(!QImage::fromData(r.body, "PNG").isNull(), qPrintable(address));
        }
        if (path == QLatin1String("/api/config")) {
            // What the engine fetches through a bound port: plain HTTP, the exit as JSON.
            const QUrl check(answer.value(QStringLiteral("ret_data"))
                                 .toObject()
                                 .value(QStringLiteral("check_ip_url"))
                                 .toString());
            QCOMPARE(check.scheme(), QStringLiteral("http"));
            // The check page is the program's second port, the plain HTTP one.
            QCOMPARE(check.port(), m_demo->checkPort);
            QVERIFY(get(check.toString()).json().contains(QStringLiteral("query")));
        }
        if (path == QLatin1String("/api/check_update")) {
            // The whole file: the Update dialog's download runs to its end.
            const QString file = answer.value(QStringLiteral("ret_data"))
                                     .toObject()
                                     .value(QStringLiteral("down_url"))
                                     .toString();
            QCOMPARE(QUrl(file).scheme(), QStringLiteral("https"));
            // The body must be exactly 64 KiB, 65536 bytes.
            QCOMPARE(get(file).body.size(), 64 * 1024);
        }
    }

    // Favourites stay for the run, per user: added, fetched, given a remark, removed.
    void favoritesStick()
    {
        // The demo user starts with one offline favourite from another device.
        const QJsonArray seeded = favorites();
        QCOMPARE(seeded.size(), 1);
        QCOMPARE(seeded.at(0).toObject().value(QStringLiteral("status")).toString(),
                 QStringLiteral("Offline"));

        const QJsonArray lines =
            post(QStringLiteral("/v2/get_line_list"),
                 {{QStringLiteral("country"), "DE"}, {QStringLiteral("num"), "2"}})
                .json()
                .value(QStringLiteral("data"))
                .toArray();
        // Two lines for DE, the first of which becomes the new favourite.
        QCOMPARE(lines.size(), 2);
        const QJsonObject line = lines.at(0).toObject();
        // The line's serial and address as Latin-1 bytes for the form fields.
        const QByteArray sn = line.value(QStringLiteral("sn")).toString().toLatin1();
        const QByteArray ip = line.value(QStringLiteral("ip")).toString().toLatin1();
        const QList<QPair<QString, QByteArray>> which{{QStringLiteral("sn"), sn},
                                                      {QStringLiteral("ip"), ip}};
        QCOMPARE(post(QStringLiteral("/api/add_collect_ip"), which)
                     .json()
                     .value(QStringLiteral("code"))
                     .toInt(-1),
                 0);
        // Twice: still one row.
        post(QStringLiteral("/api/add_collect_ip"), which);
        // The seeded favourite stays first and the added one second; the checks below read the
        // added row as at(1).
        QJsonArray rows = favorites();
        QCOMPARE(ipsOf(rows), (QStringList{seeded.at(0)[QStringLiteral("ip")].toString(),
                                           QString::fromLatin1(ip)}));
        const QJsonObject added = rows.at(1).toObject();
        QCOMPARE(added.value(QStringLiteral("sn")).toString(), QString::fromLatin1(sn));
        QCOMPARE(added.value(QStringLiteral("status")).toString(), QStringLiteral("Online"));
        QCOMPARE(added.value(QStringLiteral("country")).toString(), QStringLiteral("DE"));
        QCOMPARE(added.value(QStringLiteral("server")), line.value(QStringLiteral("server")));
        // Bound from the device that added it: the line's own session id there.
        TextCipher cipher;
        // The expected session id is the hex MD5 of the decrypted serial followed by the union-id
        // that request() sends.
        cipher.setKey(Deployment::defaults().cipherKey.toLatin1());
        QCOMPARE(added.value(QStringLiteral("session_id")).toString().toLatin1(),
                 QCryptographicHash::hash(cipher.decrypt(sn) + "0123456789abcdef0123456789abcdef",
                                          QCryptographicHash::Md5)
                     .toHex());
        // Another user has favourites of their own.
        QCOMPARE(favorites("someone.else@kiv.test").size(), 0);

        // The remark is set on the row that has the same serial and address.
        post(QStringLiteral("/api/update_collect_ip"),
             which + QList<QPair<QString, QByteArray>>{{QStringLiteral("remark"), "office"}});
        QCOMPARE(favorites().at(1).toObject().value(QStringLiteral("remark")).toString(),
                 QStringLiteral("office"));

        QCOMPARE(post(QStringLiteral("/api/del_collect_ip"), which)
                     .json()
                     .value(QStringLiteral("code"))
                     .toInt(-1),
                 0);
        // Removing the added favourite leaves only the seeded one.
        QCOMPARE(ipsOf(favorites()), QStringList{seeded.at(0)[QStringLiteral("ip")].toString()});
        // The removal of the offline ones.
        post(QStringLiteral("/api/del_collect_ip"),
             {{QStringLiteral("sn"), seeded.at(0)[QStringLiteral("sn")].toString().toLatin1()},
              {QStringLiteral("ip"), seeded.at(0)[QStringLiteral("ip")].toString().toLatin1()}});
        QCOMPARE(favorites().size(), 0);
    }

    // The balances the client asks for after an exchange show the voucher's credit.
    void voucherCredits()
    {
        // Gives -1 when ip_num is missing, so the check on before also shows that the field is
        // present.
        auto balance = [this] {
            return post(QStringLiteral("/api/get_ip_balance"))
                .json()
                .value(QStringLiteral("ret_data"))
                .toObject()
                .value(QStringLiteral("ip_num"))
                .toInt(-1);
        };
        const int before = balance();
        QVERIFY(before >= 0);
        // A valid voucher answers code 1 and adds 50 to the balance.
        QCOMPARE(post(QStringLiteral("/user/exchange_ent_cdk_to_ip"),
                      {{QStringLiteral("cdk"), "CDK-7Q4M-99XZ"}})
                     .json()
                     .value(QStringLiteral("code"))
                     .toInt(),
                 1);
        QCOMPARE(balance(), before + 50);
        // An unknown voucher answers -1 and leaves the balance as it was.
        QCOMPARE(post(QStringLiteral("/user/exchange_ent_cdk_to_ip"),
                      {{QStringLiteral("cdk"), "CDK-WRONG"}})
                     .json()
                     .value(QStringLiteral("code"))
                     .toInt(),
                 -1);
        QCOMPARE(balance(), before + 50);
    }

    // Each switch offers its part; without switches the demo offers none of them.
    void switches_data()
    {
        QTest::addColumn<QString>("words");
        QTest::addColumn<bool>("on");
        QTest::newRow("all") << kAll << true;
        // An empty switch list turns every part off.
        QTest::newRow("none") << QString() << false;
    }

    void switches()
    {
        QFETCH(QString, words);
        QFETCH(bool, on);
        std::unique_ptr<DemoProgram> own;
        // For any list other than kAll a program of its own is started and swapped into m_demo, so
        // post() and base() reach it.
        if (words != kAll) {
            own = std::make_unique<DemoProgram>(words);
            QVERIFY(own->port > 0);
            QVERIFY(own->ready());
            std::swap(own, m_demo);
        }
        // Swaps the shared program back even when a failed check leaves the function early; own
        // then holds the temporary program, which is destroyed when the function ends.
        auto restore = qScopeGuard([&] {
            if (own)
                std::swap(own, m_demo);
        });
        // The expected codes go opposite ways: the update check answers 1 when on and 0 when off,
        // while the advert answers 0 when on and 1 when off.
        QCOMPARE(
            post(QStringLiteral("/api/check_update")).json().value(QStringLiteral("code")).toInt(),
            on ? 1 : 0);
        QCOMPARE(post(QStringLiteral("/api/advert"), {{QStringLiteral("pos"), "1"}})
                     .json()
                     .value(QStringLiteral("code"))
                     .toInt(),
                 on ? 0 : 1);
        QCOMPARE(post(QStringLiteral("/api/get_partner_info"))
                     .json()[QStringLiteral("ret_data")]
                     .toArray()
                     .isEmpty(),
                 !on);
        // True as soon as any notice is marked top.
        bool top = false;
        for (const QJsonValue &n :
             post(QStringLiteral("/api/bulletin")).json()[QStringLiteral("ret_data")].toArray())
            top = top || n.toObject().value(QStringLiteral("top")).toInt() == 1;
        QCOMPARE(top, on);
        // Before verification msg is false with the switches on, and true with them off.
        QCOMPARE(post(QStringLiteral("/api/get_static_line"))
                     .json()
                     .value(QStringLiteral("msg"))
                     .toBool(),
                 !on);
        if (on) {
            // Visiting the verification page (the deployment's site + its path) verifies.
            QCOMPARE(
                get(m_demo->base() + QStringLiteral("/page/site/center/identity-verification.html"))
                    .status,
                200);
            // After the page visit the same request reports true.
            QCOMPARE(post(QStringLiteral("/api/get_static_line"))
                         .json()
                         .value(QStringLiteral("msg"))
                         .toBool(),
                     true);
        }
    }

    void unknownSwitchStopsTheStart()
    {
        // "adverts" is not one of kAll's words, so the program must refuse to start.
        DemoProgram demo(QStringLiteral("update,adverts"));
        // Waits up to 30 s for the program to end by itself; the destructor then only cleans up a
        // process that has already exited.
        QVERIFY(demo.process.waitForFinished(TestTime::ms(30000)));
        // Exit code 2 marks the refused start.
        QCOMPARE(demo.process.exitCode(), 2);
    }
};

// Builds a main function that needs no GUI platform, since the tests only use the network and
// images.
QTEST_GUILESS_MAIN(TestDemoBackend)
#include "tst_demobackend.moc"
