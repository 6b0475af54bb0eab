// The Today page with 10,000 today lines: a scroll from end to end, then the same after
// a filter (the bar's country search, one line in five), each after one warm-up pass.
// Prints the 95th-percentile frame time (from a change of the scroll position to the
// next QQuickWindow::frameSwapped) against that of a one-Text ListView of as many rows,
// scrolled and filtered alike, in interleaved rounds of the same run (target: at most
// 2x), and the longest frame of each. Run in a release build on a display
// (scripts/bench.sh gives it one).
#include <QApplication>
#include <QElapsedTimer>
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

constexpr int kLines = 10000;

// Today lines of both states: every seventh offline, every eleventh expired, bound ones
// with a port; five countries, so that a country search keeps one line in five.
QList<QObject *> makeLines(QObject *owner)
{
    const QStringList countries{QStringLiteral("US"), QStringLiteral("GB"), QStringLiteral("DE"),
                                QStringLiteral("JP"), QStringLiteral("BR")};
    QList<QObject *> lines;
    for (int i = 0; i < kLines; ++i) {
        auto *line = new ProxyServerInfo(owner);
        line->setIp(QStringLiteral("10.%1.%2.%3").arg(i / 65536).arg((i / 256) % 256).arg(i % 256));
        line->setSn(QStringLiteral("sn-%1").arg(i));
        line->setPing(20 + i % 180);
        line->setCountry(countries.at(i % countries.size()));
        line->setState(QStringLiteral("State %1").arg(i % 31));
        line->setCity(QStringLiteral("City %1").arg(i % 97));
        line->setZip(QString::number(10000 + i % 9000));
        line->setIsp(QStringLiteral("Example Broadband %1").arg(i % 13));
        line->setOnLine(i % 7 != 0);
        line->setIsExpired(i % 11 == 0);
        line->setBindTime(1700000000 + i);
        line->setBindPort(i % 3 == 0 ? 0 : 40000 + i % 100);
        line->setBindType(i % 4);
        line->setAuthType(0);
        line->setIsFavorite(i % 5 == 0);
        lines << line;
    }
    return lines;
}

// The harness is the scene's root, so the page finds the main window's names.
const char kScene[] = R"(
import QtQuick 2.12
import Qt.Controller 1.0
import KivHarness 1.0
import "qrc:/"

MainWindowHarness {
    id: rootId
    width: 1400
    height: 900

    property Item flickable: pageId.table.view

    function show(useFloor) {
        pageId.visible = !useFloor;
        floorId.visible = useFloor;
        flickable = useFloor ? floorId : pageId.table.view;
    }
    // filtered: the lines of one country, as the bar's search and as a plain filter.
    function assign(useFloor, filtered) {
        if (useFloor) {
            var all = Controller.searchTotayList("", "", "", "", "", "", "");
            floorId.model = filtered ? all.filter(function(line) {
                return line.qCountry === "US";
            }) : all;
            floorId.forceLayout();
            return;
        }
        pageId.bar.countryCombox.currentText = filtered ? "US" : "";
        pageId.bar.countryCombox.popup.close();
        pageId.assignSearched();
        pageId.table.view.forceLayout();
    }

    TodayListPage {
        id: pageId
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

double percentile95(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    if (v.empty())
        return 0;
    return v[std::min(v.size() - 1, static_cast<size_t>(v.size() * 0.95))];
}

void waitForFrame(QQuickWindow &window)
{
    QEventLoop loop;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
    window.update();
    loop.exec();
}

// One pass from the top to the end in `steps` frames; the time of each frame.
std::vector<double> scrollPass(QQuickWindow &window, QObject *flickable, int steps)
{
    const double end =
        flickable->property("contentHeight").toDouble() - flickable->property("height").toDouble();
    std::vector<double> frames;
    QElapsedTimer t;
    for (int step = 0; step <= steps; ++step) {
        flickable->setProperty("contentY", std::max(0.0, end * step / steps));
        t.start();
        waitForFrame(window);
        frames.push_back(t.nsecsElapsed() / 1e6);
    }
    return frames;
}

struct Frames
{
    double p95 = 0;
    double longest = 0;
};

// Assigned (all lines, then the filtered ones), each scrolled once to warm up and once
// measured; the 95th percentile and the longest of the measured frames.
Frames measure(QQuickWindow &window, QObject *root, bool useFloor)
{
    QMetaObject::invokeMethod(root, "show", Q_ARG(QVariant, useFloor));
    std::vector<double> frames;
    for (bool filtered : {false, true}) {
        QMetaObject::invokeMethod(root, "assign", Q_ARG(QVariant, useFloor),
                                  Q_ARG(QVariant, filtered));
        waitForFrame(window);
        auto *flickable = root->property("flickable").value<QObject *>();
        scrollPass(window, flickable, 200);
        flickable->setProperty("contentY", 0.0);
        waitForFrame(window);
        const std::vector<double> pass = scrollPass(window, flickable, 200);
        frames.insert(frames.end(), pass.begin(), pass.end());
    }
    return {percentile95(frames),
            frames.empty() ? 0 : *std::max_element(frames.begin(), frames.end())};
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir documents;
    Controller::setEnvironment(AppEnvironment{QStringLiteral(KIV_BENCH_PROGRAM_DIR),
                                              documents.path(), Deployment::defaults()});
    Controller *controller = Controller::getInstance();
    registerQmlTypes();
    QObject owner;
    controller->setProxyTodayServerInfoList(makeLines(&owner));

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral(KIV_BENCH_HARNESS_DIR));
    QQmlComponent component(&engine);
    component.setData(QByteArray(kScene), QUrl(QStringLiteral("qrc:/benchscene.qml")));
    std::unique_ptr<QObject> root(component.create());
    auto *item = qobject_cast<QQuickItem *>(root.get());
    if (!item) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    QQuickWindow window;
    window.resize(1400, 900);
    item->setParentItem(window.contentItem());
    window.show();
    waitForFrame(window);

    std::printf("scene graph: %s\n", qPrintable(QQuickWindow::sceneGraphBackend().isEmpty()
                                                    ? QStringLiteral("default")
                                                    : QQuickWindow::sceneGraphBackend()));
    double longestPage = 0;
    double longestFloor = 0;
    const Bench::Rounds rounds = Bench::interleaved(
        4,
        [&] {
            const Frames f = measure(window, root.get(), true);
            longestFloor = std::max(longestFloor, f.longest);
            return f.p95;
        },
        [&] {
            const Frames f = measure(window, root.get(), false);
            longestPage = std::max(longestPage, f.longest);
            return f.p95;
        });
    std::printf("Today page, %d lines, scrolled and filtered: the longest frame %.2f ms "
                "(floor %.2f ms)\n",
                kLines, longestPage, longestFloor);
    Bench::report("Today page of 10,000 lines, p95 frame", rounds, 2.0);
    root.reset();
    delete controller;
    // A goal missed is reported above; the exit status says only whether it ran.
    return 0;
}
