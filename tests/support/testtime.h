#pragma once

// One time scale for every wait of the suite. A limit written in a test is what the wait
// needs on a quiet machine; the factor stretches it for a loaded or slow one, so a limit
// that runs out means the event did not come, not that the machine was busy. The CTest
// limits around the tests are stretched by the same factor (tests/CMakeLists.txt).
// The factor comes from $KIV_TEST_TIME_SCALE (a whole number of 1 or more), which the
// build passes to every test; unset or unreadable (a test run by hand), it is the build's
// own value of KIV_TEST_TIME_SCALE.
namespace TestTime {

int factor();

// `ms` milliseconds stretched by the factor (and kept below INT_MAX).
int ms(int ms);

} // namespace TestTime
