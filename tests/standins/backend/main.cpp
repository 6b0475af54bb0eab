// The stand-in backend as a program, for trying the client by hand on this machine:
//   kiv-standin-backend --cert server.pem --key server.key [--port 18443] [--cipher-key K]
// It listens on 127.0.0.1 only and accepts the demo account of the README.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QTextStream>

#include "accountstandin.h"
#include "core/deployment.h"
#include "democatalogue.h"
#include "servicestandin.h"
#include "standinbackend.h"

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in of the service's backend"));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("TCP port"),
                                  QStringLiteral("port"), QStringLiteral("18443"));
    const QCommandLineOption cert(QStringLiteral("cert"), QStringLiteral("PEM certificate"),
                                  QStringLiteral("file"));
    const QCommandLineOption key(QStringLiteral("key"), QStringLiteral("PEM private key"),
                                 QStringLiteral("file"));
    const QCommandLineOption cipherKey(QStringLiteral("cipher-key"),
                                       QStringLiteral("token key (default: the test key)"),
                                       QStringLiteral("key"), Deployment::defaults().cipherKey);
    parser.addOptions({port, cert, key, cipherKey});
    parser.process(app);

    StandinBackend backend;
    backend.setCipherKey(parser.value(cipherKey).toLatin1());
    if (parser.isSet(cert) && !backend.setCertificate(parser.value(cert), parser.value(key))) {
        QTextStream(stderr) << "cannot read the certificate or key\n";
        return 2;
    }
    // Every account endpoint the client calls at start-up (captcha and balances too), for
    // the demo account; the client logs each endpoint this program lacks as an error.
    AccountStandin account(&backend);
    account.userName = QString::fromLatin1(StandinBackend::kDemoUser);
    account.email = account.userName;
    account.password = QString::fromLatin1(StandinBackend::kDemoPassword);
    account.sessionId = QStringLiteral("demo-session-0001");
    account.effectiveTime = QStringLiteral("86400");
    account.balance = 5000;
    installDemoCatalogue(backend);
    // The service data: the configuration, no update to offer, one notice, no advert and
    // no partner banner; the demo user has no lines bound today yet.
    ServiceStandin service(&backend);
    service.updateCode = 0;
    service.notices.append(ServiceStandin::notice(1, 0, QStringLiteral("Welcome to the demo.")));
    const QJsonObject noLines{{QStringLiteral("code"), 0},
                              {QStringLiteral("msg"), QStringLiteral("success")},
                              {QStringLiteral("ret_data"), QJsonArray()}};
    for (const char *type : {"0", "1", "3", "4"})
        backend.setTodayAnswer(QLatin1String(type), noLines);
    // One static line for a month; the account is verified.
    backend.setStaticLineAnswer(
        true, QJsonArray{QJsonObject{{QStringLiteral("region"), QStringLiteral("JP")},
                                     {QStringLiteral("isp"), QStringLiteral("Demo Static")},
                                     {QStringLiteral("ip"), QStringLiteral("203.0.113.80")},
                                     {QStringLiteral("expire_time"),
                                      double(QDateTime::currentSecsSinceEpoch() + 30 * 86400)}}});
    if (!backend.listen(quint16(parser.value(port).toUInt()))) {
        QTextStream(stderr) << "cannot listen on 127.0.0.1:" << parser.value(port) << "\n";
        return 1;
    }
    QTextStream(stdout) << "listening on " << backend.baseUrl() << Qt::endl;
    return app.exec();
}
