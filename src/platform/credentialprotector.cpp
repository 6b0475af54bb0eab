/*
 * Encrypts short secrets with AES-256-GCM under a key that is read from, or created in, a per-user
 * file, and returns them as Base64 blobs. loadKey caches the key in m_key, so each object reads
 * the file at most until it succeeds. protect may create the key; unprotect and isBlob never do. A
 * blob holds a five-byte header, the nonce, the cipher text and the tag. The header is fed to GCM
 * as associated data, so protect and unprotect must both pass exactly those five bytes.
 */
#include "platform/credentialprotector.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "core/base/logging.h"

namespace {

constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
const QByteArray kMagic = QByteArrayLiteral("KIVP");
constexpr char kVersion = 1;
constexpr int kHeaderSize = 4 + 1; // magic + version

struct CipherCtxDeleter
{
    void operator()(EVP_CIPHER_CTX *ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter>;

const unsigned char *bytes(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

unsigned char *bytes(QByteArray &data)
{
    return reinterpret_cast<unsigned char *>(data.data());
}

bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        // EINTR retries the same write. Any other error returns false, so the key file is never
        // placed.
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

} // namespace

CredentialProtector::CredentialProtector() : m_keyFilePath(defaultKeyFilePath()) {}

CredentialProtector::CredentialProtector(const QString &keyFilePath) : m_keyFilePath(keyFilePath) {}

QString CredentialProtector::defaultKeyFilePath()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/KivS5Proxy/credential.key");
}

// Reads the key file, or makes it when `create` is set and it is missing or damaged. The
// new key is written to a private temporary file and linked into place, so two processes
// starting at once agree on one key and nobody ever reads a half-written key.
bool CredentialProtector::loadKey(bool create)
{
    // A cached key skips the file entirely, so this object does not see a key file that is
    // replaced after its first success.
    if (m_key.size() == kKeySize)
        return true;

    bool damaged = false;
    {
        // Only a regular file is read: a FIFO or a device put under the key's name would
        // hold the start for as long as nobody writes to it.
        const QByteArray path = QFile::encodeName(m_keyFilePath);
        // O_NONBLOCK keeps the open itself from waiting on a FIFO that has no writer.
        const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            struct stat st = {};
            const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
            // One byte more than a key is read, so a longer file shows up as damaged: a read of 32
            // bytes is a key, while 31 or 33 is not.
            QByteArray data(kKeySize + 1, Qt::Uninitialized);
            const ssize_t n = regular ? ::read(fd, data.data(), size_t(data.size())) : -1;
            ::close(fd);
            if (!regular) {
                qCWarning(lcPlatform)
                    << "credential key file is not a regular file:" << m_keyFilePath;
                return false;
            }
            if (n == kKeySize) {
                m_key = data.left(kKeySize);
                return true;
            }
            damaged = true;
            qCWarning(lcPlatform) << "credential key file is damaged:" << m_keyFilePath;
        }
    }
    // A missing file and a damaged one both end here when create is false. Only a file that is not
    // regular returns earlier, even when create is set.
    if (!create)
        return false;

    const QFileInfo info(m_keyFilePath);
    const QString dir = info.absolutePath();
    if (!QDir(dir).exists()) {
        if (!QDir().mkpath(dir)) {
            qCWarning(lcPlatform) << "cannot create the credential key folder" << dir;
            return false;
        }
        // Only a folder made here is narrowed to 0700; an existing folder keeps its mode.
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QByteArray key(kKeySize, Qt::Uninitialized);
    if (RAND_bytes(bytes(key), kKeySize) != 1) {
        qCWarning(lcPlatform) << "no random bytes for the credential key";
        return false;
    }

    QByteArray tmpl = QFile::encodeName(m_keyFilePath) + QByteArrayLiteral(".XXXXXX");
    // mkstemp replaces the six X characters, creates a uniquely named file next to the key, and
    // sets the template to that name.
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) {
        qCWarning(lcPlatform) << "cannot create the credential key file:" << std::strerror(errno);
        return false;
    }
    const bool written = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 &&
                         writeAll(fd, key.constData(), size_t(key.size())) && ::fsync(fd) == 0;
    ::close(fd);
    const QByteArray target = QFile::encodeName(m_keyFilePath);
    bool placed = false;
    if (written) {
        // A damaged key protects nothing that can still be read, so it is replaced.
        placed = damaged ? ::rename(tmpl.constData(), target.constData()) == 0
                         : ::link(tmpl.constData(), target.constData()) == 0;
    }
    const int placeErrno = errno;
    ::unlink(tmpl.constData());
    if (placed) {
        m_key = key;
        return true;
    }
    if (written && !damaged && placeErrno == EEXIST)
        return loadKey(false); // another process made it first
    qCWarning(lcPlatform) << "cannot store the credential key file:" << std::strerror(placeErrno);
    return false;
}

QByteArray CredentialProtector::protect(const QByteArray &clear)
{
    if (!loadKey(true))
        return {};
    // For 10 clear bytes the blob is 5 header + 12 nonce + 10 cipher + 16 tag = 43 bytes, which is
    // 60 characters of Base64.
    QByteArray blob(kHeaderSize + kNonceSize + clear.size() + kTagSize, Qt::Uninitialized);
    std::memcpy(blob.data(), kMagic.constData(), 4);
    blob[4] = kVersion;
    unsigned char *nonce = bytes(blob) + kHeaderSize;
    unsigned char *out = nonce + kNonceSize;
    // Each call draws a fresh random nonce, since GCM must not reuse a nonce under the same key.
    if (RAND_bytes(nonce, kNonceSize) != 1)
        return {};

    CipherCtx ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    int total = 0;
    // The header is authenticated too, so a changed version byte fails like a changed tag.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes(m_key), nonce) != 1 ||
        EVP_EncryptUpdate(ctx.get(), nullptr, &len, bytes(blob), kHeaderSize) != 1)
        return {};
    // An empty secret skips the update and still yields a 33-byte blob with a valid tag.
    if (!clear.isEmpty()) {
        if (EVP_EncryptUpdate(ctx.get(), out, &len, bytes(clear), clear.size()) != 1)
            return {};
        total = len;
    }
    if (EVP_EncryptFinal_ex(ctx.get(), out + total, &len) != 1)
        return {};
    total += len;
    // GCM cipher text is exactly as long as the clear text, and the tag is written right after it.
    if (total != clear.size())
        return {};
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, out + total) != 1)
        return {};
    return blob.toBase64();
}

bool CredentialProtector::isBlob(const QByteArray &text)
{
    const auto decoded =
        QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    const QByteArray &blob = *decoded;
    // The version byte is not checked here, so a blob of another version still counts as a blob
    // and is not taken for a clear value.
    return blob.size() >= kHeaderSize + kNonceSize + kTagSize && blob.startsWith(kMagic);
}

std::optional<QByteArray> CredentialProtector::unprotect(const QByteArray &text)
{
    const auto decoded =
        QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const QByteArray &blob = *decoded;
    if (blob.size() < kHeaderSize + kNonceSize + kTagSize || !blob.startsWith(kMagic) ||
        blob[4] != kVersion)
        return std::nullopt;
    // With no readable key file this returns nullopt; it never makes a key.
    if (!loadKey(false))
        return std::nullopt;

    const unsigned char *nonce = bytes(blob) + kHeaderSize;
    const unsigned char *in = nonce + kNonceSize;
    // The cipher text is whatever lies between the nonce and the last 16 bytes. The size check
    // above keeps its length at zero or more.
    const int inSize = blob.size() - kHeaderSize - kNonceSize - kTagSize;
    QByteArray tag = blob.right(kTagSize);
    QByteArray clear(inSize, Qt::Uninitialized);

    CipherCtx ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    int total = 0;
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes(m_key), nonce) != 1 ||
        EVP_DecryptUpdate(ctx.get(), nullptr, &len, bytes(blob), kHeaderSize) != 1)
        return std::nullopt;
    if (inSize > 0) {
        if (EVP_DecryptUpdate(ctx.get(), bytes(clear), &len, in, inSize) != 1)
            return std::nullopt;
        total = len;
    }
    // The expected tag must be set before the final call, because that call is where GCM compares
    // it.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1)
        return std::nullopt;
    if (EVP_DecryptFinal_ex(ctx.get(), bytes(clear) + total, &len) != 1)
        return std::nullopt; // wrong key or changed bytes
    total += len;
    clear.truncate(total);
    return clear;
}
