#pragma once

#include <QByteArray>

#include <functional>

// The reversible text scrambler shared with the local engine, the backend and the driver
// tool. Its token layout is fixed by those peers byte for byte:
//
//   token = Base64( X(Base64(T), M) | X(ts, R) | X(R, K) )
//
// with T the text, K the key, ts the object's creation time in milliseconds as 13 decimal
// digits, R a 13-character salt per token, M the lower-case hex MD5 of ts + R + K, and
// X(a, b)[i] = a[i] ^ b[i % |b|]. It hides nothing from anyone who has a token (the time
// part alone gives the key away), so it is an interoperability encoding, not protection.
//
// One object is used from one thread; decrypt touches no shared state, so a worker may
// decrypt with a copy of its own.
class TextCipher
{
public:
    // Bytes of the salt and of the time part of every token.
    static constexpr int kSaltLength = 13;
    static constexpr int kTimeLength = 13;
    // The standard Base64 alphabet (RFC 4648).
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

    // Source of the 13-byte salt of each token; tests fix it.
    using SaltSource = std::function<QByteArray()>;

    // Creation time: the current time in milliseconds since the Unix epoch.
    TextCipher();
    // A given creation time, for tests and known-answer vectors.
    explicit TextCipher(qint64 creationTimeMs);

    void setKey(const QByteArray &key) { m_key = key; }
    QByteArray key() const { return m_key; }
    qint64 creationTime() const { return m_creationTime; }

    // Replaces the salt source; an empty function restores randomKey(). A source that
    // returns anything but 13 bytes is not used for that token (randomKey() is).
    void setSaltSource(SaltSource source) { m_saltSource = std::move(source); }

    // The token of a text (callers pass the UTF-8 bytes of a QString).
    QByteArray encrypt(const QByteArray &text) const;
    // The text of a token; empty when the token decodes to fewer than 26 bytes. Checks
    // nothing else: another key or a damaged token gives meaningless bytes.
    QByteArray decrypt(const QByteArray &token) const;

    // 13 characters from rand() % 90 + 32 (codes 32 to 121); the generator is not seeded.
    static QByteArray randomKey();
    // X(data, key); empty when the key is empty.
    static QByteArray xorWithKey(const QByteArray &data, const QByteArray &key);
    // Standard Base64 with "=" padding.
    static QByteArray base64Encode(const QByteArray &bytes);
    // Lenient Base64: stops at the first "=" or non-alphabet character; a final group of
    // two or three characters gives one or two bytes, a lone character gives none.
    static QByteArray base64Decode(const QByteArray &text);

    // The 13 digits of the time part for a creation time.
    static QByteArray timeDigits(qint64 creationTimeMs);

private:
    QByteArray salt() const;

    QByteArray m_key;
    qint64 m_creationTime;
    SaltSource m_saltSource;
};
