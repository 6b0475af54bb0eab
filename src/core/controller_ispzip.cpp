/*
 * Gives the Controller its ISP and ZIP list operations by forwarding each call to owners in d, and
 * relays the catalogue's two list-status signals as the Controller's own.
 */
#include "core/controller.h"

#include "core/controllerowners.h"
#include "service/ispzipcatalogue.h"

// The ISP and ZIP lists live in IspZipCatalogue; these keep the Controller's names for the
// QML and the tests.

void Controller::connectIspZipLists()
{
    IspZipCatalogue *lists = &d->ispZip;
    // Signal-to-signal connections: a status emitted by the catalogue is re-emitted by the
    // Controller, so a listener needs only the Controller.
    connect(lists, &IspZipCatalogue::getAsnListStatus, this, &Controller::getAsnListStatus);
    connect(lists, &IspZipCatalogue::getZipListStatus, this, &Controller::getZipListStatus);
}

void Controller::getAsnList()
{
    d->ispZipLists.getAsnList();
}

void Controller::getZipList()
{
    d->ispZipLists.getZipList();
}

void Controller::dealGetAsnList(const QJsonObject &obj, bool fromLocal)
{
    // fromLocal is passed through unchanged, and the Controller adds no handling of its own.
    d->ispZipLists.dealGetAsnList(obj, fromLocal);
}

void Controller::dealGetZipList(const QJsonObject &obj)
{
    d->ispZipLists.dealGetZipList(obj);
}

QStringList Controller::searchIspListV2(const QString &mCountry, const QString &cName) const
{
    return d->ispZip.searchIspListV2(mCountry, cName);
}

QStringList Controller::searchZipList(const QString &mCountry, const QString &zipName) const
{
    return d->ispZip.searchZipList(mCountry, zipName);
}
