#pragma once

#include <functional>

#include "platform/networkcardsource.h"

// The cards as the Linux kernel shows them under a root folder ("/" for the system;
// tests point it at a folder of their own). A physical card is a non-loopback interface
// with a "device" link under sys/class/net, taken in name order; adapters are every
// non-loopback interface in interface-index order, with their default gateway from
// proc/net/route.
class LinuxNetworkCardSource : public NetworkCardSource
{
public:
    // The two answers that do not come from files. Left empty, they ask the kernel.
    struct Probes
    {
        // Every IPv4 address of an interface, as dotted text.
        std::function<QStringList(const QString &interfaceName)> ipv4Addresses;
        // The raw answer of the ethtool permanent-address request; empty on failure.
        std::function<QByteArray(const QString &interfaceName)> permanentAddress;
    };

    explicit LinuxNetworkCardSource(const QString &root = QStringLiteral("/"),
                                    Probes probes = Probes());

    QStringList cardNames() const override;
    bool adapters(QList<NetworkAdapter> *out) const override;
    QByteArray permanentAddress(const QString &card) const override;
    QStringList localIpv4Addresses() const override;

    // The kernel's own answers, used when a probe is left empty.
    static QStringList systemIpv4Addresses(const QString &interfaceName);
    static QByteArray systemPermanentAddress(const QString &interfaceName);
    // "aa:bb:cc:dd:ee:ff" as six bytes; anything else gives empty bytes.
    static QByteArray parseHardwareAddress(const QByteArray &text);

private:
    QString netDir() const;
    // Non-loopback interfaces in interface-index order; false when the folder is unreadable.
    bool interfaces(QStringList *out) const;

    QString m_root;
    Probes m_probes;
};
