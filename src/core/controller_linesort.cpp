/*
 * Gives the Controller its header-sort and search entry points for the line lists by forwarding
 * each one to a single owner in d, and returns that owner's list of objects as the result.
 */
#include "core/controller.h"

#include "binding/portsessions.h"
#include "core/controllerowners.h"
#include "service/catalogue.h"

// Header sorts and searches of the line lists: the line list's are the catalogue's, the
// today and favourite lists' the port sessions' (the rules are LineSort's).

QList<QObject *> Controller::sortAllProxyList(bool isDesc, const QString &type)
{
    // isDesc picks descending order and type names the sort key; both pass to the catalogue as
    // given.
    return d->catalogue->sortAllProxyList(isDesc, type);
}

QList<QObject *> Controller::sortFavoriteProxyList(bool isDesc, const QString &type)
{
    return d->portSessions->sortFavoriteProxyList(isDesc, type);
}

QList<QObject *> Controller::sortTodayProxyList(bool isDesc, const QString &type,
                                                const QString &number)
{
    // Only the today list's sort takes number, beside the same isDesc and type the other sorts
    // take.
    return d->portSessions->sortTodayProxyList(isDesc, type, number);
}

QList<QObject *> Controller::searchTotayList(const QString &country, const QString &state,
                                             const QString &city, const QString &postal,
                                             const QString &isp, const QString &startip,
                                             const QString &endip)
{
    // All seven filters go through in the same order, with no trimming or checking here, so an
    // empty string reaches the port sessions as it is.
    return d->portSessions->searchTotayList(country, state, city, postal, isp, startip, endip);
}

QList<QObject *> Controller::searchFavoriteList(const QString &country, const QString &state,
                                                const QString &city, const QString &postal,
                                                const QString &isp, const QString &startip,
                                                const QString &endip) const
{
    // Unlike the today search, this one is declared const, so it can be called on a const
    // Controller.
    return d->portSessions->searchFavoriteList(country, state, city, postal, isp, startip, endip);
}
