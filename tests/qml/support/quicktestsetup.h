#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QQmlEngine;
class TestEnv;

// What every Qt Quick Test run of ours needs before its QML loads: the program's types
// and singletons, its font, and the import path of the harness module "KivHarness".
class QuickTestSetup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable();
    void qmlEngineAvailable(QQmlEngine *engine);
};

// Runs the Qt Quick tests of one folder (argv carries -input DIR) inside a QApplication
// with a private HOME, and tears the process-wide singletons down afterwards.
int runQuickTests(int argc, char **argv, const char *name);
// The same with a setup of the caller's, made once the private HOME exists.
int runQuickTests(int argc, char **argv, const char *name,
                  const std::function<std::unique_ptr<QuickTestSetup>(TestEnv &)> &makeSetup);
