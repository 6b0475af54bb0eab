// The OpenGL probe off the GUI thread, on an X display of the test's own: it chooses the
// renderer the probe on the GUI thread chooses, from the same driver answers.
#include <QtTest>

#include <QGuiApplication>

#include "app/openglprobe.h"

class TestOpenGLProbe : public QObject
{
    Q_OBJECT

private slots:
    void threadedProbeAnswersAsTheGuiThread()
    {
        OpenGLProbeTask task;
        task.start();
        const OpenGLProbeResult threaded = task.result();
        const OpenGLProbeResult here = probeOpenGL();
        QVERIFY(!threaded.inconclusive);
        QCOMPARE(keepsOpenGL(threaded), keepsOpenGL(here));
        QCOMPARE(threaded.created, here.created);
        QCOMPARE(threaded.current, here.current);
        QCOMPARE(threaded.major, here.major);
        QCOMPARE(threaded.minor, here.minor);
        qInfo("platform %s, OpenGL %d.%d", qPrintable(QGuiApplication::platformName()), here.major,
              here.minor);
    }
};

QTEST_MAIN(TestOpenGLProbe)
#include "tst_openglprobe.moc"
