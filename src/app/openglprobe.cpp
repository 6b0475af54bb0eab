#include "app/openglprobe.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QThread>
#include <QtConcurrent>

#include "core/base/workertracker.h"

#if defined(__SANITIZE_ADDRESS__)
#define KIV_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KIV_LEAK_CHECKED 1
#endif
#endif

#ifdef KIV_LEAK_CHECKED
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>
#include <vector>
#endif

namespace {
constexpr unsigned kGlMajorVersion = 0x821B;
constexpr unsigned kGlMinorVersion = 0x821C;

bool onGuiThread()
{
    return !qApp || QThread::currentThread() == qApp->thread();
}

// In a leak-checked build the graphics driver stays loaded to the end: the check runs at
// exit, after the driver went with the display, and could then name none of its frames, so
// that no suppression of the driver's own allocations would match them.
void keepGraphicsDriverLoaded()
{
#ifdef KIV_LEAK_CHECKED
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *found) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "/dri/"))
                static_cast<std::vector<std::string> *>(found)->emplace_back(info->dlpi_name);
            return 0;
        },
        &drivers);
    for (const std::string &driver : drivers)
        dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
#endif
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
    keepGraphicsDriverLoaded();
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
