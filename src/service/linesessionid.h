#pragma once

#include <QString>

class TextCipher;

// This device's session id of a line: the lower-case hex MD5 of the UTF-8 of the
// deciphered "sn" followed by the device uuid. The backend's "session_id" equals it for
// lines bound from this device. Kept out of the line object, which holds values and
// knows no cipher.
//
// The catalogue's line-list reply computes the same digest from the sn's clear bytes
// (LineListReply::sessionId) but leaves it empty when the sn does not decipher; this one
// hashes whatever the cipher gave, the uuid alone included.
class LineSessionId
{
public:
    static QString of(const TextCipher &cipher, const QString &sn, const QString &uuid);
};
