#pragma once

#include <QString>
#include <QTemporaryDir>

#include "core/base/deployment.h"
#include "faketimezone.h"

// A private home for one test: HOME, XDG folders, a runtime folder and a program folder of
// its own, so tests never touch the user's files and never see each other's. It also puts
// fakes in place of the layers that would change this machine (the time zone).
class TestEnv
{
public:
    TestEnv();
    ~TestEnv();
    bool isValid() const { return m_root.isValid(); }
    QString root() const { return m_root.path(); }
    QString home() const { return m_root.path() + QStringLiteral("/home"); }
    QString documentsDir() const { return home() + QStringLiteral("/Documents"); }
    QString programDir() const { return m_root.path() + QStringLiteral("/program"); }
    // $XDG_RUNTIME_DIR of this process and of the programs it starts with its environment.
    QString runtimeDir() const { return m_root.path() + QStringLiteral("/run"); }
    // The program and Documents folders above with the build-time deployment defaults.
    AppEnvironment appEnvironment() const;

    // Makes `path` a runtime folder ($XDG_RUNTIME_DIR) for a client: a folder owned by
    // this user with mode 0700, the only one Qt takes. Given any other (a folder made with
    // the usual 0755), Qt falls back to the shared per-user folder /tmp/runtime-USER, where
    // the client finds the single-instance lock of every other client of this user on the
    // machine and exits as a second launch. False, with the reason in `why`, when the
    // folder is not private: a client started on it could reach that shared lock.
    static bool makeRuntimeFolder(const QString &path, QString *why = nullptr);

    // The source tree and the built program folder, for fixtures and seed files.
    static QString sourceDir();
    static QString builtProgramDir();

    // Whether this test runs in a network namespace of its own (OWN_NETWORK in CMake,
    // tests/support/own-network.sh): then the ports of the program's fixed ranges are its
    // alone, and the programs it starts need not take turns with those of other tests.
    static bool ownNetwork();

    FakeTimeZone &timeZone() { return m_timeZone; }

private:
    QTemporaryDir m_root;
    FakeTimeZone m_timeZone;
};
