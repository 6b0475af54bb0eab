// The engine in its executable form, "KivLocalProxy.exe": thirteen "-key=value"
// arguments, one per argv element. It runs until it is killed.
#include <QCoreApplication>
#include <QJsonArray>
#include <QStringList>

#include "enginefolder.h"
#include "standinengine.h"

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList argv0 = app.arguments();
    const QStringList arguments = argv0.mid(1);
    const QString folder = QCoreApplication::applicationDirPath();

    StandinEngine engine(StandinEngineFolder::recordPath(folder));
    engine.setCipherKey(StandinEngineFolder::cipherKey(folder));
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
