/*
 * Builds the ordered key-value form field lists of the account requests, one function per request,
 * each pairing fixed Latin-1 keys with the caller's values. The functions share only the field
 * helper and keep no state.
 */
#include "service/accountforms.h"

namespace AccountForms {

namespace {

QPair<QString, QString> field(const char *key, const QString &value)
{
    return qMakePair(QString::fromLatin1(key), value);
}

} // namespace

Fields login(const QString &userName, const QString &password)
{
    return {field("username", userName), field("password", password)};
}

Fields autoLogin(const QString &token)
{
    return {field("token", token)};
}

Fields googleLoginStatus(const QString &deviceUuid)
{
    return {field("device", deviceUuid)};
}

Fields registerV2(const QString &email, const QString &password, const QString &captchaId,
                  const QString &captchaText)
{
    return {field("email", email), field("password", password), field("captchaId", captchaId),
            field("captcha_verify", captchaText)};
}

Fields registerPlain(const QString &email, const QString &password)
{
    return {field("email", email), field("password", password)};
}

Fields logout(const QString &token)
{
    return {field("token", token)};
}

Fields feedback(const QString &name, const QString &email, const QString &detail,
                const QString &accountName, const QString &accountEmail)
{
    // An empty name or e-mail is replaced rather than dropped, so all three fields always go out;
    // e.g. name "" with accountName "ann" sends name=ann.
    return {field("name", name.isEmpty() ? accountName : name),
            field("email", email.isEmpty() ? accountEmail : email), field("content", detail)};
}

Fields exchangeCdk(const QString &cdk)
{
    return {field("cdk", cdk)};
}

} // namespace AccountForms
