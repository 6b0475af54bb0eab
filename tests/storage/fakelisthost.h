#pragma once

#include <QList>
#include <QMap>

#include "binding/porttable.h"
#include "storage/listfilehost.h"

// The lists of the list files in plain members, and what the caches handed on.
class FakeHost : public ListFileHost
{
public:
    FakeHost(int startPort, int portNum, int programPort)
    {
        ports.rebuild(startPort, portNum, programPort);
    }
    PortTable &portTable() override { return ports; }
    QList<QObject *> todayList() const override { return ++todayReads, today; }
    void setTodayList(const QList<QObject *> &l) override { today = l; }
    QList<QObject *> staticList() const override { return statics; }
    void setStaticList(const QList<QObject *> &l) override { statics = l; }
    QList<QObject *> autoProxyHistory() const override { return history; }
    void setAutoProxyHistory(const QList<QObject *> &l) override { history = l; }
    QList<ProxyIpCoolingItem> coolingList() const override { return ++coolingReads, cooling; }
    void setCoolingList(const QList<ProxyIpCoolingItem> &l) override { cooling = l; }
    // The plain member changes in any way: each save takes it whole.
    CoolingChanges takeCoolingChanges() override { return {}; }
    void recountBindPorts() override { ++recounts; }
    bool isTodayListHeldByStop() const override { return todayHeld; }
    void setTodayListHeldByStop(bool v) override { todayHeld = v; }
    bool isStaticListHeldByStop() const override { return staticHeld; }
    void setStaticListHeldByStop(bool v) override { staticHeld = v; }
    const QMap<QString, QString> &countryNameMapEn() const override { return en; }
    const QMap<QString, QString> &countryNameMapCn() const override { return cn; }
    void applyCachedAreaList(const QJsonObject &r) override { areas.append(r); }
    void applyCachedAsnList(const QJsonObject &r) override { asns.append(r); }

    PortTable ports;
    QList<QObject *> today, statics, history;
    QList<ProxyIpCoolingItem> cooling;
    int recounts = 0;
    // How often the store took the today and cooling lists (each write takes them once).
    mutable int todayReads = 0;
    mutable int coolingReads = 0;
    bool todayHeld = false, staticHeld = false;
    QMap<QString, QString> en{{QStringLiteral("US"), QStringLiteral("United States")}};
    QMap<QString, QString> cn{{QStringLiteral("US"), QStringLiteral("美国")}};
    QList<QJsonObject> areas, asns;
};
