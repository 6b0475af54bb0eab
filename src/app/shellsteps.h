#pragma once

#include <QString>

class Controller;

// The start-up and shut-down calls of the entry function into the rest of the program,
// each named after the operation it stands for. A body that is still empty belongs to
// a subsystem that does not exist yet; the subsystem fills it in when it arrives.
namespace ShellSteps {

// start-up
void initAppData(Controller &c);
bool loadS5Dll(Controller &c); // true when the engine library was loaded
void readASNInfoByThread(Controller &c);
void checkIp(Controller &c);
void initTimer(Controller &c);
void startHourTimer(Controller &c);
void createUDPServerThread(Controller &c);
void getAreaList(Controller &c);
void killProcess(Controller &c, const QString &imageName);

// shut-down
void savePhoneInfoList(Controller &c);
void stopProgramProxy(Controller &c, bool operType);
void stopProxyV2(Controller &c);
void clearWindowFlags(Controller &c); // isCreateOver and isStartCreateOver false
void saveConfigToFile(Controller &c);
void saveQuickWindowsFlag(Controller &c);
void freeDLL(Controller &c);
void stopUdpServer(Controller &c); // sets the engine listener's stop flag

// What the tray's "Quit" does before the event loop ends; SIGTERM and SIGINT run it too.
void quitSequence(Controller &c);

} // namespace ShellSteps
