/*
 * Gives QML tests a per-engine helper object for finding objects by name under any window or item,
 * clicking keys into a window it first activates, reading and writing the clipboard, changing the
 * process time zone and running a loopback HTTP recorder. The time zone methods share three
 * members: the first change saves the original TZ, and a change back to empty, or the destructor,
 * restores it. The recording server is made on the first startRecordingServer call. It lives as a
 * child of the tools object, and every request path it receives goes into m_paths for
 * recordedPaths.
 */
#include "qmltesttools.h"

#include "testtime.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <ctime>

QmlTestTools::~QmlTestTools()
{
    // An empty id restores the TZ saved before the first change; it does nothing when the zone was
    // never changed.
    setLocalTimeZone(QString());
}

namespace {

// Every object below root with that name, depth first: QObject children and the child
// items of an item (the delegates of a view have no QObject parent), and a window's
// content item.
void collect(QObject *root, const QString &objectName, QSet<QObject *> &seen,
             QList<QObject *> &found, bool firstOnly)
{
    QList<QObject *> below = root->children();
    if (auto *item = qobject_cast<QQuickItem *>(root)) {
        for (QQuickItem *child : item->childItems())
            below << child;
    }
    if (auto *window = qobject_cast<QQuickWindow *>(root))
        below << window->contentItem();
    for (QObject *child : qAsConst(below)) {
        // The seen set makes an item that is both a QObject child and a child item count once; a
        // window without a content item adds a null entry, which is skipped here.
        if (!child || seen.contains(child))
            continue;
        seen.insert(child);
        if (child->objectName() == objectName) {
            found << child;
            if (firstOnly)
                return;
        }
        // Without firstOnly, a match's own descendants are searched too, so nested objects with
        // the same name are all found.
        collect(child, objectName, seen, found, firstOnly);
        // Stops every level of the recursion once the first match is in found.
        if (firstOnly && !found.isEmpty())
            return;
    }
}

} // namespace

QObject *QmlTestTools::findChild(QObject *root, const QString &objectName) const
{
    if (!root)
        return nullptr;
    QSet<QObject *> seen;
    QList<QObject *> found;
    collect(root, objectName, seen, found, true);
    // value(0, nullptr) yields null when nothing matched.
    return found.value(0, nullptr);
}

QList<QObject *> QmlTestTools::findChildren(QObject *root, const QString &objectName) const
{
    QSet<QObject *> seen;
    QList<QObject *> found;
    if (root)
        collect(root, objectName, seen, found, false);
    return found;
}

bool QmlTestTools::keyClick(QObject *target, const QVariant &key, int modifiers) const
{
    // A window is used as it is and an item gives its window; any other target leaves window null
    // and the click fails.
    QWindow *window = qobject_cast<QWindow *>(target);
    if (auto *item = qobject_cast<QQuickItem *>(target))
        window = item->window();
    if (!window)
        return false;
    // Keys reach the focus item of the focus window only (a window whose transient parent
    // has the focus counts as active without having it).
    if (QGuiApplication::focusWindow() != window) {
        window->requestActivate();
        if (!QTest::qWaitFor([window] { return QGuiApplication::focusWindow() == window; },
                             TestTime::ms(5000)))
            return false;
    }
    const Qt::KeyboardModifiers mods(modifiers);
    // A one-character text such as "a" is sent as its Latin-1 character; any other variant is read
    // as an int Qt::Key, such as Qt.Key_Return.
    if (key.type() == QVariant::String) {
        const QString text = key.toString();
        if (text.size() != 1)
            return false;
        QTest::keyClick(window, text.at(0).toLatin1(), mods);
    } else {
        QTest::keyClick(window, Qt::Key(key.toInt()), mods);
    }
    return true;
}

int QmlTestTools::ms(int ms) const
{
    return TestTime::ms(ms);
}

QString QmlTestTools::clipboardText() const
{
    return QGuiApplication::clipboard()->text();
}

void QmlTestTools::setClipboardText(const QString &text) const
{
    QGuiApplication::clipboard()->setText(text);
}

void QmlTestTools::setLocalTimeZone(const QString &ianaId)
{
    // Only the first change from an unchanged state records whether TZ was set and its value, so
    // later changes still restore the original.
    if (!m_zoneChanged) {
        if (ianaId.isEmpty())
            return;
        m_hadZone = qEnvironmentVariableIsSet("TZ");
        m_savedZone = qgetenv("TZ");
        m_zoneChanged = true;
    }
    if (!ianaId.isEmpty()) {
        qputenv("TZ", ianaId.toUtf8());
    } else {
        if (m_hadZone)
            qputenv("TZ", m_savedZone);
        else
            qunsetenv("TZ");
        // Once restored, the next change saves the environment again.
        m_zoneChanged = false;
    }
    // tzset makes the C library's local time follow the new TZ at once.
    tzset();
}

void registerQmlTestTools()
{
    qmlRegisterSingletonType<QmlTestTools>("KivTools", 1, 0, "Tools",
                                           [](QQmlEngine *, QJSEngine *) -> QObject * {
                                               // One per engine: each test file has an engine of
                                               // its own, which deletes it.
                                               return new QmlTestTools;
                                           });
}

QString QmlTestTools::startRecordingServer()
{
    // The server is made once; later calls return the same address.
    if (!m_server) {
        m_server = new QTcpServer(this);
        // Port 0 lets the system choose a free port; on failure the server is dropped and an empty
        // string is returned.
        if (!m_server->listen(QHostAddress::LocalHost, 0)) {
            delete m_server;
            m_server = nullptr;
            return QString();
        }
        connect(m_server, &QTcpServer::newConnection, this, [this] {
            // Takes every connection waiting at this signal, not just one.
            while (QTcpSocket *socket = m_server->nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // peek leaves the bytes in the socket, so each readyRead sees the whole head
                    // until the blank line ending the headers arrives.
                    const QByteArray head = socket->peek(8192);
                    if (!head.contains("\r\n\r\n"))
                        return;
                    socket->readAll();
                    // The request target is the second word of the first line, e.g. "GET
                    // /api/x?y=1 HTTP/1.1" gives "/api/x?y=1"; a shorter line gives an empty path.
                    const QList<QByteArray> words = head.left(head.indexOf("\r\n")).split(' ');
                    m_paths << QString::fromLatin1(words.value(1));
                    // An empty 404 that closes the connection, so each request gets its own
                    // connection.
                    socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n"
                                  "Connection: close\r\n\r\n");
                    socket->disconnectFromHost();
                });
            }
        });
    }
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server->serverPort());
}

QStringList QmlTestTools::recordedPaths() const
{
    return m_paths;
}

bool QmlTestTools::grabWindow(QObject *window, const QString &path) const
{
    auto *quick = qobject_cast<QQuickWindow *>(window);
    // False when window is not a QQuickWindow or the image cannot be written; QImage picks the
    // file format from the path's suffix.
    return quick && quick->grabWindow().save(path);
}
