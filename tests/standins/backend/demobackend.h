#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <optional>

#include "accountstandin.h"
#include "servicestandin.h"

class StandinBackend;

// What the demo offers beyond a signed-in account, each named by one word of the
// switch text (KIV_DEMO of the run command, words joined by commas or spaces).
struct DemoSwitches
{
    bool update = false;     // "update": an update offer, not forced, and its file
    bool advert = false;     // "advert": the centre advert (place "index")
    bool banner = false;     // "banner": the lower-right advert (place "lower_right")
    bool notice = false;     // "notice": an unread top notice
    bool partner = false;    // "partner": two partner banners
    bool unverified = false; // "unverified": the account's identity is not verified

    // Every word, in the order above.
    static QStringList words();
    // Nothing when a word is not one of them (`error` then names it).
    static std::optional<DemoSwitches> parse(const QString &text, QString *error = nullptr);
};

// The stand-in backend as the run command's demo serves it, on 127.0.0.1 only: the demo
// account (favourites kept per user for the run, accounts registered in the run), the
// catalogue, the service data, and every address these hand out: web pages under
// "/page/", the pictures under "/img/demo/", the update file, and the check page that
// the engine fetches through a bound port (plain HTTP on a stand-in of its own, since
// the engine's check speaks plain HTTP).
class DemoBackend
{
public:
    static constexpr char kCheckPath[] = "/json";
    static constexpr char kPagePrefix[] = "/page/";
    // Under the deployment's web site; its visit verifies the account.
    static constexpr char kVerificationPage[] = "/center/identity-verification.html";
    static constexpr char kAdvertImage[] = "/img/demo/advert.png";
    static constexpr char kBannerImage[] = "/img/demo/banner.png";
    static constexpr char kPartnerImageA[] = "/img/demo/partner-1.png";
    static constexpr char kPartnerImageB[] = "/img/demo/partner-2.png";
    static constexpr char kIpPriceImage[] = "/img/demo/price-ip.png";
    static constexpr char kFlowPriceImage[] = "/img/demo/price-flow.png";

    // Both stand-ins listen already: the addresses handed out carry their ports.
    DemoBackend(StandinBackend *backend, StandinBackend *checkPage, const DemoSwitches &switches);

    AccountStandin &account() { return m_account; }
    ServiceStandin &service() { return m_service; }

    // The address of a web page of the demo ("pricing" gives https://127.0.0.1:P/page/pricing).
    QString pageUrl(const QString &name) const;
    QString checkUrl() const;

private:
    void installAccount(const DemoSwitches &switches);
    void installService(const DemoSwitches &switches);
    void installPages();
    void rememberLines(const QJsonArray &lines);
    QJsonObject lineWithIp(const QString &ip) const;

    StandinBackend *m_backend;
    StandinBackend *m_checkPage;
    AccountStandin m_account;
    ServiceStandin m_service;
    // The catalogue lines handed out, by IP, for the favourites added later.
    mutable QMutex m_linesLock;
    QHash<QString, QJsonObject> m_lines;
    QJsonArray m_staticLines;
    int m_advertsAnswered = 0;
};
