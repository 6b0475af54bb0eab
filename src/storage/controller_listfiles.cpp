/*
 * Controller's area-list read, passed on to listFiles and returned unchanged.
 */
#include "core/controller.h"

#include "core/controllerowners.h"

bool Controller::readAreaList()
{
    return d->listFiles.readAreaList();
}
