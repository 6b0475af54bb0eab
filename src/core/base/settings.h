#pragma once

#include <QString>
#include <QVariant>

#include <array>
#include <variant>

// The values "proxy.json" keeps between runs, with their first-run defaults. A plain
// struct so the configuration reader and writer work on it without a Controller; the
// Controller owns one and offers each value through its get/set invokables. The key of
// each value in the file is its member name (see fields()).
struct Settings
{
    int portNum = 100;       // local proxy ports given to the engine
    int startPort = 40000;   // first local proxy port
    bool clearChrome = true; // caches the cache tool clears
    bool clearFirefox = true;
    bool clearIE = false;
    bool clearEdge = false;
    bool autoClearBrowerCache = true;             // clear caches on a program-proxy change
    bool autoCloseApp = true;                     // close the programs on a line change
    bool autoRunApp = false;                      // start the programs after a cache clear
    bool autoChangeTimeZone = false;              // follow the line's country's zone
    bool autoChangeUseragent = false;             // browsers get a random user agent
    bool disableWebRTC = false;                   // stored only
    int proxyModel = 1;                           // proxy rule of program proxying: 0, 1 or 2
    QString timeZoneName;                         // the user's own zone, restored later
    bool isAutoStart = true;                      // the autostart entry exists
    bool autoSwitchApi = false;                   // stored only
    int autoSwitchTimer = 10;                     // stored only
    double autoSwitchTimerHourForAutoProxy = 1.0; // hours between rotations
    bool autoRunAppWhenProxyChange = false;       // start the programs on a rotation
    int delayTimeBeforeRuning = 30;               // seconds, added to the interval
    bool closeAppBeforeRunning = false;           // stored only
    int freezeHour = 24;                          // stored only
    QString limitCountryCode;                     // limits the country lists
    int processProxyPort = 19000;                 // stored only (see portForProgrameProxy)
    int useLanguage = -1;                         // chosen language index, -1 until one is chosen
    int coolingHour = 24;                         // hours an address stays in the IP cooling list
    int defaultWidth = 1200;                      // main window size
    int defaultHeight = 720;
    bool isMaxWindow = false;       // the main window was maximised
    int autoProxyPortNum = 1;       // ports of the automatic rotation
    int autoProxyStartPort = 50000; // first port of the automatic rotation
    int autoSwitchTimerForApi = 30; // minutes; 0 reads as 1 (see below)
    bool isAutoRefresh = true;      // the line list refreshes itself
    int autoRefreshTime = 5;        // minutes between line-list refreshes
    bool isNeedGuide = true;        // show the first-run guide
    int selectRegion = 0;           // forced gateway region: 0 none, 1-3
    int theme = 1;                  // 1 light, 2 dark
    bool isUseIp = true;            // Setting page billing: true by IP count
    int rechargeMode = 0;           // lists shown: 0 by IP count, 1 traffic
    bool bindByIp = true;           // copied into isAuthByIp at start
    bool isIpResDomain = true;      // catalogue host: true SOCKS5, false HTTP

    // One row per setting, in the order above: its name and where it lives.
    using Member =
        std::variant<bool Settings::*, int Settings::*, double Settings::*, QString Settings::*>;
    struct Field
    {
        const char *name;
        Member member;
    };
    static constexpr int kCount = 41;
    static const std::array<Field, kCount> &fields();
    // The row named `name`, or nullptr.
    static const Field *field(QLatin1String name);

    // QMetaType id of the row's value (Bool, Int, Double or QString).
    static int metaType(const Field &f);
    QVariant value(const Field &f) const;
    // Assigns `v` converted to the row's type; false (and nothing changed) when it does
    // not convert. No special rules: autoSwitchTimerForApi goes through the Controller.
    bool setValue(const Field &f, const QVariant &v);

    // The local port range as the settings page allows it: startPort 1 to 65535, portNum
    // not negative and the last port (startPort + portNum - 1) never past 65535. True when
    // it changed either value.
    bool clampPortRange();

    // The extraction-link interval rule: a stored 0 means one minute.
    static int normalisedApiTimer(int minutes) { return minutes == 0 ? 1 : minutes; }
    // A stored 0 reads as one minute; anything else, negative values too, is kept.
    void setAutoSwitchTimerForApi(int value);
};
