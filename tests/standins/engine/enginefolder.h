#pragma once

#include <QByteArray>
#include <QString>

// Where the stand-in engine keeps its record and finds its key: the folder it was
// started from, which is the client's program folder.
namespace StandinEngineFolder {

QString recordPath(const QString &folder); // folder + "/engine-record.jsonl"
// "cipherKey" of the folder's deployment file, else the build's default.
QByteArray cipherKey(const QString &folder);

} // namespace StandinEngineFolder
