#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include "runtime/enginestartvalues.h"
#include "storage/textcipher.h"

class QProcess;
class QTcpServer;
class QTcpSocket;
class QUdpSocket;

// A stand-in of the local proxy engine for tests and for trying the client by hand. It
// serves the engine's HTTP API on the address and port it was started with (plain HTTP,
// the JSON envelope "code"/"msg"/"data"), starts a real SOCKS5 server (microsocks, bound
// to 127.0.0.1) for every port it binds, and sends datagrams to the engine message port
// when a test asks it to, all from one socket of its own.
//
// Everything it is given and receives is appended as one JSON object per line to its
// record file, which tests read:
//   {"event":"start","form":..,"values":{key:value},"argv":[..]}
//   {"event":"request","method":..,"path":..,"query":..,"headers":{..},"fields":[[k,v]..]}
//   {"event":"reset"} / {"event":"socks","port":n,"pid":n} / {"event":"error","text":..}
//
// Test control (never called by the client): the environment variables
// KIV_STANDIN_FAIL_POLLS and KIV_STANDIN_POLL_DELAY_MS at start, and on the same port:
//   POST /control/fail_polls   fields "count": the next polls answer code 1
//   POST /control/poll_delay   field "ms": delay of every poll answer
//   POST /control/datagram     field "text": sent to localIp:messagePort
//   GET  /control/ports        the ports that have a SOCKS5 server, as "data"
//   POST /control/answer       fields "path", "code", "msg", "data", "count": scripted answers
//   POST /control/record_only  field "on" ("1"): binds are recorded and counted as bound,
//                              but no SOCKS5 server starts (also KIV_STANDIN_RECORD_ONLY=1)
//   POST /control/cut          fields "path", "count", "how" ("reset" or "close"): the next
//                              `count` requests of path are applied as usual, then their
//                              link is cut (a reset, or a close) without an answer
// Each batch request is also recorded as {"event":"batch","count":n,"items":[..]}; every
// record carries its arrival "time" in ms since the epoch.
class StandinEngine : public QObject
{
public:
    explicit StandinEngine(const QString &recordPath, QObject *parent = nullptr);
    ~StandinEngine() override;

    // "-key=value" arguments, one per element, split at the first "=". Unknown keys are
    // left in `unknown`.
    static QMap<QString, QString> parseArguments(const QStringList &arguments,
                                                 QStringList *unknown = nullptr);
    static EngineStartValues valuesFrom(const QMap<QString, QString> &arguments);
    static QJsonObject valuesToJson(const EngineStartValues &values);

    // The key of the enciphered port-session answers: "cipherKey" of the program
    // folder's deployment file, else the build's default.
    void setCipherKey(const QByteArray &key) { m_cipher.setKey(key); }

    bool start(const EngineStartValues &values, const QString &form,
               const QStringList &argv = QStringList());
    void stop();

    void record(const QJsonObject &entry);

private:
    struct Request
    {
        QByteArray method;
        QString path;
        QString query;
        QMap<QString, QString> headers; // lower-case names
        QList<QPair<QString, QString>> fields;
        QString field(const QString &name) const;
    };

    void onReadyRead(QTcpSocket *socket);
    static bool parseRequest(const QByteArray &data, Request *request, int *consumed);
    void answer(QTcpSocket *socket, const Request &request);
    QByteArray handle(const Request &request, int *delayMs);
    static QByteArray envelope(int code, const QString &msg = QString(),
                               const QJsonValue &data = QJsonValue());

    bool bindSocks(int port);
    void freeSocks(int port);
    void freeAllSocks();

    QString m_recordPath;
    EngineStartValues m_values;
    TextCipher m_cipher;
    QTcpServer *m_server = nullptr;
    QMap<QTcpSocket *, QByteArray> m_buffers;
    QMap<int, QProcess *> m_socks;
    int m_failPolls = 0;
    int m_pollDelayMs = 0;
    bool m_recordOnly = false; // binds start no SOCKS5 server (null entries in m_socks)
    // /control/answer: the answer of the next `count` requests of a path, in place of
    // the path's own work.
    struct Scripted
    {
        int code = 0;
        QString msg;
        QString data;
        int count = 0;
    };
    QMap<QString, Scripted> m_scripted;
    // /control/delay: milliseconds before every answer of a path.
    QMap<QString, int> m_delays;
    // /control/free_datagram: each free also reported by datagram (code 50, or 100).
    bool m_freeDatagrams = false;
    // /control/cut: requests of a path still to be cut after they were applied, and how.
    struct Cut
    {
        int left = 0;
        bool reset = true;
    };
    QMap<QString, Cut> m_cuts;
    qint64 sendDatagram(const QByteArray &text);
    QUdpSocket *m_udp = nullptr; // the engine's sending socket, made with the first message
};
