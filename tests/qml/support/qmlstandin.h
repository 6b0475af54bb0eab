#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

#include <memory>

#include "logcapture.h"
#include "platform/urlopener.h"

class AccountStandin;
class StandinBackend;
class TestEnv;

// The stand-in backend (with its account endpoints) for Qt Quick tests of the real
// Controller, as the QML singleton "Standin" of module "KivStandin 1.0". Built before the
// Controller: it points the Controller's deployment at the stand-in (its test CA as the
// extra CA file) and puts a recording browser in place, so no test opens a page.
class QmlStandin : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString baseUrl READ baseUrl CONSTANT)
    // An https address of a small PNG that the stand-in serves.
    Q_PROPERTY(QString imageUrl READ imageUrl CONSTANT)
public:
    explicit QmlStandin(const TestEnv &env);
    ~QmlStandin() override;

    bool isListening() const;
    QString baseUrl() const;
    QString imageUrl() const;

    // Signs the stand-in account in (answered by loginStatus).
    Q_INVOKABLE void signIn();
    // The account's name (as typed at sign-in) and the e-mail its sign-in answer carries;
    // empty texts restore the stand-in's own.
    Q_INVOKABLE void setAccountNames(const QString &userName, const QString &email);
    // The balances the stand-in reports from now on (traffic in the service's unit).
    Q_INVOKABLE void setIpNums(int ipNums);
    Q_INVOKABLE void setFlowBalance(double balance);
    // The account's favourites as "/api/fetch_collect_ips" rows (objects of its keys).
    Q_INVOKABLE void setFavorites(const QVariantList &rows);
    // The balances as the client holds them now (until the next balance answer).
    Q_INVOKABLE void setLocalBalances(int ipNums, double flowBalance);
    // The next request to path fails with this HTTP status / gets no answer in time.
    Q_INVOKABLE void failNext(const QString &path, int httpStatus);
    Q_INVOKABLE void silenceNext(const QString &path);
    // The next request to path is refused by the service with this code and message.
    Q_INVOKABLE void refuseNext(const QString &path, int code, const QString &message);
    // Requests to path that the stand-in received.
    Q_INVOKABLE int requestCount(const QString &path) const;
    // Whether the Controller's update download is still under way.
    Q_INVOKABLE bool downloadRunning() const;
    // Requests to path that the Controller's transport sent (counted as they leave, so
    // a test can see at once that nothing was sent).
    Q_INVOKABLE int postedTo(const QString &path) const;
    // Ends what is left on its way from earlier cases (or test files): runs the event loop
    // until every request the transport posted has ended, answered or timed out, and lets
    // the deadlines pass as soon as all that is left are answers the stand-in holds back and
    // failures waiting for their deadline (never an answer under way). A case that starts
    // with it hears no late answer of another. False when that takes a minute.
    Q_INVOKABLE bool endRequestsInFlight();
    // While on, the deadlines pass by that rule whenever it holds: a case that wants a
    // time-out (an answer held back, a failure that takes the time-out's way) waits for the
    // time-out itself, never for the transport's deadline, which no answer under way meets.
    Q_INVOKABLE void passDeadlinesWhenHeld(bool on);
    // The Controller transport's deadline in ms.
    Q_INVOKABLE void setTimeoutPeriod(int ms);
    // The identity state, as the static line-list answer sets it (and now also answers).
    Q_INVOKABLE void setRealNameAuth(bool verified);
    // The price image addresses a configuration answer would have set.
    Q_INVOKABLE void setPriceImages(const QString &ipImage, const QString &flowImage);
    Q_INVOKABLE QStringList openedUrls() const;
    Q_INVOKABLE void clearOpenedUrls();

    // ---- the account dialogs --------------------------------------------------------------
    // The stand-in's account as a user types it, its voucher and its captcha.
    Q_INVOKABLE QString accountUser() const;
    Q_INVOKABLE QString accountPassword() const;
    Q_INVOKABLE QString voucher() const;
    Q_INVOKABLE QString captchaText() const;
    Q_INVOKABLE QString captchaUrl() const;
    // A form field of the last request to path that the stand-in received.
    Q_INVOKABLE QString lastField(const QString &path, const QString &key) const;
    // Forgets the received requests and drops the queued answers and cuts not used yet.
    Q_INVOKABLE void clearRequests();
    // The next request to path gets a reply cut short.
    Q_INVOKABLE void cutNext(const QString &path);
    // The next `count` requests to path are applied as usual, then their link is cut
    // without an answer: how "reset" (RST) or "close". The same for an engine API path.
    Q_INVOKABLE void cutDeliveries(const QString &path, int count, const QString &how);
    Q_INVOKABLE void cutEngineDeliveries(const QString &path, int count, const QString &how);
    // The next captcha reply names this image address.
    Q_INVOKABLE void captchaImageNext(const QString &url);
    // The account as the configuration file left it; the password stays in C++.
    Q_INVOKABLE void storeAccount(const QString &name, const QString &email, bool withPassword);
    // Nobody signed in and nothing stored; a running Google poll stops.
    Q_INVOKABLE void signOut();
    // Unsuccessful Google status replies handed straight to the sign-in.
    Q_INVOKABLE void googleNotYet(int replies);
    // The stand-in says "not yet" to this many Google polls (negative: to all of them).
    Q_INVOKABLE void setGoogleWaitReplies(int replies);
    Q_INVOKABLE void setGooglePollInterval(int ms);
    Q_INVOKABLE int googleLoginCount() const;
    Q_INVOKABLE bool googlePollRunning() const;
    // The update check's answer as the update dialog reads it; the download address is
    // downloadUrl().
    Q_INVOKABLE void setUpdate(bool needed, bool forced, const QString &desc);
    Q_INVOKABLE QString downloadUrl() const;
    // How the next update downloads end: "whole" (the file), "redirect" (302), "not found"
    // (404), "short" (half of the announced bytes, then the link drops), "no size"
    // (chunked, no length), "stalled" (the answer never comes), "trickle" (one byte every
    // 50 ms of a whole announced file), "http" (a plain http address), "unreachable"
    // (nothing listens) or "cannot save" (a folder stands where the file goes). Sets the
    // offer's download address to match.
    Q_INVOKABLE void serveUpdate(const QString &how);
    // The download's stall time (how long it may receive nothing).
    Q_INVOKABLE void setUpdateStallTimeout(int ms);
    // The length of the download's rate windows (each must bring its minimum of bytes).
    Q_INVOKABLE void setUpdateRateWindow(int ms);
    // A folder under the autostart entry's name (no entry can be written there), or none;
    // any entry is removed either way.
    Q_INVOKABLE void blockAutostart(bool blocked);
    // The log since the last clearLog().
    Q_INVOKABLE bool logContains(const QString &text) const;
    Q_INVOKABLE void clearLog();
    // The form fields of the last request to path that the stand-in received (name to
    // text; a repeated name keeps its first value), and every value of one repeated name.
    Q_INVOKABLE QVariantMap lastFields(const QString &path) const;
    Q_INVOKABLE QStringList lastFieldValues(const QString &path, const QString &name) const;
    // Controller flags the QML cannot set: the engine running, the program proxy offered,
    // the client address refused.
    Q_INVOKABLE void setIsStart(bool value);
    Q_INVOKABLE void setIsOpenProgramFun(bool value);
    // The driver tool's running flag as the program page reads it (no tool is started).
    Q_INVOKABLE void setIsDriverRun(bool value);
    Q_INVOKABLE void setIsDisableIp(bool value);
    // The service's answer to every request to path from now on: "code" and "ret_data"
    // (the notices, an advert, the partner banners).
    Q_INVOKABLE void setServiceAnswer(const QString &path, int code, const QVariant &payload);
    // No notice counts as read.
    Q_INVOKABLE void clearReadNotices();
    // A file of the program folder (a plain name, such as "timezone.txt") with this text.
    Q_INVOKABLE bool writeProgramFile(const QString &name, const QString &text);
    // Makes or removes the (empty) desktop folder of the test's home; true when it is then
    // as asked.
    Q_INVOKABLE bool setDesktopFolder(bool present);
    // The zone of the time-zone layer's fake (a Windows id).
    Q_INVOKABLE QString systemTimeZone() const;
    // The elevated starts (the updater) the Controller asked for, by program path; the
    // next ones succeed when `starts` is true.
    Q_INVOKABLE void setElevatedStartsSucceed(bool starts);
    Q_INVOKABLE QStringList elevatedStarts() const;

    // ---- the user's line lists --------------------------------------------------------------
    // Lines made from maps of line property names ("qIp", "qOnLine", ...) to values; the
    // stand-in owns them for the run.
    Q_INVOKABLE QVariantList makeLines(const QVariantList &fields);
    // The Controller's today and favourite lists become such lines (as the list replies
    // that are not built here would have left them).
    Q_INVOKABLE void setTodayLines(const QVariantList &fields);
    Q_INVOKABLE void setFavoriteLines(const QVariantList &fields);
    Q_INVOKABLE void setStaticLines(const QVariantList &fields);
    // The static count that the static owner keeps, announced as it does.
    Q_INVOKABLE void setExpiringSoonNum(int value);
    // Milliseconds of a minute in the automatic modes' timers (60000 restores it).
    Q_INVOKABLE void setMinuteMs(double ms);

    // ---- the stand-in engine --------------------------------------------------------------
    // Puts the stand-in engine into the program folder, gives the Controller ports of this
    // test's own (portNum bound ports from startPort(), the program port after them) and
    // starts it; true once the engine reports ready.
    Q_INVOKABLE bool startEngine(int portNum);
    Q_INVOKABLE void stopEngine();
    // The running engine answers requests to an API path only after `ms` milliseconds.
    Q_INVOKABLE void delayEngine(const QString &path, int ms);
    Q_INVOKABLE int startPort() const;
    // The form fields and query items (name to value) of every request to an engine API
    // path, oldest first.
    Q_INVOKABLE QVariantList engineRequests(const QString &path) const;
    // An HTTP GET through the SOCKS5 proxy on 127.0.0.1:port to a server of this test that
    // answers with body; the body received (empty when none came within timeoutMs).
    Q_INVOKABLE QString fetchThroughSocks(int port, const QString &body, int timeoutMs);

private:
    class Opener : public UrlOpener
    {
    public:
        bool openUrl(const QUrl &url) const override;
        mutable QStringList opened;
    };

    LogCapture m_log;
    std::unique_ptr<StandinBackend> m_backend;
    std::unique_ptr<AccountStandin> m_account;
    QString m_ownUserName;
    QString m_ownEmail;
    Opener m_opener;
    bool m_listening = false;
    QStringList m_postedPaths;
    int m_posted = 0;
    int m_ended = 0;
    int m_postedToStandin = 0;
    int m_receivedByStandin = 0;
    int m_passedAt = -1; // m_posted + m_ended at the last pass of the deadlines
    QTimer m_deadlinePass;

    // Lets the deadlines pass when all that is on its way is held back or failed.
    void passIfHeld();
    QString m_programDir;
    bool m_elevatedSucceeds = true;
    QStringList m_elevatedStarts;
};
