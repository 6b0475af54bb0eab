#include "storage/configfile.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cstring>
#include <type_traits>

#include "core/base/logging.h"
#include "platform/credentialprotector.h"
#include "platform/systemtimezone.h"
#include "storage/savefile.h"

namespace ConfigFile {

namespace {

const char *const kUsername = "username";
const char *const kPassword = "password";
const char *const kPwd = "pwd";
const char *const kEmail = "email";
const char *const kSessionId = "session_id";
const char *const kTimeZoneName = "timeZoneName";
const char *const kAutoSwitchTimerForApi = "autoSwitchTimerForApi";

// The settings that older files may lack and that then read as 0 or false; every other
// setting keeps its value when its key is missing.
const char *const kAlwaysSettings[] = {
    "portNum",
    "startPort",
    "clearChrome",
    "clearEdge",
    "clearFirefox",
    "clearIE",
    "autoChangeTimeZone",
    "autoChangeUseragent",
    "autoClearBrowerCache",
    "autoCloseApp",
    "autoRunApp",
    "disableWebRTC",
};

bool isAlwaysSetting(const char *name)
{
    for (const char *always : kAlwaysSettings) {
        if (std::strcmp(always, name) == 0)
            return true;
    }
    return false;
}

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

// A JSON value read as the member's type: another JSON type gives the zero value, and so
// does a number with a fraction (or out of range) read as a whole number.
template <class T> T fromJson(const QJsonValue &v);
template <> bool fromJson<bool>(const QJsonValue &v)
{
    return v.toBool();
}
template <> int fromJson<int>(const QJsonValue &v)
{
    return v.toInt();
}
template <> double fromJson<double>(const QJsonValue &v)
{
    return v.toDouble();
}
template <> QString fromJson<QString>(const QJsonValue &v)
{
    return v.toString();
}

QString readCredential(const QJsonObject &obj, const char *name, CredentialProtector &protector)
{
    const QString text = obj.value(key(name)).toString();
    if (text.isEmpty())
        return {};
    const QByteArray stored = text.toUtf8();
    // The length is given, as QString::fromUtf8(QByteArray) would stop at a NUL.
    if (const auto clear = protector.unprotect(stored))
        return QString::fromUtf8(clear->constData(), clear->size());
    // One of our blobs that does not open here (its key is lost, it is from another user
    // or machine, or it was changed) holds no value we know: sending it as the value, or
    // protecting it again as one, would only stand in for a sign-in that must happen.
    if (CredentialProtector::isBlob(stored)) {
        qCWarning(lcStorage) << "stored" << name << "does not open - read as empty";
        return {};
    }
    // An earlier version wrote it in the clear: taken as it stands, and protected by the
    // next save.
    return text;
}

// Whether a present value has the JSON type of its member (a whole number for an int), so
// that it is not read as 0, false or "".
template <class T> bool hasTypeOf(const QJsonValue &v);
template <> bool hasTypeOf<bool>(const QJsonValue &v)
{
    return v.isBool();
}
template <> bool hasTypeOf<int>(const QJsonValue &v)
{
    return v.isDouble() && double(v.toInt()) == v.toDouble();
}
template <> bool hasTypeOf<double>(const QJsonValue &v)
{
    return v.isDouble();
}
template <> bool hasTypeOf<QString>(const QJsonValue &v)
{
    return v.isString();
}

bool isJsonObject(const QByteArray &data)
{
    return QJsonDocument::fromJson(data).isObject();
}

QString writeCredential(const QString &clear, const char *name, CredentialProtector &protector)
{
    if (clear.isEmpty())
        return {};
    const QByteArray blob = protector.protect(clear.toUtf8());
    if (blob.isEmpty())
        qCWarning(lcStorage) << "cannot protect" << name << "- written empty";
    return QString::fromLatin1(blob);
}

} // namespace

QString fileName()
{
    return QStringLiteral("proxy.json");
}

const std::vector<Key> &keys()
{
    static const std::vector<Key> table = [] {
        std::vector<Key> t{{kUsername, Rule::Always},
                           {kPassword, Rule::Always},
                           {kPwd, Rule::Always},
                           {kEmail, Rule::Always},
                           {kSessionId, Rule::Always}};
        for (const Settings::Field &f : Settings::fields())
            t.push_back({f.name, isAlwaysSetting(f.name) ? Rule::Always : Rule::Present});
        return t;
    }();
    return table;
}

Rule ruleOf(const char *name)
{
    for (const Key &k : keys()) {
        if (std::strcmp(k.name, name) == 0)
            return k.rule;
    }
    return Rule::Present;
}

ReadResult decode(const QByteArray &data, Settings &settings, AccountFields &account,
                  CredentialProtector &protector)
{
    ReadResult result;
    result.opened = true;
    const QJsonDocument doc = QJsonDocument::fromJson(data);
    if (!doc.isObject())
        return result;
    result.isObject = true;
    const QJsonObject obj = doc.object();

    for (const char *name : {kUsername, kPassword, kPwd, kEmail, kSessionId}) {
        if (obj.contains(key(name)) && !obj.value(key(name)).isString())
            result.wrongTypeKeys.append(key(name));
    }
    account.username = obj.value(key(kUsername)).toString();
    account.password = readCredential(obj, kPassword, protector);
    account.pwd = readCredential(obj, kPwd, protector);
    account.email = obj.value(key(kEmail)).toString();
    account.sessionId = readCredential(obj, kSessionId, protector);

    for (const Settings::Field &f : Settings::fields()) {
        const QString name = key(f.name);
        const bool there = obj.contains(name);
        if (!there && !isAlwaysSetting(f.name))
            continue;
        const QJsonValue v = obj.value(name);
        if (there) {
            const bool typed = std::visit(
                [&](auto member) {
                    using T = std::remove_reference_t<decltype(settings.*member)>;
                    return hasTypeOf<T>(v);
                },
                f.member);
            if (!typed)
                result.wrongTypeKeys.append(name);
        }
        if (std::strcmp(f.name, kTimeZoneName) == 0) {
            // An empty zone would restore nothing later, so it counts as no zone.
            const QString zone = v.toString();
            if (!zone.isEmpty()) {
                settings.timeZoneName = zone;
                result.timeZoneFromFile = true;
            }
            continue;
        }
        std::visit(
            [&](auto member) {
                using T = std::remove_reference_t<decltype(settings.*member)>;
                settings.*member = fromJson<T>(v);
            },
            f.member);
        if (std::strcmp(f.name, kAutoSwitchTimerForApi) == 0)
            settings.autoSwitchTimerForApi =
                Settings::normalisedApiTimer(settings.autoSwitchTimerForApi);
    }
    return result;
}

QByteArray encode(const Settings &settings, const AccountFields &account,
                  CredentialProtector &protector)
{
    QJsonObject obj;
    obj.insert(key(kUsername), account.username);
    obj.insert(key(kPassword), writeCredential(account.password, kPassword, protector));
    obj.insert(key(kPwd), writeCredential(account.pwd, kPwd, protector));
    obj.insert(key(kEmail), account.email);
    obj.insert(key(kSessionId), writeCredential(account.sessionId, kSessionId, protector));
    for (const Settings::Field &f : Settings::fields()) {
        std::visit([&](auto member) { obj.insert(key(f.name), QJsonValue(settings.*member)); },
                   f.member);
    }
    return QJsonDocument(obj).toJson(QJsonDocument::Compact);
}

ReadResult read(const QString &path, Settings &settings, AccountFields &account,
                CredentialProtector &protector, SystemTimeZone &zone)
{
    ReadResult result;
    QByteArray data;
    const SaveFile::ReadStatus status = SaveFile::readFile(path, SaveFile::kFileReadLimit, &data);
    // A file beyond the cap can be opened; it is read as no content, like any content that
    // does not parse.
    result.opened =
        status == SaveFile::ReadStatus::Read || status == SaveFile::ReadStatus::TooLarge;
    if (!result.opened) {
        settings.timeZoneName = zone.currentWindowsId();
        qCInfo(lcStorage).noquote() << QStringLiteral("获取时区:") << settings.timeZoneName;
        return result;
    }
    result = decode(data, settings, account, protector);
    if (!result.isObject) {
        // Whatever it held (the account too) stays in NAME.damaged; the next save writes
        // a sound file.
        if (status == SaveFile::ReadStatus::TooLarge)
            SaveFile::setAside(path, SaveFile::AsideReason::TooLarge);
        else if (!data.isEmpty())
            SaveFile::setAside(path);
        return result;
    }
    if (!result.wrongTypeKeys.isEmpty())
        qCWarning(lcStorage).noquote() << fileName() << "values of the wrong type, read as empty:"
                                       << result.wrongTypeKeys.join(QStringLiteral(", "));
    const int fileStartPort = settings.startPort;
    const int filePortNum = settings.portNum;
    if (settings.clampPortRange())
        qCWarning(lcStorage).noquote() << QStringLiteral("port range %1:%2 clamped to %3:%4")
                                              .arg(fileStartPort)
                                              .arg(filePortNum)
                                              .arg(settings.startPort)
                                              .arg(settings.portNum);
    qCInfo(lcStorage).noquote() << QStringLiteral("email:") << account.email;
    if (result.timeZoneFromFile) {
        qCInfo(lcStorage).noquote() << QStringLiteral("从文件中获取时区:") << settings.timeZoneName;
    } else {
        settings.timeZoneName = zone.currentWindowsId();
        qCInfo(lcStorage).noquote() << QStringLiteral("获取时区:") << settings.timeZoneName;
    }
    return result;
}

bool write(const QString &path, const Settings &settings, const AccountFields &account,
           CredentialProtector &protector, QString *error)
{
    SaveFile::setAsideIfDamaged(path, SaveFile::kFileReadLimit, isJsonObject);
    return SaveFile::write(path, encode(settings, account, protector), error);
}

} // namespace ConfigFile
