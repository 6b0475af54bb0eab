#include "demobackend.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>

#include "democatalogue.h"
#include "standinbackend.h"
#include "stroketext.h"

namespace {

// The catalogue hands out thousands of lines a minute at most: an old one is forgotten
// once this many are kept.
constexpr int kLinesKept = 20000;

StandinAnswer picture(int width, int height, const QColor &background, const QColor &accent,
                      const QString &text)
{
    // Each demo image is a banner PNG sent with status 200.
    return StandinAnswer::raw(
        StrokeText::png(StrokeText::banner(width, height, background, accent, text)), 200,
        "image/png");
}

QByteArray pageHtml(const QString &path)
{
    // The path is HTML-escaped before it goes into the page, so markup in a request path shows as
    // text.
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                          "<title>KIV demo</title></head><body><h1>KIV demo page</h1>"
                          "<p>The stand-in backend serves this page for %1.</p></body></html>")
        .arg(path.toHtmlEscaped())
        .toUtf8();
}

} // namespace

// ---- DemoSwitches -------------------------------------------------------------------------

QStringList DemoSwitches::words()
{
    // The order of these words matches the flags array in parse(), so adding a switch needs both.
    return {QStringLiteral("update"), QStringLiteral("advert"),  QStringLiteral("banner"),
            QStringLiteral("notice"), QStringLiteral("partner"), QStringLiteral("unverified")};
}

std::optional<DemoSwitches> DemoSwitches::parse(const QString &text, QString *error)
{
    DemoSwitches s;
    // Pointers into s, indexed like words().
    bool *const flags[] = {&s.update, &s.advert, &s.banner, &s.notice, &s.partner, &s.unverified};
    const QStringList known = words();
    // Words may be split by commas, whitespace or both. Empty pieces are skipped, so an empty text
    // leaves every switch off. Matching ignores case, and a repeated word just sets its flag
    // again.
    for (const QString &word :
         text.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts)) {
        const int index = known.indexOf(word.toLower());
        // The first unknown word ends parsing with no result. If error is given, it names that
        // word and the known list.
        if (index < 0) {
            if (error)
                *error = QStringLiteral("unknown demo switch \"%1\" (known: %2)")
                             .arg(word, known.join(QStringLiteral(", ")));
            return std::nullopt;
        }
        *flags[index] = true;
    }
    return s;
}

// ---- DemoBackend --------------------------------------------------------------------------

DemoBackend::DemoBackend(StandinBackend *backend, StandinBackend *checkPage,
                         const DemoSwitches &switches)
    : m_backend(backend), m_checkPage(checkPage), m_account(backend), m_service(backend)
{
    installAccount(switches);
    // Each batch of lines the catalogue hands out goes to rememberLines(). That method and
    // lineWithIp() share m_lines under m_linesLock.
    installDemoCatalogue(*m_backend, {QString()},
                         [this](const QJsonArray &lines) { rememberLines(lines); });
    installService(switches);
    installPages();
}

QString DemoBackend::pageUrl(const QString &name) const
{
    return m_backend->baseUrl() + QLatin1String(kPagePrefix) + name;
}

QString DemoBackend::checkUrl() const
{
    return m_checkPage->baseUrl() + QLatin1String(kCheckPath);
}

void DemoBackend::installAccount(const DemoSwitches &switches)
{
    AccountStandin &a = m_account;
    // The demo credentials come from the StandinBackend constants, and the email is the user name.
    a.userName = QString::fromLatin1(StandinBackend::kDemoUser);
    a.email = a.userName;
    a.password = QString::fromLatin1(StandinBackend::kDemoPassword);
    a.sessionId = QStringLiteral("demo-session-0001");
    a.effectiveTime = QStringLiteral("86400");
    a.balance = 5000;
    a.payDeskUrl = pageUrl(QStringLiteral("pricing"));
    a.referralUrl = pageUrl(QStringLiteral("referral"));
    a.lineDetails = [this](const QString &ip) { return lineWithIp(ip); };
    // One favourite from another device, offline, so that the favourite list and its
    // removal of offline lines have something to show before the first star is clicked.
    a.favorites = QJsonArray{QJsonObject{
        {QStringLiteral("bind_time"), double(QDateTime::currentSecsSinceEpoch() - 7200)},
        {QStringLiteral("sn"), QString::fromLatin1(m_backend->encipher("demo-sn-offline-1"))},
        {QStringLiteral("session_id"), QStringLiteral("another-device")},
        {QStringLiteral("country"), QStringLiteral("DE")},
        {QStringLiteral("state"), QStringLiteral("BE")},
        {QStringLiteral("city"), QStringLiteral("ber")},
        {QStringLiteral("postal"), QStringLiteral("10115")},
        {QStringLiteral("isp"), QStringLiteral("Demo Broadband")},
        {QStringLiteral("iso"), QStringLiteral("DE")},
        {QStringLiteral("server"), QString::fromLatin1(m_backend->encipher("gw.demo.test:7000"))},
        {QStringLiteral("type"), 0},
        {QStringLiteral("status"), QStringLiteral("Offline")},
        {QStringLiteral("ip"), QStringLiteral("10.7.250.1")},
        {QStringLiteral("remark"), QStringLiteral("Offline since yesterday")},
    }};

    // No line bound today yet; one static line for a month.
    const QJsonObject noLines{{QStringLiteral("code"), 0},
                              {QStringLiteral("msg"), QStringLiteral("success")},
                              {QStringLiteral("ret_data"), QJsonArray()}};
    // Each of these line types answers an empty list for the lines bound today.
    for (const char *type : {"0", "1", "3", "4"})
        m_backend->setTodayAnswer(QLatin1String(type), noLines);
    // The single static line expires 30 × 86400 seconds, that is 30 days, after the backend
    // starts.
    m_staticLines = QJsonArray{QJsonObject{
        {QStringLiteral("region"), QStringLiteral("JP")},
        {QStringLiteral("isp"), QStringLiteral("Demo Static")},
        {QStringLiteral("ip"), QStringLiteral("203.0.113.80")},
        {QStringLiteral("expire_time"), double(QDateTime::currentSecsSinceEpoch() + 30 * 86400)}}};
    // With the unverified switch, the static-line answer starts out unverified; a visit to the
    // verification page sets it to verified later.
    m_backend->setStaticLineAnswer(!switches.unverified, m_staticLines);
}

void DemoBackend::installService(const DemoSwitches &switches)
{
    ServiceStandin &s = m_service;
    QJsonObject config = ServiceStandin::fullConfig();
    config.insert(QStringLiteral("ucenter_url"), pageUrl(QStringLiteral("register")));
    config.insert(QStringLiteral("s5_help_url"), pageUrl(QStringLiteral("help")));
    config.insert(QStringLiteral("country_url"), pageUrl(QStringLiteral("locations")));
    config.insert(QStringLiteral("s5_app_url"), pageUrl(QStringLiteral("app")));
    config.insert(QStringLiteral("effective_time"), QStringLiteral("86400"));
    config.insert(QStringLiteral("check_ip_url"), checkUrl());
    config.insert(QStringLiteral("ip_price_image_url"), s.url(kIpPriceImage));
    config.insert(QStringLiteral("flow_price_image_url"), s.url(kFlowPriceImage));
    s.config = config;

    // updateCode is 1 with the update switch and 0 without it. The offer's payload below is filled
    // in either way.
    s.updateCode = switches.update ? 1 : 0;
    s.update = ServiceStandin::updateOffer(QStringLiteral("false"));
    s.update.insert(QStringLiteral("desc"),
                    QStringLiteral("<p>Version 2.1.1 of the demo: a faster start.</p>"
                                   "<p><a href=\"%1\">What is new</a></p>")
                        .arg(pageUrl(QStringLiteral("update-notes"))));
    s.update.insert(QStringLiteral("down_url"), s.url(ServiceStandin::kUpdateFile));

    auto notice = [](int id, int top, const QString &title, const QString &subtitle,
                     const QString &body) {
        QJsonObject n = ServiceStandin::notice(id, top, body);
        n.insert(QStringLiteral("title"), title);
        n.insert(QStringLiteral("subtitle"), subtitle);
        return n;
    };
    s.notices = {notice(
        1, 0, QStringLiteral("Welcome to the demo"),
        QStringLiteral("Everything answers from this machine"),
        QStringLiteral("<p>Welcome to the demo. Every page of the client answers from the "
                       "stand-ins on this machine.</p><p>See the <a href=\"%1\">pricing</a>.</p>")
            .arg(pageUrl(QStringLiteral("pricing"))))};
    // The second notice, with id 2 and top set to 1, exists only with the notice switch.
    if (switches.notice)
        s.notices.append(notice(
            2, 1, QStringLiteral("A top notice"), QStringLiteral("It shows until it is read"),
            QStringLiteral("<p>A top notice of the demo: it opens by itself while it is "
                           "unread.</p>")));

    // The client asks for one advert at a time: with both switches the places take turns,
    // the centre one first.
    QList<QJsonObject> adverts;
    auto advert = [this](const char *image, const char *place, const char *page) {
        QJsonObject a = ServiceStandin::advert(m_service.url(image), QLatin1String(place));
        a.insert(QStringLiteral("jump_url"), pageUrl(QLatin1String(page)));
        return a;
    };
    if (switches.advert)
        adverts.append(advert(kAdvertImage, "index", "offer"));
    if (switches.banner)
        adverts.append(advert(kBannerImage, "lower_right", "offer-corner"));
    m_backend->setResponder(
        QStringLiteral("/api/advert"), [this, adverts](const RecordedRequest &) {
            if (adverts.isEmpty())
                return StandinAnswer::envelope(1, QStringLiteral("no advert"));
            // m_advertsAnswered counts the replies, and the modulo makes them take turns. With
            // both switches, replies 0, 2, 4 and so on get the centre advert, and replies 1, 3 and
            // so on get the corner one.
            const QJsonObject a = adverts.at(m_advertsAnswered++ % adverts.size());
            return StandinAnswer::envelope(0, QString(), QStringLiteral("ret_data"), a);
        });

    // Two partners, each with its own image and page, only with the partner switch.
    if (switches.partner)
        s.partners = {
            ServiceStandin::partner(s.url(kPartnerImageA), pageUrl(QStringLiteral("partner-1"))),
            ServiceStandin::partner(s.url(kPartnerImageB), pageUrl(QStringLiteral("partner-2")))};

    const QColor blue(0x41, 0x64, 0xf6);
    const QColor green(0x12, 0xa2, 0x7a);
    const QColor orange(0xf5, 0x8a, 0x23);
    const QColor paper(0xee, 0xf2, 0xfd);
    m_backend->setAnswer(QLatin1String(kIpPriceImage),
                         picture(150, 44, blue, blue.darker(120), QStringLiteral("IP PLAN")));
    m_backend->setAnswer(QLatin1String(kFlowPriceImage),
                         picture(150, 44, green, green.darker(120), QStringLiteral("GB PLAN")));
    m_backend->setAnswer(QLatin1String(kAdvertImage),
                         picture(480, 300, paper, blue, QStringLiteral("DEMO OFFER")));
    m_backend->setAnswer(QLatin1String(kBannerImage),
                         picture(300, 200, paper, orange, QStringLiteral("CORNER")));
    m_backend->setAnswer(QLatin1String(kPartnerImageA),
                         picture(560, 111, paper, green, QStringLiteral("PARTNER ONE")));
    m_backend->setAnswer(QLatin1String(kPartnerImageB),
                         picture(560, 111, paper, orange, QStringLiteral("PARTNER TWO")));
}

void DemoBackend::installPages()
{
    // Every path under kPagePrefix answers a generated HTML page that names the path.
    m_backend->setPrefixResponder(QLatin1String(kPagePrefix), [this](const RecordedRequest &r) {
        // A visit of the verification page verifies the account, as finishing it there
        // would: the dialog's "try again" then finds it verified.
        if (r.path.endsWith(QLatin1String(kVerificationPage)))
            m_backend->setStaticLineAnswer(true, m_staticLines);
        return StandinAnswer::raw(pageHtml(r.path), 200, "text/html; charset=utf-8");
    });
    // What the engine reports of a port it checked: the exit of the demo is this machine.
    const QJsonObject exit{{QStringLiteral("query"), QStringLiteral("127.0.0.1")},
                           {QStringLiteral("country"), QStringLiteral("Demo (loopback)")},
                           {QStringLiteral("countryCode"), QStringLiteral("US")},
                           {QStringLiteral("city"), QStringLiteral("Localhost")},
                           {QStringLiteral("timezone"), QStringLiteral("UTC")},
                           {QStringLiteral("lat"), 0.0},
                           {QStringLiteral("lon"), 0.0},
                           {QStringLiteral("hosting"), false},
                           {QStringLiteral("as"), QStringLiteral("AS64496 KIV demo")}};
    m_checkPage->setAnswer(QLatin1String(kCheckPath), StandinAnswer::json(exit));
}

void DemoBackend::rememberLines(const QJsonArray &lines)
{
    QMutexLocker lock(&m_linesLock);
    // When a batch would push the map past kLinesKept, the whole map is dropped rather than its
    // oldest lines. For example, 19990 kept plus 20 new makes 20010, so the map is cleared and
    // only those 20 remain. A batch larger than the limit is still inserted whole.
    if (m_lines.size() + lines.size() > kLinesKept)
        m_lines.clear();
    for (const QJsonValue &line : lines) {
        const QJsonObject o = line.toObject();
        // A later line with the same IP replaces the earlier one.
        m_lines.insert(o.value(QStringLiteral("ip")).toString(), o);
    }
}

QJsonObject DemoBackend::lineWithIp(const QString &ip) const
{
    QMutexLocker lock(&m_linesLock);
    // An IP that is not kept gives an empty QJsonObject.
    return m_lines.value(ip);
}
