#include "core/controller.h"

#include "app/logging.h"

void Controller::setAutoSwitchTimerForApi(int value)
{
    // A stored 0 reads as one minute; anything else, negative values too, is kept.
    m_settings.autoSwitchTimerForApi = Settings::normalisedApiTimer(value);
    qCDebug(lcCore) << "autoSwitchTimerForApi:" << m_settings.autoSwitchTimerForApi;
}
