/*
 * Connects ServiceDataOwner's seven status signals to the Controller's signals of the same names,
 * and forwards each service-data call to d. Most requests and list reads go to serviceDataOwner,
 * while createUserAgent, getNoticeInfo and every deal* reply handler go to serviceData.
 */
#include "core/controller.h"

#include "core/controllerowners.h"
#include "service/servicedataowner.h"

// The service data's operations live in ServiceDataOwner; these keep the Controller's
// names for the QML and the tests.

void Controller::connectServiceData()
{
    // Taken by address because serviceDataOwner is a member object of d and not a pointer, so the
    // address stays valid for as long as d lives.
    ServiceDataOwner *s = &d->serviceDataOwner;
    connect(s, &ServiceDataOwner::getConfigStatus, this, &Controller::getConfigStatus);
    connect(s, &ServiceDataOwner::updateStatus, this, &Controller::updateStatus);
    connect(s, &ServiceDataOwner::useragentStatus, this, &Controller::useragentStatus);
    connect(s, &ServiceDataOwner::getNoticeStatus, this, &Controller::getNoticeStatus);
    connect(s, &ServiceDataOwner::sendTopNotice, this, &Controller::sendTopNotice);
    connect(s, &ServiceDataOwner::checkActivitiesStatus, this, &Controller::checkActivitiesStatus);
    connect(s, &ServiceDataOwner::getPartnerInfoStatus, this, &Controller::getPartnerInfoStatus);
}

void Controller::getConfig()
{
    d->serviceDataOwner.getConfig();
}

void Controller::checkUpdate()
{
    d->serviceDataOwner.checkUpdate();
}

void Controller::downloadUpdateFile(const QString &interfaceStr)
{
    d->serviceDataOwner.downloadUpdateFile(interfaceStr);
}

void Controller::createUserAgent(const QString &tag)
{
    d->serviceData.createUserAgent(tag);
}

QList<QObject *> Controller::getUserAgentList() const
{
    // The owner's list of objects is returned as the result; the Controller filters none of its
    // entries.
    return d->serviceDataOwner.getUserAgentList();
}

void Controller::getNoticeInfo()
{
    d->serviceData.getNoticeInfo();
}

QList<QObject *> Controller::getNoticeInfoList() const
{
    return d->serviceDataOwner.getNoticeInfoList();
}

int Controller::setNoticeIdIsRead(int id)
{
    // The owner's int result is returned unchanged, as in readAllNotice and viewNoticeDetail.
    return d->serviceDataOwner.setNoticeIdIsRead(id);
}

int Controller::readAllNotice()
{
    return d->serviceDataOwner.readAllNotice();
}

int Controller::viewNoticeDetail(int id)
{
    return d->serviceDataOwner.viewNoticeDetail(id);
}

void Controller::checkActivities(const QString &pos)
{
    // pos goes to the owner as given, with no check on its value here.
    d->serviceDataOwner.checkActivities(pos);
}

void Controller::getPartnerInfo()
{
    d->serviceDataOwner.getPartnerInfo();
}

QList<QObject *> Controller::getPartnerInfoList() const
{
    return d->serviceDataOwner.getPartnerInfoList();
}

void Controller::pushAnchorLog(int type, const QString &desc)
{
    // type and desc pass through unchanged.
    d->serviceDataOwner.pushAnchorLog(type, desc);
}

void Controller::saveImageFromUrl(const QString &url, const QString &path)
{
    // url and path are handed on as given, and neither is checked here.
    d->serviceDataOwner.saveImageFromUrl(url, path);
}

void Controller::dealConfigInfo(const QJsonObject &obj)
{
    // Each deal* handler passes the reply's JSON object to serviceData, not to serviceDataOwner.
    d->serviceData.dealConfigInfo(obj);
}

void Controller::dealUpdateInfo(const QJsonObject &obj)
{
    d->serviceData.dealUpdateInfo(obj);
}

void Controller::dealUseragentList(const QJsonObject &obj)
{
    d->serviceData.dealUseragentList(obj);
}

void Controller::dealNoticeApi(const QJsonObject &obj)
{
    d->serviceData.dealNoticeApi(obj);
}

void Controller::dealCheckActivities(const QJsonObject &obj)
{
    d->serviceData.dealCheckActivities(obj);
}

void Controller::dealGetPartnerInfo(const QJsonObject &obj)
{
    d->serviceData.dealGetPartnerInfo(obj);
}
