#include "core/base/deployment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QStandardPaths>

#include "storage/savefile.h"

#ifndef KIV_DEFAULT_ACCOUNT_HOST
#define KIV_DEFAULT_ACCOUNT_HOST "https://127.0.0.1:18443"
#endif
#ifndef KIV_DEFAULT_CATALOGUE_HOST_SOCKS
#define KIV_DEFAULT_CATALOGUE_HOST_SOCKS "https://127.0.0.1:18443"
#endif
#ifndef KIV_DEFAULT_CATALOGUE_HOST_HTTP
#define KIV_DEFAULT_CATALOGUE_HOST_HTTP "https://127.0.0.1:18443"
#endif
// Test values only; a real deployment sets its own in deployment.json.
#ifndef KIV_DEFAULT_CIPHER_KEY
#define KIV_DEFAULT_CIPHER_KEY "TestKey123456"
#endif
#ifndef KIV_DEFAULT_DRIVER_KEY
#define KIV_DEFAULT_DRIVER_KEY "TestDriverKeyAbcdefghijklmn"
#endif

bool Deployment::isIpv4Address(const QString &text)
{
    QHostAddress address;
    return address.setAddress(text) && address.protocol() == QAbstractSocket::IPv4Protocol &&
           address.toString() == text;
}

bool Deployment::isHostAddress(const QString &text)
{
    if (!isIpv4Address(text))
        return false;
    const quint32 a = QHostAddress(text).toIPv4Address();
    // 0.0.0.0/8 names no host ("this network", the wildcard of a bind); 224.0.0.0/4 are
    // groups, and 240.0.0.0/4 is reserved, the broadcast 255.255.255.255 with it.
    return (a >> 24) != 0 && (a >> 28) != 0xE && (a >> 28) != 0xF;
}

QString Deployment::fileName()
{
    return QStringLiteral("deployment.json");
}

Deployment Deployment::defaults()
{
    Deployment d;
    d.accountHost = QStringLiteral(KIV_DEFAULT_ACCOUNT_HOST);
    d.catalogueHostSocks = QStringLiteral(KIV_DEFAULT_CATALOGUE_HOST_SOCKS);
    d.catalogueHostHttp = QStringLiteral(KIV_DEFAULT_CATALOGUE_HOST_HTTP);
    d.cipherKey = QStringLiteral(KIV_DEFAULT_CIPHER_KEY);
    d.driverKey = QStringLiteral(KIV_DEFAULT_DRIVER_KEY);
    const QString site = QStringLiteral("https://www.example.com");
    d.officalWebSit = site;
    d.documentationUrl = site + QStringLiteral("/docs");
    d.videoTutorial = site + QStringLiteral("/video");
    d.userCenterUrl = site + QStringLiteral("/user");
    d.helpUrl = site + QStringLiteral("/help");
    d.rechargeUrl = site + QStringLiteral("/pricing");
    d.telegramUrl = site + QStringLiteral("/telegram");
    d.countryCodeUrl = site + QStringLiteral("/country-codes");
    d.policyUrl = site + QStringLiteral("/policy");
    d.referralUrl = site + QStringLiteral("/referral");
    d.checkIpUrl = QStringLiteral("http://www.example.com/ip");
    d.proxyServerAddress = QStringLiteral("proxy.example.com");
    return d;
}

Deployment Deployment::load(const QString &path, QString *error)
{
    Deployment d = defaults();
    if (error)
        error->clear();
    auto fail = [&](const QString &why) {
        if (error)
            *error =
                QStringLiteral("deployment file %1: %2").arg(QDir::toNativeSeparators(path), why);
        return defaults();
    };
    const QFileInfo info(path);
    // A dangling link is a file that is there and cannot be read, not a missing one.
    if (!info.exists() && !info.isSymLink())
        return d;
    // Only a regular file is opened: a FIFO under the name would block the start.
    if (!info.isFile())
        return fail(QStringLiteral("cannot be read (not a regular file)"));
    bool ok = false;
    const QByteArray data = SaveFile::read(path, SaveFile::kFileReadLimit, &ok);
    if (!ok)
        return fail(QStringLiteral("cannot be read (no access, or larger than %1 bytes)")
                        .arg(SaveFile::kFileReadLimit));
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &parse);
    if (parse.error != QJsonParseError::NoError)
        return fail(QStringLiteral("not valid JSON (%1 at offset %2)")
                        .arg(parse.errorString())
                        .arg(parse.offset));
    if (!doc.isObject())
        return fail(QStringLiteral("not a JSON object"));
    const QJsonObject o = doc.object();

    // Unknown keys are left alone, so that a newer file still starts an older program.
    QString wrong;
    auto take = [&o, &wrong](const char *key, QString &field) {
        const QLatin1String name(key);
        if (!o.contains(name))
            return;
        const QJsonValue v = o.value(name);
        if (v.isString())
            field = v.toString();
        else if (wrong.isEmpty())
            wrong = QStringLiteral("\"%1\" must be a text").arg(name);
    };
    take("accountHost", d.accountHost);
    take("catalogueHostSocks", d.catalogueHostSocks);
    take("catalogueHostHttp", d.catalogueHostHttp);
    take("cipherKey", d.cipherKey);
    take("driverKey", d.driverKey);
    take("extraCaFile", d.extraCaFile);
    take("localIp", d.localIp);
    take("officalWebSit", d.officalWebSit);
    take("documentationUrl", d.documentationUrl);
    take("videoTutorial", d.videoTutorial);
    take("userCenterUrl", d.userCenterUrl);
    take("helpUrl", d.helpUrl);
    take("rechargeUrl", d.rechargeUrl);
    take("telegramUrl", d.telegramUrl);
    take("countryCodeUrl", d.countryCodeUrl);
    take("policyUrl", d.policyUrl);
    take("referralUrl", d.referralUrl);
    take("checkIpUrl", d.checkIpUrl);
    take("proxyServerAddress", d.proxyServerAddress);
    QString scope;
    take("killScope", scope);
    if (!wrong.isEmpty())
        return fail(wrong);
    // A value of the right type that cannot be used stops the start as well: an address
    // that is no IPv4 address of a host would drop the pin (or make the engine listen on
    // every address), an empty key every stored token, and a key character that the
    // cipher's bytes cannot hold would become "?", a key no peer shares.
    if (!d.localIp.isEmpty() && !isHostAddress(d.localIp))
        return fail(
            QStringLiteral("\"localIp\" must be an IPv4 address of a host, such as 127.0.0.1"));
    if (d.cipherKey.isEmpty())
        return fail(QStringLiteral("\"cipherKey\" must not be empty"));
    for (const QChar c : qAsConst(d.cipherKey)) {
        if (c.unicode() > 0xFF)
            return fail(QStringLiteral("\"cipherKey\" must hold Latin-1 characters only"));
    }
    if (d.driverKey.isEmpty())
        return fail(QStringLiteral("\"driverKey\" must not be empty"));
    // A scope that is not understood could only widen the kills: it is refused too.
    if (scope == QLatin1String("ownTree"))
        d.killScope = KillScope::OwnTree;
    else if (!scope.isEmpty() && scope != QLatin1String("user"))
        return fail(QStringLiteral("\"killScope\" must be \"user\" or \"ownTree\""));
    return d;
}

AppEnvironment AppEnvironment::fromSystem(QString *deploymentError)
{
    AppEnvironment env;
    const QByteArray forced = qgetenv("KIV_PROGRAM_DIR");
    env.programDir =
        forced.isEmpty() ? QCoreApplication::applicationDirPath() : QString::fromLocal8Bit(forced);
    env.documentsDir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    env.deployment = Deployment::load(env.programDir + QLatin1Char('/') + Deployment::fileName(),
                                      deploymentError);
    return env;
}
