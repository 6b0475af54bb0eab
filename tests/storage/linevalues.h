#pragma once

#include <QList>
#include <QVariantList>

#include "model/proxyserverinfo.h"

// Every value of a line that a list record stores or a read derives (the latency and the
// country names), for comparing the lines of two reads.
inline QVariantList lineValues(const ProxyServerInfo &l)
{
    return {l.getId(),        l.getPing(),        l.getProxyIp(),
            l.getCountry(),   l.getCountryEn(),   l.getCountryCn(),
            l.getCity(),      l.getZip(),         l.getIsp(),
            l.getIso(),       l.getSn(),          l.getIp(),
            l.getState(),     l.getBindPort(),    l.getBindTime(),
            l.getOnLine(),    l.getSessionId(),   l.getIsFromOtherDevice(),
            l.getRegion(),    l.getInvalidTime(), l.getBindType(),
            l.getAuthType(),  l.getIsFavorite(),  l.getIsCheck(),
            l.getExpireTime()};
}

// The values of each line of a read, in order; the lines are deleted.
inline QList<QVariantList> takeLineValues(QList<ProxyServerInfo *> &lines)
{
    QList<QVariantList> values;
    for (ProxyServerInfo *line : lines)
        values.append(lineValues(*line));
    qDeleteAll(lines);
    lines.clear();
    return values;
}
