#pragma once

#include <QString>
#include <QTemporaryDir>

#include "core/deployment.h"
#include "faketimezone.h"

// A private home for one test: HOME, XDG folders and a program folder of its own,
// so tests never touch the user's files and never see each other's. It also puts fakes in
// place of the layers that would change this machine (the time zone).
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
    // The program and Documents folders above with the build-time deployment defaults.
    AppEnvironment appEnvironment() const;

    // The source tree and the built program folder, for fixtures and seed files.
    static QString sourceDir();
    static QString builtProgramDir();

    FakeTimeZone &timeZone() { return m_timeZone; }

private:
    QTemporaryDir m_root;
    FakeTimeZone m_timeZone;
};
