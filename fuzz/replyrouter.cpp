// A reply key and body from the wire: the body is deciphered and parsed, the key
// matched against both routing tables and split into its tag, without a crash; a parse
// result is consistent with its error code.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzzcheck.h"
#include "service/replybody.h"
#include "service/replyroutes.h"
#include "storage/textcipher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const TextCipher &cipher = corpusCipher();
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    // The first line is the key, the rest the body.
    const auto [key, body] = splitFirstLine(input);

    const ReplyBody parsed =
        ReplyBody::parse(key, body, [](const QByteArray &token) { return cipher.decrypt(token); });
    if ((parsed.kind == ReplyBody::NotJson) != (parsed.error != QJsonParseError::NoError))
        std::abort();
    if (parsed.kind == ReplyBody::Object && parsed.object.isEmpty())
        std::abort();
    const ReplyRoute *route = findReplyRoute(key);
    if (route && !route->matches(key))
        std::abort();
    findTimeoutRoute(key);
    portOfTag(replyKeyTag(key));
    isNoUsableIpReply(key, body);
    return 0;
}
