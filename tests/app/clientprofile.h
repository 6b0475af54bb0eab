#pragma once

// The profile files of a client that a test starts against the stand-in backend: every
// host is the stand-in (trusted through the test CA) on the loopback address, and the
// demo account is stored in the clear, as an earlier version stored it.

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "standinbackend.h"
#include "testcerts.h"

namespace ClientProfile {

// The engine executable takes the lowest free API port from 1024: the tests that start it
// through the real program hold this lock from its start until it listens, so that two of
// them never take the same port.
inline QString engineStartLockPath()
{
    return QDir::tempPath() + QStringLiteral("/kiv-tst-runprocesses-engine-start.lock");
}

// "deployment.json" with every host on the stand-in; `extra` adds or overrides keys.
inline bool writeDeployment(const QString &path, const StandinBackend &backend,
                            const QJsonObject &extra = {})
{
    QJsonObject values{
        {QStringLiteral("localIp"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("accountHost"), backend.baseUrl()},
        {QStringLiteral("catalogueHostSocks"), backend.baseUrl()},
        {QStringLiteral("catalogueHostHttp"), backend.baseUrl()},
        {QStringLiteral("extraCaFile"), TestCerts::caFile()},
    };
    for (auto it = extra.begin(); it != extra.end(); ++it)
        values.insert(it.key(), it.value());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(QJsonDocument(values).toJson()) > 0;
}

// "proxy.json" with the demo account and a port range of the test's own.
inline bool writeDemoAccount(const QString &path, int startPort, int portNum)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(QJsonDocument(QJsonObject{
                                        {QStringLiteral("username"),
                                         QString::fromLatin1(StandinBackend::kDemoUser)},
                                        {QStringLiteral("password"),
                                         QString::fromLatin1(StandinBackend::kDemoPassword)},
                                        {QStringLiteral("startPort"), startPort},
                                        {QStringLiteral("portNum"), portNum},
                                    })
                          .toJson(QJsonDocument::Compact)) > 0;
}

} // namespace ClientProfile
