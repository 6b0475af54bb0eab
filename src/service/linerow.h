#pragma once

#include <QString>

// One catalogue line as read from a line-list reply, with the values the client derives
// from it; the Controller turns it into a ProxyServerInfo.
struct LineRow
{
    int id = 0;      // index of the element in the reply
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
    QString sessionId; // empty when "sn" does not decipher
    QString hideIp;    // empty unless the IP has four dot-separated groups
};
