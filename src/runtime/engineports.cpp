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
    return {qMax(1000, unprivilegedPortStart), 2000};
}

int unprivilegedPortStart(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 1024;
    bool ok = false;
    const int value = f.read(32).trimmed().toInt(&ok);
    return ok && value >= 0 && value <= 65536 ? value : 1024;
}

QStringList portRangeReport(quint16 start, quint16 end, const QVector<quint16> &used)
{
    QStringList lines;
    int usable = 0;
    int occupied = 0;
    for (quint16 p = start; p != end; ++p) {
        if (std::binary_search(used.cbegin(), used.cend(), p)) {
            lines << QStringLiteral("Port %1 can not be used \n").arg(p);
            ++occupied;
        } else {
            lines << QStringLiteral("Port %1 can be used \n").arg(p);
            ++usable;
        }
    }
    lines << QStringLiteral("\n") << QStringLiteral("%1 port can be used \n").arg(usable)
          << QStringLiteral("%1 port occupied").arg(occupied);
    return lines;
}

} // namespace EnginePorts
