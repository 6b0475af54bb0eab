/*
 * Supplies the engine's API port ranges and builds the user-facing report of a proxy port range.
 * The executable range's lower bound is raised to the system's first unprivileged port, which
 * unprivilegedPortStart reads from a proc file.
 */
#include "runtime/engineports.h"

#include <QFile>

#include <algorithm>

namespace EnginePorts {

Range libraryApiRange()
{
    return {4000, 5000};
}

Range executableApiRange(int unprivilegedPortStart)
{
    // A start of 1024 gives [1024, 2000); a start of 0 gives [1000, 2000).
    return {qMax(1000, unprivilegedPortStart), 2000};
}

int unprivilegedPortStart(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 1024;
    bool ok = false;
    // At most 32 bytes are read and trimmed. Unreadable or non-numeric text, or a value outside 0
    // to 65536, falls back to 1024.
    const int value = f.read(32).trimmed().toInt(&ok);
    return ok && value >= 0 && value <= 65536 ? value : 1024;
}

QStringList portRangeReport(quint16 start, quint16 end, const QVector<quint16> &used, bool english)
{
    const QString refused = english ? QStringLiteral("Port %1 can not be used \n")
                                    : QString::fromUtf8("端口 %1 不可使用 \n");
    const QString free = english ? QStringLiteral("Port %1 can be used \n")
                                 : QString::fromUtf8("端口 %1 可以使用 \n");
    QStringList lines;
    int usable = 0;
    int occupied = 0;
    // The loop stops on equality, so the 16-bit count wraps: start 65534 and end 2 list 65534,
    // 65535, 0 and 1. Equal start and end list no port at all.
    for (quint16 p = start; p != end; ++p) {
        // binary_search needs used sorted in ascending order.
        if (std::binary_search(used.cbegin(), used.cend(), p)) {
            lines << refused.arg(p);
            ++occupied;
        } else {
            lines << free.arg(p);
            ++usable;
        }
    }
    lines << QStringLiteral("\n")
          << (english ? QStringLiteral("%1 port can be used \n")
                      : QString::fromUtf8("%1 個端口可以使用 \n"))
                 .arg(usable)
          << (english ? QStringLiteral("%1 port occupied") : QString::fromUtf8("%1 個端口已被佔用"))
                 .arg(occupied);
    return lines;
}

} // namespace EnginePorts
