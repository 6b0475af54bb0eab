#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// What the kernel shows of a process under /proc, read into values. Parts of it are chosen
// by the process itself (its comm, its argv[0], the name of its executable), so each is
// read as the kernel writes it and taken as it stands: a name decides which processes a
// kill by image name reaches.
namespace ProcRows {

// The fields of /proc/N/stat that the process table uses: "pid (comm) state ppid pgrp
// session ... start"
// (start time as field 22, in clock ticks after boot).
struct Stat
{
    qint64 ppid = -1;      // -1: the line holds none
    qint64 session = -1;   // -1: the line holds none
    bool running = false;  // not a zombie or dead
    quint64 startTime = 0; // 0 when the line holds none
    bool hasStartTime = false;
};
Stat parseStat(const QByteArray &line);

// The image names of a process: the base name of its executable (`exeTarget`, the target of
// /proc/N/exe; `exeGone` when the kernel marked it " (deleted)" because the file was
// removed), of its argv[0] (the first NUL-ended part of /proc/N/cmdline; none without a
// NUL) and its comm (the text of /proc/N/comm, which the kernel ends with one line break).
// Empty ones are left out.
QStringList imageNames(const QString &exeTarget, bool exeGone, const QByteArray &cmdline,
                       const QByteArray &comm);

// The inode of an open file's link text "socket:[INODE]"; 0 for any other text.
quint64 socketInode(const QByteArray &link);

} // namespace ProcRows
