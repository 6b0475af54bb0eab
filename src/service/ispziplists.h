#pragma once

#include <QJsonObject>

// The catalogue's ISP and ZIP lists ("/v2/get_asn_list", "/v2/get_zip_list") and the
// searches over them.
class IspZipLists
{
public:
    virtual ~IspZipLists() = default;

    // The start-up requests and the catalogue's hourly refresh.
    virtual void getAsnList() = 0;
    virtual void getZipList() = 0;

    // fromLocal: the object is the ISP cache file's, read at start-up (not saved again).
    virtual void dealGetAsnList(const QJsonObject &obj, bool fromLocal) = 0;
    virtual void dealGetZipList(const QJsonObject &obj) = 0;
};
