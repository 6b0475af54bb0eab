#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

#include "model/proxyipcoolingitem.h"

class PortTable;
class QObject;

// What the list files need of the lists' owners, which are created after them: the lists
// they fill and save, the port table a today read links, and the handlers of the caches.
// Implemented by the Controller's composition, which relays to each owner. GUI thread.
class ListFileHost
{
public:
    virtual ~ListFileHost() = default;

    virtual PortTable &portTable() = 0;
    virtual QList<QObject *> todayList() const = 0;
    virtual void setTodayList(const QList<QObject *> &lines) = 0;
    // The work of the today list's owner over a list read ahead, done on the reader thread
    // before the list is handed over: it reads only the lines given, which nothing else sees
    // yet. setTodayListMadeAhead takes its result with that list (on the GUI thread).
    struct TodayListAhead
    {
        virtual ~TodayListAhead() = default;
    };
    using TodayListWork =
        std::function<std::shared_ptr<TodayListAhead>(const QList<QObject *> &lines)>;
    virtual TodayListWork todayListWork() const { return {}; }
    virtual void setTodayListMadeAhead(const QList<QObject *> &lines,
                                       std::shared_ptr<TodayListAhead> ahead)
    {
        Q_UNUSED(ahead)
        setTodayList(lines);
    }
    virtual QList<QObject *> staticList() const = 0;
    virtual void setStaticList(const QList<QObject *> &lines) = 0;
    virtual QList<QObject *> autoProxyHistory() const = 0;
    virtual void setAutoProxyHistory(const QList<QObject *> &lines) = 0;
    virtual QList<ProxyIpCoolingItem> coolingList() const = 0;
    virtual void setCoolingList(const QList<ProxyIpCoolingItem> &items) = 0;
    // The same, with the set of the items' IPs made ahead off the GUI thread.
    virtual void setCoolingListMadeAhead(const QList<ProxyIpCoolingItem> &items, QSet<QString> ips)
    {
        Q_UNUSED(ips)
        setCoolingList(items);
    }
    // The changes of the cooling list since the last call, so that its save writes what
    // changed: the items appended at its end since then, or `whole` when it changed in any
    // other way (and then `items` is empty: the saver takes coolingList()).
    struct CoolingChanges
    {
        bool whole = true;
        QList<ProxyIpCoolingItem> appended;
    };
    virtual CoolingChanges takeCoolingChanges() = 0;
    // Recounts qTotalBindPort and qTotalInvalidBindPort (after a read changed the ports).
    virtual void recountBindPorts() = 0;

    // While set, the engine stop holds that list: its saver writes nothing.
    virtual bool isTodayListHeldByStop() const = 0;
    virtual void setTodayListHeldByStop(bool value) = 0;
    virtual bool isStaticListHeldByStop() const = 0;
    virtual void setStaticListHeldByStop(bool value) = 0;

    virtual const QMap<QString, QString> &countryNameMapEn() const = 0;
    virtual const QMap<QString, QString> &countryNameMapCn() const = 0;

    // The cached replies, applied as if they had just arrived but not saved again.
    virtual void applyCachedAreaList(const QJsonObject &reply) = 0;
    virtual void applyCachedAsnList(const QJsonObject &reply) = 0;
};
