#pragma once

#include <QList>
#include <QString>

#include "service/transport.h"

// Records every request instead of sending it; a test answers through the owner's
// handlers (or the Controller's router) itself.
class FakeTransport : public Transport
{
public:
    struct Request
    {
        QString url;
        Fields fields;
        QString requestTag;
        bool isGet = false;

        QString replyKey() const { return url + QLatin1Char('|') + requestTag; }
        QString field(const QString &name) const
        {
            for (const auto &f : fields) {
                if (f.first == name)
                    return f.second;
            }
            return QString();
        }
    };

    void postForm(const QString &url, const Fields &fields, const QString &requestTag) override
    {
        requests.append({url, fields, requestTag, false});
    }
    void httpRequestByGet(const QString &url, const QString &query) override
    {
        requests.append({url, {{QStringLiteral("query"), query}}, QString(), true});
    }

    // The requests whose URL ends with the path.
    QList<Request> to(const QString &path) const
    {
        QList<Request> found;
        for (const Request &r : requests) {
            if (r.url.endsWith(path))
                found.append(r);
        }
        return found;
    }

    QList<Request> requests;
};
