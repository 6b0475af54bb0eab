#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <functional>
#include <optional>

#include "standinbackend.h"

// The account endpoints of the stand-in backend: sign-in by password, token and Google,
// captcha and registration, sign-out, client-IP check, balances, feedback and vouchers.
// It answers as the service does, success codes of 1 included; a test changes the public
// values, or queues answers on the backend for single requests. An account registered
// through it signs in by password for the rest of the run.
class AccountStandin
{
public:
    explicit AccountStandin(StandinBackend *backend);

    // The account (the password as the user types it; the stand-in hands it back only as
    // a cipher token in "pwd").
    QString userName = QStringLiteral("amy.lee@kiv.test");
    QString password = QStringLiteral("Known-Pass-7731");
    QString sessionId = QStringLiteral("sess-5f0c1d9e2a7b");
    QString email = QStringLiteral("amy.lee@kiv.test");
    int ipNums = 20;
    // "effective_time" as sent; undefined leaves the key out.
    QJsonValue effectiveTime = QStringLiteral("3600");
    // Traffic values of a sign-in reply; each is sent only when set.
    std::optional<double> allBuy;
    std::optional<double> balance;
    std::optional<double> userFlow;

    // Google sign-in: the first googleWaitReplies status replies say "not yet" (code 0),
    // later ones sign in (code 1); a negative count never signs in.
    int googleWaitReplies = 2;
    int googleRepliesSent = 0;

    QString captchaId = QStringLiteral("cap-3b8e");
    QString captchaText = QStringLiteral("K7Q2");

    // The pages a sign-in reply names.
    QString payDeskUrl = QStringLiteral("https://www.kiv.test/pricing");
    QString referralUrl = QStringLiteral("https://www.kiv.test/referral");

    // The voucher code; each exchange of it adds voucherIpNums to ipNums.
    QString voucher = QStringLiteral("CDK-7Q4M-99XZ");
    int voucherIpNums = 50;
    QString clientIp = QStringLiteral("127.0.0.1");

    // The favourites, per user (the request's "username" header): `favorites` holds the
    // rows of this account's user, and of requests that name no user; the rows of other
    // users (a registered account) are kept apart for the run. "/api/fetch_collect_ips"
    // answers the user's rows; "/api/add_collect_ip" adds a row for the sn and IP (none
    // when the user has that sn already), "/api/del_collect_ip" drops the rows of the sn
    // and "/api/update_collect_ip" sets their remark, all with code 0 (queue an answer on
    // the backend for a refusal). An added row is online, bound now from the requesting
    // device (its "session_id" is the line's own for the "union-id" header) and takes the
    // place and server fields that lineDetails gives for its IP, where it is set.
    QJsonArray favorites;
    std::function<QJsonObject(const QString &ip)> lineDetails;
    QJsonArray favoritesOf(const QString &user) const;
    // "/api/return_ip" gives the request's IP back with the balance one higher, as the
    // service does for a line it accepts; the user's favourites of that IP go offline.

    // The path of the captcha image on the stand-in.
    QString captchaImagePath() const;
    QString captchaImageUrl() const;

    // The sign-in reply payload for a user (the registration's too).
    QJsonObject signInData(const QString &name, const QString &clearPassword) const;
    StandinAnswer signInAnswer(const QString &name, const QString &clearPassword) const;

    // Answers used by several tests.
    static StandinAnswer refused(int code, const QString &msg);

private:
    void install();
    // The traffic values that are set.
    void insertTraffic(QJsonObject &data) const;
    // The favourite rows of the request's user.
    QJsonArray &favoritesFor(const RecordedRequest &request);
    QJsonObject favoriteRow(const RecordedRequest &request) const;
    StandinAnswer registerAccount(const RecordedRequest &request);
    bool sameSn(const QString &a, const QString &b) const;

    // Accounts registered in this run: user name and password.
    QHash<QString, QString> m_registered;
    QHash<QString, QJsonArray> m_otherFavorites;

    StandinBackend *m_backend;
};
