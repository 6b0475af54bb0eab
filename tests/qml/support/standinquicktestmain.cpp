// The Qt Quick test runner of tests that use the real Controller against the stand-in
// backend: the singleton "Standin" (module "KivStandin 1.0") scripts and reads it.
#include "qmlstandin.h"
#include "quicktestsetup.h"

#include <QQmlEngine>

int main(int argc, char **argv)
{
    return runQuickTests(argc, argv, "kiv_quicktest_standin", [](const TestEnv &env) {
        auto standin = std::make_unique<QmlStandin>(env);
        if (!standin->isListening())
            qFatal("the stand-in backend does not listen (KIV_TEST_CERT_DIR?)");
        // Each test file has an engine of its own; every one gets the same object.
        QmlStandin *shared = standin.get();
        qmlRegisterSingletonType<QmlStandin>(
            "KivStandin", 1, 0, "Standin", [shared](QQmlEngine *engine, QJSEngine *) {
                engine->setObjectOwnership(shared, QQmlEngine::CppOwnership);
                return static_cast<QObject *>(shared);
            });
        return std::unique_ptr<QObject>(std::move(standin));
    });
}
