// The stand-in NSQ client: what the client starts as "nsqclient.exe". It binds UDP
// 127.0.0.1 at "-port=", takes the sender of "start" as the PC, answers it with a status
// line, and offers a control port (TCP, 127.0.0.1) where a test injects phone messages
// and reads back, in order, every datagram the PC sent. Switches come from
// "nsq-standin.json" beside the executable ("status", "lateBindMs", "replyFromOtherPort",
// "child": a child process that runs until it is ended, recorded as {"event":"child"});
// every start and every event is appended to "nsq-record.jsonl" there; the start record
// lists the processes of this user that ran then ("running"). With
// $KIV_STANDIN_OUTLIVE_CLIENT set it outlives the client (toolprocess.h).
//
// Control lines (each ends with '\n', payloads in Base64):
//   test -> stand-in: "send B64"      a datagram to the PC from the bound port
//                     "other B64"     the same from a second port of its own
//                     "status N"      "nsqd status:N" to the PC
//   stand-in -> test: "start PORT"    the PC's "start" came from 127.0.0.1:PORT
//                     "pc B64"        a datagram the PC sent (other than "start")
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

#include "toolprocess.h"

namespace {

QString g_folder;

void record(QJsonObject o)
{
    o.insert(QStringLiteral("pid"), QCoreApplication::applicationPid());
    QFile f(g_folder + QStringLiteral("/nsq-record.jsonl"));
    if (f.open(QIODevice::Append))
        f.write(QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n');
}

} // namespace

int main(int argc, char **argv)
{
    StandinTool::applyOutliveSwitch();
    const QJsonArray running = StandinTool::runningPids();
    QCoreApplication app(argc, argv);
    g_folder = QCoreApplication::applicationDirPath();
    QString uuid;
    int port = 0;
    for (const QString &a : QCoreApplication::arguments().mid(1)) {
        if (a.startsWith(QLatin1String("-uuid=")))
            uuid = a.mid(6);
        else if (a.startsWith(QLatin1String("-port=")))
            port = a.mid(6).toInt();
    }
    QFile configFile(g_folder + QStringLiteral("/nsq-standin.json"));
    QJsonObject config;
    if (configFile.open(QIODevice::ReadOnly))
        config = QJsonDocument::fromJson(configFile.readAll()).object();
    const int status = config.value(QStringLiteral("status")).toInt(1);
    const int lateBindMs = config.value(QStringLiteral("lateBindMs")).toInt(0);
    const bool fromOtherPort = config.value(QStringLiteral("replyFromOtherPort")).toBool(false);
    QProcess child;
    if (config.value(QStringLiteral("child")).toBool(false)) {
        child.start(QStringLiteral("sleep"), {QStringLiteral("600")});
        if (child.waitForStarted())
            record({{QStringLiteral("event"), QStringLiteral("child")},
                    {QStringLiteral("child"), child.processId()}});
    }

    QUdpSocket udp;
    QUdpSocket other;
    other.bind(QHostAddress::LocalHost, 0);
    QTcpServer control;
    control.listen(QHostAddress::LocalHost, 0);
    QList<QTcpSocket *> tests;
    quint16 pcPort = 0;

    record({{QStringLiteral("event"), QStringLiteral("started")},
            {QStringLiteral("uuid"), uuid},
            {QStringLiteral("port"), port},
            {QStringLiteral("arguments"),
             QCoreApplication::arguments().mid(1).join(QLatin1Char('\n'))},
            {QStringLiteral("control"), control.serverPort()},
            {QStringLiteral("running"), running}});

    const auto toTests = [&tests](const QByteArray &line) {
        for (QTcpSocket *t : tests)
            t->write(line + '\n');
    };
    const auto toPc = [&](const QByteArray &bytes, bool viaOther) {
        if (pcPort == 0)
            return;
        QUdpSocket &from = (viaOther || fromOtherPort) ? other : udp;
        from.writeDatagram(bytes, QHostAddress::LocalHost, pcPort);
    };

    QObject::connect(&udp, &QUdpSocket::readyRead, [&] {
        while (udp.hasPendingDatagrams()) {
            const QNetworkDatagram d = udp.receiveDatagram(65536);
            const QByteArray data = d.data();
            if (data == "start") {
                pcPort = quint16(d.senderPort());
                record({{QStringLiteral("event"), QStringLiteral("start")},
                        {QStringLiteral("peerPort"), int(pcPort)}});
                toTests("start " + QByteArray::number(pcPort));
                toPc("nsqd status:" + QByteArray::number(status), false);
            } else {
                toTests("pc " + data.toBase64());
            }
        }
    });
    QObject::connect(&control, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *t = control.nextPendingConnection()) {
            tests.append(t);
            if (pcPort != 0)
                t->write("start " + QByteArray::number(pcPort) + '\n');
            QObject::connect(t, &QTcpSocket::readyRead, [&, t] {
                while (t->canReadLine()) {
                    const QByteArray line = t->readLine().trimmed();
                    const int blank = line.indexOf(' ');
                    const QByteArray verb = line.left(blank);
                    const QByteArray arg = line.mid(blank + 1);
                    if (verb == "send")
                        toPc(QByteArray::fromBase64(arg), false);
                    else if (verb == "other")
                        toPc(QByteArray::fromBase64(arg), true);
                    else if (verb == "status")
                        toPc("nsqd status:" + arg, false);
                }
            });
            QObject::connect(t, &QTcpSocket::disconnected, [&, t] {
                tests.removeAll(t);
                t->deleteLater();
            });
        }
    });

    const auto bindNow = [&] {
        const bool ok = udp.bind(QHostAddress::LocalHost, quint16(port));
        record({{QStringLiteral("event"), QStringLiteral("bound")}, {QStringLiteral("ok"), ok}});
    };
    if (lateBindMs > 0)
        QTimer::singleShot(lateBindMs, bindNow);
    else
        bindNow();
    return app.exec();
}
