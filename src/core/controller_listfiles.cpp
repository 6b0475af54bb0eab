/*
 * Forwards each list-file read and save on the Controller to the listFiles owner in d and returns
 * its success flag unchanged; saveReadNoticeToFile alone returns nothing.
 */
#include "core/controller.h"

#include "core/controllerowners.h"

bool Controller::readAreaList()
{
    return d->listFiles.readAreaList();
}

bool Controller::readTodayListInfo(const QString &fileName)
{
    // fileName is the only path given from here; the other reads and saves pass no path, so
    // listFiles alone picks their files.
    return d->listFiles.readTodayListInfo(fileName);
}

bool Controller::readStaticList()
{
    return d->listFiles.readStaticList();
}

bool Controller::readAutoProxyList()
{
    return d->listFiles.readAutoProxyList();
}

bool Controller::saveTodayList()
{
    return d->listFiles.saveTodayList();
}

bool Controller::saveStaticList()
{
    return d->listFiles.saveStaticList();
}

bool Controller::saveAutoProxyList()
{
    return d->listFiles.saveAutoProxyList();
}

bool Controller::readPhoneInfoList()
{
    return d->listFiles.readPhoneInfoList();
}

bool Controller::savePhoneInfoList()
{
    return d->listFiles.savePhoneInfoList();
}

bool Controller::readReadNoticeFromFile()
{
    return d->listFiles.readReadNoticeFromFile();
}

void Controller::saveReadNoticeToFile()
{
    d->listFiles.saveReadNoticeToFile();
}

bool Controller::readASNInfoV3()
{
    return d->listFiles.readASNInfoV3();
}
