// A service-data reply body as it arrives from the backend or the engine: read by every
// reader of the configuration, update, user-agent, notice, advert and partner replies,
// without a crash. Each reader keeps its endpoint's success rule; the times it takes are
// whole numbers of their ranges; lists keep one entry per row; a notice body and an update
// text come out of the notice filter as a text it leaves as it is.
#include <QJsonArray>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

#include "fuzzcheck.h"
#include "service/endpoints.h"
#include "service/noticehtml.h"
#include "service/replybody.h"
#include "service/servicereplies.h"

namespace {

// A success of a list reply has one entry per row, and only a list of objects is one.
template <typename List>
void checkRows(const std::optional<List> &list, const QJsonObject &reply, const char *key)
{
    const QJsonValue rows = reply.value(QLatin1String(key));
    if (!list) {
        if (codeIs(reply, 0) && rows.isArray()) {
            bool allObjects = true;
            for (const QJsonValue &row : rows.toArray())
                allObjects = allObjects && row.isObject();
            check(!allObjects);
        }
        return;
    }
    check(rows.isArray() && list->size() == rows.toArray().size());
}

void checkFiltered(const QString &html)
{
    const QString shown = NoticeHtml::stripRemoteImages(html);
    check(NoticeHtml::stripRemoteImages(shown) == shown);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), int(size));
    const ReplyBody parsed =
        ReplyBody::parse(QStringLiteral("https://account.test") + QLatin1String(Api::config), body,
                         [](const QByteArray &) { return QByteArray(); });
    if (parsed.kind != ReplyBody::Object)
        return 0;
    const QJsonObject &reply = parsed.object;
    const QJsonValue retData = reply.value(QLatin1String("ret_data"));

    const auto config = ServiceReplies::config(reply);
    check(!config || retData.isObject());
    check(config.has_value() || !(codeIs(reply, 0) && retData.isObject()));
    if (config) {
        check(!config->checkReturnIpTime || *config->checkReturnIpTime >= 0);
        check(!config->effectiveTime || *config->effectiveTime >= 1);
        const QJsonValue lifetime = retData.toObject().value(QLatin1String("effective_time"));
        if (lifetime.isDouble() && lifetime.toDouble() >= 1 && lifetime.toDouble() <= 86400 &&
            lifetime.toDouble() == int(lifetime.toDouble()))
            check(config->effectiveTime == int(lifetime.toDouble()));
    }

    const auto update = ServiceReplies::update(reply);
    check(!update || retData.isObject());
    check(update.has_value() || !(codeIs(reply, 1) && retData.isObject()));
    if (update) {
        check(!update->forced || retData.toObject().value(QLatin1String("force_update")) ==
                                     QJsonValue(QStringLiteral("true")));
        checkFiltered(update->desc);
    }

    checkRows(ServiceReplies::useragents(reply), reply, "data");
    const auto notices = ServiceReplies::notices(reply);
    checkRows(notices, reply, "ret_data");
    if (notices) {
        for (const ServiceReplies::Notice &n : *notices)
            checkFiltered(n.describe);
    }
    checkRows(ServiceReplies::partners(reply), reply, "ret_data");

    const auto advert = ServiceReplies::advert(reply);
    check(!advert || retData.isObject());
    check(advert.has_value() || !(codeIs(reply, 0) && retData.isObject()));
    return 0;
}
