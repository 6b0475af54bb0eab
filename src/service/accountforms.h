#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The form fields of the account requests, in the order the backend reads them.
namespace AccountForms {

using Fields = QList<QPair<QString, QString>>;

Fields login(const QString &userName, const QString &password);
// token: the session id of the last sign-in (sent also when empty).
Fields autoLogin(const QString &token);
Fields googleLoginStatus(const QString &deviceUuid);
Fields registerV2(const QString &email, const QString &password, const QString &captchaId,
                  const QString &captchaText);
// The older registration without a captcha.
Fields registerPlain(const QString &email, const QString &password);
Fields logout(const QString &token);
// An empty name or e-mail is replaced by the signed-in account's.
Fields feedback(const QString &name, const QString &email, const QString &detail,
                const QString &accountName, const QString &accountEmail);
Fields exchangeCdk(const QString &cdk);

} // namespace AccountForms
