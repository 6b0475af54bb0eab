#include <QDir>
#include <QFont>
#include <QIcon>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTextCodec>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <memory>
#include <unistd.h>

#include "app/commandline.h"
#include "app/debuglog.h"
#include "app/openglprobe.h"
#include "app/qtsingleapplication.h"
#include "app/screensize.h"
#include "app/shellsteps.h"
#include "core/base/deployment.h"
#include "core/base/logging.h"
#include "core/base/workertracker.h"
#include "core/controller.h"
#include "model/updateinfo.h"
#include "model/userinfo.h"
#include "platform/crashreport.h"
#include "platform/localpeer.h"
#include "platform/processcontrol.h"
#include "platform/startedprocess.h"
#include "platform/terminationsignals.h"
#include "qml/qmltypes.h"
#include "qml/servicenetwork.h"
#include "service/httptransport.h"
#include "storage/processjournal.h"
#include "storage/windowsflags.h"

namespace {

const QString kAppId = QStringLiteral("local_trans_kiv_id");
const QUrl kSplashUrl(QStringLiteral("qrc:/mainStart.qml"));
constexpr int kWorkerWaitMs = 3000;
constexpr int kNoFrameWaitMs = 2000;

QPointer<QWindow> splashWindow;

void onObjectCreated(QObject *object, const QUrl &url)
{
    if (object && url == kSplashUrl)
        splashWindow = qobject_cast<QWindow *>(object);
}

// A later launch of the same user only hands over its arguments and, once the first
// instance shows its main window, asks it to come to the front. It reads nothing but
// the window-flag file and writes, sends and ends nothing else.
int secondLaunch(QtSingleApplication &app, const CommandLineOptions &options)
{
    qCInfo(lcApp) << "APP IS Running......";
    if (!options.glText.isEmpty())
        app.sendMessage(options.glText, 0);
    else if (!options.fbText.isEmpty())
        app.sendMessage(options.fbText, 0);

    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const WindowsFlags flags = WindowsFlagFile::read(documents + QStringLiteral("/KIV_Config/") +
                                                     WindowsFlagFile::fileName());
    const bool isCreateOver = flags.flag;
    const bool isStartCreateOver = flags.startFlag;
    qCInfo(lcApp) << "getIsCreateOver:" << isCreateOver;
    if (isCreateOver && isStartCreateOver)
        app.sendMessage(QStringLiteral("raise_window_noop"), 1000);
    return 0;
}

// A deployment file that is there but unusable ends the start before anything is read,
// started or ended: the build defaults in its place would drop a pinned address or host.
// The reason goes to standard error and to the log ("log.txt" too with "--debug").
int refuseStart(const QString &programDir, const CommandLineOptions &options, const QString &why)
{
    const QString text = QStringLiteral("KIV S5 Proxy cannot start: ") + why;
    if (options.debug) {
        enableDebugLog(programDir + QStringLiteral("/log.txt"));
        qInstallMessageHandler(debugMessageHandler);
    }
    qCCritical(lcApp).noquote() << text;
    // The debug handler writes to the log file and standard output; without it Qt's own
    // handler has written the line to standard error already.
    if (options.debug) {
        const QByteArray line = text.toLocal8Bit() + '\n';
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        std::fflush(stderr);
    }
    return 1;
}

// Waits a bounded time for the worker tasks. When one is stuck the process ends here
// with `result`: destroying the objects it uses, or waiting for the thread pool in the
// application's destructor, would crash or hang.
void stopWorkersOrExit(Controller &controller, int result)
{
    ShellSteps::stopUdpServer(controller);
    const QStringList stuck = WorkerTracker::instance().waitForAll(kWorkerWaitMs);
    if (stuck.isEmpty())
        return;
    for (const QString &name : stuck)
        qCWarning(lcApp).noquote() << "worker did not stop:" << name;
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(result);
}

// What the start-up leaves until the splash has shown its first frame, off the path to it:
// the requests made so far are sent (in their order), then the NSQ client and the driver
// tool that an earlier run left are ended. At the latest when the splash hands over (it
// hides first), before the main window could start either tool again, or when no frame
// came in kNoFrameWaitMs.
void afterFirstFrame(Controller &controller, QWindow *splash)
{
    auto done = std::make_shared<bool>(false);
    const auto run = [&controller, done] {
        if (*done)
            return;
        *done = true;
        controller.transport()->release();
        ShellSteps::killProcess(controller, QStringLiteral("nsqclient.exe"));
        ShellSteps::killProcess(controller, QStringLiteral("KIVdrivert.exe"));
    };
    if (auto *quick = qobject_cast<QQuickWindow *>(splash))
        QObject::connect(quick, &QQuickWindow::frameSwapped, &controller, run,
                         Qt::QueuedConnection);
    QObject::connect(splash, &QWindow::visibleChanged, &controller, [run](bool visible) {
        if (!visible)
            run();
    });
    QTimer::singleShot(kNoFrameWaitMs, &controller, run);
    if (!splash->isVisible())
        run();
}

// The engine first, then the singletons it shared (they are kept C++-owned, so that a
// second engine, as in the tests, never deletes them).
void destroyObjects(QQmlApplicationEngine *engine, Controller *controller)
{
    delete engine;
    delete controller;
    delete UserInfo::getInstance();
    delete UpdateInfo::getInstance();
}

} // namespace

int main(int argc, char *argv[])
{
    // 1. Both before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);

    // 2. The application object and this user's single-instance channel.
    QtSingleApplication app(kAppId, argc, argv);
    // The splash closes before the main window shows; only "Quit" ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList arguments = QCoreApplication::arguments();
    const CommandLineOptions options = parseCommandLine(arguments.mid(1));

    // The single-instance test comes before anything of the first instance's is read,
    // started or ended.
    if (app.isRunning())
        return secondLaunch(app, options);

    QString deploymentError;
    const AppEnvironment environment = AppEnvironment::fromSystem(&deploymentError);
    if (!deploymentError.isEmpty())
        return refuseStart(environment.programDir, options, deploymentError);
    // A demo or test run beside other programs of the same names ends only what it started.
    if (environment.deployment.killScope == Deployment::KillScope::OwnTree)
        ProcessControl::setScopePid(QCoreApplication::applicationPid());

    // The OpenGL probe of step 13 starts here, off the GUI thread: the graphics driver it
    // loads is loaded while the Controller is made and the splash's QML is compiled; its
    // answer is needed only when the splash's window is made.
    OpenGLProbeTask glProbe;
    glProbe.start();

    // 3. The Controller and its data.
    Controller::setEnvironment(environment);
    Controller *controller = Controller::getInstance();
    controller->initAppData();

    // 4. Screen probe.
    applyScreenRule(*controller, primaryScreenPixels());

    // 5. Crash report.
    CrashReport::install();

    // 6. Command line.
    if (options.debug) {
        enableDebugLog(environment.programDir + QStringLiteral("/log.txt"));
        qInstallMessageHandler(debugMessageHandler);
    }
    for (const QString &argument : arguments)
        qCInfo(lcApp).noquote() << "check param:" << argument;
    applyCommandLine(*controller, options);

    // What a crashed run started and left running ends before this run starts anything;
    // from here on every process the client starts itself is written down.
    ProcessJournalFile processJournal(
        ProcessJournalFile::pathIn(LocalPeer::defaultFolder(), kAppId));
    processJournal.endLeftovers();
    StartedProcess::setJournal(&processJournal);
    const auto journalInstalled = qScopeGuard([] { StartedProcess::setJournal(nullptr); });

    // SIGTERM and SIGINT end the program the way "Quit" does.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, controller,
                     [controller] { ShellSteps::quitSequence(*controller); });

    // 7. Texts handed over by later launches.
    QObject::connect(&app, &QtSingleApplication::messageReceived, controller,
                     &Controller::externMessageReceived);

    // 8.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));

    // 9. Engine library; start-up goes on without it.
    const bool dllLoaded = controller->loadS5Dll();
    qCInfo(lcApp) << (dllLoaded ? "load dll success!" : "load dll failed!");

    // 10-12. Requests wait for the splash's first frame.
    controller->transport()->hold();
    controller->readASNInfoByThread();
    controller->checkIp();
    controller->initTimer();
    controller->startHourTimer();

    // 14.
    QCoreApplication::setApplicationName(QStringLiteral("KIV S5 Proxy"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/image/small.ico")));
    QFont font = QApplication::font();
    font.setFamily(QStringLiteral("Microsoft YaHei"));
    QApplication::setFont(font);

    // 15. QML types.
    installFontFallbacks();
    registerQmlTypes();

    // 16. Engine listener.
    controller->createUDPServerThread();

    // 17. The splash's engine, and its QML compiled with every module it imports, while the
    // probe may still run: none of it makes a window, so the scene graph is not chosen yet.
    auto *engine = new QQmlApplicationEngine();
    installServiceNetwork(*engine, controller->environment().deployment.extraCaFile);
    QObject::connect(engine, &QQmlApplicationEngine::objectCreated, engine, &onObjectCreated,
                     Qt::DirectConnection);
    // Kept until the splash is made, so that the engine makes it from this compilation.
    auto compiledSplash = std::make_unique<QQmlComponent>(engine, kSplashUrl);

    // 13. The OpenGL probe's answer chooses the scene graph before the first window exists
    // (Qt Quick takes it once, for every window of the run).
    const OpenGLProbeResult gl = glProbe.result();
    if (gl.current) {
        qCInfo(lcApp) << "major:" << gl.major;
        qCInfo(lcApp) << "minor:" << gl.minor;
    }
    if (!keepsOpenGL(gl)) {
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
        controller->setIsUseCPU(true);
    }

    // 17. The splash window.
    engine->load(kSplashUrl);
    compiledSplash.reset();

    // 18.
    if (splashWindow) {
        controller->getAreaList();
        afterFirstFrame(*controller, splashWindow);
        app.setActivationWindow(splashWindow, true);
    }

    // 19.
    if (!splashWindow)
        controller->transport()->release();
    if (engine->rootObjects().isEmpty()) {
        stopWorkersOrExit(*controller, -1);
        destroyObjects(engine, controller);
        return -1;
    }

    // 20. The event loop, then shut-down.
    const int result = app.exec();

    controller->savePhoneInfoList();
    controller->stopProgramProxy(false);
    controller->stopProxyV2();
    ShellSteps::clearWindowFlags(*controller);
    controller->saveConfigToFile();
    controller->saveQuickWindowsFlag();
    if (dllLoaded)
        controller->freeDLL();
    stopWorkersOrExit(*controller, result);
    destroyObjects(engine, controller);
    return result;
}
