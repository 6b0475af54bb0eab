/*
 * Sends the ISP and ZIP list requests through the transport and takes their replies into use; an
 * ISP list can also come from its cache file. A reply is accepted when its code is 0 and its data
 * is an object. An accepted reply replaces the stored data and its search index and is reported
 * true. Anything else keeps both and is reported false. An ISP reply from the host is also saved
 * to the cache and makes any later cache read stale. The searches run over the two indexes, using
 * the country-code source for "all".
 */
#include "service/ispzipcatalogue.h"

#include <utility>

#include "core/base/appstate.h"
#include "core/base/logging.h"
#include "service/endpoints.h"
#include "service/transport.h"
#include "storage/listfiles.h"

namespace {

bool isSuccess(const QJsonObject &obj)
{
    // A missing or non-numeric code reads as -1, so only an explicit 0 counts as success.
    return obj.value(QLatin1String("code")).toInt(-1) == 0;
}

} // namespace

IspZipCatalogue::IspZipCatalogue(const Hosts &hosts, Transport &transport, ListFiles &listFiles,
                                 CountryCodes countryCodes, QObject *parent)
    : QObject(parent), m_hosts(hosts), m_transport(transport), m_listFiles(listFiles),
      m_countryCodes(std::move(countryCodes))
{
}

void IspZipCatalogue::getAsnList()
{
    qCDebug(lcService) << "getAsnList----->";
    const QString url = m_hosts.webDomain4Line + QLatin1String(Api::getAsnList);
    qCDebug(lcService) << "getAsnList->interfaceStr:" << url;
    m_transport.postForm(url, {}, QString());
}

void IspZipCatalogue::getZipList()
{
    qCDebug(lcService) << "getZipList----->";
    const QString url = m_hosts.webDomain4Line + QLatin1String(Api::getZipList);
    qCDebug(lcService) << "getZipList->interfaceStr:" << url;
    m_transport.postForm(url, {}, QString());
}

void IspZipCatalogue::dealGetAsnList(const QJsonObject &obj, bool fromLocal)
{
    qCDebug(lcService) << "dealGetAsnList!";
    // Once the host's list is in, a late cache read would replace newer data with older. It is
    // dropped without emitting any signal.
    if (fromLocal && m_hasHostIspList) {
        qCInfo(lcService) << "ISP cache read after the host's list; keeping the host's";
        return;
    }
    // A reply whose "data" is no object is broken, not an empty list: it neither replaces
    // the names in use nor the cache file.
    const QJsonValue data = obj.value(QLatin1String("data"));
    if (!isSuccess(obj) || !data.isObject()) {
        if (isSuccess(obj))
            qCWarning(lcService) << "ISP reply without a data object; keeping the previous list";
        emit getAsnListStatus(false);
        return;
    }
    // The flag is set only here. A cache read that arrives first is still taken in, and the host's
    // reply replaces it later.
    if (!fromLocal) {
        m_listFiles.saveASNInfo(obj);
        m_hasHostIspList = true;
    }
    ispJson = data.toObject();
    // The index is rebuilt from the whole data object on every accepted reply; the old one is
    // replaced, not merged.
    m_isp = IspZipIndex::build(ispJson, IspZipIndex::Kind::Isp);
    emit getAsnListStatus(true);
}

void IspZipCatalogue::dealGetZipList(const QJsonObject &obj)
{
    qCDebug(lcService) << "dealGetZipList!";
    const QJsonValue data = obj.value(QLatin1String("data"));
    if (!isSuccess(obj) || !data.isObject()) {
        if (isSuccess(obj))
            qCWarning(lcService) << "ZIP reply without a data object; keeping the previous list";
        emit getZipListStatus(false);
        return;
    }
    zipJson = data.toObject();
    m_zip = IspZipIndex::build(zipJson, IspZipIndex::Kind::Zip);
    emit getZipListStatus(true);
}

void IspZipCatalogue::dealAsnListGaveUp()
{
    // Listeners get the same false as for a bad reply, and the stored list stays as it was.
    emit getAsnListStatus(false);
}

QStringList IspZipCatalogue::searchIspListV2(const QString &mCountry, const QString &cName) const
{
    const QStringList names = m_isp.search(mCountry, cName, m_countryCodes);
    qCDebug(lcService) << "isp size:" << names.size();
    return names;
}

QStringList IspZipCatalogue::searchZipList(const QString &mCountry, const QString &zipName) const
{
    qCDebug(lcService) << "<searchZipList-->:" << mCountry << zipName;
    const QStringList codes = m_zip.search(mCountry, zipName, m_countryCodes);
    qCDebug(lcService) << "size:" << codes.size();
    return codes;
}
