#pragma once

#include <QLocale>
#include <QString>

// Values that differ per deployment: hosts, shared keys, web pages. Read once at
// start-up from "deployment.json" in the program folder; every key is optional and
// falls back to the build-time default. A file that is there but unusable is an error,
// never the defaults: those would drop a pinned address or host. No production key
// lives in this tree. The reading is the start-up's (core/deployment.cpp).
struct Deployment
{
    // Which processes the kills by image name may reach ("killScope"): every process of
    // this user (the default), or only this process's own descendants ("ownTree"), for a
    // demo or test run beside other programs of the same names.
    enum class KillScope
    {
        User,
        OwnTree
    };

    QString accountHost;        // base URL of the account API, e.g. "https://host:port"
    QString catalogueHostSocks; // catalogue host for SOCKS5 lines ("/v2/get_line_list")
    QString catalogueHostHttp;  // catalogue host for HTTP lines ("/i/get_line_list")
    QString cipherKey;          // 13 characters, shared with the engine and the backend
    QString driverKey;          // 27 letters, shared with the driver tool
    QString extraCaFile;        // optional PEM file of extra trusted CA certificates
    QString localIp;            // when set, forces the local address (local test runs)

    QString officalWebSit;
    QString documentationUrl;
    QString videoTutorial;
    QString userCenterUrl;
    QString helpUrl;
    QString rechargeUrl;
    QString telegramUrl;
    QString countryCodeUrl;
    QString policyUrl;
    QString referralUrl;
    QString checkIpUrl;
    QString proxyServerAddress;
    KillScope killScope = KillScope::User;

    static QString fileName(); // "deployment.json"
    // Dotted IPv4 text as the program writes it ("127.0.0.1", not "127.1" or " 127.0.0.1").
    static bool isIpv4Address(const QString &text);
    // Such an address that a host can have: not 0.0.0.0/8, a multicast group or the
    // reserved 240.0.0.0/4 (the broadcast address with it).
    static bool isHostAddress(const QString &text);
    static Deployment defaults();
    // Defaults overlaid with the keys of the file; a missing file gives the defaults.
    // A file that exists but cannot be read or parsed, is not a JSON object, holds a known
    // key with a value of the wrong type or a value that cannot be used (a "localIp" that
    // is not an IPv4 address of a host, an empty key, a "cipherKey" character beyond
    // Latin-1) also gives the defaults, and `error` (when
    // given) a message naming the file and the fault; it stays empty otherwise.
    static Deployment load(const QString &path, QString *error = nullptr);
};

// Where the program runs: its own folder, the user's Documents folder and the system's
// language. Tests give each run its own folders and language.
struct AppEnvironment
{
    QString programDir;
    QString documentsDir;
    Deployment deployment;
    // The system's language, which the first choice of the interface's language follows.
    QLocale systemLocale = QLocale::system();

    // applicationDirPath() (or $KIV_PROGRAM_DIR), the Documents folder, and the
    // deployment file of the program folder. `deploymentError` gets why that file could
    // not be used (see Deployment::load); the program does not start on such a file.
    static AppEnvironment fromSystem(QString *deploymentError = nullptr);
};
