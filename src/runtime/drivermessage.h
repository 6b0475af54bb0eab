#pragma once

#include <QString>

// A state message of the driver tool's channel: a JSON object whose "state" says what the
// tool did ("runOK", "listenPort" with the tool's command port as the text "Port",
// "addProcessOK", "delProcess", "exitOK"). Plain, so that the channel's thread and the GUI
// thread read a message alike.
struct DriverMessage
{
    enum Kind
    {
        NotAnObject, // not a JSON object
        Other,       // an object with no state this client knows
        RunOk,
        ListenPort,
        AddProcessOk,
        DelProcess,
        ExitOk,
    };
    Kind kind = NotAnObject;
    // ListenPort: the "Port" text read as a decimal port of 1..65535; 0 when it is none.
    int port = 0;

    static DriverMessage parse(const QString &text);
};
