// The real program on an X display of the test's own, once as the display offers OpenGL
// and once with OpenGL taken away: the start-up compiles the splash before the OpenGL
// probe has answered, and the probe's answer must still choose the scene graph the splash
// is drawn with (Qt Quick takes it once, when the first window is made).
#include <QtTest>

#include <QProcess>
#include <QTcpServer>

#include "app/openglprobe.h"
#include "testenv.h"
#include "testtime.h"

namespace {

// The render loop's report of a frame drawn with `loop`.
QByteArray frameOf(const QByteArray &loop)
{
    return "with '" + loop + "' renderloop";
}

} // namespace

class TestSplashSceneGraph : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A backend that accepts and never answers: the splash stays up, nothing leaves.
        QVERIFY(m_silent.listen(QHostAddress::LocalHost, 0));
    }

    void probeChoosesTheSplashSceneGraph_data()
    {
        QTest::addColumn<QString>("glIntegration");
        QTest::addColumn<bool>("software");
        QTest::newRow("display's own OpenGL") << QString() << !keepsOpenGL(probeOpenGL());
        QTest::newRow("no OpenGL") << QStringLiteral("none") << true;
    }

    void probeChoosesTheSplashSceneGraph()
    {
        QFETCH(QString, glIntegration);
        QFETCH(bool, software);
        TestEnv env;
        QVERIFY(TestEnv::makeRuntimeFolder(env.runtimeDir()));
        QDir().mkpath(env.programDir());
        QDir().mkpath(env.home());
        const QString host = QStringLiteral("https://127.0.0.1:%1").arg(m_silent.serverPort());
        QFile deployment(env.programDir() + QStringLiteral("/deployment.json"));
        QVERIFY(deployment.open(QIODevice::WriteOnly));
        deployment.write(QStringLiteral("{\"localIp\": \"127.0.0.1\", \"accountHost\": \"%1\", "
                                        "\"catalogueHostSocks\": \"%1\", "
                                        "\"catalogueHostHttp\": \"%1\", "
                                        "\"killScope\": \"ownTree\"}\n")
                             .arg(host)
                             .toUtf8());
        deployment.close();

        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.remove(QStringLiteral("QT_QUICK_BACKEND"));
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        e.insert(QStringLiteral("HOME"), env.home());
        e.insert(QStringLiteral("XDG_RUNTIME_DIR"), env.runtimeDir());
        e.insert(QStringLiteral("KIV_PROGRAM_DIR"), env.programDir());
        e.insert(QStringLiteral("QT_LOGGING_RULES"),
                 QStringLiteral("qt.scenegraph.general=true\nqt.scenegraph.time.renderloop=true"));
        if (!glIntegration.isEmpty())
            e.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), glIntegration);
        QByteArray output;
        QProcess client;
        client.setProcessEnvironment(e);
        client.setProcessChannelMode(QProcess::MergedChannels);
        connect(&client, &QProcess::readyRead, this, [&] { output += client.readAll(); });
        client.start(TestEnv::builtProgramDir() + QStringLiteral("/kiv-s5-proxy"), QStringList());
        QVERIFY2(client.waitForStarted(TestTime::ms(30000)), qPrintable(client.errorString()));

        const QList<QByteArray> frames{frameOf("software"), frameOf("threaded"), frameOf("basic")};
        const auto framed = [&] {
            for (const QByteArray &frame : frames) {
                if (output.contains(frame))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(framed() || client.state() == QProcess::NotRunning,
                                  "the splash's first frame", TestTime::ms(60000));
        client.terminate();
        QVERIFY2(client.waitForFinished(TestTime::ms(30000)), "the client's end after SIGTERM");
        output += client.readAll();

        QVERIFY2(framed(), output.right(3000).constData());
        QCOMPARE(output.contains(frameOf("software")), software);
        QCOMPARE(output.contains("Loading backend software"), software);
        QVERIFY2(!output.contains("already initialized"), output.right(3000).constData());
    }

private:
    QTcpServer m_silent;
};

QTEST_MAIN(TestSplashSceneGraph)
#include "tst_splashscenegraph.moc"
