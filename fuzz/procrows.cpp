// What the platform layer reads of processes and sockets: /proc/N/stat lines, the image
// names of a process (its executable link, argv[0] and comm, which any process chooses for
// itself), the proc/net socket tables, the kernel's sock_diag datagrams and the "socket:[N]"
// links of open files. The first byte picks the reader; the rest is its input. No crash,
// no read beyond the bytes; and the values come out as the kernel wrote them:
// - a stat line the kernel writes for a comm of the input gives back its parent, state and
//   start time, whatever the comm holds;
// - every image name is one the process carries, byte for byte: the base name of its
//   executable (less " (deleted)" only when the file is gone), of an argv[0] that its NUL
//   ends, or its comm less the kernel's line break;
// - a table row the kernel writes gives back its port and inode;
// - a datagram gives a row per whole socket message in it, and none after its end;
// - a link gives an inode only when it is "socket:[" that number "]".
#include <QByteArray>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>

#include "fuzzcheck.h"
#include "platform/diagsockettable.h"
#include "platform/procrows.h"
#include "platform/procsockettable.h"

namespace {

// A number of the input, from its first bytes.
quint64 numberOf(const QByteArray &bytes, int at, int count)
{
    quint64 n = 0;
    for (int i = 0; i < count; ++i)
        n = (n << 8) | (at + i < bytes.size() ? quint8(bytes.at(at + i)) : 0);
    return n;
}

void stat(const QByteArray &input)
{
    ProcRows::parseStat(input);
    const quint64 ppid = numberOf(input, 0, 4);
    const quint64 start = numberOf(input, 4, 8);
    const QByteArray comm = input.mid(12);
    QByteArray line = "4242 (" + comm + ") S " + QByteArray::number(ppid);
    // Fields 5 to 21, then the start time and the rest of a kernel's line.
    for (int field = 5; field <= 21; ++field)
        line += " " + QByteArray::number(field);
    line += " " + QByteArray::number(start) + " 1 2 3\n";
    const ProcRows::Stat s = ProcRows::parseStat(line);
    check(s.ppid == qint64(ppid) && s.running && s.hasStartTime && s.startTime == start);
    const ProcRows::Stat z = ProcRows::parseStat(QByteArray(line).replace(") S ", ") Z "));
    check(!z.running && z.ppid == qint64(ppid));
}

QString baseName(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

void imageNames(const QByteArray &input)
{
    if (input.size() < 2)
        return;
    const int exeSize = quint8(input.at(0)) % 64;
    const bool gone = quint8(input.at(1)) & 1;
    const int commSize = (quint8(input.at(1)) >> 1) % 17;
    const QByteArray rest = input.mid(2);
    const QString exe = QString::fromUtf8(rest.left(exeSize));
    const QByteArray comm = rest.mid(exeSize, commSize);
    const QByteArray cmdline = rest.mid(exeSize + commSize);

    QStringList carried;
    QString exeName = baseName(exe);
    if (gone && exeName.endsWith(QLatin1String(" (deleted)")))
        exeName.chop(10);
    carried << exeName;
    const int nul = cmdline.indexOf('\0');
    if (nul >= 0)
        carried << baseName(QFile::decodeName(cmdline.left(nul)));
    carried << QFile::decodeName(comm.endsWith('\n') ? comm.left(comm.size() - 1) : comm);

    const QStringList names = ProcRows::imageNames(exe, gone, cmdline, comm);
    for (const QString &name : names)
        check(!name.isEmpty() && carried.contains(name));
    for (const QString &name : qAsConst(carried))
        check(name.isEmpty() || names.contains(name));
}

void table(const QByteArray &input)
{
    const QList<SocketRow> rows = ProcSocketTable::parseTable(input);
    check(rows.size() <= input.count('\n'));
    const quint16 port = quint16(numberOf(input, 0, 2));
    const quint64 inode = numberOf(input, 2, 8);
    char line[512];
    std::snprintf(line, sizeof line,
                  "   0: 0100007F:%04X 00000000:0000 0A 00000000:00000000 00:00000000 "
                  "00000000  1000        0 %llu 1 0000000000000000 100 0 0 10 0\n",
                  port, static_cast<unsigned long long>(inode));
    const QByteArray text =
        QByteArray("  sl  local_address rem_address   st tx_queue rx_queue tr tm->when "
                   "retrnsmt   uid  timeout inode\n") +
        QByteArray(line);
    const QList<SocketRow> one = ProcSocketTable::parseTable(text);
    check(one.size() == 1 && one.first().localPort == port && one.first().inode == inode);
}

void datagram(const QByteArray &input)
{
    // A buffer of its own, aligned as the receive buffer is, and one that is not: the
    // reader takes the bytes as they are.
    for (int offset : {0, 1}) {
        std::vector<char> buffer(size_t(input.size()) + 8);
        char *start = buffer.data() + ((8 - reinterpret_cast<uintptr_t>(buffer.data()) % 8) % 8);
        start += offset;
        if (!input.isEmpty())
            std::memcpy(start, input.constData(), size_t(input.size()));
        QList<SocketRow> rows;
        DiagSocketTable::readDatagram(start, size_t(input.size()), &rows);
        check(rows.size() <= input.size() / int(NLMSG_LENGTH(sizeof(inet_diag_msg))));
    }
}

void link(const QByteArray &input)
{
    const quint64 inode = ProcRows::socketInode(input);
    if (inode != 0)
        check(input == "socket:[" + QByteArray::number(inode) + "]");
    const quint64 chosen = numberOf(input, 0, 8);
    check(ProcRows::socketInode("socket:[" + QByteArray::number(chosen) + "]") == chosen);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray input(reinterpret_cast<const char *>(data + 1), int(size - 1));
    switch (data[0] % 5) {
    case 0:
        stat(input);
        break;
    case 1:
        imageNames(input);
        break;
    case 2:
        table(input);
        break;
    case 3:
        datagram(input);
        break;
    default:
        link(input);
        break;
    }
    return 0;
}
