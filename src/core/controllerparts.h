#pragma once

class BrowserTools;
class Clock;
class FavoriteLines;
class IspZipLists;
class LineLists;
class ListFiles;
class PhoneRelay;
class PortChecks;
class ProgramList;
class ProgramProxy;
class ServiceData;
class StaticLines;
class Transport;

// The collaborators of the Controller's owners that a test may hand in; a null one is
// the program's own (the HTTPS transport, the system clock, the owners).
// Whatever is handed in must outlive the Controller.
struct ControllerParts
{
    Transport *transport = nullptr;
    Clock *clock = nullptr;
    ListFiles *listFiles = nullptr;
    LineLists *lineLists = nullptr;
    StaticLines *staticLines = nullptr;
    FavoriteLines *favoriteLines = nullptr;
    PortChecks *portChecks = nullptr;
    ServiceData *serviceData = nullptr;
    IspZipLists *ispZipLists = nullptr;
    PhoneRelay *phoneRelay = nullptr;
    ProgramProxy *programProxy = nullptr;
    ProgramList *programList = nullptr;
    BrowserTools *browserTools = nullptr;
};
