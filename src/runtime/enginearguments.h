#pragma once

#include <QString>
#include <QStringList>

#include "runtime/enginestartvalues.h"

// The engine executable's command line: thirteen "-key=value" arguments in a fixed order,
// each value unchanged. They are handed over as a list, one element per argument, so a
// value holding blanks, quotes or a leading hyphen stays inside its own argument.
namespace EngineArguments {

QStringList build(const EngineStartValues &values);

// The same arguments joined by blanks for the "args" log line, with the password's value
// left out.
QString logText(const EngineStartValues &values);

} // namespace EngineArguments
