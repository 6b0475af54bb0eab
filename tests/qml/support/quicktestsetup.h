#pragma once

#include <QObject>

#include <functional>

class QQmlEngine;

// What every Qt Quick Test run of ours needs before its QML loads: the program's types
// and singletons, its font, and the import path of the harness module "KivHarness".
class QuickTestSetup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable();
    void qmlEngineAvailable(QQmlEngine *engine);
};

class TestEnv;

// Steps of a runner around the tests: prepare runs once the application exists and
// before the Controller is made (false ends the run); finish runs before the application
// goes.
struct QuickTestHooks
{
    std::function<bool(const TestEnv &env)> prepare;
    std::function<void()> finish;
};

// Runs the Qt Quick tests of one folder (argv carries -input DIR) inside a QApplication
// with a private HOME, and tears the process-wide singletons down afterwards.
int runQuickTests(int argc, char **argv, const char *name, const QuickTestHooks &hooks = {});
