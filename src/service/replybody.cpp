/*
 * Parses a finished reply body into a JSON object, first deciphering the port-session reply, and
 * recognises the extraction link's text for when no line was found.
 */
#include "service/replybody.h"

#include <QJsonDocument>

#include "service/endpoints.h"

ReplyBody ReplyBody::parse(const QString &replyKey, const QByteArray &body,
                           const Decipher &decipher)
{
    ReplyBody result;
    QByteArray text = body;
    if (replyKey.contains(QLatin1String(Api::setPortSession)))
        text = decipher ? decipher(body) : QByteArray();
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &parseError);
    // On a parse failure, kind stays NotJson and carries the parser's error code.
    if (parseError.error != QJsonParseError::NoError) {
        result.error = parseError.error;
        return result;
    }
    result.object = doc.object(); // an array gives an empty object
    // For example, "{}" and "[1]" both end as Ignored; only a non-empty object becomes Object.
    result.kind = result.object.isEmpty() ? Ignored : Object;
    return result;
}

bool isNoUsableIpReply(const QString &url, const QByteArray &body)
{
    return url.contains(QLatin1String(Api::batchGetIp)) &&
           body.contains("No usable IP was obtained");
}
