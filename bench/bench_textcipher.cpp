// The cost of the text cipher on a list file of 1 MiB, against the Base64 passes that the
// token format cannot avoid (encode the text, encode the token; decode the token, decode
// the body), in interleaved rounds, as CPU time (every thread of the process, and none
// of the time a loaded machine gives to other programs); the cipher should cost at most
// a tenth more than those passes.

#include <QByteArray>

#include "benchsupport.h"
#include "storage/textcipher.h"

namespace {

// A today-list text as the list files hold it, cut to exactly 1 MiB.
QByteArray listText()
{
    QByteArray text("[");
    for (int i = 0; text.size() < (1 << 20); ++i) {
        text += "{\"id\":" + QByteArray::number(100000 + i) + ",\"ip\":\"10.1." +
                QByteArray::number(i % 250) + "." + QByteArray::number(i % 200) +
                "\",\"country\":\"US\",\"state\":\"California\",\"city\":\"Los Angeles\","
                "\"zip\":\"90001\",\"isp\":\"Example Broadband\",\"bindPort\":" +
                QByteArray::number(10000 + i % 1000) + ",\"bindTime\":1700000000},";
    }
    text.truncate(1 << 20);
    return text;
}

const QByteArray &text()
{
    static const QByteArray t = listText();
    return t;
}

TextCipher makeCipher()
{
    TextCipher c(1700000000123);
    c.setKey("kivtest.local");
    return c;
}

} // namespace

int main()
{
    Bench::init();
    const TextCipher c = makeCipher();
    const QByteArray token = c.encrypt(text());
    const QByteArray inner = TextCipher::base64Decode(token);
    const QByteArray body = TextCipher::base64Encode(text());
    int sink = 0;
    const Bench::Rounds rounds = Bench::interleaved(
        40,
        [&] {
            // One buffer alive at a time, as in the cipher, so allocation costs compare.
            const double t0 = Bench::processCpuMs();
            sink += TextCipher::base64Encode(text()).size();
            sink += TextCipher::base64Encode(inner).size();
            sink += TextCipher::base64Decode(token).size();
            sink += TextCipher::base64Decode(body).size();
            return Bench::processCpuMs() - t0;
        },
        [&] {
            const double t0 = Bench::processCpuMs();
            const QByteArray back = c.decrypt(c.encrypt(text()));
            sink += back.size();
            return Bench::processCpuMs() - t0;
        });
    if (sink == 0)
        return 1;
    Bench::report("text cipher round trip of 1 MiB vs its Base64 passes", rounds, 1.1, "ms CPU");
    return 0;
}
