#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include "service/cataloguelines.h"

// The catalogue as binding and the engine messages read it: a line list the test fills.
class FakeCatalogueLines : public CatalogueLines
{
public:
    const QList<QObject *> &lineList() const override { return lines; }
    void clearLineList() override { lines.clear(); }
    const QMap<QString, QString> &getCountryNameMapEn() const override { return namesEn; }
    const QMap<QString, QString> &getCountryNameMapCn() const override { return namesCn; }

    QList<QObject *> lines;
    QMap<QString, QString> namesEn;
    QMap<QString, QString> namesCn;
};
