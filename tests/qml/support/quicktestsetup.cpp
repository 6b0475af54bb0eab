#include "quicktestsetup.h"

#include "qmltesttools.h"

#include "core/controller.h"
#include "model/updateinfo.h"
#include "model/userinfo.h"
#include "qml/qmltypes.h"
#include "qml/servicenetwork.h"
#include "testenv.h"

#include <QApplication>
#include <QFont>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtQuickTest>

void QuickTestSetup::applicationAvailable()
{
    // The same steps as the program's start-up, in its order: the font, then the types.
    QFont font = QApplication::font();
    font.setFamily(QStringLiteral("Microsoft YaHei"));
    QApplication::setFont(font);
    installFontFallbacks();
    Controller *controller = Controller::getInstance();
    // The program marks the software scene graph on the Controller after its OpenGL probe;
    // the tests choose that scene graph themselves.
    const QString software = QStringLiteral("software");
    controller->setIsUseCPU(QQuickWindow::sceneGraphBackend() == software ||
                            qEnvironmentVariable("QT_QUICK_BACKEND") == software);
    registerQmlTypes();
    registerQmlTestTools();
}

void QuickTestSetup::qmlEngineAvailable(QQmlEngine *engine)
{
    engine->addImportPath(QStringLiteral(KIV_QML_HARNESS_DIR));
    installServiceNetwork(*engine, Controller::getInstance()->environment().deployment.extraCaFile);
}

int runQuickTests(int argc, char **argv, const char *name, const QuickTestPrepare &prepare)
{
    TestEnv env;
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    std::unique_ptr<QObject> prepared;
    if (prepare)
        prepared = prepare(env);
    QuickTestSetup setup;
    const int result = quick_test_main_with_setup(argc, argv, name, nullptr, &setup);
    delete Controller::getInstance();
    delete UserInfo::getInstance();
    delete UpdateInfo::getInstance();
    prepared.reset();
    return result;
}
