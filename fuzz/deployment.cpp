// "deployment.json" of arbitrary bytes: loaded without a crash. A file that is not a JSON
// object, or holds a known key of the wrong type, an unknown kill scope, a "localIp" that is
// not dotted IPv4 (as the C library reads it) or not a host's (its first byte 0 or 224 and
// above), an empty key or a "cipherKey" beyond Latin-1, gives the defaults and a reason;
// any other file gives the defaults overlaid with its texts.
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <cstddef>
#include <cstdint>

#include "core/base/deployment.h"
#include "fuzzcheck.h"

namespace {

struct Key
{
    const char *name;
    QString Deployment::*field;
};

const Key kKeys[] = {
    {"accountHost", &Deployment::accountHost},
    {"catalogueHostSocks", &Deployment::catalogueHostSocks},
    {"catalogueHostHttp", &Deployment::catalogueHostHttp},
    {"cipherKey", &Deployment::cipherKey},
    {"driverKey", &Deployment::driverKey},
    {"extraCaFile", &Deployment::extraCaFile},
    {"localIp", &Deployment::localIp},
    {"officalWebSit", &Deployment::officalWebSit},
    {"documentationUrl", &Deployment::documentationUrl},
    {"videoTutorial", &Deployment::videoTutorial},
    {"userCenterUrl", &Deployment::userCenterUrl},
    {"helpUrl", &Deployment::helpUrl},
    {"rechargeUrl", &Deployment::rechargeUrl},
    {"telegramUrl", &Deployment::telegramUrl},
    {"countryCodeUrl", &Deployment::countryCodeUrl},
    {"policyUrl", &Deployment::policyUrl},
    {"referralUrl", &Deployment::referralUrl},
    {"checkIpUrl", &Deployment::checkIpUrl},
    {"proxyServerAddress", &Deployment::proxyServerAddress},
};

bool sameAs(const Deployment &a, const Deployment &b)
{
    for (const Key &k : kKeys) {
        if (a.*(k.field) != b.*(k.field))
            return false;
    }
    return a.killScope == b.killScope;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir(scratchTemplate());
    static const QString path = dir.path() + QLatin1Char('/') + Deployment::fileName();
    static const Deployment defaults = Deployment::defaults();

    const QByteArray content(reinterpret_cast<const char *>(data), int(size));
    {
        QFile file(path);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        check(file.write(content) == content.size());
    }
    QString error;
    const Deployment d = Deployment::load(path, &error);

    const QJsonDocument doc = QJsonDocument::fromJson(content);
    const QJsonObject obj = doc.object();
    bool usable = doc.isObject();
    for (const Key &k : kKeys) {
        if (obj.contains(QLatin1String(k.name)) && !obj.value(QLatin1String(k.name)).isString())
            usable = false;
    }
    const QJsonValue scope = obj.value(QLatin1String("killScope"));
    if (!scope.isUndefined() &&
        (!scope.isString() ||
         !(scope.toString().isEmpty() || scope.toString() == QLatin1String("user") ||
           scope.toString() == QLatin1String("ownTree"))))
        usable = false;

    const QJsonValue localIp = obj.value(QLatin1String("localIp"));
    in_addr address{};
    const QByteArray ip = localIp.toString().toUtf8();
    if (!ip.isEmpty() && (ip.contains('\0') || ::inet_pton(AF_INET, ip.constData(), &address) != 1))
        usable = false;
    const uint32_t first = ntohl(address.s_addr) >> 24;
    if (!ip.isEmpty() && (first == 0 || first >= 224))
        usable = false;
    const QJsonValue key = obj.value(QLatin1String("cipherKey"));
    if (key.isString()) {
        for (const QChar c : key.toString()) {
            if (c.unicode() > 0xFF)
                usable = false;
        }
    }
    for (const char *key : {"cipherKey", "driverKey"}) {
        const QJsonValue v = obj.value(QLatin1String(key));
        if (v.isString() && v.toString().isEmpty())
            usable = false;
    }

    check(error.isEmpty() == usable);
    if (!usable) {
        check(sameAs(d, defaults));
        return 0;
    }
    for (const Key &k : kKeys) {
        const QJsonValue v = obj.value(QLatin1String(k.name));
        check(d.*(k.field) == (v.isString() ? v.toString() : defaults.*(k.field)));
    }
    check((d.killScope == Deployment::KillScope::OwnTree) ==
          (scope.toString() == QLatin1String("ownTree")));
    return 0;
}
