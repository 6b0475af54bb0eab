#pragma once

#include <QApplication>
#include <QGuiApplication>
#include <QtTest>

// The first steps of a test case class that shows the client's real windows: its
// environment is usable, it runs on the X display of the test run (else the class is
// skipped), and closing the last window does not end the test program.
#define KIV_START_WINDOW_TEST(env)                                                                 \
    do {                                                                                           \
        QVERIFY((env).isValid());                                                                  \
        if (QGuiApplication::platformName() != QLatin1String("xcb"))                               \
            QSKIP("needs the X display of the test run");                                          \
        QApplication::setQuitOnLastWindowClosed(false);                                            \
    } while (false)
