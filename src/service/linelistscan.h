#pragma once

#include <QByteArray>

#include "service/linelistreply.h"

// A line-list reply read straight from its bytes into rows, without a JSON document: the
// reply of thousands of lines is most of what the catalogue host sends, and a document of
// it costs more than the lines made from it.
//
// Only a body that this reader reads exactly as QJsonDocument::fromJson followed by
// LineListReply::parse would is read here: a JSON object with members whose texts are
// printable ASCII (escapes of the JSON grammar included, no surrogate and no NUL), and no
// key of the reply ("code", "msg", "data") or of a row given twice. For any other body it
// returns false and reads nothing: the caller takes the general path, which then decides
// (a document that does not parse, an empty one, other characters, repeated keys).
namespace LineListScan {

struct Result
{
    LineListReply reply;
    int dataSize = 0; // the elements of "data", objects or not
};

bool read(const QByteArray &body, const LineListReply::Context &ctx, Result *result);

} // namespace LineListScan
