#pragma once

#include <QList>
#include <QPair>
#include <QString>

// What the owners send with: a multipart form POST answered through the reply router
// under its key (URL + "|" + requestTag), and the extraction-link GET. The production
// object is HttpTransport; tests record the requests instead.
class Transport
{
public:
    using Fields = QList<QPair<QString, QString>>;

    virtual ~Transport() = default;
    // The fields go out in order, each value as UTF-8.
    virtual void postForm(const QString &url, const Fields &fields, const QString &requestTag) = 0;
    // The extraction link; its answer is checked for "no IP" and not routed.
    virtual void httpRequestByGet(const QString &url, const QString &query) = 0;
};
