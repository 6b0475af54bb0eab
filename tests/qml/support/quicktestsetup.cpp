#include "quicktestsetup.h"

#include "core/controller.h"
#include "qml/qmltypes.h"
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
    Controller::getInstance();
    registerQmlTypes();
}

void QuickTestSetup::qmlEngineAvailable(QQmlEngine *engine)
{
    engine->addImportPath(QStringLiteral(KIV_QML_HARNESS_DIR));
}

int runQuickTests(int argc, char **argv, const char *name)
{
    TestEnv env;
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QuickTestSetup setup;
    const int result = quick_test_main_with_setup(argc, argv, name, nullptr, &setup);
    delete Controller::getInstance();
    return result;
}
