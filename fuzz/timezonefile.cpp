// "timezone.txt" of the program folder over arbitrary content, and a line's country code,
// as a bind with the time-zone option uses them: the table is read, the zone of the code
// chosen and made the system's through the real conversion of Windows zone ids, with the
// tool run recorded instead of run. The first line of the input is the country code, the
// rest the file. No crash; the zone asked for is the table's text for the code's country;
// the tool only ever runs as "--no-ask-password set-timezone ZONE" with ZONE a zone name
// (never an option or a path); the answer is that zone, or the user's own when it was not
// set.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

#include "../tests/support/recordingparts.h"
#include "../tests/support/teststate.h"
#include "fuzzcheck.h"
#include "platform/systemtimezone.h"
#include "runtime/browsertoolscontrol.h"

namespace {

// The real zone rules over a system zone of its own; the tool is recorded, and succeeds.
class RecordedZone : public SystemTimeZone
{
public:
    QList<QStringList> runs;

protected:
    QString systemIanaId() override { return QStringLiteral("Europe/Berlin"); }
    bool runTool(const QString &program, const QStringList &arguments, QString *) override
    {
        runs.append(QStringList{program} + arguments);
        return true;
    }
};

struct World
{
    World() : dir(scratchTemplate())
    {
        env.documentsDir = dir.path() + QStringLiteral("/Documents");
        env.programDir = dir.path();
        env.deployment = Deployment::defaults();
        state = new TestState(env);
        state->settings.timeZoneName = QStringLiteral("W. Europe Standard Time");
        SystemTimeZone::setInstance(&zone);
        tools =
            new BrowserToolsControl(state->environment, state->settings, state->session, programs);
    }

    QTemporaryDir dir;
    AppEnvironment env;
    TestState *state = nullptr;
    CallLog log;
    RecordingProgramList programs{log};
    RecordedZone zone;
    BrowserToolsControl *tools = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static World w;
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    const auto [code, content] = splitFirstLine(input);
    {
        QFile file(w.env.programDir + QStringLiteral("/timezone.txt"));
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        check(file.write(content) == content.size());
    }
    check(w.tools->readTimeZoneInfo());

    const QString country = code.section(QLatin1Char('-'), 0, 0).toUpper();
    const QJsonValue listed = QJsonDocument::fromJson(content).object().value(country);
    const QString zone = listed.isString() ? listed.toString() : QString();
    check(w.tools->chooseTimeZoneByCountryCode(code) == zone);

    w.zone.runs.clear();
    const QString answer = w.tools->changeTimeZone(code);
    const QString own = w.state->settings.timeZoneName;
    check(w.zone.runs.size() <= 1);
    for (const QStringList &run : qAsConst(w.zone.runs)) {
        check(run.size() == 4 && run.at(0) == QLatin1String("timedatectl") &&
              run.at(1) == QLatin1String("--no-ask-password") &&
              run.at(2) == QLatin1String("set-timezone"));
        // A zone id: a name, never an option or a path out of the zone folder.
        static const QRegularExpression zoneId(QStringLiteral("^[A-Za-z][A-Za-z0-9_+/-]*$"));
        check(zoneId.match(run.at(3)).hasMatch() && !run.at(3).contains(QLatin1String("..")));
    }
    if (code.isEmpty())
        check(answer == QLatin1String("default"));
    else if (zone.isEmpty())
        check(answer == own);
    else
        check(answer == zone || answer == own);
    check(w.zone.runs.isEmpty() || (answer == zone && !zone.isEmpty()));
    return 0;
}
