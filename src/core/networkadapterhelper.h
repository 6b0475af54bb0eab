#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class NetworkCardSource;

// Picks the local address and the MAC text from the computer's cards by the client's
// fixed rules. Keeps no state; the card source decides what "the cards" are.
class NetworkAdapterHelper
{
public:
    explicit NetworkAdapterHelper(const NetworkCardSource &source);

    // The first card's IPv4 address; "127.0.0.1" when there is no card.
    QByteArray getNetworkCardIp() const;
    // The first IPv4 address of the named adapter, else the gateway rule.
    QByteArray getIpByAdapterName(const QString &adapterName) const;
    // The address of the last adapter with a real gateway; "127.0.0.1" when none has one.
    QByteArray getGatewayAdapterIp() const;
    // The permanent MAC of the first card that gives one, as "00-1A-2B-3C-4D-5E";
    // empty when no card answers.
    QByteArray getMacAddress() const;
    // The computer's own IPv4 addresses with "127.0.0.1" once at the end.
    QStringList getAllLocalIp() const;

private:
    const NetworkCardSource &m_source;
};
