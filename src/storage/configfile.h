#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

#include "core/base/settings.h"
#include "storage/accountfields.h"

class CredentialProtector;
class SystemTimeZone;

// "proxy.json": one compact JSON object of every setting and the account fields. Each key
// has a read rule: an "always" key is taken whether it is there or not (missing or of
// another JSON type gives 0, false or ""), a "present" key only when it is there (a
// missing key keeps the value the member had; another JSON type still gives 0, false or
// ""). Whole numbers with a fraction read as 0.
namespace ConfigFile {

QString fileName(); // "proxy.json"

enum class Rule
{
    Always,
    Present
};

struct Key
{
    const char *name;
    Rule rule;
};
// The 46 keys of the file: the five account fields, then the settings.
const std::vector<Key> &keys();
Rule ruleOf(const char *name);

struct ReadResult
{
    bool opened = false;           // the file could be opened
    bool isObject = false;         // its content was a JSON object, so it was taken
    bool timeZoneFromFile = false; // "timeZoneName" was there and not empty
    QStringList wrongTypeKeys;     // keys there with another JSON type (read as 0, false, "")
};

// Takes the keys of `data` into `settings` and `account` when it is a JSON object and
// leaves both alone otherwise. Protected values are unprotected; a blob that does not
// open (another key, a lost key, changed bytes) reads as empty, and any other text (a
// clear value of an earlier version) is taken as the clear value.
// "timeZoneName" is taken only when it is there and not empty, and
// "autoSwitchTimerForApi" follows its setter's rule (0 reads as 1).
ReadResult decode(const QByteArray &data, Settings &settings, AccountFields &account,
                  CredentialProtector &protector);

// All 46 keys, compact, credentials protected (an empty value stays "", and a value that
// cannot be protected is written as "" rather than in the clear).
QByteArray encode(const Settings &settings, const AccountFields &account,
                  CredentialProtector &protector);

// The whole read of start-up: a file that cannot be opened (or is no regular file: a FIFO
// or a device is never opened) records the current zone and changes nothing else; an
// object is decoded, its keys of the wrong type are logged, its port range is clamped
// (Settings::clampPortRange) and without a zone of its own the current zone is recorded.
// Content that is not empty and does not parse as an object, and content beyond the read
// cap, is moved aside to "proxy.json.damaged" before anything writes the file again.
ReadResult read(const QString &path, Settings &settings, AccountFields &account,
                CredentialProtector &protector, SystemTimeZone &zone);

// Writes through the save-file helper: the old file stays whole when anything fails. An
// old file that does not parse is moved aside first, as the read does.
bool write(const QString &path, const Settings &settings, const AccountFields &account,
           CredentialProtector &protector, QString *error = nullptr);

} // namespace ConfigFile
