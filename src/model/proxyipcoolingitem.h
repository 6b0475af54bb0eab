#pragma once

#include <QString>
#include <QtGlobal>

// An address bound recently: the line list leaves it out until it has cooled down.
struct ProxyIpCoolingItem
{
    QString ip;
    qint64 bindTime = 0; // Unix seconds of the bind
};
