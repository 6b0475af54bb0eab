// The stand-in backend as a program, for trying the client by hand on this machine:
//   kiv-standin-backend --cert server.pem --key server.key [--port 18443]
//                       [--check-port 18444] [--demo "update,advert,..."] [--cipher-key K]
// It listens on 127.0.0.1 only and serves the demo of the README: the demo account, the
// catalogue, the service data and every page and picture those name, and the page the
// engine's port check fetches (plain HTTP on the check port). A core application only: the
// pictures it serves are drawn without a GUI platform.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include "core/base/deployment.h"
#include "demobackend.h"
#include "standinbackend.h"

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in of the service's backend"));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("TCP port"),
                                  QStringLiteral("port"), QStringLiteral("18443"));
    const QCommandLineOption checkPort(
        QStringLiteral("check-port"),
        QStringLiteral("TCP port of the check page, plain HTTP (default: any free port)"),
        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption cert(QStringLiteral("cert"), QStringLiteral("PEM certificate"),
                                  QStringLiteral("file"));
    const QCommandLineOption key(QStringLiteral("key"), QStringLiteral("PEM private key"),
                                 QStringLiteral("file"));
    const QCommandLineOption cipherKey(QStringLiteral("cipher-key"),
                                       QStringLiteral("token key (default: the test key)"),
                                       QStringLiteral("key"), Deployment::defaults().cipherKey);
    const QCommandLineOption demo(
        QStringLiteral("demo"),
        QStringLiteral("what the demo offers besides the account, words of: ") +
            DemoSwitches::words().join(QStringLiteral(", ")),
        QStringLiteral("words"));
    parser.addOptions({port, checkPort, cert, key, cipherKey, demo});
    parser.process(app);

    QString error;
    const std::optional<DemoSwitches> switches = DemoSwitches::parse(parser.value(demo), &error);
    if (!switches) {
        QTextStream(stderr) << error << "\n";
        return 2;
    }
    StandinBackend backend;
    backend.setCipherKey(parser.value(cipherKey).toLatin1());
    if (parser.isSet(cert) && !backend.setCertificate(parser.value(cert), parser.value(key))) {
        QTextStream(stderr) << "cannot read the certificate or key\n";
        return 2;
    }
    StandinBackend checkPage;
    if (!backend.listen(quint16(parser.value(port).toUInt()))) {
        QTextStream(stderr) << "cannot listen on 127.0.0.1:" << parser.value(port) << "\n";
        return 1;
    }
    if (!checkPage.listen(quint16(parser.value(checkPort).toUInt()))) {
        QTextStream(stderr) << "cannot listen on 127.0.0.1:" << parser.value(checkPort)
                            << " (check page)\n";
        return 1;
    }
    DemoBackend service(&backend, &checkPage, *switches);
    QTextStream(stdout) << "listening on " << backend.baseUrl() << Qt::endl
                        << "check page " << service.checkUrl() << Qt::endl;
    return app.exec();
}
