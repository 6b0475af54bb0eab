#pragma once

#include <QString>

#include <memory>

#include "model/proxyserverinfo.h"

// One line's own fields with the values the client derives from them: a catalogue line as
// read from a line-list reply, or a line of an engine message (EngineBoundLines).
// LineFieldMapper writes them onto a ProxyServerInfo.
struct LineRow
{
    int id = 0;      // index of the element in the reply or message
    int ping = 20;   // display value 20..99, not a measurement
    QString country; // two-letter code
    QString countryEn;
    QString countryCn;
    QString city;
    QString zip;
    QString isp;
    QString iso;
    QString proxyIp; // "server", a cipher token kept as received
    QString sn;      // a cipher token kept as received
    QString ip;
    QString region;
    bool hasRegion = false;
    QString state;
    QString poolType;
    QString operatorType;
    QString sessionId; // the catalogue's is empty when "sn" does not decipher
    // When set, the session id is made from the sn by this when it is first read (the
    // catalogue's lines); sessionId is then empty.
    std::shared_ptr<const ProxyServerInfo::SessionIdMaker> sessionIdMaker;
    QString hideIp; // empty unless the IP has four dot-separated groups

    // The session id, made now when it waits for its maker.
    QString madeSessionId() const { return sessionIdMaker ? (*sessionIdMaker)(sn) : sessionId; }
};
