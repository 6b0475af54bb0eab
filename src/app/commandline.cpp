/*
 * Turns the argument list into a CommandLineOptions and passes the Controller's part of it on;
 * parseCommandLine runs first, and applyCommandLine only forwards what it flagged.
 */
#include "app/commandline.h"

#include "core/controller.h"

CommandLineOptions parseCommandLine(const QStringList &args)
{
    CommandLineOptions o;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        // Checked before each value-taking option, so a trailing "--ip" sets nothing rather than
        // reading past the list.
        const bool hasNext = i + 1 < args.size();
        if (arg == QLatin1String("--debug")) {
            o.debug = true;
        } else if (arg.contains(QLatin1String("--version"))) {
            if (hasNext) {
                o.hasVersion = true;
                o.version = args.at(i + 1);
            }
        } else if (arg.contains(QLatin1String("--ip"))) {
            if (hasNext) {
                o.hasDebugIp = true;
                o.debugIp = args.at(i + 1);
            }
        } else if (arg.contains(QLatin1String("--port"))) {
            if (hasNext) {
                o.hasDebugPort = true;
                bool ok = false;
                const int port = args.at(i + 1).toInt(&ok, 10);
                // "abc" fails to parse, leaving port 0 but hasDebugPort true, so applyCommandLine
                // still sets the port to 0.
                o.debugPort = ok ? port : 0;
            }
        } else if (arg.contains(QLatin1String("--gl"))) {
            o.glText = arg;
        } else if (arg.contains(QLatin1String("--fb"))) {
            o.fbText = arg;
        }
    }
    return o;
}

void applyCommandLine(Controller &c, const CommandLineOptions &o)
{
    if (o.debug)
        c.setIsDebug(true);
    if (o.hasVersion)
        c.setVersion(o.version);
    if (o.hasDebugIp)
        c.setDebugIp(o.debugIp);
    if (o.hasDebugPort)
        c.setDebugPort(o.debugPort);
}
