/*
 * open() lets only valid http or https URLs with a host through and hands them to the installed
 * opener. Without one, a DesktopUrlOpener built on first use passes them to QDesktopServices.
 */
#include "platform/urlopener.h"

#include <QDesktopServices>

#include "core/base/logging.h"

namespace {

class DesktopUrlOpener : public UrlOpener
{
public:
    bool openUrl(const QUrl &url) const override { return QDesktopServices::openUrl(url); }
};

const UrlOpener *g_installed = nullptr;

} // namespace

UrlOpener::~UrlOpener() = default;

bool UrlOpener::isOpenable(const QUrl &url)
{
    // Lower-cased so that "HTTPS" or "Http" match too.
    const QString scheme = url.scheme().toLower();
    // A URL without a host, such as "http:foo", is refused.
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

bool UrlOpener::open(const QUrl &url)
{
    if (!isOpenable(url)) {
        // User info and query are left out of the log line, so passwords or tokens in them are not
        // written.
        qCWarning(lcPlatform) << "not opening a page that is not http or https:"
                              << url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
        return false;
    }
    return instance().openUrl(url);
}

const UrlOpener &UrlOpener::instance()
{
    if (g_installed)
        return *g_installed;
    static const DesktopUrlOpener desktop;
    return desktop;
}

void UrlOpener::setInstance(const UrlOpener *opener)
{
    g_installed = opener;
}
