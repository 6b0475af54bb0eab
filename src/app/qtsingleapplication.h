#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QWindow>

class LocalPeer;

// The program's application object: a QApplication (widgets, tray icon and message
// boxes work) that owns the single-instance channel of this user.
class QtSingleApplication : public QApplication
{
    Q_OBJECT
public:
    QtSingleApplication(const QString &appId, int &argc, char **argv);
    ~QtSingleApplication() override;

    // True when another process of this user already holds the channel.
    bool isRunning() const;

    // The window raised on every message. activateOnMessage false only stops the
    // raising; the last message is still recorded.
    void setActivationWindow(QWindow *window, bool activateOnMessage = true);
    QWindow *getActivationWindow() const { return activationWindow; }

    QString getLastMessage() const { return lastMessage; }

signals:
    // A text handed over by a later launch (GUI thread).
    void messageReceived(const QString &message);

public slots:
    // Hands `message` to the running instance; true when it was acknowledged within
    // `timeout` ms. A time-out of 0 delivers without waiting (and reports whether the
    // text was written).
    bool sendMessage(const QString &message, int timeout = 5000);
    void activateWindow();
    void dealMessageReceived(const QString &message);

private:
    LocalPeer *peer = nullptr;
    // Guarded: the splash may be gone by the time a late launch knocks.
    QPointer<QWindow> activationWindow;
    QString lastMessage;
};
