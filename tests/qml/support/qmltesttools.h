#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class QTcpServer;

// What a Qt Quick test of the real main window needs beyond TestCase, as the QML singleton
// "Tools" of module "KivTools 1.0": objects found by name under any object (the main window
// is a window of its own, outside the test's view), keys sent to the window of an item,
// the system clipboard, the process's local time zone, and a loopback server that records
// what is fetched from it.
class QmlTestTools : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~QmlTestTools() override;

    // The first object under root (a window or an item; QObject children and child items,
    // their children included) with this object name; null when there is none.
    Q_INVOKABLE QObject *findChild(QObject *root, const QString &objectName) const;
    // Every such object, depth first.
    Q_INVOKABLE QList<QObject *> findChildren(QObject *root, const QString &objectName) const;
    // A key press and release in the window that shows target (a window or an item), which
    // is made the focus window first; false when it does not become it.
    // key is a Qt.Key value or a text of one character.
    Q_INVOKABLE bool keyClick(QObject *target, const QVariant &key, int modifiers = 0) const;
    Q_INVOKABLE QString clipboardText() const;
    Q_INVOKABLE void setClipboardText(const QString &text) const;
    // The zone of this process's local time (an IANA id; empty: the system's again), as a
    // change of the system's zone makes it.
    Q_INVOKABLE void setLocalTimeZone(const QString &ianaId);

    // A limit of `ms` milliseconds stretched by the suite's time scale, for tryVerify,
    // tryCompare and SignalSpy.wait.
    Q_INVOKABLE int ms(int ms) const;

    // The window's content as rendered now, written as a PNG file (screenshots by hand).
    Q_INVOKABLE bool grabWindow(QObject *window, const QString &path) const;
    // An HTTP server on 127.0.0.1 that answers every request with 404 and records its
    // path; its base address ("http://127.0.0.1:PORT"), empty when it cannot listen.
    Q_INVOKABLE QString startRecordingServer();
    // The paths the server received, oldest first.
    Q_INVOKABLE QStringList recordedPaths() const;

private:
    QTcpServer *m_server = nullptr;
    QStringList m_paths;
    bool m_zoneChanged = false;
    QByteArray m_savedZone;
    bool m_hadZone = false;
};

// Registers the singleton (once per process, before the first engine loads).
void registerQmlTestTools();
