#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The local extraction link: an address of the engine API that has the engine pick lines
// matching a filter and bind them. Every value is percent-encoded, in the text shown to
// the user and in the query the client calls itself, so a filter holding "&", "#", "="
// or blanks stays one value.
struct ApiLink
{
    struct Input
    {
        QString country, state, city, zip, isp, startIp, endIp, num, startPort, dataType;
        bool authByIp = true; // billing by IP count ("auth=0"), else by traffic
        int selectRegion = 0; // 1 AS, 2 EU, 3 NA; 0 none
        QString localIp;
        int apiPort = 0;
    };
    using Items = QList<QPair<QString, QString>>; // key, value (not encoded)

    QString base; // "http://" + localIp + ":" + port + "/api/batch_get_ip"
    Items query;  // startip, endip (when set), num, country, state, city, isp, t, port,
                  // zip, auth, ps (when set)
    QString text; // the link as the page shows it

    static ApiLink build(const Input &input);
    // A country label ("[US] United States") gives its code; "random" and texts of three
    // characters or fewer stay as they are.
    static QString countryCode(const QString &country);
    // The query as percent-encoded text, in its order.
    static QString queryText(const Items &items);
};

// The intervals of the two automatic modes, with the checks for values from pages,
// phones and files.
namespace AutoIntervals {

// Rotation hours: below 0.1, above 6 or not a number count as 1.
double checkedHours(double hours);
double checkedHours(const QString &text);
// The start delay in seconds: outside 1 to 60 counts as 30.
int checkedDelay(int seconds);
// hours x msPerHour + delay x msPerSecond, in floating point, truncated.
int rotationMs(double hours, int delaySeconds, double msPerHour = 3600000.0,
               double msPerSecond = 1000.0);
// API minutes: below 1 count as 1, above 35000 as 35000.
int apiMs(int minutes, double msPerMinute = 60000.0);

} // namespace AutoIntervals
