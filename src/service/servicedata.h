#pragma once

#include <QJsonObject>
#include <QString>

// The service's data beyond the account and the area tree: configuration and update,
// user agents, notices, adverts and partners.
class ServiceData
{
public:
    virtual ~ServiceData() = default;

    virtual void getNoticeInfo() = 0;
    // The user agents of the browser tools ("/api/create_useragent" with the tag).
    virtual void createUserAgent(const QString &tag) = 0;

    virtual void dealUpdateInfo(const QJsonObject &obj) = 0;
    virtual void dealConfigInfo(const QJsonObject &obj) = 0;
    virtual void dealUseragentList(const QJsonObject &obj) = 0;
    virtual void dealCheckActivities(const QJsonObject &obj) = 0;
    virtual void dealGetPartnerInfo(const QJsonObject &obj) = 0;
    virtual void dealNoticeApi(const QJsonObject &obj) = 0;
};
