#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

// One datagram of the local engine, read into what the client acts on. The engine speaks
// a UTF-8 JSON object whose "code" says what happened: 50 listed ports freed ("data" a
// comma-separated text), 100 every port freed, 0 lines the engine bound by itself ("data"
// an array), anything else a failure with "msg". Plain parsing only: the Controller applies
// the result on the GUI thread.
class EngineMessage
{
public:
    enum Kind
    {
        Ignored,    // not JSON, not an object, or an empty object: nothing happens
        PortsFreed, // code 50
        AllFreed,   // code 100
        BoundLines, // code 0
        Failure     // any other code, and a "code" that is missing or no whole number
    };

    // One element of a code-0 "data" array. A missing key or a value of another type
    // reads as the empty text or 0, as the engine leaves out what it does not know.
    struct Line
    {
        int index = 0; // the element's place in "data", from 0
        QString country;
        QString city;
        QString postal;
        QString isp;
        QString iso;
        QString server; // a cipher token, kept as received
        QString sn;     // a cipher token, kept as received
        QString ip;
        QString region;
        bool hasRegion = false; // "server_region" was present
        QString state;
        int port = 0;
        int checkType = 0; // 0 billed by IP count, anything else by traffic
    };

    Kind kind = Ignored;
    // The code as sent; 0 when it was missing or no whole number (kind says which).
    int code = 0;
    bool codeValid = false;
    QString ports;   // PortsFreed: the "data" text
    QString message; // Failure: the "msg" text
    // BoundLines: the usable elements in "data" order. An element whose "port" is missing
    // or outside 1-65535 is left out (and counted) rather than bound on port 0.
    QList<Line> lines;
    int skippedLines = 0;

    // The datagram's text (bytes up to the first zero byte, read as UTF-8).
    static EngineMessage parse(const QString &text);
    // The text of a received datagram: its bytes up to the first zero byte, as UTF-8.
    static QString datagramText(const QByteArray &datagram);

    // A whole JSON number within int range, else nothing (ok false).
    static int wholeNumber(const QJsonValue &value, bool *ok);
};
