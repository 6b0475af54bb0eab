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
// with a private HOME, and tears the process-wide singletons down afterwards. prepare
// runs once the application exists, before the Controller is made; what it returns lives
// until the singletons are gone.
using QuickTestPrepare = std::function<std::unique_ptr<QObject>(const TestEnv &env)>;
int runQuickTests(int argc, char **argv, const char *name,
                  const QuickTestPrepare &prepare = QuickTestPrepare());
