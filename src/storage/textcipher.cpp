#include "storage/textcipher.h"

#include <QCryptographicHash>
#include <QDateTime>

#include <array>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kTrailerLength = TextCipher::kTimeLength + TextCipher::kSaltLength;
constexpr qint64 kLargestTime = 9999999999999LL; // the largest 13-digit time

// Value of each byte in the alphabet, -1 for every other byte ("=" included).
constexpr std::array<signed char, 256> makeDecodeTable()
{
    std::array<signed char, 256> t{};
    for (auto &v : t)
        v = -1;
    for (int i = 0; i < 64; ++i)
        t[static_cast<unsigned char>(TextCipher::kAlphabet[i])] = static_cast<signed char>(i);
    return t;
}
constexpr std::array<signed char, 256> kDecode = makeDecodeTable();

// The value of each byte shifted to its place in a group of four, and a bit of its own
// for every byte outside the alphabet: one test finds a group that is not plain Base64.
constexpr unsigned kNotInAlphabet = 1u << 31;
constexpr std::array<unsigned, 256> makeShiftedTable(int shift)
{
    std::array<unsigned, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[c] = kDecode[c] < 0 ? kNotInAlphabet : unsigned(kDecode[c]) << shift;
    return t;
}
constexpr std::array<unsigned, 256> kDecode0 = makeShiftedTable(18);
constexpr std::array<unsigned, 256> kDecode1 = makeShiftedTable(12);
constexpr std::array<unsigned, 256> kDecode2 = makeShiftedTable(6);
constexpr std::array<unsigned, 256> kDecode3 = makeShiftedTable(0);

// The two characters of each 12 bits.
constexpr std::array<char, 8192> makePairTable()
{
    std::array<char, 8192> t{};
    for (int v = 0; v < 4096; ++v) {
        t[2 * v] = TextCipher::kAlphabet[v >> 6];
        t[2 * v + 1] = TextCipher::kAlphabet[v & 63];
    }
    return t;
}
constexpr std::array<char, 8192> kPairs = makePairTable();

// Standard Base64 with "=" padding of in[0, n) into out, which has room for
// (n + 2) / 3 * 4 bytes. Returns the number of bytes written.
int encodeBase64(const char *in, int n, char *out)
{
    const auto *p = reinterpret_cast<const unsigned char *>(in);
    char *o = out;
    int i = 0;
    for (; i + 3 <= n; i += 3) {
        const unsigned v = unsigned(p[i]) << 16 | unsigned(p[i + 1]) << 8 | unsigned(p[i + 2]);
        std::memcpy(o, &kPairs[2 * (v >> 12)], 2);
        std::memcpy(o + 2, &kPairs[2 * (v & 0xfff)], 2);
        o += 4;
    }
    const int rest = n - i;
    if (rest > 0) {
        unsigned v = unsigned(p[i]) << 16;
        if (rest == 2)
            v |= unsigned(p[i + 1]) << 8;
        *o++ = TextCipher::kAlphabet[v >> 18];
        *o++ = TextCipher::kAlphabet[(v >> 12) & 63];
        *o++ = rest == 2 ? TextCipher::kAlphabet[(v >> 6) & 63] : '=';
        *o++ = '=';
    }
    return int(o - out);
}

// Decodes in[0, n) by the lenient rule into out, which has room for n * 3 / 4 bytes.
// Returns the number of bytes written; `ended` (when given) tells whether a character
// outside the alphabet ended the decoding before the end of the input.
int decodeLenient(const char *in, int n, char *out, bool *ended = nullptr)
{
    const auto *p = reinterpret_cast<const unsigned char *>(in);
    char *o = out;
    int i = 0;
    // Whole groups of the alphabet, until one holds anything else.
    for (; i + 4 <= n; i += 4) {
        const unsigned v =
            kDecode0[p[i]] | kDecode1[p[i + 1]] | kDecode2[p[i + 2]] | kDecode3[p[i + 3]];
        if (v & kNotInAlphabet)
            break;
        o[0] = char(v >> 16);
        o[1] = char(v >> 8);
        o[2] = char(v);
        o += 3;
    }
    // What is left is less than a whole group of the alphabet: the characters up to the
    // first outside it.
    int len = i;
    while (len < n && kDecode[p[len]] >= 0)
        ++len;
    if (ended)
        *ended = len < n;
    const int rest = len - i;
    if (rest >= 2) {
        unsigned v = unsigned(kDecode[p[i]]) << 18 | unsigned(kDecode[p[i + 1]]) << 12;
        if (rest == 3)
            v |= unsigned(kDecode[p[i + 2]]) << 6;
        *o++ = char(v >> 16);
        if (rest == 3)
            *o++ = char(v >> 8);
    }
    return int(o - out);
}

int encodedSize(int n)
{
    return (n + 2) / 3 * 4;
}

// data[0, n) ^= key[0, k), the key repeated from data[0].
void xorInPlace(char *data, int n, const char *kp, int k)
{
    if (k == 0)
        return;
    int i = 0;
    for (; i + k <= n; i += k)
        for (int j = 0; j < k; ++j)
            data[i + j] = char(data[i + j] ^ kp[j]);
    for (int j = 0; i < n; ++i, ++j)
        data[i] = char(data[i] ^ kp[j]);
}

// The mask M of the body: the 32 characters of an MD5's hex.
constexpr int kMaskLength = 32;

// to[0, n) = from[0, n) ^ mask, the 32-byte mask repeated from from[0], eight bytes at a
// time (to may be from): the body is most of a token.
void xorMask(char *to, const char *from, int n, const char *mask)
{
    quint64 words[kMaskLength / 8];
    std::memcpy(words, mask, sizeof words);
    int i = 0;
    for (; i + kMaskLength <= n; i += kMaskLength) {
        for (int j = 0; j < kMaskLength / 8; ++j) {
            quint64 v;
            std::memcpy(&v, from + i + 8 * j, 8);
            v ^= words[j];
            std::memcpy(to + i + 8 * j, &v, 8);
        }
    }
    // Less than one mask is left; the bound on j says so to the compiler as well.
    for (int j = 0; i < n && j < kMaskLength; ++i, ++j)
        to[i] = char(from[i] ^ mask[j]);
}

void xorInPlace(char *data, int n, const QByteArray &key)
{
    xorInPlace(data, n, key.constData(), key.size());
}

QByteArray md5Hex(const QByteArray &ts, const QByteArray &salt, const QByteArray &key)
{
    QCryptographicHash h(QCryptographicHash::Md5);
    h.addData(ts);
    h.addData(salt);
    h.addData(key);
    return h.result().toHex();
}

} // namespace

TextCipher::TextCipher() : TextCipher(QDateTime::currentMSecsSinceEpoch()) {}

TextCipher::TextCipher(qint64 creationTimeMs) : m_creationTime(creationTimeMs) {}

QByteArray TextCipher::timeDigits(qint64 creationTimeMs)
{
    // The peers read exactly 13 bytes of time; a clock before 2001 or past 2286 would
    // otherwise shift the salt and make every token of this object unreadable.
    const qint64 t = qBound<qint64>(0, creationTimeMs, kLargestTime);
    return QByteArray::number(t).rightJustified(kTimeLength, '0');
}

QByteArray TextCipher::randomKey()
{
    QByteArray r(kSaltLength, Qt::Uninitialized);
    for (char &c : r)
        c = char(std::rand() % 90 + 32);
    return r;
}

QByteArray TextCipher::salt() const
{
    if (m_saltSource) {
        QByteArray r = m_saltSource();
        if (r.size() == kSaltLength)
            return r;
    }
    return randomKey();
}

QByteArray TextCipher::xorWithKey(const QByteArray &data, const QByteArray &key)
{
    if (key.isEmpty())
        return QByteArray();
    QByteArray r = data;
    xorInPlace(r.data(), r.size(), key);
    return r;
}

QByteArray TextCipher::base64Encode(const QByteArray &bytes)
{
    QByteArray out(encodedSize(bytes.size()), Qt::Uninitialized);
    encodeBase64(bytes.constData(), bytes.size(), out.data());
    return out;
}

QByteArray TextCipher::base64Decode(const QByteArray &text)
{
    QByteArray out(text.size() / 4 * 3 + 2, Qt::Uninitialized);
    out.truncate(decodeLenient(text.constData(), text.size(), out.data()));
    return out;
}

QByteArray TextCipher::encrypt(const QByteArray &text) const
{
    const QByteArray ts = timeDigits(m_creationTime);
    const QByteArray r = salt();
    const QByteArray m = md5Hex(ts, r, m_key);

    const QByteArray trailer = xorWithKey(ts, r) + xorWithKey(r, m_key);
    const int n = text.size();
    const int bodyLength = encodedSize(n);
    QByteArray token(encodedSize(bodyLength + trailer.size()), Qt::Uninitialized);
    char *out = token.data();
    // Whole blocks in one pass, without the inner text as a whole: 288 bytes of the text
    // give 384 characters of its Base64, enciphered with M from its start (384 is a whole
    // number of its 32 bytes), which give 512 characters of the token (384 is a whole
    // number of groups of three).
    constexpr int kTextBlock = 288;
    constexpr int kInnerBlock = kTextBlock / 3 * 4;
    static_assert(kInnerBlock % kMaskLength == 0 && kInnerBlock % 3 == 0, "blocks must line up");
    char inner[kInnerBlock];
    const char *in = text.constData();
    int at = 0;
    for (; at + kTextBlock <= n; at += kTextBlock) {
        encodeBase64(in + at, kTextBlock, inner);
        xorMask(inner, inner, kInnerBlock, m.constData());
        out += encodeBase64(inner, kInnerBlock, out);
    }
    // The rest of the text (padded), enciphered from the start of M again, and the trailer.
    const int restLength = encodedSize(n - at);
    QByteArray rest(restLength + trailer.size(), Qt::Uninitialized);
    encodeBase64(in + at, n - at, rest.data());
    xorMask(rest.data(), rest.data(), restLength, m.constData());
    std::memcpy(rest.data() + restLength, trailer.constData(), size_t(trailer.size()));
    out += encodeBase64(rest.constData(), rest.size(), out);
    token.truncate(int(out - token.constData()));
    return token;
}

QByteArray TextCipher::decrypt(const QByteArray &token) const
{
    QByteArray d = base64Decode(token);
    const int n = d.size();
    if (n < kTrailerLength)
        return QByteArray();
    // The trailer is read in place: a line-list reply deciphers thousands of tokens. With
    // no key, the salt and the time read as empty, as xorWithKey() gives them.
    char *body = d.data();
    const int bodyLength = n - kTrailerLength;
    const int trailerPart = m_key.isEmpty() ? 0 : kSaltLength;
    char r[kSaltLength];
    char ts[kTimeLength];
    std::memcpy(r, body + n - kSaltLength, kSaltLength);
    xorInPlace(r, trailerPart, m_key);
    std::memcpy(ts, body + bodyLength, kTimeLength);
    xorInPlace(ts, trailerPart, r, trailerPart);
    QCryptographicHash h(QCryptographicHash::Md5);
    h.addData(ts, trailerPart);
    h.addData(r, trailerPart);
    h.addData(m_key);
    const QByteArray digest = h.result();
    // M, the digest's lower-case hex.
    static const char hex[] = "0123456789abcdef";
    char m[kMaskLength];
    for (int i = 0; i < 16; ++i) {
        const auto b = static_cast<unsigned char>(digest.at(i));
        m[2 * i] = hex[b >> 4];
        m[2 * i + 1] = hex[b & 0xf];
    }
    // The body is unmasked and decoded a block at a time through a buffer that stays in
    // the cache, instead of a pass over all of it for each: a block starts at a multiple
    // of M's 32 bytes and holds whole groups of four. Decoding writes three bytes for
    // every four it reads, never ahead of the block it reads, so it writes onto the body
    // itself.
    constexpr int kBlock = 4096;
    static_assert(kBlock % kMaskLength == 0 && kBlock % 4 == 0, "blocks must line up");
    char block[kBlock];
    char *out = body;
    bool ended = false;
    for (int at = 0; at < bodyLength && !ended; at += kBlock) {
        const int size = qMin(kBlock, bodyLength - at);
        xorMask(block, body + at, size, m);
        out += decodeLenient(block, size, out, &ended);
    }
    d.truncate(int(out - body));
    return d;
}
