#include "app/openglprobe.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace {
constexpr unsigned kGlMajorVersion = 0x821B;
constexpr unsigned kGlMinorVersion = 0x821C;
} // namespace

OpenGLProbeResult probeOpenGL()
{
    OpenGLProbeResult r;
    QOffscreenSurface surface;
    surface.create();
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
