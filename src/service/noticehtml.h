#pragma once

#include <QString>

// Notice bodies are rich text from the service, shown by a text view that would load every
// <img> it names and every "background" picture of a table, cell or body: a remote source
// would tell the sender who reads the notice and when.
namespace NoticeHtml {

// The text without the <img> elements and the "background" attributes whose source is not
// a local resource ("qrc:", ":/" or an inline "data:" image); every other part of the text
// stays as it was.
QString stripRemoteImages(const QString &html);

} // namespace NoticeHtml
