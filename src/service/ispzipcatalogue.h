#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

#include "service/ispzipindex.h"
#include "service/ispziplists.h"

struct Hosts;
class ListFiles;
class Transport;

// The catalogue host's ISP and ZIP lists by country: the requests, their replies (the ISP
// list also from its cache file) and the searches that fill the ISP and ZIP boxes of the
// filter bars. The Controller forwards here and relays the signals. GUI thread.
class IspZipCatalogue : public QObject, public IspZipLists
{
    Q_OBJECT
    Q_DISABLE_COPY(IspZipCatalogue)

public:
    // The codes of the area tree's countries in tree order (the "all countries" search).
    using CountryCodes = std::function<QStringList()>;

    // listFiles writes the ISP cache.
    IspZipCatalogue(const Hosts &hosts, Transport &transport, ListFiles &listFiles,
                    CountryCodes countryCodes, QObject *parent = nullptr);

    // IspZipLists
    void getAsnList() override;
    void getZipList() override;
    void dealGetAsnList(const QJsonObject &obj, bool fromLocal) override;
    void dealGetZipList(const QJsonObject &obj) override;

    // The ISP request failed too often in a row and is not sent again.
    void dealAsnListGaveUp();

    QStringList searchIspListV2(const QString &mCountry, const QString &cName) const;
    QStringList searchZipList(const QString &mCountry, const QString &zipName) const;

    // The "data" of the last ISP and ZIP replies taken into use.
    const QJsonObject &getIspJson() const { return ispJson; }
    const QJsonObject &getZipJson() const { return zipJson; }

signals:
    // After every ISP reply (or cache read taken into use) and when the ISP request gave up.
    void getAsnListStatus(bool status);
    // After every ZIP reply.
    void getZipListStatus(bool status);

private:
    const Hosts &m_hosts;
    Transport &m_transport;
    ListFiles &m_listFiles;
    CountryCodes m_countryCodes;

    QJsonObject ispJson;
    QJsonObject zipJson;
    IspZipIndex m_isp{IspZipIndex::Kind::Isp};
    IspZipIndex m_zip{IspZipIndex::Kind::Zip};
    // A reply from the host is newer than the cache file, which is read on a worker and
    // may arrive after it.
    bool m_hasHostIspList = false;
};
