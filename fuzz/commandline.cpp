// A command line: the input's lines are the arguments after the program path. Read without
// a crash; every value the options take is an argument that followed its option, and the
// texts of "--gl" and "--fb" are whole arguments holding them.
#include <QStringList>

#include <cstddef>
#include <cstdint>

#include "app/commandline.h"
#include "fuzzcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList arguments =
        QString::fromUtf8(reinterpret_cast<const char *>(data), int(size)).split(QLatin1Char('\n'));
    const CommandLineOptions o = parseCommandLine(arguments);

    const auto follows = [&arguments](const QString &value, const char *option) {
        for (int i = 1; i < arguments.size(); ++i) {
            if (arguments.at(i) == value && arguments.at(i - 1).contains(QLatin1String(option)))
                return true;
        }
        return false;
    };
    check(o.debug == arguments.contains(QStringLiteral("--debug")));
    check(!o.hasVersion || follows(o.version, "--version"));
    check(!o.hasDebugIp || follows(o.debugIp, "--ip"));
    check(o.hasDebugPort || o.debugPort == 0);
    if (o.hasDebugPort && o.debugPort != 0)
        check(follows(QString::number(o.debugPort), "--port") ||
              std::any_of(arguments.begin(), arguments.end(), [&o](const QString &a) {
                  bool ok = false;
                  return a.toInt(&ok, 10) == o.debugPort && ok;
              }));
    check(o.glText.isEmpty() ||
          (arguments.contains(o.glText) && o.glText.contains(QLatin1String("--gl"))));
    check(o.fbText.isEmpty() ||
          (arguments.contains(o.fbText) && o.fbText.contains(QLatin1String("--fb"))));
    return 0;
}
