#pragma once

#include <functional>

// Emptying the system's DNS cache ("ipconfig /flushdns" on Windows). On Linux it runs
// "resolvectl flush-caches" when resolvectl is installed and otherwise succeeds without
// running anything. The tool gets at most 15 seconds; one still running then is killed
// and the flush counts as failed.
//
// Tests install their own flusher, and with KIV_NO_SYSTEM_CHANGES set (the test
// environment) the real one runs nothing, so no test touches this machine's resolver.
class DnsFlush
{
public:
    using Flusher = std::function<bool()>;

    static bool flush();
    // An empty function restores the real flush.
    static void setFlusher(Flusher flusher);

    static constexpr int kTimeLimitMs = 15000;
};
