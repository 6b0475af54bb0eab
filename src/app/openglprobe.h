#pragma once

#include <QFuture>

// Whether the graphics stack offers a usable desktop OpenGL: a context that can be
// made current on an offscreen surface, with its function table and a major version
// of 3 or later. Otherwise the Qt Quick scene graph runs in software.
struct OpenGLProbeResult
{
    bool created = false;
    bool current = false;
    bool functions = false;
    int major = 0; // stays 0 when the driver reports no version
    int minor = 0;
    // Set by a probe off the GUI thread whose surface the platform could only make as a
    // window: it tells nothing, and the GUI thread probes again.
    bool inconclusive = false;
};

OpenGLProbeResult probeOpenGL();
bool keepsOpenGL(const OpenGLProbeResult &result);

// The probe on a thread of its own, started as early as the application object exists,
// so that loading the graphics driver overlaps the rest of the start-up. result() waits
// for it on the GUI thread (and probes there when the thread could not): the same answer
// as probeOpenGL() there, for the same renderer.
class OpenGLProbeTask
{
public:
    void start();
    OpenGLProbeResult result();

private:
    QFuture<OpenGLProbeResult> m_future;
    bool m_threaded = false;
};
