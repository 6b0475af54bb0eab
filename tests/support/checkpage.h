#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

// The page an engine's port check fetches through the port: plain HTTP on 127.0.0.1 that
// answers every GET with the exit's details as JSON, and counts the requests it saw.
class CheckPage : public QTcpServer
{
public:
    CheckPage()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // Bytes can arrive in pieces, so they collect per socket until "\r\n\r\n" ends
                    // the headers; any request body is not waited for.
                    m_pending[s] += s->readAll();
                    if (!m_pending[s].contains("\r\n\r\n"))
                        return;
                    m_pending.remove(s);
                    ++requests;
                    const QByteArray body = QJsonDocument(answer).toJson(QJsonDocument::Compact);
                    // Content-Length together with Connection: close tells the client where the
                    // body ends before the disconnect.
                    s->write("HTTP/1.0 200 OK\r\nContent-Type: application/json\r\n"
                             "Content-Length: " +
                             QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" +
                             body);
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, [this, s] {
                    // Removes any half-read request, so a closed socket leaves no buffer entry
                    // behind.
                    m_pending.remove(s);
                    s->deleteLater();
                });
            }
        });
        // No port is given, so the system picks a free one, which serverPort() then reports.
        listen(QHostAddress::LocalHost);
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1/json").arg(serverPort()); }

    // What the page answers.
    QJsonObject answer{{QStringLiteral("query"), QStringLiteral("203.0.113.7")},
                       {QStringLiteral("country"), QStringLiteral("Germany")},
                       {QStringLiteral("countryCode"), QStringLiteral("DE")},
                       {QStringLiteral("city"), QStringLiteral("Berlin")},
                       {QStringLiteral("timezone"), QStringLiteral("Europe/Berlin")},
                       {QStringLiteral("lat"), 52.52},
                       {QStringLiteral("lon"), 13.405},
                       {QStringLiteral("hosting"), false},
                       {QStringLiteral("as"), QStringLiteral("AS64500 Standin Net")}};
    int requests = 0;

private:
    QHash<QTcpSocket *, QByteArray> m_pending;
};
