#pragma once

// Registers every native type and singleton the QML imports, all at version 1.0, before
// the first QML file is loaded. Call once, on the GUI thread, after the application
// object exists.
void registerQmlTypes();

// The QML asks for the application font family "Microsoft YaHei"; where that family is
// not installed its texts fall back to a free CJK family, so Chinese never shows as boxes.
void installFontFallbacks();
