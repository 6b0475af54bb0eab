// The Proxy List's table with 1,000 lines (the "Show" maximum) and with 10,000 lines of
// which 9,900 are collapsed: the time to assign the list (delegates made) and the 95th
// percentile frame time of a flick from end to end, each against a floor measured in
// interleaved rounds of the same run, a one-Text ListView: of 1,000 rows, and of the same
// 100 shown rows taken from the same 10,000-object assignment. Run in a release build on a
// display (scripts/bench.sh gives it one).
#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "benchsupport.h"
#include "core/controller.h"
#include "model/proxyserverinfo.h"
#include "qml/qmltypes.h"

namespace {

// The two line lists, made once: 1,000 shown lines, and 10,000 lines with 100 shown.
class BenchLines : public QObject
{
    Q_OBJECT
public:
    BenchLines()
    {
        const QStringList countries{QStringLiteral("US"), QStringLiteral("GB"),
                                    QStringLiteral("DE"), QStringLiteral("JP"),
                                    QStringLiteral("BR")};
        auto make = [&](int i, bool hidden) {
            auto *line = new ProxyServerInfo(this);
            const QString ip =
                QStringLiteral("10.%1.%2.%3").arg(i / 65536).arg((i / 256) % 256).arg(i % 256);
            line->setIp(ip);
            line->setHideIp(ip.section(QLatin1Char('.'), 0, 1) + QStringLiteral(".*.*"));
            line->setPing(20 + i % 180);
            line->setCountry(countries.at(i % countries.size()));
            line->setState(QStringLiteral("State %1").arg(i % 31));
            line->setCity(QStringLiteral("City %1").arg(i % 97));
            line->setZip(QString::number(10000 + i % 9000));
            line->setIsp(QStringLiteral("Example Broadband %1").arg(i % 13));
            line->setIso(countries.at(i % countries.size()));
            line->setIsHideForAll(hidden);
            return line;
        };
        for (int i = 0; i < 1000; ++i)
            m_shown.append(make(i, false));
        for (int i = 0; i < 10000; ++i)
            m_collapsed.append(make(i, i % 100 != 0));
    }

    // 0: the 1,000 shown lines; 1: the 10,000 lines with 100 shown.
    Q_INVOKABLE QList<QObject *> lines(int kind) const { return kind == 0 ? m_shown : m_collapsed; }

private:
    QList<QObject *> m_shown;
    QList<QObject *> m_collapsed;
};

// The harness is the scene's root, so the table finds the main window's theme by name.
const char kScene[] = R"(
import QtQuick 2.12
import KivHarness 1.0
import "qrc:/"

MainWindowHarness {
    id: rootId
    width: 1400
    height: 900

    property Item flickable: tableId.view

    function show(useFloor) {
        tableId.visible = !useFloor;
        floorId.visible = useFloor;
        flickable = useFloor ? floorId : tableId.view;
    }
    function assignTable(kind) {
        tableId.setLines(BenchLines.lines(kind));
        tableId.view.forceLayout();
    }
    function assignFloor(kind) {
        var all = BenchLines.lines(kind);
        floorId.model = kind === 0 ? all : all.filter(function(line) {
            return !line.qIsHideForAll;
        });
        floorId.forceLayout();
    }
    function clearBoth() {
        tableId.setLines([]);
        floorId.model = [];
        tableId.view.forceLayout();
        floorId.forceLayout();
    }

    ProxyListView {
        id: tableId
        anchors.fill: parent
    }
    ListView {
        id: floorId
        anchors.fill: parent
        visible: false
        clip: true
        delegate: Text {
            height: 36
            text: modelData.qIp
        }
    }
}
)";

struct Result
{
    double assignMs = 0;
    double p95FrameMs = 0;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double percentile95(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    if (v.empty())
        return 0;
    return v[std::min(v.size() - 1, static_cast<size_t>(v.size() * 0.95))];
}

// Runs the event loop until the window has swapped one more frame.
void waitForFrame(QQuickWindow &window)
{
    QEventLoop loop;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
    window.update();
    loop.exec();
}

Result measure(QQuickWindow &window, QObject *root, bool useFloor, int kind)
{
    QMetaObject::invokeMethod(root, "show", Q_ARG(QVariant, useFloor));
    const char *assign = useFloor ? "assignFloor" : "assignTable";
    std::vector<double> assignMs;
    for (int round = 0; round < 15; ++round) {
        QMetaObject::invokeMethod(root, "clearBoth");
        waitForFrame(window);
        QElapsedTimer t;
        t.start();
        QMetaObject::invokeMethod(root, assign, Q_ARG(QVariant, kind));
        assignMs.push_back(t.nsecsElapsed() / 1e6);
        waitForFrame(window);
    }

    // A flick from the top to the end and back in 120 steps each way, one step a frame.
    auto *flickable = root->property("flickable").value<QObject *>();
    const double end =
        flickable->property("contentHeight").toDouble() - flickable->property("height").toDouble();
    std::vector<double> frames;
    QElapsedTimer frameTimer;
    constexpr int kSteps = 120;
    for (int pass = 0; pass < 2; ++pass) {
        for (int step = 0; step <= kSteps; ++step) {
            const double y = end * (pass == 0 ? step : kSteps - step) / kSteps;
            flickable->setProperty("contentY", std::max(0.0, y));
            frameTimer.start();
            waitForFrame(window);
            frames.push_back(frameTimer.nsecsElapsed() / 1e6);
        }
    }
    return {median(assignMs), percentile95(frames)};
}

// Interleaved rounds of the table and its floor for one list; both goals reported.
void compare(QQuickWindow &window, QObject *root, int kind, const std::string &name)
{
    std::vector<Result> table;
    std::vector<Result> floor;
    Bench::interleaved(
        3,
        [&] {
            floor.push_back(measure(window, root, true, kind));
            return 0.0;
        },
        [&] {
            table.push_back(measure(window, root, false, kind));
            return 0.0;
        });
    Bench::Rounds assign;
    Bench::Rounds frames;
    for (size_t i = 0; i < table.size(); ++i) {
        assign.path.push_back(table[i].assignMs);
        assign.floor.push_back(floor[i].assignMs);
        frames.path.push_back(table[i].p95FrameMs);
        frames.floor.push_back(floor[i].p95FrameMs);
    }
    Bench::report("Proxy List, " + name + ", assignment", assign, 3.0);
    Bench::report("Proxy List, " + name + ", p95 frame", frames, 2.0);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir documents;
    Controller::setEnvironment(AppEnvironment{QStringLiteral(KIV_BENCH_PROGRAM_DIR),
                                              documents.path(), Deployment::defaults()});
    Controller::getInstance();
    registerQmlTypes();

    BenchLines lines;
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral(KIV_BENCH_HARNESS_DIR));
    engine.rootContext()->setContextProperty(QStringLiteral("BenchLines"), &lines);
    QQmlComponent component(&engine);
    component.setData(QByteArray(kScene), QUrl(QStringLiteral("qrc:/benchscene.qml")));
    std::unique_ptr<QObject> root(component.create());
    auto *item = qobject_cast<QQuickItem *>(root.get());
    if (!item) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    QQuickWindow windowObject;
    QQuickWindow *window = &windowObject;
    window->resize(1400, 900);
    item->setParentItem(window->contentItem());
    window->show();
    waitForFrame(*window);

    std::printf("scene graph: %s\n", qPrintable(QQuickWindow::sceneGraphBackend().isEmpty()
                                                    ? QStringLiteral("default")
                                                    : QQuickWindow::sceneGraphBackend()));
    compare(*window, root.get(), 0, "1,000 lines");
    compare(*window, root.get(), 1, "10,000 lines, 9,900 collapsed");
    root.reset();
    delete Controller::getInstance();
    return 0;
}

#include "bench_proxylist.moc"
