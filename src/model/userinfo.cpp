#include "model/userinfo.h"

#include <climits>
#include <cmath>

UserInfo *UserInfo::s_instance = nullptr;

UserInfo *UserInfo::getInstance()
{
    if (!s_instance)
        s_instance = new UserInfo();
    return s_instance;
}

UserInfo::UserInfo(QObject *parent) : QObject(parent) {}

UserInfo::~UserInfo()
{
    // The QML engine destroys the instance; a later getInstance() must not see it.
    if (s_instance == this)
        s_instance = nullptr;
}

int UserInfo::toWhole(double value)
{
    // Converting a double outside the int range is undefined, so clamp first.
    if (std::isnan(value))
        return 0;
    if (value >= double(INT_MAX))
        return INT_MAX;
    if (value <= double(INT_MIN))
        return INT_MIN;
    return static_cast<int>(std::trunc(value));
}
