#include "service/sessiontexts.h"

namespace SessionTexts {

QString text(Text which, int currentLanguage)
{
    const bool en = currentLanguage == 0;
    switch (which) {
    case Text::SignInNoConnection:
        return en ? QStringLiteral("Sign-in failed: the server cannot be reached. Please check "
                                   "your network and try again.")
                  : QStringLiteral("登錄失敗：無法連接伺服器，請檢查網絡後重試。");
    case Text::SignInNeedsPassword:
        return en ? QStringLiteral("Please sign in with your e-mail and password.")
                  : QStringLiteral("請使用郵箱和密碼登錄。");
    case Text::RegisterNoAnswer:
        return en ? QStringLiteral("Registration failed: the server did not answer. Please try "
                                   "again.")
                  : QStringLiteral("註冊失敗：伺服器沒有回應，請重試。");
    case Text::CheckIpNoConnection:
        return en ? QStringLiteral("The network is unavailable.") : QStringLiteral("網絡不可用。");
    case Text::GoogleSignInGaveUp:
        return en ? QStringLiteral("Google sign-in was not completed. Please try again.")
                  : QStringLiteral("Google 登錄未完成，請重試。");
    case Text::LineListNoConnection:
        return en ? QStringLiteral("Failed to get the proxy list: the server cannot be reached. "
                                   "Please check your network and try again.")
                  : QStringLiteral("獲取代理列表失敗：無法連接伺服器，請檢查網絡後重試。");
    case Text::RotationNoLine:
        return en ? QStringLiteral("No proxy line matches the rotation's filters.")
                  : QStringLiteral("沒有符合自動切換條件的代理線路。");
    }
    return QString();
}

} // namespace SessionTexts
