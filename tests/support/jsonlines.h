#pragma once

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>

// The record files of the stand-ins: one JSON object per line.
namespace JsonLines {

// The objects of the file whose "event" is `event` (every object when it is empty); none
// when the file cannot be read.
inline QList<QJsonObject> read(const QString &path, const QString &event = QString())
{
    QList<QJsonObject> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (!o.isEmpty() &&
            (event.isEmpty() || o.value(QStringLiteral("event")).toString() == event))
            out << o;
    }
    return out;
}

} // namespace JsonLines
