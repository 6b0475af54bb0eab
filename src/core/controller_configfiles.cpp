/*
 * Forwards the Controller's config-file reads and saves to d->config; the read calls return its
 * bool results unchanged.
 */
#include "core/controller.h"

#include "core/controllerowners.h"
#include "storage/configstore.h"

bool Controller::readConfigFromFile()
{
    return d->config->readConfigFromFile();
}

void Controller::saveConfigToFile()
{
    d->config->saveConfigToFile();
}

bool Controller::readQuickWindowsFlag()
{
    return d->config->readQuickWindowsFlag();
}

void Controller::saveQuickWindowsFlag()
{
    d->config->saveQuickWindowsFlag();
}
