#pragma once

#include <QUrl>

// Opens a web page in the system's default browser. Tests install their own through
// setInstance(), so no test ever starts a browser.
class UrlOpener
{
public:
    virtual ~UrlOpener();

    // Hands the page to the browser; false when it could not be handed over.
    virtual bool openUrl(const QUrl &url) const = 0;

    // Only http and https pages reach the browser; anything else is refused with a log
    // line and false.
    static bool open(const QUrl &url);
    static bool isOpenable(const QUrl &url);

    // The installed opener, or the desktop's own when none is installed.
    static const UrlOpener &instance();
    // Not owned; nullptr goes back to the desktop's opener.
    static void setInstance(const UrlOpener *opener);
};
