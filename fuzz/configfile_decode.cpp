// "proxy.json" of arbitrary bytes: never crashes, and whatever it reads as is written so
// that the next read gives the same settings and account fields back.
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/credentialprotector.h"
#include "storage/configfile.h"

namespace {

bool sameText(const QString &a, const QString &b)
{
    // Text with a lone surrogate cannot survive UTF-8; nothing that the program writes
    // holds one, so only whole text is compared.
    return !a.isValidUtf16() || a == b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir keyDir;
    static CredentialProtector protector(keyDir.path() + QStringLiteral("/credential.key"));

    const QByteArray content(reinterpret_cast<const char *>(data), int(size));
    Settings settings;
    AccountFields account;
    const ConfigFile::ReadResult first = ConfigFile::decode(content, settings, account, protector);
    if (!first.opened)
        std::abort();

    const QByteArray written = ConfigFile::encode(settings, account, protector);
    Settings back;
    AccountFields backAccount;
    if (!ConfigFile::decode(written, back, backAccount, protector).isObject)
        std::abort();
    for (const Settings::Field &f : Settings::fields()) {
        const QVariant a = settings.value(f);
        const QVariant b = back.value(f);
        if (a.type() == QVariant::String ? !sameText(a.toString(), b.toString()) : a != b)
            std::abort();
    }
    if (!sameText(account.username, backAccount.username) ||
        !sameText(account.password, backAccount.password) ||
        !sameText(account.pwd, backAccount.pwd) || !sameText(account.email, backAccount.email) ||
        !sameText(account.sessionId, backAccount.sessionId))
        std::abort();
    return 0;
}
