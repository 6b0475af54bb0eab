#pragma once

#include <QString>

// The browser and system tools: time zones, user agents in browsers, caches, DNS.
class BrowserTools
{
public:
    virtual ~BrowserTools() = default;

    // Follows the line's country; returns the zone now set ("default" for no code).
    virtual QString changeTimeZone(const QString &countryCode) = 0;
    // Every password sign-in: "timezone.txt" of the program folder; false when it
    // cannot be opened.
    virtual bool readTimeZoneInfo() = 0;
    // The driver tool's stop: the user's own zone ("proxy.json"'s timeZoneName) again.
    virtual bool resetLocalTimeZone() = 0;
};
