#pragma once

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
};

OpenGLProbeResult probeOpenGL();
bool keepsOpenGL(const OpenGLProbeResult &result);
