#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTcpSocket>

#include <functional>

// The stand-in NSQ client (tests/standins/nsq) as a test uses it: installed as
// "nsqclient.exe" in a program folder, its records read from there, and its control port
// (see the stand-in's main.cpp) driven from the test's thread. Every wait runs the event
// loop, so the client's relay keeps working meanwhile.
class NsqStandin
{
public:
    // The switches of nsq-standin.json.
    struct Switches
    {
        int status = 1;
        int lateBindMs = 0;
        bool replyFromOtherPort = false;
        bool child = false; // a child process of its own (recorded as "child")
    };
    static bool install(const QString &programDir, const Switches &switches);
    static bool install(const QString &programDir) { return install(programDir, Switches()); }

    explicit NsqStandin(const QString &programDir) : m_dir(programDir) {}

    QList<QJsonObject> records(const QString &event) const;
    // Waits until `count` stand-ins have recorded their start.
    bool waitForStarts(int count, int timeoutMs = 30000) const;
    // Connects to the control port of the last stand-in started.
    bool connectControl(int timeoutMs = 10000);

    void send(const QByteArray &datagram);      // from the bound port
    void sendOther(const QByteArray &datagram); // from another port of the stand-in
    void sendStatus(int status);
    // The PC's port as the last "start" gave it; waits for one.
    int waitForPcPort(int timeoutMs = 30000);
    // The next datagram the PC sent; empty when none came in time.
    QByteArray nextFromPc(int timeoutMs = 30000);
    // Every datagram that came from the PC within `ms` (a window for "nothing else").
    QList<QByteArray> collectFromPc(int ms);

private:
    bool readLines(int timeoutMs, const std::function<bool()> &done);

    QString m_dir;
    QTcpSocket m_control;
    QList<QByteArray> m_fromPc;
    int m_pcPort = 0;
};
