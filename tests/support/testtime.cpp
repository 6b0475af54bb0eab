#include "testtime.h"

#include <QtGlobal>

#include <climits>

namespace TestTime {

int factor()
{
    static const int value = [] {
        bool ok = false;
        const int f = qEnvironmentVariableIntValue("KIV_TEST_TIME_SCALE", &ok);
        return ok && f >= 1 ? f : 1;
    }();
    return value;
}

int ms(int ms)
{
    const qint64 scaled = qint64(ms) * factor();
    return scaled > INT_MAX ? INT_MAX : int(scaled);
}

} // namespace TestTime
