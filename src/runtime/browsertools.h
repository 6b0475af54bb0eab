#pragma once

#include <QString>

#include <functional>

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

    // The first listed Chrome entry with its options (and a random user agent when
    // autoChangeUseragent is on); false when none is listed or it did not start.
    virtual bool startChromeProgram() = 0;
    // Firefox at `name` with `runParamStr` (its preference folders get a random user agent
    // when autoChangeUseragent is on).
    virtual bool startFixefoxProgram(const QString &name, const QString &runParamStr) = 0;
    // Deletes the caches of the listed browsers whose setting is on (the Connect action and
    // the program page's Stop Proxy, with autoClearBrowerCache).
    virtual bool onlyClearBrowserCache() = 0;
    // Calls `then` once the running cache deletion has ended (at once when none runs), on
    // the GUI thread and without blocking it: the way to start a browser of the table.
    virtual void afterCacheDeletion(std::function<void()> then) = 0;
};
