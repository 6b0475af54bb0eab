// "credential.key" of arbitrary content, as the start finds it before it protects or opens
// a stored password. No crash; a file of exactly a key's 32 bytes is the key and stays as
// it is; anything else is replaced by a new key file of 32 bytes, the owner's only; and a
// secret protected then opens again, also for the next start that reads the file.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

#include "fuzzcheck.h"
#include "platform/credentialprotector.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir(scratchTemplate());
    static const QString path = dir.path() + QStringLiteral("/KivS5Proxy/credential.key");
    // A first byte of 0xFF: no file at all, as at the first start.
    const bool present = size == 0 || data[0] != 0xFF;
    const QByteArray content(reinterpret_cast<const char *>(data), int(size));
    QFile::remove(path);
    if (present) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        check(file.write(content) == content.size());
    }
    const bool isKey = present && content.size() == 32;

    const QByteArray secret("fuzz-secret-\x01\xfe");
    CredentialProtector protector(path);
    const QByteArray blob = protector.protect(secret);
    check(CredentialProtector::isBlob(blob));
    check(protector.unprotect(blob) == secret);

    QFile file(path);
    check(file.open(QIODevice::ReadOnly));
    const QByteArray key = file.readAll();
    check(key.size() == 32);
    if (isKey) {
        check(key == content);
    } else {
        check((file.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup |
                                     QFile::WriteOther)) == QFile::Permissions());
    }

    CredentialProtector next(path);
    check(next.unprotect(blob) == secret);
    return 0;
}
