#include "app/openglprobe.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QThread>
#include <QtConcurrent>

#include "core/workertracker.h"

namespace {
constexpr unsigned kGlMajorVersion = 0x821B;
constexpr unsigned kGlMinorVersion = 0x821C;

bool onGuiThread()
{
    return !qApp || QThread::currentThread() == qApp->thread();
}
} // namespace

OpenGLProbeResult probeOpenGL()
{
    OpenGLProbeResult r;
    QOffscreenSurface surface;
    surface.create();
    // Off the GUI thread only a surface of the platform's own is any good: the fallback of
    // a hidden window belongs to the GUI thread.
    if (!onGuiThread() && !surface.handle()) {
        r.inconclusive = true;
        return r;
    }
    QOpenGLContext context;
    r.created = context.create();
    if (!r.created)
        return r;
    r.current = context.makeCurrent(&surface);
    if (!r.current)
        return r;
    QOpenGLFunctions *f = context.functions();
    r.functions = f != nullptr;
    if (f) {
        GLint major = 0, minor = 0;
        f->glGetIntegerv(kGlMajorVersion, &major);
        f->glGetIntegerv(kGlMinorVersion, &minor);
        // An OpenGL 2 driver does not know these names and leaves the values alone.
        r.major = major;
        r.minor = minor;
    }
    context.doneCurrent();
    return r;
}

bool keepsOpenGL(const OpenGLProbeResult &r)
{
    return r.created && r.current && r.functions && r.major > 2;
}

void OpenGLProbeTask::start()
{
    if (m_threaded)
        return;
    // Off the GUI thread only on the X11 platform, which makes contexts and offscreen
    // surfaces for other threads (asking it whether its driver renders on other threads
    // would load the driver here); elsewhere result() probes itself.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    m_threaded = true;
    m_future = QtConcurrent::run([] { return probeOpenGL(); });
    WorkerTracker::instance().track(QStringLiteral("OpenGL probe"), m_future);
}

OpenGLProbeResult OpenGLProbeTask::result()
{
    if (!m_threaded)
        return probeOpenGL();
    const OpenGLProbeResult r = m_future.result();
    return r.inconclusive ? probeOpenGL() : r;
}
