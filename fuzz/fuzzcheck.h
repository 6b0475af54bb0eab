#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <cstdlib>

// A broken promise of the code under test is a finding: the fuzzer stops on the abort
// and keeps the input.
inline void check(bool condition)
{
    if (!condition)
        std::abort();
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
