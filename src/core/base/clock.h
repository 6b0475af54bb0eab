#pragma once

#include <QDateTime>

// Wall-clock time for the rules that age things (bind times, pending requests).
// Tests hand their own clock to the owners so that an hour can pass in a line.
class Clock
{
public:
    virtual ~Clock() = default;
    // Unix seconds.
    virtual qint64 nowSeconds() const = 0;
};

class SystemClock : public Clock
{
public:
    qint64 nowSeconds() const override { return QDateTime::currentSecsSinceEpoch(); }
};
