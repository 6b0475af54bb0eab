#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include "binding/localbinding.h"
#include "runtime/enginemessage.h"

class LineKeeper;
class ProxyServerInfo;
class TextCipher;

// What the lines of a code-0 engine message do to the client's lists: each becomes a new
// line at the front of the extraction and today lists and takes its port's entry in the
// port table (an entry is added, in port order, when the table lacks the port). Plain
// code over the caller's lists; the caller saves, reports and emits.
//
// GUI thread only. Every line field is written through its setter, so views are told.
class EngineBoundLines
{
public:
    struct Context
    {
        LocalBinding::Lists lists; // ports, today and extraction are used
        const QMap<QString, QString> *countryNamesEn = nullptr;
        const QMap<QString, QString> *countryNamesCn = nullptr;
        const TextCipher *cipher = nullptr; // deciphers "sn" for the line's own session id
        QString uuid;
        LineKeeper *keeper = nullptr; // keeps the new lines alive; may be null in tests
    };

    struct Effects
    {
        QList<ProxyServerInfo *> added;         // in message order
        QList<ProxyServerInfo *> trafficBilled; // reported to the backend's today list
        int ipBilled = 0; // lines billed by IP count: what the IP balance goes down by
    };

    // `now` is the bind time (Unix seconds); the displayed pings are drawn from one
    // generator seeded with `seed` for the whole message.
    static Effects apply(const Context &context, const QList<EngineMessage::Line> &lines,
                         qint64 now, unsigned seed);
};
