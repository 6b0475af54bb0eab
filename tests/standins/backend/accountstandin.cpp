#include "accountstandin.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace {

QByteArray captchaPng(const QString &text)
{
    QImage image(120, 40, QImage::Format_RGB32);
    image.fill(QColor(0xf3, 0xf5, 0xfa));
    {
        QPainter p(&image);
        p.setPen(QColor(0x41, 0x64, 0xf6));
        for (int x = 0; x < image.width(); x += 9)
            p.drawLine(x, 0, x + 14, image.height());
        p.drawText(image.rect(), Qt::AlignCenter, text);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QString text(const RecordedRequest &r, const char *key)
{
    return QString::fromUtf8(r.field(QLatin1String(key)));
}

} // namespace

AccountStandin::AccountStandin(StandinBackend *backend) : m_backend(backend)
{
    install();
}

QString AccountStandin::captchaImagePath() const
{
    return QStringLiteral("/captcha/") + captchaId + QStringLiteral(".png");
}

QString AccountStandin::captchaImageUrl() const
{
    return m_backend->baseUrl() + captchaImagePath();
}

StandinAnswer AccountStandin::refused(int code, const QString &msg)
{
    return StandinAnswer::envelope(code, msg);
}

QJsonObject AccountStandin::signInData(const QString &name, const QString &clearPassword) const
{
    const QJsonObject info{
        {QStringLiteral("username"), name},
        {QStringLiteral("email"), name == userName ? email : name},
        {QStringLiteral("pwd"), QString::fromLatin1(m_backend->encipher(clearPassword.toUtf8()))},
        {QStringLiteral("ip_nums"), ipNums},
    };
    QJsonObject data{
        {QStringLiteral("session_id"), sessionId},
        {QStringLiteral("info"), info},
        {QStringLiteral("pay_desk_url"), QStringLiteral("https://www.kiv.test/pricing")},
        {QStringLiteral("referral_url"), QStringLiteral("https://www.kiv.test/referral")},
    };
    if (!effectiveTime.isUndefined())
        data.insert(QStringLiteral("effective_time"), effectiveTime);
    insertTraffic(data);
    return data;
}

void AccountStandin::insertTraffic(QJsonObject &data) const
{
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

void AccountStandin::install()
{
    StandinBackend *b = m_backend;
    b->setResponder(QStringLiteral("/api/login"), [this](const RecordedRequest &r) {
        if (text(r, "username") == userName && text(r, "password") == password)
            return signInAnswer(userName, password);
        return refused(-1, QStringLiteral("Incorrect account or password"));
    });
    b->setResponder(QStringLiteral("/api/auto_login"), [this](const RecordedRequest &r) {
        if (!sessionId.isEmpty() && text(r, "token") == sessionId)
            return signInAnswer(userName, password);
        return refused(-101, QStringLiteral("Login expired, please log in again"));
    });
    b->setResponder(QStringLiteral("/api/google_login_status"), [this](const RecordedRequest &) {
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
    b->setResponder(captchaImagePath(), [this](const RecordedRequest &) {
        return StandinAnswer::raw(captchaPng(captchaText), 200, "image/png");
    });
    b->setResponder(QStringLiteral("/api/ver_register"), [this](const RecordedRequest &r) {
        if (text(r, "captchaId") != captchaId || text(r, "captcha_verify") != captchaText)
            return refused(-3, QStringLiteral("Verification code error"));
        if (text(r, "email") == userName)
            return refused(-4, QStringLiteral("The account already exists"));
        return signInAnswer(text(r, "email"), text(r, "password"));
    });
    b->setResponder(QStringLiteral("/api/register"), [this](const RecordedRequest &r) {
        if (text(r, "email") == userName)
            return refused(-4, QStringLiteral("The account already exists"));
        return signInAnswer(text(r, "email"), text(r, "password"));
    });
    b->setResponder(QStringLiteral("/api/logout"), [this](const RecordedRequest &r) {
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
    b->setAnswer(QStringLiteral("/api/feedback"), refused(0, QStringLiteral("thanks")));
    b->setResponder(QStringLiteral("/api/fetch_collect_ips"), [this](const RecordedRequest &) {
        return StandinAnswer::envelope(0, QStringLiteral("success"), QStringLiteral("ret_data"),
                                       favorites);
    });
    b->setAnswer(QStringLiteral("/api/add_collect_ip"), refused(0, QStringLiteral("success")));
    b->setResponder(QStringLiteral("/api/del_collect_ip"), [this](const RecordedRequest &r) {
        QJsonArray kept;
        for (const QJsonValue &row : qAsConst(favorites)) {
            if (row.toObject().value(QStringLiteral("sn")).toString() != text(r, "sn"))
                kept.append(row);
        }
        favorites = kept;
        return refused(0, QStringLiteral("success"));
    });
    b->setResponder(QStringLiteral("/api/update_collect_ip"), [this](const RecordedRequest &r) {
        for (int i = 0; i < favorites.size(); ++i) {
            QJsonObject row = favorites.at(i).toObject();
            if (row.value(QStringLiteral("sn")).toString() == text(r, "sn")) {
                row.insert(QStringLiteral("remark"), text(r, "remark"));
                favorites.replace(i, row);
            }
        }
        return refused(0, QStringLiteral("success"));
    });
    b->setResponder(QStringLiteral("/api/return_ip"), [this](const RecordedRequest &r) {
        ++ipNums;
        return StandinAnswer::json(QJsonObject{
            {QStringLiteral("ret"), 0},
            {QStringLiteral("ret_data"), QJsonObject{{QStringLiteral("ip"), text(r, "ip")},
                                                     {QStringLiteral("ipNum"), ipNums}}}});
    });
    b->setResponder(QStringLiteral("/user/exchange_ent_cdk_to_ip"), [this](
                                                                        const RecordedRequest &r) {
        if (text(r, "cdk") == voucher)
            return StandinAnswer::envelope(1, QString(), QStringLiteral("ret_data"), voucherIpNums);
        return refused(-1, QStringLiteral("Invalid voucher"));
    });
}
