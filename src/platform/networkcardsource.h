#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One entry of the system's adapter list: the adapter's name, its first IPv4 address
// and its first gateway ("0.0.0.0" when it has none, as the Windows adapter list says).
struct NetworkAdapter
{
    QString name;
    QString ip;
    QString gateway;
};

// Where the device identity learns about the computer's network cards. The system's
// source reads the kernel; tests install their own cards through setInstance().
class NetworkCardSource
{
public:
    virtual ~NetworkCardSource();

    // The physical cards, in the order the identity walks them (the first decides).
    virtual QStringList cardNames() const = 0;
    // Every adapter in list order. False when the list cannot be read at all.
    virtual bool adapters(QList<NetworkAdapter> *out) const = 0;
    // The card's burnt-in address as raw bytes; empty when the card gives no answer.
    virtual QByteArray permanentAddress(const QString &card) const = 0;
    // The computer's own IPv4 addresses without the loopback ones, in interface order.
    virtual QStringList localIpv4Addresses() const = 0;

    // The installed source, or the system's own when none is installed.
    static const NetworkCardSource &instance();
    // Not owned; nullptr goes back to the system's source.
    static void setInstance(const NetworkCardSource *source);
};
