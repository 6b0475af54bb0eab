#pragma once

#include <QString>

class Controller;

// The start-up and shut-down steps of the entry function that are more than one
// Controller operation.
namespace ShellSteps {

void killProcess(Controller &c, const QString &imageName);
void clearWindowFlags(Controller &c); // isCreateOver and isStartCreateOver false
void stopUdpServer(Controller &c);    // sets the engine listener's stop flag

// What the tray's "Quit" does before the event loop ends; SIGTERM and SIGINT run it too.
void quitSequence(Controller &c);

} // namespace ShellSteps
