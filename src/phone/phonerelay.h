#pragma once

// The phone remote control: the NSQ client process, its relay task and the phone list.
class PhoneRelay
{
public:
    virtual ~PhoneRelay() = default;

    // Every successful sign-in: the NSQ client process, then the relay task (which
    // clears its stop flag when it starts).
    virtual void startPhoneRelayAfterLogin() = 0;
    // The engine stop: listed phones hear that the client is offline, then the relay's
    // socket is closed.
    virtual void notifyPhonesOffline() = 0;
    virtual void closePhoneRelay() = 0;
    // Tick of phoneStatusTimer.
    virtual void checkPhoneStatus() = 0;
    // The automatic rotation started or stopped: listed phones are told.
    virtual void sendProgramAutoProxyStatus() = 0;
};
