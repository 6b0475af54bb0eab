#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include "service/countryitem.h"
#include "service/linelistfilter.h"

// The form of a line-list request. Field order is what the catalogue host reads;
// "country" may be absent or repeated.
class LineListRequest
{
public:
    using Field = QPair<QString, QString>;

    // An open start becomes "0.0.0.0", an open end "255.255.255.255"; both empty stay.
    static void applyIpRange(QString &startIp, QString &endIp);

    // The "country" values of a (cut) country text: one empty value for "random" or an
    // empty text; otherwise the `code` of every tree item whose `name` equals the text
    // ignoring case, which is none while the tree lacks the country.
    static QStringList countryValues(const QString &country, const QList<CountryItem> &tree);

    // The whole form: "num", "country" x n, "city", "state", "postal", "isp", "startip",
    // "endip", "user", "pwd". `filter` is taken as given: the caller cuts the country
    // label and applies the range rule first (see prepared()).
    static QList<Field> formFields(const LineListFilter &filter, int num,
                                   const QList<CountryItem> &tree, const QString &userToken,
                                   const QString &pwd);

    // The filter with the country cut and the IP range rule applied.
    static LineListFilter prepared(LineListFilter filter);
};
