#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

#include "model/proxyserverinfo.h"

// The exit IPs of a list of lines, in list order: what most catalogue checks compare.
inline QStringList ipsOf(const QList<QObject *> &list)
{
    QStringList out;
    for (QObject *o : list)
        out.append(qobject_cast<ProxyServerInfo *>(o)->getIp());
    return out;
}
