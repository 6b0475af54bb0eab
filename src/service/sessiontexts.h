#pragma once

#include <QString>

// Status texts the client writes itself (the others are the backend's "msg"), in the
// language of the Controller's currentLanguage: 0 English, any other value Chinese.
namespace SessionTexts {

enum class Text
{
    SignInNoConnection,   // a sign-in gave up after repeated network errors
    SignInNeedsPassword,  // a sign-in with the stored account, but none is stored
    RegisterNoAnswer,     // the registration got no answer
    CheckIpNoConnection,  // the client-IP check could not reach the server
    GoogleSignInGaveUp,   // the Google sign-in poll ended without a sign-in
    LineListNoConnection, // a line-list request gave up after repeated failures
    AreaListNoConnection, // the area request gave up after repeated failures
    BindNoAnswer,         // a port bind on the engine gave up after repeated failures
    // A request that charges, credits or refunds went out and its link was cut: it may
    // have been applied; the client asks again for what it may have changed.
    ResultUnknown,
    // An update download that ended without the file.
    UpdateNotHttps,     // the address is not https (nothing was fetched)
    UpdateCannotSave,   // the file cannot be written (or kept) in the configuration folder
    UpdateHttpStatus,   // the server answered with another status than 200: "%1" is it
    UpdateNoLength,     // the server did not announce the file's size
    UpdateIncomplete,   // fewer bytes arrived than announced
    UpdateNetworkError, // the connection failed before the file arrived
    UpdateStalled,      // no bytes arrived for the download's stall time: "%1" seconds
    UpdateTooSlow,      // fewer than "%1" KiB arrived in a rate window of "%2" seconds
    RotationNoLine,     // a rotation's line-list answer held no line
};

QString text(Text which, int currentLanguage);

} // namespace SessionTexts
