#include "testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "fakenetworkcardsource.h"

TestEnv::TestEnv()
{
    QDir().mkpath(documentsDir());
    QDir().mkpath(programDir());
    qputenv("HOME", home().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home() + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home() + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home() + QStringLiteral("/.cache")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (m_root.path() + QStringLiteral("/run")).toUtf8());
    QDir().mkpath(m_root.path() + QStringLiteral("/run"));
    QFile::setPermissions(m_root.path() + QStringLiteral("/run"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_DOCUMENTS_DIR", documentsDir().toUtf8());
    // Kills by image name reach only processes this test started (and their children).
    qputenv("KIV_KILL_SCOPE_PID", QByteArray::number(QCoreApplication::applicationPid()));
    // No test reaches this computer's real address: without a network card the local
    // address is 127.0.0.1. A test that wants cards installs its own source afterwards.
    static const FakeNetworkCardSource noCards;
    NetworkCardSource::setInstance(&noCards);
    // The same for a program started from this program folder.
    QFile deployment(programDir() + QStringLiteral("/deployment.json"));
    if (deployment.open(QIODevice::WriteOnly))
        deployment.write("{\"localIp\": \"127.0.0.1\"}\n");
    SystemTimeZone::setInstance(&m_timeZone);
}

TestEnv::~TestEnv()
{
    if (SystemTimeZone::instance() == &m_timeZone)
        SystemTimeZone::setInstance(nullptr);
}

AppEnvironment TestEnv::appEnvironment() const
{
    AppEnvironment app;
    app.programDir = programDir();
    app.documentsDir = documentsDir();
    app.deployment = Deployment::defaults();
    // Never this machine's language: a test that loads the main window sees English.
    app.systemLocale = QLocale(QLocale::English, QLocale::UnitedStates);
    return app;
}

QString TestEnv::sourceDir()
{
    return QString::fromLocal8Bit(qgetenv("KIV_SOURCE_DIR"));
}

QString TestEnv::builtProgramDir()
{
    return QString::fromLocal8Bit(qgetenv("KIV_PROGRAM_DIR_BUILT"));
}
