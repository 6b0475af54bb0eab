#pragma once

#include <QString>
#include <QStringList>

// The machine's time zone, always spoken of in Windows zone ids (the ids that
// "timezone.txt" and "proxy.json" hold). Reading converts the system's IANA id; setting
// converts back and runs timedatectl with an argument list, so a zone text from a file
// can only ever name a known zone.
//
// Tests install a fake through setInstance() before the first use, and the real class
// refuses to change anything when KIV_NO_SYSTEM_CHANGES is set (the test environment),
// so no test can change this machine's time zone.
class SystemTimeZone
{
public:
    virtual ~SystemTimeZone();

    // The current zone as a Windows id; empty when the system zone has none.
    virtual QString currentWindowsId();
    // Makes `windowsId` the system zone. True when it is now current (nothing runs when it
    // already was); false with a short reason in `error` otherwise.
    virtual bool setWindowsId(const QString &windowsId, QString *error = nullptr);

    // The process-wide instance: the real one unless a test installed its own.
    static SystemTimeZone *instance();
    // Not owned; nullptr goes back to the real one.
    static void setInstance(SystemTimeZone *zone);

protected:
    // The system's IANA id and the tool run, apart so the conversion rules can be tested.
    virtual QString systemIanaId();
    virtual bool runTool(const QString &program, const QStringList &arguments, QString *error);
};
