#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

class Controller;

// The stand-in engine (tests/standins/engine) from a test's point of view: puts either
// form into a program folder, reads back what the engine recorded, and drives its test
// control endpoints.
class EngineStandin
{
public:
    enum Form
    {
        Library = 1,
        Executable = 2
    };

    // The built folder of both forms.
    static QString builtDir();
    // Copies the chosen forms into programDir; false when one could not be copied.
    static bool install(const QString &programDir, int forms);

    // Orphans that a detached start leaves behind become children of this process, so the
    // process layer's kill scope (this test's descendants) reaches them.
    static void adoptOrphans();

    // Every limit (timeoutMs) is what the step needs on a quiet machine; the waits stretch it
    // by the suite's time scale (testtime.h), so callers pass plain numbers.
    // A TCP port on 127.0.0.1 of this test's own (TestPorts), and whether one accepts.
    static int freeTcpPort();
    static bool canConnect(int port, int timeoutMs = 0);
    // Gives the Controller ports of this test's own (engine API, the portNum consecutive
    // bound ports from its start port, the program port) and a quick readiness poll, so tests
    // running side by side never share a port.
    static void useOwnPorts(Controller &controller, int portNum);

    explicit EngineStandin(const QString &programDir) : m_dir(programDir) {}

    QString recordPath() const;
    // Every record line, oldest first.
    QList<QJsonObject> records() const;
    QList<QJsonObject> records(const QString &event) const;
    // The requests the engine received for an API path.
    QList<QJsonObject> requests(const QString &path) const;
    // Waits (event loop running) until `count` records of the event exist.
    bool waitFor(const QString &event, int count = 1, int timeoutMs = 5000) const;
    bool waitForRequests(const QString &path, int count, int timeoutMs = 15000) const;

    // A POST of form fields to an endpoint on 127.0.0.1:apiPort; the reply's body (empty
    // when none came in time), or its JSON.
    static QByteArray post(int apiPort, const QString &path,
                           const QList<QPair<QString, QString>> &fields, int timeoutMs = 5000);
    static QJsonObject control(int apiPort, const QString &path,
                               const QList<QPair<QString, QString>> &fields, int timeoutMs = 5000);
    // A GET of path and query.
    static QJsonObject get(int apiPort, const QString &pathAndQuery, int timeoutMs = 5000);

private:
    QString m_dir;
};
