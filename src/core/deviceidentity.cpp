/*
 * Makes the two device ids from fixed rules: an MD5 hex digest for the uuid, and a nine-digit code
 * from a hand-written hash of an MD5 hex digest. It also formats a MAC address as upper-case hex
 * pairs.
 */
#include "core/deviceidentity.h"

#include <QCryptographicHash>

namespace DeviceIdentity {

QString computeUuid(const QString &machineUuidText, const QString &macText)
{
    const QByteArray bytes = (machineUuidText + macText).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

QString computeDeviceCode(const QString &userName, const QString &machineUuidText)
{
    const QByteArray md5Hex =
        QCryptographicHash::hash((userName + machineUuidText).toUtf8(), QCryptographicHash::Md5)
            .toHex();
    // For example, a hash of 12345 stays 12345 after the modulo and is padded at the end to
    // "123450000".
    QString code = QString::number(byteArrayHash(md5Hex) % 1000000000u);
    // The service expects nine digits and pads at the end, not the front; codes already
    // handed out depend on it, collisions and all.
    while (code.size() < 9)
        code.append(QLatin1Char('0'));
    return code;
}

quint32 byteArrayHash(const QByteArray &bytes)
{
    quint32 h = 0;
    // The cast makes bytes above 0x7F count as 128 to 255 rather than as negatives. quint32
    // arithmetic wraps modulo 2^32.
    for (const char c : bytes)
        h = 31u * h + quint32(static_cast<unsigned char>(c));
    return h;
}

QByteArray formatMac(const QByteArray &address)
{
    if (address.size() < 6)
        return QByteArray();
    QByteArray text;
    for (int i = 0; i < 6; ++i) {
        if (i)
            text.append('-');
        // A byte of 0x0a becomes "a", then "0a", then "0A".
        text.append(QByteArray::number(static_cast<unsigned char>(address.at(i)), 16)
                        .rightJustified(2, '0')
                        .toUpper());
    }
    return text;
}

} // namespace DeviceIdentity
