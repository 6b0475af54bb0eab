#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Protects short secrets (passwords, session ids) so that only this user on this machine
// can read them back: AES-256-GCM under a random key kept in a per-user file of mode 0600
// outside the configuration folder, so copying the configuration folder alone does not
// carry the secrets along. The key file is made on first use.
//
// A blob is Base64 text of: magic "KIVP", version 1, a 12-byte nonce, the cipher text and
// the 16-byte tag. Anything else (an older clear value, a damaged blob, a blob of another
// key) does not unprotect.
class CredentialProtector
{
public:
    // Uses defaultKeyFilePath().
    CredentialProtector();
    explicit CredentialProtector(const QString &keyFilePath);

    // $XDG_DATA_HOME (or ~/.local/share) + "/KivS5Proxy/credential.key".
    static QString defaultKeyFilePath();
    QString keyFilePath() const { return m_keyFilePath; }

    // The Base64 blob of `clear`; empty when the key cannot be made or read, so a caller
    // never falls back to the clear value.
    QByteArray protect(const QByteArray &clear);
    // The clear bytes of a blob made with this key; nullopt for anything else.
    std::optional<QByteArray> unprotect(const QByteArray &blob);
    // Whether `text` has the form of a blob (Base64 of the magic and at least a version, a
    // nonce and a tag), whether or not it opens with this key: a blob that does not open
    // is no clear value of an older version.
    static bool isBlob(const QByteArray &text);

private:
    bool loadKey(bool create);

    QString m_keyFilePath;
    QByteArray m_key;
};
