/*
 * Wraps QApplication around a LocalPeer that owns the single-instance channel. The constructor
 * forwards every message the peer receives as this object's messageReceived signal, and
 * setActivationWindow adds up to two more receivers of the same peer signal: one raises the window
 * and one records the text. isRunning and sendMessage hand straight through to the peer.
 */
#include "app/qtsingleapplication.h"

#include "platform/localpeer.h"

QtSingleApplication::QtSingleApplication(const QString &appId, int &argc, char **argv)
    : QApplication(argc, argv)
{
    // The peer is parented to the application, so it is destroyed with it and the defaulted
    // destructor needs no delete.
    peer = new LocalPeer(appId, this);
    connect(peer, &LocalPeer::messageReceived, this, &QtSingleApplication::messageReceived);
}

QtSingleApplication::~QtSingleApplication() = default;

bool QtSingleApplication::isRunning() const
{
    return peer->isClient();
}

bool QtSingleApplication::sendMessage(const QString &message, int timeout)
{
    return peer->sendMessage(message, timeout);
}

void QtSingleApplication::setActivationWindow(QWindow *window, bool activateOnMessage)
{
    activationWindow = window;
    if (activateOnMessage) {
        // Qt::UniqueConnection keeps repeated calls from connecting the slot twice, which would
        // raise the window twice per message.
        connect(peer, &LocalPeer::messageReceived, this, &QtSingleApplication::activateWindow,
                Qt::UniqueConnection);
        connect(peer, &LocalPeer::messageReceived, this, &QtSingleApplication::dealMessageReceived,
                Qt::UniqueConnection);
    } else {
        // Only the raising is disconnected; dealMessageReceived stays connected, so lastMessage
        // keeps updating.
        disconnect(peer, &LocalPeer::messageReceived, this, &QtSingleApplication::activateWindow);
    }
}

void QtSingleApplication::activateWindow()
{
    if (!activationWindow)
        return;
    // Only the minimized flag is cleared, so a maximized or full-screen window keeps that state
    // when restored.
    activationWindow->setWindowStates(activationWindow->windowStates() & ~Qt::WindowMinimized);
    activationWindow->raise();
    activationWindow->requestActivate();
    activationWindow->show();
}

void QtSingleApplication::dealMessageReceived(const QString &message)
{
    lastMessage = message;
}
