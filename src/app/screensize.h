#pragma once

#include <QSize>

// The main window is forced to 1200 by 720 on a screen at most 1366 pixels wide or at
// most 768 pixels high (1366x900 and 1920x768 are both small), over the saved size.
constexpr QSize kSmallScreenWindowSize(1200, 720);
bool isSmallScreen(const QSize &screenPixels);

class Controller;
// On a small screen: logs "Not EnableHighDpiScaling" and sets the Controller's
// defaultWidth and defaultHeight to 1200 by 720. Returns whether the screen was small.
bool applyScreenRule(Controller &controller, const QSize &screenPixels);

// The primary screen's size in physical pixels (its display mode), or the
// "WIDTHxHEIGHT" of $KIV_SCREEN_SIZE when that is set and valid: offscreen and Xvfb
// screens are whatever size the test harness gave them.
QSize primaryScreenPixels();

// "1920x1080" -> 1920x1080; anything else gives an invalid size.
QSize parseScreenSize(const QString &text);
