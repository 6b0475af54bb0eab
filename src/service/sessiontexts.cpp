/*
 * Maps each SessionTexts::Text value to its English or Chinese status message, choosing English
 * only when currentLanguage is 0. The texts holding %1 or %2 are templates. The caller fills them
 * with QString::arg, as UpdateDownload::failureText does with the HTTP status, the stall seconds
 * and the rate window.
 */
#include "service/sessiontexts.h"

namespace SessionTexts {

QString text(Text which, int currentLanguage)
{
    // Every value other than 0, negative ones included, selects Chinese.
    const bool en = currentLanguage == 0;
    // The switch has no default, so a compiler can warn when a Text value is added without a case
    // here.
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
        return en ? QStringLiteral("Failed to get the proxy list: the server cannot be reached.")
                  : QStringLiteral("獲取代理列表失敗：無法連接伺服器。");
    case Text::AreaListNoConnection:
        return en ? QStringLiteral("Failed to get the country list: the server cannot be "
                                   "reached.")
                  : QStringLiteral("獲取國家列表失敗：無法連接伺服器。");
    case Text::BindNoAnswer:
        return en ? QStringLiteral("Binding the port failed: the proxy engine did not answer.")
                  : QStringLiteral("綁定端口失敗：代理引擎沒有回應。");
    case Text::ResultUnknown:
        return en ? QStringLiteral("The connection was cut: the result is not known; refreshing.")
                  : QStringLiteral("連接已中斷：結果未知，正在刷新。");
    case Text::UpdateNotHttps:
        return en ? QStringLiteral("Update failed: the download address is not a secure "
                                   "(https) address.")
                  : QStringLiteral("更新失敗：下載地址不是安全的（https）地址。");
    case Text::UpdateCannotSave:
        return en ? QStringLiteral("Update failed: the update file cannot be saved.")
                  : QStringLiteral("更新失敗：無法保存更新文件。");
    case Text::UpdateHttpStatus:
        // The caller supplies the HTTP status for %1 through arg.
        return en ? QStringLiteral("Update failed: the server answered with status %1.")
                  : QStringLiteral("更新失敗：伺服器返回狀態 %1。");
    case Text::UpdateNoLength:
        return en ? QStringLiteral("Update failed: the server did not give the file's size.")
                  : QStringLiteral("更新失敗：伺服器沒有提供文件大小。");
    case Text::UpdateIncomplete:
        return en ? QStringLiteral("Update failed: the download is incomplete.")
                  : QStringLiteral("更新失敗：下載不完整。");
    case Text::UpdateNetworkError:
        return en ? QStringLiteral("Update failed: the download server cannot be reached.")
                  : QStringLiteral("更新失敗：無法連接下載伺服器。");
    case Text::UpdateStalled:
        // The caller supplies the stall time in whole seconds for %1.
        return en ? QStringLiteral("Update failed: no data arrived for %1 seconds.")
                  : QStringLiteral("更新失敗：%1 秒內沒有收到數據。");
    case Text::UpdateTooSlow:
        // The Chinese text places %2 before %1. arg fills the placeholders by number, not by
        // position, so both languages show the same kilobytes and seconds.
        return en ? QStringLiteral("Update failed: the download is too slow (less than %1 KB "
                                   "in %2 seconds).")
                  : QStringLiteral("更新失敗：下載太慢（%2 秒內不到 %1 KB）。");
    case Text::RotationNoLine:
        return en ? QStringLiteral("No proxy line matches the rotation's filters.")
                  : QStringLiteral("沒有符合自動切換條件的代理線路。");
    }
    // Reached only for an integer cast to Text that matches no case; the caller then gets an empty
    // text.
    return QString();
}

} // namespace SessionTexts
