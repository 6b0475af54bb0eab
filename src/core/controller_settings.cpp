#include "core/controller.h"

#include "core/logging.h"

void Controller::setAutoSwitchTimerForApi(int value)
{
    // A stored 0 reads as one minute; anything else, negative values too, is kept.
    m_state.settings.autoSwitchTimerForApi = Settings::normalisedApiTimer(value);
    qCDebug(lcCore) << "autoSwitchTimerForApi:" << m_state.settings.autoSwitchTimerForApi;
}
