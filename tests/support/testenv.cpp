#include "testenv.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include "fakenetworkcardsource.h"

TestEnv::TestEnv()
{
    QDir().mkpath(documentsDir());
    QDir().mkpath(programDir());
    qputenv("HOME", home().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home() + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home() + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home() + QStringLiteral("/.cache")).toUtf8());
    QString why;
    if (!makeRuntimeFolder(runtimeDir(), &why))
        qWarning().noquote() << why;
    qputenv("XDG_RUNTIME_DIR", runtimeDir().toUtf8());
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

bool TestEnv::makeRuntimeFolder(const QString &path, QString *why)
{
    const QByteArray name = QFile::encodeName(path);
    QDir().mkpath(path);
    ::chmod(name.constData(), S_IRWXU);
    struct stat st = {};
    QString problem;
    if (::stat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        problem = QStringLiteral("is not a folder");
    else if (st.st_uid != ::geteuid())
        problem = QStringLiteral("belongs to user %1").arg(st.st_uid);
    else if ((st.st_mode & 07777) != S_IRWXU)
        problem = QStringLiteral("has mode %1").arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
    if (problem.isEmpty())
        return true;
    if (why)
        *why = QStringLiteral("runtime folder %1 %2, not a private one of mode 0700: a client "
                              "started on it uses the shared per-user folder and may find "
                              "another client's single-instance lock there")
                   .arg(path, problem);
    return false;
}

QString TestEnv::sourceDir()
{
    return QString::fromLocal8Bit(qgetenv("KIV_SOURCE_DIR"));
}

QString TestEnv::builtProgramDir()
{
    return QString::fromLocal8Bit(qgetenv("KIV_PROGRAM_DIR_BUILT"));
}

bool TestEnv::ownNetwork()
{
    return qEnvironmentVariableIntValue("KIV_TEST_OWN_NETWORK") == 1;
}
