// The stand-in driver tool, "KIVdrivert.exe". It diverts nothing; it speaks the driver
// channel as the client expects: on start it binds its command port on 127.0.0.1 and
// sends {"state":"runOK"} and {"state":"listenPort","Port":"<port>"} to the client's
// channel port (argument 7), then answers the commands: "ADD ..." with addProcessOK,
// "DELETE ..." with delProcess, "Exit" with exitOK before it ends. A test has it say
// anything from its own port with the command "ECHO64 " + Base64 of the bytes (not
// recorded as a command).
//
// $KIV_DRIVER_RECORD names a file that gets one JSON object per line: the decoded
// arguments ({"event":"start"}, with the processes of this user that ran then as
// "running"), every command ({"event":"command"}) and the commands that reach the decoy
// port of "secondListenPort" ({"event":"decoy"}). With $KIV_STANDIN_OUTLIVE_CLIENT set it
// outlives the client (toolprocess.h).
// $KIV_DRIVER_KEY is the driver key (else the build default).
// $KIV_DRIVER_MODE holds switches, separated by ",":
//   noListenPort      never say where commands go
//   secondListenPort  after the real one, a second listenPort naming a decoy port
//   badListenPort     first listenPorts with "abc" and "70000", then the real one
//   ignoreExit        answer "Exit" with nothing and run on (only a kill ends it)
//   slowStart:MS      wait MS milliseconds before binding and reporting
//   child             start a child process that runs until it is ended ({"event":"child"})
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <QUdpSocket>

#include "core/base/deployment.h"
#include "storage/textcipher.h"
#include "toolprocess.h"

namespace {

void record(const QJsonObject &object)
{
    const QString path = qEnvironmentVariable("KIV_DRIVER_RECORD");
    if (path.isEmpty())
        return;
    QJsonObject line = object;
    line.insert(QStringLiteral("pid"), QCoreApplication::applicationPid());
    line.insert(QStringLiteral("ms"), QDateTime::currentMSecsSinceEpoch());
    QFile file(path);
    if (file.open(QIODevice::Append)) {
        file.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
        file.flush();
    }
}

} // namespace

int main(int argc, char *argv[])
{
    StandinTool::applyOutliveSwitch();
    const QJsonArray running = StandinTool::runningPids();
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    const QStringList modes =
        qEnvironmentVariable("KIV_DRIVER_MODE").split(QLatin1Char(','), Qt::SkipEmptyParts);
    QString key = qEnvironmentVariable("KIV_DRIVER_KEY");
    if (key.isEmpty())
        key = Deployment::defaults().driverKey;

    TextCipher cipher;
    cipher.setKey(key.toUtf8());
    QJsonArray raw;
    QJsonArray decoded;
    for (int i = 0; i < arguments.size(); ++i) {
        raw.append(arguments.at(i));
        // Arguments 4, 6, 7, 10, 12, 15 and 18 (1-based) are tokens.
        static const QList<int> tokens{3, 5, 6, 9, 11, 14, 17};
        decoded.append(tokens.contains(i)
                           ? QString::fromUtf8(cipher.decrypt(arguments.at(i).toUtf8()))
                           : arguments.at(i));
    }
    record({{QStringLiteral("event"), QStringLiteral("start")},
            {QStringLiteral("count"), arguments.size()},
            {QStringLiteral("raw"), raw},
            {QStringLiteral("args"), decoded},
            {QStringLiteral("running"), running}});
    if (arguments.size() != 18)
        return 2;
    const quint16 channelPort = quint16(decoded.at(6).toString().toUInt());

    for (const QString &mode : modes) {
        if (mode.startsWith(QLatin1String("slowStart:")))
            QThread::msleep(mode.mid(10).toULong());
    }

    QProcess child;
    if (modes.contains(QStringLiteral("child"))) {
        child.start(QStringLiteral("sleep"), {QStringLiteral("600")});
        if (child.waitForStarted())
            record({{QStringLiteral("event"), QStringLiteral("child")},
                    {QStringLiteral("child"), child.processId()}});
    }

    QUdpSocket commands;
    if (!commands.bind(QHostAddress::LocalHost, 0))
        return 3;
    QUdpSocket decoy;
    const auto send = [&commands, channelPort](const QJsonObject &message) {
        commands.writeDatagram(QJsonDocument(message).toJson(QJsonDocument::Compact),
                               QHostAddress::LocalHost, channelPort);
    };
    const auto listenPort = [&send](const QString &port) {
        send({{QStringLiteral("state"), QStringLiteral("listenPort")},
              {QStringLiteral("Port"), port}});
    };
    send({{QStringLiteral("state"), QStringLiteral("runOK")}});
    if (modes.contains(QStringLiteral("badListenPort"))) {
        listenPort(QStringLiteral("abc"));
        listenPort(QStringLiteral("70000"));
    }
    if (!modes.contains(QStringLiteral("noListenPort")))
        listenPort(QString::number(commands.localPort()));
    if (modes.contains(QStringLiteral("secondListenPort")) &&
        decoy.bind(QHostAddress::LocalHost, 0)) {
        listenPort(QString::number(decoy.localPort()));
        QObject::connect(&decoy, &QUdpSocket::readyRead, [&decoy] {
            while (decoy.hasPendingDatagrams()) {
                QByteArray data(int(decoy.pendingDatagramSize()), '\0');
                decoy.readDatagram(data.data(), data.size());
                record({{QStringLiteral("event"), QStringLiteral("decoy")},
                        {QStringLiteral("text"), QString::fromUtf8(data)}});
            }
        });
    }
    record({{QStringLiteral("event"), QStringLiteral("listening")},
            {QStringLiteral("port"), commands.localPort()}});

    const bool ignoreExit = modes.contains(QStringLiteral("ignoreExit"));
    QObject::connect(&commands, &QUdpSocket::readyRead, [&] {
        while (commands.hasPendingDatagrams()) {
            QByteArray data(int(commands.pendingDatagramSize()), '\0');
            commands.readDatagram(data.data(), data.size());
            if (data.startsWith("ECHO64 ")) {
                commands.writeDatagram(QByteArray::fromBase64(data.mid(7)), QHostAddress::LocalHost,
                                       channelPort);
                continue;
            }
            const QString text = QString::fromUtf8(data);
            record({{QStringLiteral("event"), QStringLiteral("command")},
                    {QStringLiteral("text"), text}});
            if (text.startsWith(QLatin1String("ADD "))) {
                send({{QStringLiteral("state"), QStringLiteral("addProcessOK")}});
            } else if (text.startsWith(QLatin1String("DELETE "))) {
                send({{QStringLiteral("state"), QStringLiteral("delProcess")}});
            } else if (text == QLatin1String("Exit") && !ignoreExit) {
                send({{QStringLiteral("state"), QStringLiteral("exitOK")}});
                QCoreApplication::exit(0);
            }
        }
    });
    return app.exec();
}
