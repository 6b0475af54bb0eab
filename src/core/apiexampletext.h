#pragma once

#include <QString>

// The help texts of the local extraction link: HTML examples of the engine's API on
// this computer's address, port 1000 as written in the examples.
namespace ApiExampleText {

// The texts with "192.168.0.1" still in them.
QString englishTemplate();
QString chineseTemplate();

// Every "192.168.0.1" replaced by `ip`. The Chinese text goes through the translation
// lookup first, so a catalogue may replace it.
QString english(const QString &ip);
QString chinese(const QString &ip);

} // namespace ApiExampleText
