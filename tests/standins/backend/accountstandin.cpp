#include "accountstandin.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QImage>
#include <QPainter>

#include <algorithm>

#include "stroketext.h"

namespace {

// The captcha as the service draws one: the text over a few stripes. Drawn with strokes,
// not a font: the stand-in program has no GUI platform.
QByteArray captchaPng(const QString &text)
{
    // A 120 by 40 image on a light fill, with the stripes and then the text painted over it.
    QImage image(120, 40, QImage::Format_RGB32);
    image.fill(QColor(0xf3, 0xf5, 0xfa));
    {
        // The painter lives in its own block so that painting has ended before png() encodes the
        // image.
        QPainter p(&image);
        p.setPen(QColor(0xb8, 0xc4, 0xf0));
        // A stripe every 9 pixels, each slanting 14 pixels to the right over the full height: at
        // width 120 that is 14 stripes, at x = 0, 9, and so on up to 117.
        for (int x = 0; x < image.width(); x += 9)
            p.drawLine(x, 0, x + 14, image.height());
        StrokeText::draw(p, QRectF(image.rect()), text, QColor(0x41, 0x64, 0xf6), 10);
    }
    return StrokeText::png(image);
}

// The responders compare fields as QString, so each field is decoded from UTF-8 here.
QString text(const RecordedRequest &r, const char *key)
{
    return QString::fromUtf8(r.field(QLatin1String(key)));
}

} // namespace

// Every path answers as soon as the object exists. The responders capture this, so the object must
// outlive the backend's use of them.
AccountStandin::AccountStandin(StandinBackend *backend) : m_backend(backend)
{
    install();
}

QString AccountStandin::captchaImagePath() const
{
    // Built from the current captchaId on each call.
    return QStringLiteral("/captcha/") + captchaId + QStringLiteral(".png");
}

QString AccountStandin::captchaImageUrl() const
{
    return m_backend->baseUrl() + captchaImagePath();
}

StandinAnswer AccountStandin::refused(int code, const QString &msg)
{
    // Despite its name, this only wraps a code and a message in an envelope. The success replies
    // below use it too, with code 0 or 1.
    return StandinAnswer::envelope(code, msg);
}

QJsonObject AccountStandin::signInData(const QString &name, const QString &clearPassword) const
{
    // "pwd" carries the backend's encipher() of the password's UTF-8 bytes, never the clear text.
    // "email" is the configured email only for the configured user; any other name, such as a
    // registered account, is its own email.
    const QJsonObject info{
        {QStringLiteral("username"), name},
        {QStringLiteral("email"), name == userName ? email : name},
        {QStringLiteral("pwd"), QString::fromLatin1(m_backend->encipher(clearPassword.toUtf8()))},
        {QStringLiteral("ip_nums"), ipNums},
    };
    QJsonObject data{
        {QStringLiteral("session_id"), sessionId},
        {QStringLiteral("info"), info},
        {QStringLiteral("pay_desk_url"), payDeskUrl},
        {QStringLiteral("referral_url"), referralUrl},
    };
    // An undefined effectiveTime leaves the key out, rather than sending null.
    if (!effectiveTime.isUndefined())
        data.insert(QStringLiteral("effective_time"), effectiveTime);
    insertTraffic(data);
    return data;
}

void AccountStandin::insertTraffic(QJsonObject &data) const
{
    // An unset optional leaves its key absent instead of sending zero.
    if (allBuy)
        data.insert(QStringLiteral("all_buy"), *allBuy);
    if (balance)
        data.insert(QStringLiteral("balance"), *balance);
    if (userFlow)
        data.insert(QStringLiteral("user_flow"), *userFlow);
}

StandinAnswer AccountStandin::signInAnswer(const QString &name, const QString &clearPassword) const
{
    return StandinAnswer::envelope(0, QString(), QStringLiteral("ret_data"),
                                   signInData(name, clearPassword));
}

QJsonArray AccountStandin::favoritesOf(const QString &user) const
{
    // An empty name or the configured user reads the public list. Any other name reads its own
    // list, which is empty if it never added a row, because value() inserts nothing.
    if (user.isEmpty() || user == userName)
        return favorites;
    return m_otherFavorites.value(user);
}

QJsonArray &AccountStandin::favoritesFor(const RecordedRequest &request)
{
    // Unlike favoritesOf(), this takes the user from the "username" header and returns a
    // reference. operator[] creates an empty list for an unknown user, so the handlers can append
    // to it.
    const QString user = QString::fromUtf8(request.header("username"));
    if (user.isEmpty() || user == userName)
        return favorites;
    return m_otherFavorites[user];
}

bool AccountStandin::sameSn(const QString &a, const QString &b) const
{
    // Equal strings match at once; otherwise both are deciphered and compared.
    if (a == b)
        return true;
    // One line, two tokens: each enciphering of an sn differs.
    const QByteArray plain = m_backend->decipher(a.toLatin1());
    // An empty deciphered value never matches, so two tokens that both decipher to nothing are not
    // taken for the same sn.
    return !plain.isEmpty() && plain == m_backend->decipher(b.toLatin1());
}

QJsonObject AccountStandin::favoriteRow(const RecordedRequest &r) const
{
    const QString sn = text(r, "sn");
    const QString ip = text(r, "ip");
    // The line's own session id on the device that asked: it reads as bound from there.
    const QByteArray session =
        QCryptographicHash::hash(m_backend->decipher(sn.toLatin1()) + r.header("union-id"),
                                 QCryptographicHash::Md5)
            .toHex();
    // bind_time is the current time in seconds, stored as a double because QJsonValue holds its
    // numbers as doubles.
    QJsonObject row{
        {QStringLiteral("bind_time"), double(QDateTime::currentSecsSinceEpoch())},
        {QStringLiteral("sn"), sn},
        {QStringLiteral("session_id"), QString::fromLatin1(session)},
        {QStringLiteral("type"), 0},
        {QStringLiteral("status"), QStringLiteral("Online")},
        {QStringLiteral("ip"), ip},
        {QStringLiteral("remark"), QString()},
    };
    // Only the listed keys are copied, and only those present in the result, so an empty object
    // leaves the row with its base fields.
    if (lineDetails) {
        const QJsonObject details = lineDetails(ip);
        for (const char *key :
             {"country", "state", "city", "postal", "isp", "iso", "server", "server_region"}) {
            const QLatin1String name(key);
            if (details.contains(name))
                row.insert(name, details.value(name));
        }
    }
    return row;
}

void AccountStandin::install()
{
    StandinBackend *b = m_backend;
    b->setResponder(QStringLiteral("/api/login"), [this](const RecordedRequest &r) {
        // The configured account is checked first, then the registered ones. A wrong password for
        // either gets code -1.
        if (text(r, "username") == userName && text(r, "password") == password)
            return signInAnswer(userName, password);
        const auto registered = m_registered.constFind(text(r, "username"));
        if (registered != m_registered.constEnd() && *registered == text(r, "password"))
            return signInAnswer(registered.key(), *registered);
        return refused(-1, QStringLiteral("Incorrect account or password"));
    });
    b->setResponder(QStringLiteral("/api/auto_login"), [this](const RecordedRequest &r) {
        // An empty sessionId turns token sign-in off, so an empty token cannot match it.
        if (!sessionId.isEmpty() && text(r, "token") == sessionId)
            return signInAnswer(userName, password);
        return refused(-101, QStringLiteral("Login expired, please log in again"));
    });
    b->setResponder(QStringLiteral("/api/google_login_status"), [this](const RecordedRequest &) {
        // Every status request is counted, including those after sign-in. With a count of 2,
        // replies 0 and 1 wait and the third signs in with code 1.
        const int n = googleRepliesSent++;
        if (googleWaitReplies < 0 || n < googleWaitReplies)
            return refused(0, QStringLiteral("waiting for google"));
        StandinAnswer a = StandinAnswer::envelope(1, QString(), QStringLiteral("ret_data"),
                                                  signInData(userName, password));
        return a;
    });
    b->setResponder(QStringLiteral("/api/getCaptcha"), [this](const RecordedRequest &) {
        return StandinAnswer::envelope(0, QString(), QStringLiteral("ret_data"),
                                       QJsonObject{{QStringLiteral("captchaId"), captchaId},
                                                   {QStringLiteral("img"), captchaImageUrl()}});
    });
    // The path is taken from captchaId when install() runs, so this responder stays on the id of
    // that moment.
    b->setResponder(captchaImagePath(), [this](const RecordedRequest &) {
        return StandinAnswer::raw(captchaPng(captchaText), 200, "image/png");
    });
    b->setResponder(QStringLiteral("/api/ver_register"), [this](const RecordedRequest &r) {
        // Both the id and the text must match the current values. Otherwise the reply is code -3
        // and nothing is registered.
        if (text(r, "captchaId") != captchaId || text(r, "captcha_verify") != captchaText)
            return refused(-3, QStringLiteral("Verification code error"));
        return registerAccount(r);
    });
    // This path registers without any captcha check.
    b->setResponder(QStringLiteral("/api/register"),
                    [this](const RecordedRequest &r) { return registerAccount(r); });
    b->setResponder(QStringLiteral("/api/logout"), [this](const RecordedRequest &r) {
        // Code 1 is sent only for the current session token; any other token gets code 0.
        if (text(r, "token") == sessionId)
            return refused(1, QStringLiteral("success"));
        return refused(0, QStringLiteral("not signed in"));
    });
    b->setResponder(QStringLiteral("/api/check_ip"), [this](const RecordedRequest &) {
        return StandinAnswer::envelope(0, QStringLiteral("ok"), QStringLiteral("ret_data"),
                                       QJsonObject{{QStringLiteral("ip"), clientIp}});
    });
    b->setResponder(QStringLiteral("/api/get_ip_balance"), [this](const RecordedRequest &) {
        return StandinAnswer::envelope(0, QString(), QStringLiteral("ret_data"),
                                       QJsonObject{{QStringLiteral("ip_num"), ipNums}});
    });
    b->setResponder(QStringLiteral("/api/get_flow_balance"), [this](const RecordedRequest &) {
        QJsonObject data;
        insertTraffic(data);
        return StandinAnswer::envelope(0, QString(), QStringLiteral("ret_data"), data);
    });
    // A fixed answer, the same for every feedback request.
    b->setAnswer(QStringLiteral("/api/feedback"), refused(0, QStringLiteral("thanks")));
    b->setResponder(QStringLiteral("/api/fetch_collect_ips"), [this](const RecordedRequest &r) {
        return StandinAnswer::envelope(0, QStringLiteral("success"), QStringLiteral("ret_data"),
                                       favoritesFor(r));
    });
    b->setResponder(QStringLiteral("/api/add_collect_ip"), [this](const RecordedRequest &r) {
        QJsonArray &rows = favoritesFor(r);
        const QString sn = text(r, "sn");
        // Duplicates are found through sameSn(), so a new enciphering of a known sn is not added
        // again. An empty sn adds nothing, yet both cases still reply success.
        const bool known = std::any_of(rows.begin(), rows.end(), [&](const QJsonValue &row) {
            return sameSn(row.toObject().value(QStringLiteral("sn")).toString(), sn);
        });
        if (!known && !sn.isEmpty())
            rows.append(favoriteRow(r));
        return refused(0, QStringLiteral("success"));
    });
    b->setResponder(QStringLiteral("/api/del_collect_ip"), [this](const RecordedRequest &r) {
        QJsonArray &rows = favoritesFor(r);
        // Builds a list without any row of the sn and assigns it back through the reference.
        QJsonArray kept;
        for (const QJsonValue &row : qAsConst(rows)) {
            if (!sameSn(row.toObject().value(QStringLiteral("sn")).toString(), text(r, "sn")))
                kept.append(row);
        }
        rows = kept;
        return refused(0, QStringLiteral("success"));
    });
    b->setResponder(QStringLiteral("/api/update_collect_ip"), [this](const RecordedRequest &r) {
        QJsonArray &rows = favoritesFor(r);
        // Every row that matches the sn gets the remark, not just the first.
        for (int i = 0; i < rows.size(); ++i) {
            QJsonObject row = rows.at(i).toObject();
            if (sameSn(row.value(QStringLiteral("sn")).toString(), text(r, "sn"))) {
                row.insert(QStringLiteral("remark"), text(r, "remark"));
                rows.replace(i, row);
            }
        }
        return refused(0, QStringLiteral("success"));
    });
    b->setResponder(QStringLiteral("/api/return_ip"), [this](const RecordedRequest &r) {
        // The balance rises on every call, whether or not a favourite has that IP. The reply is
        // plain JSON keyed "ret" rather than an envelope, and it carries the new balance.
        ++ipNums;
        QJsonArray &rows = favoritesFor(r);
        for (int i = 0; i < rows.size(); ++i) {
            QJsonObject row = rows.at(i).toObject();
            if (row.value(QStringLiteral("ip")).toString() == text(r, "ip")) {
                row.insert(QStringLiteral("status"), QStringLiteral("Offline"));
                rows.replace(i, row);
            }
        }
        return StandinAnswer::json(QJsonObject{
            {QStringLiteral("ret"), 0},
            {QStringLiteral("ret_data"), QJsonObject{{QStringLiteral("ip"), text(r, "ip")},
                                                     {QStringLiteral("ipNum"), ipNums}}}});
    });
    b->setResponder(
        QStringLiteral("/user/exchange_ent_cdk_to_ip"), [this](const RecordedRequest &r) {
            // The same voucher can be exchanged any number of times. The reply has success code 1,
            // and its ret_data is the number of IPs added.
            if (text(r, "cdk") != voucher)
                return refused(-1, QStringLiteral("Invalid voucher"));
            // The credit shows in the balances the client asks for next.
            ipNums += voucherIpNums;
            return StandinAnswer::envelope(1, QString(), QStringLiteral("ret_data"), voucherIpNums);
        });
}

StandinAnswer AccountStandin::registerAccount(const RecordedRequest &r)
{
    // The new account is named by its "email" field. Because that name differs from userName,
    // signInData() also uses it as the email.
    const QString name = text(r, "email");
    if (name == userName)
        return refused(-4, QStringLiteral("The account already exists"));
    // Signs in later in the run with that password (a second registration replaces it).
    m_registered.insert(name, text(r, "password"));
    return signInAnswer(name, text(r, "password"));
}
