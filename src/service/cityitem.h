#pragma once

#include <QString>

// One city of a state in the catalogue's area tree.
struct CityItem
{
    QString code;
    QString name;
};
