#include "enginefolder.h"

#include "core/base/deployment.h"

QString StandinEngineFolder::recordPath(const QString &folder)
{
    return folder + QStringLiteral("/engine-record.jsonl");
}

QByteArray StandinEngineFolder::cipherKey(const QString &folder)
{
    return Deployment::load(folder + QLatin1Char('/') + Deployment::fileName())
        .cipherKey.toLatin1();
}
