#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonParseError>
#include <QString>
#include <functional>

// Turns the body of a finished reply into the object the reply handlers read.
struct ReplyBody
{
    enum Kind
    {
        NotJson, // raises jsonError
        Ignored, // an empty object or an array: the requester hears nothing
        Object,
    };
    Kind kind = NotJson;
    QJsonObject object;
    QJsonParseError::ParseError error = QJsonParseError::NoError;

    // The port-session reply is one cipher token of its JSON text; `decipher` turns a
    // token into the UTF-8 bytes of that text.
    using Decipher = std::function<QByteArray(const QByteArray &token)>;
    static ReplyBody parse(const QString &replyKey, const QByteArray &body,
                           const Decipher &decipher);
};

// The extraction link answers this text when the engine found no line to hand out.
bool isNoUsableIpReply(const QString &url, const QByteArray &body);
