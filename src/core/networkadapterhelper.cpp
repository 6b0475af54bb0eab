#include "core/networkadapterhelper.h"

#include <QList>

#include <algorithm>

#include "core/base/logging.h"
#include "core/deviceidentity.h"
#include "platform/networkcardsource.h"

namespace {

const QByteArray kLoopback = QByteArrayLiteral("127.0.0.1");
const QByteArray kNoAddress = QByteArrayLiteral("0.0.0.0");

} // namespace

NetworkAdapterHelper::NetworkAdapterHelper(const NetworkCardSource &source) : m_source(source) {}

QByteArray NetworkAdapterHelper::getNetworkCardIp() const
{
    const QStringList cards = m_source.cardNames();
    if (cards.isEmpty())
        return kLoopback;
    qCDebug(lcCore) << "AdapterName:" << cards.first();
    return getIpByAdapterName(cards.first());
}

QByteArray NetworkAdapterHelper::getIpByAdapterName(const QString &adapterName) const
{
    QByteArray ip;
    QList<NetworkAdapter> list;
    if (m_source.adapters(&list)) {
        for (const NetworkAdapter &a : qAsConst(list)) {
            if (a.name == adapterName) {
                ip = a.ip.toLatin1();
                break;
            }
        }
    }
    if (ip.isEmpty() || ip == kNoAddress)
        ip = getGatewayAdapterIp();
    qCDebug(lcCore) << "localIp:" << ip;
    return ip;
}

QByteArray NetworkAdapterHelper::getGatewayAdapterIp() const
{
    QByteArray ip;
    QList<NetworkAdapter> list;
    if (!m_source.adapters(&list))
        qCWarning(lcCore) << "the adapter list cannot be read";
    // The whole list is walked: the last adapter with a real gateway wins.
    for (const NetworkAdapter &a : qAsConst(list)) {
        qCDebug(lcCore) << "pAdapter->IpAddressList.IpAddress.String=" << a.ip;
        if (!a.gateway.isEmpty() && a.gateway != QLatin1String(kNoAddress) &&
            a.gateway != QLatin1String(kLoopback))
            ip = a.ip.toLatin1();
    }
    if (ip.isEmpty() || ip == kNoAddress)
        ip = kLoopback;
    return ip;
}

QByteArray NetworkAdapterHelper::getMacAddress() const
{
    const QStringList cards = m_source.cardNames();
    for (const QString &card : cards) {
        qCDebug(lcCore) << "AdapterName:" << card;
        const QByteArray address = m_source.permanentAddress(card);
        // Six zero bytes or an address of another length is no answer: try the next card.
        const bool allZero =
            std::all_of(address.cbegin(), address.cend(), [](char c) { return c == 0; });
        if (address.size() != 6 || allZero)
            continue;
        return DeviceIdentity::formatMac(address);
    }
    // Reached when there are no cards or none gave a six-byte, non-zero address.
    return QByteArray();
}

QStringList NetworkAdapterHelper::getAllLocalIp() const
{
    QStringList list;
    const QStringList addresses = m_source.localIpv4Addresses();
    for (const QString &a : addresses) {
        qCDebug(lcCore) << "address:" << a;
        list.append(a);
    }
    if (!list.contains(QLatin1String(kLoopback)))
        list.append(QString::fromLatin1(kLoopback));
    return list;
}
