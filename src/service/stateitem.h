#pragma once

#include <QList>
#include <QString>

#include "service/cityitem.h"

// One state of a country in the catalogue's area tree, cities in reply order.
struct StateItem
{
    QString code;
    QString name;
    QList<CityItem> cities;
};
