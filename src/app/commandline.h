#pragma once

#include <QString>
#include <QStringList>

// What the command line asks for. Values are only taken over when their option
// appeared with a value after it.
struct CommandLineOptions
{
    bool debug = false; // "--debug", exactly
    bool hasVersion = false;
    QString version; // the argument after one holding "--version"
    bool hasDebugIp = false;
    QString debugIp; // after "--ip"
    bool hasDebugPort = false;
    int debugPort = 0; // after "--port", decimal; 0 when it is not a number
    QString glText;    // the whole argument holding "--gl"
    QString fbText;    // the whole argument holding "--fb"
};

// Reads the arguments after the program path (a folder named "tools--gl" in the path
// is not an option). Each argument takes the first rule that matches, in the order
// "--debug" (exact), "--version", "--ip", "--port", "--gl", "--fb" (contained, case
// sensitive); the argument after a value-taking option is still examined as an
// argument of its own. A value-taking option with nothing after it is ignored; unknown
// arguments are ignored.
CommandLineOptions parseCommandLine(const QStringList &argumentsAfterProgram);

class Controller;
// The Controller's share of the options (isDebug, version, debugIp, debugPort): only
// what was given changes.
void applyCommandLine(Controller &controller, const CommandLineOptions &options);
