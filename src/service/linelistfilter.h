#pragma once

#include <QString>

// The filters of one line-list query, as the filter bar (or the rotation) gives them.
struct LineListFilter
{
    QString country; // a country label, a two-letter code, "random" or empty
    QString state;
    QString city;
    QString zip;
    QString isp;
    QString startIp;
    QString endIp;
};
