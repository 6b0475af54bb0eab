/*
 * Computes this device's session id of a line by deciphering its sn and hashing it with the uuid.
 */
#include "service/linesessionid.h"

#include <QCryptographicHash>

#include "storage/textcipher.h"

QString LineSessionId::of(const TextCipher &cipher, const QString &sn, const QString &uuid)
{
    const QString plainSn = QString::fromUtf8(cipher.decrypt(sn.toUtf8()));
    return QString::fromLatin1(
        QCryptographicHash::hash((plainSn + uuid).toUtf8(), QCryptographicHash::Md5).toHex());
}
