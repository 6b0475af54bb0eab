#pragma once

#include <QString>

// Notice bodies are rich text from the service, shown by a text view that would load every
// <img> it names, every "background" picture of a table, cell or body, every style sheet a
// <link> names (an inline "data:text/css" one too) and every picture a style names
// ("background-image: url(...)" in a style attribute or a sheet): a remote source would
// tell the sender who reads the notice and when.
namespace NoticeHtml {

// The text without
// - the <img> elements and the "background" attributes whose source is not a local
//   resource ("qrc:", ":/" or an inline "data:" image),
// - the <style> elements with their content, and the <link> elements,
// - the attributes whose value is a "data:" address other than an inline picture
//   ("data:image/..."), in any spelling,
// - the declarations of a "style" attribute that hold a "url(...)" (read as the view reads
//   them: character references, CSS escapes and comments in any case; the attribute goes
//   when nothing is left of it).
// Every other part of the text stays as it was.
QString stripRemoteImages(const QString &html);

} // namespace NoticeHtml
