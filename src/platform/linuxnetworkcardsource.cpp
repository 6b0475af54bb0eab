/*
 * Reads network interfaces from sysfs and procfs files under a root folder. interfaces() lists the
 * non-loopback entries sorted by interface index, and the card, adapter and address queries all
 * build on that list. IPv4 addresses and permanent hardware addresses come from two probe
 * functions; the constructor fills either one left empty with the kernel query. Gateways are
 * parsed from the route table on each adapters() call, and nothing is cached between calls.
 */
#include "platform/linuxnetworkcardsource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkInterface>

#include <algorithm>
#include <cstring>
#include <limits>

#include <linux/ethtool.h>
#include <linux/sockios.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/base/logging.h"

namespace {

// Caps every file read at 64 KiB.
constexpr qint64 kSmallFileLimit = 64 * 1024;

// Room for the longest hardware address the kernel reports (kMaxAddressLength in the kernel).
constexpr quint32 kMaxAddressLength = 32;

// sysfs and procfs files report a size of 4096 or 0 whatever they hold, so read them
// as a stream with a cap instead of trusting the size.
bool readSmallFile(const QString &path, QByteArray *out)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    *out = f.read(kSmallFileLimit);
    return true;
}

QByteArray readTrimmed(const QString &path)
{
    QByteArray data;
    if (!readSmallFile(path, &data))
        return QByteArray();
    return data.trimmed();
}

bool isAllZero(const QByteArray &bytes)
{
    return std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return c == 0; });
}

// proc/net/route prints each address as the host-order view of the network-order word.
QString routeAddressText(const QByteArray &hex)
{
    bool ok = false;
    const quint32 word = hex.toUInt(&ok, 16);
    // toUInt also accepts fewer digits, so the length check requires exactly eight.
    if (!ok || hex.size() != 8)
        return QString();
    unsigned char b[4];
    std::memcpy(b, &word, sizeof b);
    return QStringLiteral("%1.%2.%3.%4").arg(b[0]).arg(b[1]).arg(b[2]).arg(b[3]);
}

} // namespace

LinuxNetworkCardSource::LinuxNetworkCardSource(const QString &root, Probes probes)
    : m_root(root), m_probes(std::move(probes))
{
    // After this, both probes are always callable, so the other methods call them without
    // checking.
    if (!m_probes.ipv4Addresses)
        m_probes.ipv4Addresses = &LinuxNetworkCardSource::systemIpv4Addresses;
    if (!m_probes.permanentAddress)
        m_probes.permanentAddress = &LinuxNetworkCardSource::systemPermanentAddress;
}

QString LinuxNetworkCardSource::netDir() const
{
    return QDir(m_root).filePath(QStringLiteral("sys/class/net"));
}

bool LinuxNetworkCardSource::interfaces(QStringList *out) const
{
    QDir dir(netDir());
    if (!dir.exists() || !dir.isReadable())
        return false;
    const QStringList names =
        dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::NoSort);
    struct Entry
    {
        QString name;
        qlonglong index;
    };
    QList<Entry> entries;
    for (const QString &name : names) {
        const QString base = dir.filePath(name);
        const QByteArray type = readTrimmed(base + QStringLiteral("/type"));
        if (name == QLatin1String("lo") || type == "772") // ARPHRD_LOOPBACK
            continue;
        bool ok = false;
        qlonglong index = readTrimmed(base + QStringLiteral("/ifindex")).toLongLong(&ok);
        // An interface whose ifindex is unreadable sorts after all readable ones, and ties are
        // broken by name.
        if (!ok)
            index = std::numeric_limits<qlonglong>::max();
        entries.append({name, index});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        return a.index != b.index ? a.index < b.index : a.name < b.name;
    });
    out->clear();
    for (const Entry &e : entries)
        out->append(e.name);
    return true;
}

QStringList LinuxNetworkCardSource::cardNames() const
{
    QStringList all;
    if (!interfaces(&all))
        return QStringList();
    QStringList cards;
    for (const QString &name : all) {
        // An interface counts as a physical card only when its "device" entry exists. The result
        // is then re-sorted by name, dropping the index order.
        if (QFileInfo::exists(netDir() + QLatin1Char('/') + name + QStringLiteral("/device")))
            cards.append(name);
    }
    std::sort(cards.begin(), cards.end());
    return cards;
}

bool LinuxNetworkCardSource::adapters(QList<NetworkAdapter> *out) const
{
    QStringList names;
    if (!interfaces(&names))
        return false;

    // The first default route of an interface is its gateway.
    QHash<QString, QString> gateways;
    QByteArray routes;
    if (readSmallFile(QDir(m_root).filePath(QStringLiteral("proc/net/route")), &routes)) {
        const QList<QByteArray> lines = routes.split('\n');
        for (int i = 1; i < lines.size(); ++i) {
            // simplified() turns the tab separators into single spaces, so the split yields the
            // columns.
            const QList<QByteArray> f = lines.at(i).simplified().split(' ');
            if (f.size() < 4)
                continue;
            bool ok = false;
            const uint flags = f.at(3).toUInt(&ok, 16);
            const bool isDefault = f.at(1) == "00000000";
            // Only routes that are up and have a gateway are kept; for example, flags "0003"
            // passes and "0001" does not.
            if (!ok || !isDefault || !(flags & 0x1) || !(flags & 0x2)) // RTF_UP, RTF_GATEWAY
                continue;
            const QString iface = QString::fromLocal8Bit(f.at(0));
            const QString gw = routeAddressText(f.at(2));
            // The first qualifying default route of an interface wins, and later ones are ignored.
            if (!gw.isEmpty() && !gateways.contains(iface))
                gateways.insert(iface, gw);
        }
    } else {
        qCWarning(lcPlatform) << "route table unreadable; adapters get no gateway";
    }

    out->clear();
    for (const QString &name : names) {
        NetworkAdapter a;
        a.name = name;
        // This is the first IPv4 address, or an empty string when the interface has none.
        a.ip = m_probes.ipv4Addresses(name).value(0);
        a.gateway = gateways.value(name, QStringLiteral("0.0.0.0"));
        out->append(a);
    }
    return true;
}

QByteArray LinuxNetworkCardSource::permanentAddress(const QString &card) const
{
    // Virtual and some USB cards answer the permanent-address request with zeros; their
    // current address is then the best the kernel knows.
    const QByteArray burnt = m_probes.permanentAddress(card);
    // Only six non-zero bytes are taken as the permanent address. Any other length, or all zeros,
    // falls back to the address file.
    if (burnt.size() == 6 && !isAllZero(burnt))
        return burnt;
    const QByteArray current = parseHardwareAddress(
        readTrimmed(netDir() + QLatin1Char('/') + card + QStringLiteral("/address")));
    // A missing, malformed or all-zero current address gives empty bytes.
    if (current.isEmpty() || isAllZero(current))
        return QByteArray();
    return current;
}

QStringList LinuxNetworkCardSource::localIpv4Addresses() const
{
    QStringList names;
    QStringList result;
    if (!interfaces(&names))
        return result;
    for (const QString &name : names) {
        const QStringList addresses = m_probes.ipv4Addresses(name);
        for (const QString &a : addresses) {
            // Loopback addresses are filtered here as well, since the interface list only leaves
            // out loopback by name and type.
            if (!QHostAddress(a).isLoopback())
                result.append(a);
        }
    }
    return result;
}

QStringList LinuxNetworkCardSource::systemIpv4Addresses(const QString &interfaceName)
{
    QStringList result;
    const QNetworkInterface iface = QNetworkInterface::interfaceFromName(interfaceName);
    if (!iface.isValid())
        return result;
    const QList<QNetworkAddressEntry> entries = iface.addressEntries();
    for (const QNetworkAddressEntry &e : entries) {
        if (e.ip().protocol() == QAbstractSocket::IPv4Protocol)
            result.append(e.ip().toString());
    }
    return result;
}

QByteArray LinuxNetworkCardSource::systemPermanentAddress(const QString &interfaceName)
{
    const QByteArray name = interfaceName.toLocal8Bit();
    // IFNAMSIZ counts the terminating NUL, so a name must be shorter than it. The zero-initialised
    // ifreq then keeps the copied name terminated.
    if (name.isEmpty() || name.size() >= IFNAMSIZ || name.contains('/'))
        return QByteArray();
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return QByteArray();
    alignas(
        ethtool_perm_addr) unsigned char buffer[sizeof(ethtool_perm_addr) + kMaxAddressLength] = {};
    auto *request = reinterpret_cast<ethtool_perm_addr *>(buffer);
    request->cmd = ETHTOOL_GPERMADDR;
    // size tells the kernel how much room there is; on success the kernel writes the actual
    // address length back into it.
    request->size = kMaxAddressLength;
    ifreq ifr{};
    std::memcpy(ifr.ifr_name, name.constData(), size_t(name.size()));
    ifr.ifr_data = reinterpret_cast<char *>(buffer);
    const int rc = ::ioctl(fd, SIOCETHTOOL, &ifr);
    ::close(fd);
    if (rc < 0)
        return QByteArray();
    // The reported length is clamped to the buffer's room, so a larger value cannot read past it.
    const int size = int(std::min<quint32>(request->size, kMaxAddressLength));
    return QByteArray(reinterpret_cast<const char *>(buffer + sizeof(ethtool_perm_addr)), size);
}

QByteArray LinuxNetworkCardSource::parseHardwareAddress(const QByteArray &text)
{
    const QList<QByteArray> parts = text.split(':');
    if (parts.size() != 6)
        return QByteArray();
    QByteArray bytes;
    for (const QByteArray &p : parts) {
        bool ok = false;
        const uint v = p.toUInt(&ok, 16);
        // toUInt accepts a single digit, so the size check rejects parts like "a".
        // "0a:1b:2c:3d:4e:5f" gives six bytes, while "a:1b:2c:3d:4e:5f" gives empty bytes.
        if (!ok || p.size() != 2)
            return QByteArray();
        bytes.append(char(v));
    }
    return bytes;
}
