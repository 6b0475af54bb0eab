#pragma once

#include <QString>
#include <QStringList>

#include "platform/systemtimezone.h"

// A time zone that lives in memory: reads give `current`, sets are recorded and, unless
// `failSets` is on, make the zone current. Unknown Windows ids fail like the real class.
class FakeTimeZone : public SystemTimeZone
{
public:
    QString current = QStringLiteral("W. Europe Standard Time");
    bool failSets = false;
    QStringList setCalls; // every zone a caller asked for, in order

    QString currentWindowsId() override { return current; }
    bool setWindowsId(const QString &windowsId, QString *error = nullptr) override;
};
