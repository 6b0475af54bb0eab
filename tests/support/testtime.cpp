/*
 * Reads the suite's time factor once per process, from the environment or else the build's
 * default, and stretches wait limits by it without overflowing int.
 */
#include "testtime.h"

#include <QtGlobal>

#include <climits>

#ifndef KIV_TEST_TIME_SCALE_BUILT
#define KIV_TEST_TIME_SCALE_BUILT 1
#endif

namespace TestTime {

int factor()
{
    static const int value = [] {
        bool ok = false;
        const int f = qEnvironmentVariableIntValue("KIV_TEST_TIME_SCALE", &ok);
        return ok && f >= 1 ? f : KIV_TEST_TIME_SCALE_BUILT;
    }();
    return value;
}

int ms(int ms)
{
    const qint64 scaled = qint64(ms) * factor();
    // For example, 2000000000 ms with factor 2 gives 4000000000, which is clamped to INT_MAX.
    return scaled > INT_MAX ? INT_MAX : int(scaled);
}

} // namespace TestTime
