#pragma once

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QString>

#include <cstdlib>
#include <utility>

#include "storage/textcipher.h"

// A broken promise of the code under test is a finding: the fuzzer stops on the abort
// and keeps the input.
inline void check(bool condition)
{
    if (!condition)
        std::abort();
}

// A reply's code as the readers see it: a number that is a whole int, else none.
inline bool codeIs(const QJsonObject &reply, int code)
{
    const QJsonValue value = reply.value(QLatin1String("code"));
    return value.isDouble() && value.toDouble() == code;
}

// A folder template for the files a target writes per input. Writes end with fsync (they
// go through QSaveFile), which on a disk makes each input take a tenth of a second; on
// the memory file system of /dev/shm it costs nothing.
inline QString scratchTemplate()
{
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    const QString base = shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
    return base + QStringLiteral("/kiv-fuzz-XXXXXX");
}

// The cipher the targets' corpora were written with (a fixed time stamp and key).
inline const TextCipher &corpusCipher()
{
    static const TextCipher cipher = [] {
        TextCipher c(1700000000123);
        c.setKey("TestKey123456");
        return c;
    }();
    return cipher;
}

// An input of the form "<first line>\n<rest>": the first line as text and the rest as
// bytes (no newline: all of it is the first line and the rest is empty).
inline std::pair<QString, QByteArray> splitFirstLine(const QByteArray &input)
{
    const int newline = input.indexOf('\n');
    return {QString::fromUtf8(newline < 0 ? input : input.left(newline)),
            newline < 0 ? QByteArray() : input.mid(newline + 1)};
}
