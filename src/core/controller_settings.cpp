/*
 * Stores the API auto-switch interval in the settings and opens URLs through UrlOpener.
 */
#include "core/controller.h"

#include "platform/urlopener.h"

void Controller::setAutoSwitchTimerForApi(int value)
{
    m_state.settings.setAutoSwitchTimerForApi(value);
}

void Controller::jumpUrl(const QString &url) const
{
    UrlOpener::open(QUrl(url, QUrl::StrictMode));
}
