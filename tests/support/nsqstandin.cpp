/*
 * install copies the built NSQ client and writes its switch file into a program folder. A
 * NsqStandin then reads that client's JSON-lines record file and drives the client over a TCP
 * control connection. Commands go out one text line each: "send" and "other" carry base64
 * datagrams, and "status" carries a number. readLines parses the replies "start PORT" and "pc
 * BASE64" into m_pcPort and the m_fromPc queue. Every wait goes through QTest::qWaitFor, which
 * keeps the event loop running.
 */
#include "nsqstandin.h"
#include "testtime.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QNetworkProxy>
#include <QTest>

#ifndef KIV_STANDIN_NSQ_DIR
#error "KIV_STANDIN_NSQ_DIR must name the built stand-in NSQ client folder"
#endif

bool NsqStandin::install(const QString &programDir, const Switches &switches)
{
    const QString target = programDir + QStringLiteral("/nsqclient.exe");
    // QFile::copy does not overwrite an existing file, and records left from an earlier run would
    // be counted as new starts.
    QFile::remove(target);
    QFile::remove(programDir + QStringLiteral("/nsq-record.jsonl"));
    if (!QFile::copy(QStringLiteral(KIV_STANDIN_NSQ_DIR "/nsqclient.exe"), target))
        return false;
    QFile config(programDir + QStringLiteral("/nsq-standin.json"));
    if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    config.write(QJsonDocument(QJsonObject{{QStringLiteral("status"), switches.status},
                                           {QStringLiteral("lateBindMs"), switches.lateBindMs},
                                           {QStringLiteral("replyFromOtherPort"),
                                            switches.replyFromOtherPort},
                                           {QStringLiteral("child"), switches.child}})
                     .toJson());
    return true;
}

QList<QJsonObject> NsqStandin::records(const QString &event) const
{
    QList<QJsonObject> list;
    QFile f(m_dir + QStringLiteral("/nsq-record.jsonl"));
    if (!f.open(QIODevice::ReadOnly))
        return list;
    // A blank or partial line parses to an empty object whose event is empty, so it never matches
    // a named event.
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (o.value(QStringLiteral("event")).toString() == event)
            list.append(o);
    }
    return list;
}

bool NsqStandin::waitForStarts(int count, int timeoutMs) const
{
    // The whole record file is read again on every poll.
    return QTest::qWaitFor([&] { return records(QStringLiteral("started")).size() >= count; },
                           TestTime::ms(timeoutMs));
}

bool NsqStandin::connectControl(int timeoutMs)
{
    if (!waitForStarts(1, timeoutMs))
        return false;
    // The last "started" record wins. A missing "control" value gives port 0, and the connect wait
    // then times out.
    const int port =
        records(QStringLiteral("started")).last().value(QStringLiteral("control")).toInt();
    // Any earlier connection and its buffered replies are dropped, so nothing from a previous
    // client is mixed with the new one.
    m_control.abort();
    m_fromPc.clear();
    m_pcPort = 0;
    // NoProxy sends the connection straight to loopback whatever application proxy is set.
    m_control.setProxy(QNetworkProxy::NoProxy);
    m_control.connectToHost(QHostAddress::LocalHost, quint16(port));
    return QTest::qWaitFor([&] { return m_control.state() == QAbstractSocket::ConnectedState; },
                           TestTime::ms(timeoutMs));
}

void NsqStandin::send(const QByteArray &datagram)
{
    // Base64 keeps a binary datagram inside one newline-ended line. flush pushes the bytes out
    // without waiting for the event loop.
    m_control.write("send " + datagram.toBase64() + '\n');
    m_control.flush();
}

void NsqStandin::sendOther(const QByteArray &datagram)
{
    m_control.write("other " + datagram.toBase64() + '\n');
    m_control.flush();
}

void NsqStandin::sendStatus(int status)
{
    m_control.write("status " + QByteArray::number(status) + '\n');
    m_control.flush();
}

bool NsqStandin::readLines(int timeoutMs, const std::function<bool()> &done)
{
    return QTest::qWaitFor(
        [&] {
            // Only complete lines are parsed, and a partial one stays buffered. For example,
            // "start 4567" gives mid(6) = 4567. Lines with any other prefix are dropped.
            while (m_control.canReadLine()) {
                const QByteArray line = m_control.readLine().trimmed();
                if (line.startsWith("start "))
                    m_pcPort = line.mid(6).toInt();
                else if (line.startsWith("pc "))
                    m_fromPc.append(QByteArray::fromBase64(line.mid(3)));
            }
            // done is checked after the buffer is drained, so lines that are already there can
            // satisfy it on the first poll.
            return done();
        },
        TestTime::ms(timeoutMs));
}

int NsqStandin::waitForPcPort(int timeoutMs)
{
    // The wait's result is ignored: after a timeout this returns the last port seen, or 0 if there
    // never was one.
    readLines(timeoutMs, [this] { return m_pcPort != 0; });
    return m_pcPort;
}

QByteArray NsqStandin::nextFromPc(int timeoutMs)
{
    // Datagrams come out in the order they arrived.
    if (!readLines(timeoutMs, [this] { return !m_fromPc.isEmpty(); }))
        return QByteArray();
    return m_fromPc.takeFirst();
}

QList<QByteArray> NsqStandin::collectFromPc(int ms)
{
    // done never becomes true, so this always reads for the full ms and then hands over everything
    // queued, including older unread datagrams.
    readLines(ms, [] { return false; });
    QList<QByteArray> all = m_fromPc;
    m_fromPc.clear();
    return all;
}
