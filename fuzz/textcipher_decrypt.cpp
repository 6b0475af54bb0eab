// Decrypt of arbitrary bytes: never crashes, never reads out of bounds; and whatever
// comes out encrypts again to a token that reads back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "storage/textcipher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static TextCipher cipher = [] {
        TextCipher c(1700000000123);
        c.setKey("kivtest.local");
        return c;
    }();
    static TextCipher keyless = [] {
        TextCipher c(1700000000123);
        return c;
    }();

    const QByteArray token(reinterpret_cast<const char *>(data), int(size));
    const QByteArray text = cipher.decrypt(token);
    keyless.decrypt(token);
    if (cipher.decrypt(cipher.encrypt(text)) != text)
        std::abort();
    if (cipher.decrypt(cipher.encrypt(token)) != token)
        std::abort();
    return 0;
}
