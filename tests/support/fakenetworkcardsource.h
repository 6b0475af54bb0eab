#pragma once

#include <QHash>

#include "platform/networkcardsource.h"

// Cards, adapters and addresses a test makes up. Left empty it is a computer without a
// network card, so the identity settles on 127.0.0.1.
class FakeNetworkCardSource : public NetworkCardSource
{
public:
    QStringList cards;
    QList<NetworkAdapter> adapterList;
    bool adapterListReadable = true;
    QHash<QString, QByteArray> permanent;
    QStringList addresses;

    QStringList cardNames() const override { return cards; }
    bool adapters(QList<NetworkAdapter> *out) const override
    {
        if (!adapterListReadable)
            return false;
        *out = adapterList;
        return true;
    }
    QByteArray permanentAddress(const QString &card) const override
    {
        return permanent.value(card);
    }
    QStringList localIpv4Addresses() const override { return addresses; }
};
