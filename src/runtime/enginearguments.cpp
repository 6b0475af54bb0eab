/*
 * Builds the engine's thirteen arguments from one list, either with the password for the launch or
 * without it for the log line. Both forms come from the same list, so their order cannot differ.
 */
#include "runtime/enginearguments.h"

namespace {

QStringList arguments(const EngineStartValues &v, bool withPassword)
{
    const auto num = [](int n) { return QString::number(n); };
    // The "-pwd=" key stays in the log form, with an empty value.
    return {
        QStringLiteral("-api_port=") + num(v.apiPort),
        QStringLiteral("-user=") + v.user,
        // The engine reads the password from its command line; there is no other way in.
        QStringLiteral("-pwd=") + (withPassword ? v.password : QString()),
        QStringLiteral("-proxy_port_start=") + num(v.startPort),
        QStringLiteral("-proxy_port_num=") + num(v.portNum),
        QStringLiteral("-program_port=") + num(v.programPort),
        QStringLiteral("-uuid=") + v.uuid,
        QStringLiteral("-inner_ip=") + v.localIp,
        QStringLiteral("-udp_port=") + num(v.messagePort),
        QStringLiteral("-debug_ip=") + v.debugIp,
        QStringLiteral("-debug_port=") + num(v.debugPort),
        QStringLiteral("-user_ip=") + num(v.ipBalance),
        QStringLiteral("-effective_time=") + num(v.effectiveTime),
    };
}

} // namespace

QStringList EngineArguments::build(const EngineStartValues &values)
{
    // Each value goes in unquoted, as its own list element.
    return arguments(values, true);
}

QString EngineArguments::logText(const EngineStartValues &values)
{
    // The arguments are joined by single blanks without quoting, so a value holding blanks is not
    // marked off in the log.
    return arguments(values, false).join(QLatin1Char(' '));
}
