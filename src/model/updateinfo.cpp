/*
 * Makes the one UpdateInfo on first request and clears the pointer when it is destroyed.
 */
#include "model/updateinfo.h"

UpdateInfo *UpdateInfo::s_instance = nullptr;

UpdateInfo *UpdateInfo::getInstance()
{
    if (!s_instance)
        s_instance = new UpdateInfo();
    return s_instance;
}

UpdateInfo::UpdateInfo(QObject *parent) : QObject(parent) {}

UpdateInfo::~UpdateInfo()
{
    if (s_instance == this)
        s_instance = nullptr;
}
