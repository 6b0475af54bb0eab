#pragma once

#include <QByteArray>
#include <QString>

// The two ids the service keys its records by. Both must come out byte for byte the
// same in every version of the client, so they are plain functions with fixed rules.
namespace DeviceIdentity {

// Lower-case hex MD5 of the UTF-8 bytes of the machine id text followed by the MAC text.
QString computeUuid(const QString &machineUuidText, const QString &macText);

// Nine decimal digits from the user name and the machine id text (see the .cpp).
QString computeDeviceCode(const QString &userName, const QString &machineUuidText);

// Qt 5's qHash of a byte array with seed 0: h = 31 * h + byte over the bytes, modulo 2^32.
// Written out so that the device code does not follow a later Qt's different hash.
quint32 byteArrayHash(const QByteArray &bytes);

// "%02X-%02X-%02X-%02X-%02X-%02X" of the first six bytes; empty for fewer bytes.
QByteArray formatMac(const QByteArray &address);

} // namespace DeviceIdentity
