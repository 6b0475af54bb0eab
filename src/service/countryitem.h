#pragma once

#include <QList>
#include <QString>

#include "service/stateitem.h"

// One country of the catalogue's area tree. `code` is what the line list sends as
// "country"; `name` is the two-letter code shown in the label and keying the name tables.
struct CountryItem
{
    QString code;
    QString name;
    QString nameEn;
    QString nameCn;
    QList<StateItem> states;
};
