/*
 * Forwards the Controller's catalogue calls to the Catalogue held in d->catalogue: country-name
 * maps and lists, state and city lookups, area and line-list requests with their reply handlers,
 * and the resulting server lists. connectCatalogue relays Catalogue's four status and timeout
 * signals as Controller signals, and must run before requests are made so that their outcome
 * reaches listeners. Getters that return const references give views into Catalogue's data rather
 * than copies.
 */
#include "core/controller.h"

#include "core/controllerowners.h"
#include "service/catalogue.h"

// The catalogue's operations live in Catalogue; these keep the Controller's names for the
// QML and the tests.

void Controller::connectCatalogue()
{
    // Every connect is signal to signal, so calling this twice would deliver each status twice.
    Catalogue *catalogue = d->catalogue.get();
    connect(catalogue, &Catalogue::getAreaListStatus, this, &Controller::getAreaListStatus);
    connect(catalogue, &Catalogue::getLineListStatus, this, &Controller::getLineListStatus);
    connect(catalogue, &Catalogue::getLineListForAutoStatus, this,
            &Controller::getLineListForAutoStatus);
    connect(catalogue, &Catalogue::getLineListTimeout, this, &Controller::getLineListTimeout);
}

void Controller::initCountryNameMapEn()
{
    d->catalogue->initCountryNameMapEn();
}

void Controller::initCountryNameMapCn()
{
    d->catalogue->initCountryNameMapCn();
}

const QMap<QString, QString> &Controller::getCountryNameMapEn() const
{
    // The reference points into Catalogue, so it stays valid only while d->catalogue lives and
    // shows the map as Catalogue holds it at the time of use.
    return d->catalogue->getCountryNameMapEn();
}

const QMap<QString, QString> &Controller::getCountryNameMapCn() const
{
    return d->catalogue->getCountryNameMapCn();
}

const QList<CountryItem> &Controller::getCountryItemList() const
{
    return d->catalogue->getCountryItemList();
}

void Controller::getAreaList()
{
    d->catalogue->getAreaList();
}

void Controller::dealAreaList(const QJsonObject &obj, bool fromLocal)
{
    d->catalogue->dealAreaList(obj, fromLocal);
}

QStringList Controller::getCountryNameList() const
{
    return d->catalogue->getCountryNameList();
}

QStringList Controller::getCountryNameListNoLimit() const
{
    return d->catalogue->getCountryNameListNoLimit();
}

QStringList Controller::searchCountryNameList(const QString &cName) const
{
    return d->catalogue->searchCountryNameList(cName);
}

QStringList Controller::searchCountryNameListNoLimit(const QString &cName) const
{
    return d->catalogue->searchCountryNameListNoLimit(cName);
}

QStringList Controller::getStateNameList(const QString &cName) const
{
    return d->catalogue->getStateNameList(cName);
}

QStringList Controller::searchStateNameList(const QString &cName, const QString &sName) const
{
    return d->catalogue->searchStateNameList(cName, sName);
}

QStringList Controller::getCityNameList(const QString &cName, const QString &sName) const
{
    return d->catalogue->getCityNameList(cName, sName);
}

QStringList Controller::searchCityNameList(const QString &coName, const QString &sName,
                                           const QString &cName) const
{
    // The order here is coName, sName, cName, and all three go to Catalogue in that order; note
    // that cName sits third here but first in getCityNameList.
    return d->catalogue->searchCityNameList(coName, sName, cName);
}

QUrl Controller::getCountryImageUrl(const QString &name) const
{
    return d->catalogue->getCountryImageUrl(name);
}

void Controller::refreshCatalogueHourly()
{
    d->catalogue->refreshCatalogueHourly();
}

void Controller::changeResDomain(bool isS5)
{
    d->catalogue->changeResDomain(isS5);
}

QString Controller::getLineListApi() const
{
    return d->catalogue->getLineListApi();
}

void Controller::getLineList(const QString &countryName, const QString &stateName,
                             const QString &cityName, const QString &zipNum, const QString &isp,
                             const QString &startIp, const QString &endIp, int num, bool append,
                             bool batch)
{
    // All ten arguments pass through in order; since seven are QStrings, swapping two would still
    // compile, so keep this in step with Catalogue's signature.
    d->catalogue->getLineList(countryName, stateName, cityName, zipNum, isp, startIp, endIp, num,
                              append, batch);
}

void Controller::getLineListForAuto(const QString &countryName, const QString &stateName,
                                    const QString &cityName, const QString &zipNum,
                                    const QString &isp, const QString &startIp,
                                    const QString &endIp)
{
    // The auto variant takes only the seven filter strings, with no count, append or batch flag.
    d->catalogue->getLineListForAuto(countryName, stateName, cityName, zipNum, isp, startIp, endIp);
}

void Controller::dealProxyServerInfoV2(const QJsonObject &obj, const QString &requestTag)
{
    d->catalogue->dealProxyServerInfoV2(obj, requestTag);
}

QList<QObject *> Controller::getProxyServerInfo() const
{
    return d->catalogue->getProxyServerInfo();
}

QList<QObject *> Controller::getProxyAllServerInfoListForBatch() const
{
    return d->catalogue->getProxyAllServerInfoListForBatch();
}

bool Controller::getIsAppend() const
{
    // Reads Catalogue's append flag; the Controller keeps no copy.
    return d->catalogue->getIsAppend();
}
