#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

// What binding and the engine messages read of the catalogue (implemented by
// Catalogue): the Proxy List's lines and the country name tables.
class CatalogueLines
{
public:
    virtual ~CatalogueLines() = default;
    // The lines of the last "all" line-list reply (proxyServerInfoList).
    virtual const QList<QObject *> &lineList() const = 0;
    // The engine stop empties it; no line is deleted.
    virtual void clearLineList() = 0;
    virtual const QMap<QString, QString> &getCountryNameMapEn() const = 0;
    virtual const QMap<QString, QString> &getCountryNameMapCn() const = 0;
};
