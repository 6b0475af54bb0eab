#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include "core/controller.h"
#include "storage/textcipher.h"

// A line-list reply in the shape the catalogue answers in, one row per IP (Germany, its sn
// and gateway ciphered with the Controller's own key), for the tests that bind through the
// stand-in engine.
inline QJsonObject engineLineReply(const Controller &c, const QStringList &ips)
{
    QJsonArray rows;
    for (const QString &ip : ips) {
        rows.append(QJsonObject{
            {QStringLiteral("country"), QStringLiteral("DE")},
            {QStringLiteral("state"), QStringLiteral("Berlin")},
            {QStringLiteral("city"), QString()},
            {QStringLiteral("ip"), ip},
            {QStringLiteral("isp"), QStringLiteral("Example Net")},
            {QStringLiteral("pool_tag"), QStringLiteral("pool-a")},
            {QStringLiteral("operator"), QStringLiteral("op-b")},
            {QStringLiteral("server_region"), QStringLiteral("EU")},
            {QStringLiteral("sn"),
             QString::fromLatin1(c.getTextCipher().encrypt(QByteArray("sn-") + ip.toUtf8()))},
            {QStringLiteral("server"),
             QString::fromLatin1(c.getTextCipher().encrypt(QByteArrayLiteral("gw.test:9000")))}});
    }
    return QJsonObject{{QStringLiteral("code"), 0},
                       {QStringLiteral("msg"), QString()},
                       {QStringLiteral("data"), rows}};
}
