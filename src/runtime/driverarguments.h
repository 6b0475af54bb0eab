#pragma once

#include <QString>
#include <QStringList>

class TextCipher;

// The driver tool's command line: 18 arguments, seven of them tokens of the cipher keyed
// with the driver key. The list is what the tool is started with (arguments 2, 3 and 5
// are empty elements); the quoted text is only for the log.
namespace DriverArguments {

constexpr int kCount = 18;

struct Values
{
    int programPort = 0; // the engine's SOCKS5 port for the diverted programs
    int channelPort = 0; // the client's end of the driver channel
    QString pidList;     // ids of the running tools, joined by ","; empty for none
};

QStringList build(const Values &values, const TextCipher &cipher);
// Each argument in double quotes, joined with one blank ("run param:").
QString logText(const QStringList &arguments);

} // namespace DriverArguments
