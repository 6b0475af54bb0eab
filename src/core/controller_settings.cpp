#include "core/controller.h"

void Controller::setAutoSwitchTimerForApi(int value)
{
    m_state.setAutoSwitchTimerForApi(value);
}
