// The Qt Quick test runner whose Controller talks to an in-process stand-in backend (the
// demo account and the demo catalogue, TLS with the test CA) on 127.0.0.1.
#include "core/controller.h"
#include "democatalogue.h"
#include "quicktestsetup.h"
#include "standinbackend.h"
#include "testcerts.h"
#include "testenv.h"

#include <QQmlEngine>
#include <QThread>
#include <QVariantMap>

namespace {

// What the tests read of the stand-in and the few Controller flags the QML cannot set:
// the QML singleton "Standin" (import KivStandin 1.0).
class StandinProbe : public QObject
{
    Q_OBJECT
public:
    explicit StandinProbe(StandinBackend &backend) : m_backend(backend) {}

    // The requests to a path so far.
    Q_INVOKABLE int count(const QString &path) const { return m_backend.requestsTo(path).size(); }
    // The form fields of the last request to a path (name to text; a repeated name keeps
    // its first value).
    Q_INVOKABLE QVariantMap lastFields(const QString &path) const
    {
        const QList<RecordedRequest> requests = m_backend.requestsTo(path);
        QVariantMap fields;
        if (requests.isEmpty())
            return fields;
        for (const auto &field : requests.last().fields) {
            if (!fields.contains(field.first))
                fields.insert(field.first, QString::fromUtf8(field.second));
        }
        return fields;
    }
    // The values of one field over every request to a path (the repeated country codes).
    Q_INVOKABLE QStringList lastFieldValues(const QString &path, const QString &name) const
    {
        const QList<RecordedRequest> requests = m_backend.requestsTo(path);
        QStringList values;
        if (requests.isEmpty())
            return values;
        for (const auto &field : requests.last().fields) {
            if (field.first == name)
                values << QString::fromUtf8(field.second);
        }
        return values;
    }
    Q_INVOKABLE void setIsStart(bool value) { Controller::getInstance()->setIsStart(value); }
    Q_INVOKABLE void setIsOpenProgramFun(bool value)
    {
        Controller::getInstance()->setIsOpenProgramFun(value);
    }
    Q_INVOKABLE void setIsDisableIp(bool value)
    {
        Controller::getInstance()->setIsDisableIp(value);
    }

private:
    StandinBackend &m_backend;
};

} // namespace

int main(int argc, char **argv)
{
    // The stand-in serves from a thread of its own, so that a busy GUI thread cannot keep it
    // from answering in time.
    QThread thread;
    StandinBackend *backend = nullptr;
    QuickTestHooks hooks;
    hooks.prepare = [&](const TestEnv &env) {
        AppEnvironment app = env.appEnvironment();
        backend = new StandinBackend;
        backend->setCipherKey(app.deployment.cipherKey.toLatin1());
        if (!backend->setCertificate(TestCerts::serverCert(), TestCerts::serverKey()))
            return false;
        backend->installDemoAccount();
        installDemoCatalogue(*backend);
        backend->setAnswer(QStringLiteral("/api/logout"), StandinAnswer::envelope(1));
        thread.start();
        backend->moveToThread(&thread);
        bool listening = false;
        QMetaObject::invokeMethod(
            backend, [&] { listening = backend->listen(); }, Qt::BlockingQueuedConnection);
        if (!listening)
            return false;
        app.deployment.accountHost = backend->baseUrl();
        app.deployment.catalogueHostSocks = backend->baseUrl();
        app.deployment.catalogueHostHttp = backend->baseUrl();
        app.deployment.extraCaFile = TestCerts::caFile();
        app.deployment.localIp = QStringLiteral("127.0.0.1");
        Controller::setEnvironment(app);
        Controller *controller = Controller::getInstance();
        controller->initCountryNameMapEn();
        controller->initCountryNameMapCn();
        static StandinProbe *probe = new StandinProbe(*backend);
        qmlRegisterSingletonType<StandinProbe>(
            "KivStandin", 1, 0, "Standin", [](QQmlEngine *, QJSEngine *) -> QObject * {
                // Kept over every test file's engine.
                QQmlEngine::setObjectOwnership(probe, QQmlEngine::CppOwnership);
                return probe;
            });
        return true;
    };
    hooks.finish = [&] {
        if (backend)
            QMetaObject::invokeMethod(
                backend, [backend] { delete backend; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    };
    return runQuickTests(argc, argv, "kiv_quicktest_standin", hooks);
}

#include "quicktestmain_standin.moc"
