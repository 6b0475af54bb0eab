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
    RotationNoLine,       // a rotation's line-list answer held no line
};

QString text(Text which, int currentLanguage);

} // namespace SessionTexts
