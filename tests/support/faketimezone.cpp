/*
 * Records each requested Windows zone id. It fails when failSets is on or the id has no IANA
 * mapping; otherwise the id becomes current.
 */
#include "faketimezone.h"

#include <QTimeZone>

bool FakeTimeZone::setWindowsId(const QString &windowsId, QString *error)
{
    setCalls.append(windowsId);
    if (failSets || QTimeZone::windowsIdToDefaultIanaId(windowsId.toUtf8()).isEmpty()) {
        if (error)
            *error = QStringLiteral("fake: cannot set ") + windowsId;
        return false;
    }
    current = windowsId;
    return true;
}
