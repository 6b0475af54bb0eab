#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// Readers of the service-data replies: configuration, update check, user agents, notices,
// adverts and partners. Each says whether the reply is a success by its endpoint's rule and
// gives what a success carries; a payload of the wrong shape is a failure, so the caller
// stores nothing from it.
namespace ServiceReplies {

// A whole number of at least `minimum` given as a JSON string of decimal digits or as a
// JSON number; nothing otherwise (missing, other text, a fraction, out of range).
std::optional<int> wholeNumber(const QJsonValue &value, int minimum);

// "/api/config": code 0 with an object "ret_data". The three pages are always taken
// (empty when missing); the rest only when the reply gives a usable value.
struct Config
{
    QString userCenterUrl;
    QString helpUrl;
    QString countryCodeUrl;
    std::optional<int> checkReturnIpTime; // "return_ip_time", 0 or more
    std::optional<int> effectiveTime;     // "effective_time", above 0
    std::optional<QString> appUrl;
    std::optional<QString> checkIpUrl;
    std::optional<QString> ipPriceImageUrl;
    std::optional<QString> flowPriceImageUrl;
};
std::optional<Config> config(const QJsonObject &reply);

// "/api/check_update": code 1 with an object "ret_data" offers an update.
struct Update
{
    bool forced = false; // only the text "true"
    QString desc;
    QString version;
    QString showVersion;
    QString downloadPath;
    QString downUrl;
};
std::optional<Update> update(const QJsonObject &reply);

// "/api/create_useragent": code 0 with an array "data" of objects.
struct Useragent
{
    int id = 0;
    QString tag;
    QString userAgent;
};
std::optional<QList<Useragent>> useragents(const QJsonObject &reply);

// "/api/bulletin": code 0 with an array "ret_data" of objects.
struct Notice
{
    int id = 0;
    QString describe;
    QString title;
    QString subtitle;
    int top = 0;
};
std::optional<QList<Notice>> notices(const QJsonObject &reply);

// "/api/advert": code 0 with an object "ret_data".
struct Advert
{
    QString img;
    QString jumpUrl;
    QString jumpType;
    QString place;
};
std::optional<Advert> advert(const QJsonObject &reply);

// "/api/get_partner_info": code 0 with an array "ret_data" of objects.
struct Partner
{
    QString img;
    QString jumpUrl;
};
std::optional<QList<Partner>> partners(const QJsonObject &reply);

} // namespace ServiceReplies
