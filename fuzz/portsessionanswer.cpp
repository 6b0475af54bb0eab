// The engine's answer to a port session as it arrives: one cipher token of its JSON text,
// with the request tag it answers. The first line of the input is the tag; the rest is
// the answer's clear text, enciphered here as the engine does, so the fuzzer works on the
// JSON while the client's reading path (decipher, parse, interpret) runs whole. No crash,
// and the verdict follows the answer's "code" and "msg".
#include <QJsonObject>

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "binding/portsessionform.h"
#include "fuzzcheck.h"
#include "service/endpoints.h"
#include "service/replybody.h"
#include "storage/textcipher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const TextCipher &cipher = corpusCipher();

    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    const auto [tag, clear] = splitFirstLine(input);

    // The tag the bind sent: "port:charge:ip".
    const QString ip = PortSessionForm::tagIp(tag);
    const int port = PortSessionForm::tagPort(tag);
    const bool threeParts = tag.split(QLatin1Char(':')).size() == 3;
    check(threeParts || (ip.isEmpty() && port == 0));
    // A tag the client made gives back what went in.
    if (threeParts) {
        const QString again = PortSessionForm::requestTag(port, false, ip);
        check(PortSessionForm::tagPort(again) == port && PortSessionForm::tagIp(again) == ip);
    }

    const ReplyBody parsed = ReplyBody::parse(
        QStringLiteral("http://127.0.0.1:19001") + QLatin1String(Api::setPortSession) +
            QLatin1Char('#') + tag,
        cipher.encrypt(clear), [](const QByteArray &token) { return cipher.decrypt(token); });
    if (parsed.kind != ReplyBody::Object)
        return 0;

    QString msg;
    const PortSessionForm::Answer answer = PortSessionForm::interpret(parsed.object, &msg);
    const QJsonValue code = parsed.object.value(QLatin1String("code"));
    const QJsonValue text = parsed.object.value(QLatin1String("msg"));
    check(msg == (text.isString() ? text.toString() : QString()));
    switch (answer) {
    case PortSessionForm::Answer::Success:
        check(code.isDouble() && code.toDouble() == 0);
        break;
    case PortSessionForm::Answer::AuthenticationFailed:
        check(msg.contains(QLatin1String("authentication failed")));
        Q_FALLTHROUGH();
    case PortSessionForm::Answer::Failed:
        check(code.isDouble() && code.toDouble() != 0 &&
              std::floor(code.toDouble()) == code.toDouble());
        break;
    case PortSessionForm::Answer::Malformed:
        check(!code.isDouble() || (!text.isString() && !text.isUndefined()) ||
              std::floor(code.toDouble()) != code.toDouble());
        break;
    }
    return 0;
}
