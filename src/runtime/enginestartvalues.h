#pragma once

#include <QString>

// What the engine is given at every start, in the library's argument order.
struct EngineStartValues
{
    QString user;
    QString password; // clear text: the engine signs in to the service with it
    QString uuid;
    int startPort = 0; // first local proxy port
    int portNum = 0;   // number of local proxy ports
    int apiPort = 0;   // where the engine serves its HTTP API
    int programPort = 0;
    QString localIp;     // address of the engine API and of the engine's datagrams
    int messagePort = 0; // UDP port of the engine listener
    QString debugIp;
    int debugPort = 0;
    int ipBalance = 0;
    int effectiveTime = 0; // seconds a binding stays valid
};
