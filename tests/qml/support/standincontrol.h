#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>

#include <memory>

#include "platform/urlopener.h"

class AccountStandin;
class LogCapture;
class StandinBackend;

// Pages the program would open in the browser, recorded instead.
class RecordingUrlOpener : public UrlOpener
{
public:
    bool openUrl(const QUrl &url) const override
    {
        opened.append(url.toString());
        return true;
    }
    mutable QStringList opened;
};

// What a Qt Quick test of the account dialogs does to the stand-in backend and to the
// account as the configuration left it: the singleton "Standin" (import KivStandin 1.0).
// The stand-in's account (AccountStandin) answers as the service does; a test queues
// single answers for a path and reads what the stand-in received.
class StandinControl : public QObject
{
    Q_OBJECT
public:
    StandinControl(StandinBackend &backend, AccountStandin &account, LogCapture &log,
                   RecordingUrlOpener &opener, QObject *parent = nullptr);

    // The stand-in's account, as a user types it.
    Q_INVOKABLE QString accountUser() const;
    Q_INVOKABLE QString accountPassword() const;
    Q_INVOKABLE QString voucher() const;
    Q_INVOKABLE QString captchaText() const;
    Q_INVOKABLE QString captchaUrl() const;

    // Requests the stand-in received for a path, and a form field of the last of them.
    Q_INVOKABLE int requestCount(const QString &path) const;
    Q_INVOKABLE QString lastField(const QString &path, const QString &key) const;
    // The paths of every request received since the last clear, in order.
    Q_INVOKABLE QStringList paths() const;
    // Forgets the received requests and drops the queued answers not used yet.
    Q_INVOKABLE void clearRequests();

    // One answer for the next request to a path: a service envelope, an HTTP error
    // status, a reply cut short, or an answer later than the transport's deadline.
    Q_INVOKABLE void queueEnvelope(const QString &path, int code, const QString &msg);
    Q_INVOKABLE void queueHttpError(const QString &path, int status);
    Q_INVOKABLE void queueCut(const QString &path);
    Q_INVOKABLE void queueLate(const QString &path);
    // The next captcha reply names this image address.
    Q_INVOKABLE void queueCaptchaImage(const QString &url);

    // The account as the configuration file left it (the password stays in C++).
    Q_INVOKABLE void storeAccount(const QString &name, const QString &email, bool withPassword);
    // Nobody signed in, nothing stored.
    Q_INVOKABLE void signOut();
    // Unsuccessful Google status replies handed straight to the sign-in owner.
    Q_INVOKABLE void googleNotYet(int replies);
    Q_INVOKABLE void setGoogleWaitReplies(int replies);
    Q_INVOKABLE int googleLoginCount() const;
    Q_INVOKABLE bool googlePollRunning() const;

    // The update check's answer as the dialog reads it.
    Q_INVOKABLE void setUpdate(bool needed, bool forced, const QString &desc);
    Q_INVOKABLE QString downloadUrl() const;

    Q_INVOKABLE bool logContains(const QString &text) const;
    Q_INVOKABLE void clearLog();
    Q_INVOKABLE QStringList openedUrls() const;
    // The transport's deadline (ms) for answers and the queued late answer's delay.
    Q_INVOKABLE int deadline() const;

private:
    StandinBackend &m_backend;
    AccountStandin &m_account;
    LogCapture &m_log;
    RecordingUrlOpener &m_opener;
};
