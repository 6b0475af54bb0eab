#include "core/controller.h"

void Controller::initDeviceIdentity() {}
