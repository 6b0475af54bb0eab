// One phone message as the relay hands it over: read without a crash, and the values a
// phone may set come out inside the limits the rotation relies on.
#include <cstddef>
#include <cstdint>

#include <QJsonValue>

#include "fuzzcheck.h"
#include "phone/phonemessage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray datagram(reinterpret_cast<const char *>(data), int(qMin<size_t>(size, 1024)));
    const int zero = datagram.indexOf('\0');
    if (zero >= 0)
        datagram.truncate(zero);
    const PhoneMessage::Incoming in = PhoneMessage::parse(QString::fromUtf8(datagram));
    check(in.phoneTopic == PhoneMessage::phoneTopic(in.phoneUuid));

    const PhoneMessage::ProgramParams p = PhoneMessage::readProgramParams(
        in.object.value(QLatin1String("program_params_info")).toObject());
    check(!p.hasHours ||
          (p.hours >= PhoneMessage::kMinHours && p.hours <= PhoneMessage::kMaxHours));
    check(!p.hasDelay ||
          (p.delay >= PhoneMessage::kMinDelay && p.delay <= PhoneMessage::kMaxDelay));
    check(!p.hasProxyRule || (p.proxyRule >= 0 && p.proxyRule <= 2));
    check(p.country.size() <= PhoneMessage::kMaxFilterLength);
    check(p.state.size() <= PhoneMessage::kMaxFilterLength);
    check(p.city.size() <= PhoneMessage::kMaxFilterLength);
    return 0;
}
