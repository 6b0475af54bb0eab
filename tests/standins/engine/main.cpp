// The engine in its executable form, "KivLocalProxy.exe": thirteen "-key=value"
// arguments, one per argv element. It runs until it is killed. Its first record lists the
// processes of this user that ran as it started ({"event":"running"}); with
// $KIV_STANDIN_OUTLIVE_CLIENT set it outlives the client (toolprocess.h).
#include <QCoreApplication>
#include <QJsonArray>
#include <QStringList>

#include "enginefolder.h"
#include "standinengine.h"
#include "toolprocess.h"

int main(int argc, char *argv[])
{
    StandinTool::applyOutliveSwitch();
    const QJsonArray running = StandinTool::runningPids();
    QCoreApplication app(argc, argv);
    const QStringList argv0 = app.arguments();
    const QStringList arguments = argv0.mid(1);
    const QString folder = QCoreApplication::applicationDirPath();

    StandinEngine engine(StandinEngineFolder::recordPath(folder));
    engine.setCipherKey(StandinEngineFolder::cipherKey(folder));
    engine.record({{QStringLiteral("event"), QStringLiteral("running")},
                   {QStringLiteral("pid"), QCoreApplication::applicationPid()},
                   {QStringLiteral("running"), running}});
    QStringList unknown;
    const auto values = StandinEngine::parseArguments(arguments, &unknown);
    if (!unknown.isEmpty() || values.size() != 13) {
        engine.record({{QStringLiteral("event"), QStringLiteral("error")},
                       {QStringLiteral("text"), QStringLiteral("bad arguments")},
                       {QStringLiteral("argv"), QJsonArray::fromStringList(arguments)}});
    }
    if (!engine.start(StandinEngine::valuesFrom(values), QStringLiteral("executable"), arguments))
        return 1;
    return app.exec();
}
