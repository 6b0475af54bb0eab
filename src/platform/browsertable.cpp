#include "platform/browsertable.h"

#include <QStringList>

BrowserKind BrowserTable::kindOf(const QString &imageName)
{
    static const QStringList chrome{QStringLiteral("chrome.exe"), QStringLiteral("chrome"),
                                    QStringLiteral("google-chrome"),
                                    QStringLiteral("google-chrome-stable")};
    static const QStringList firefox{QStringLiteral("firefox.exe"), QStringLiteral("firefox"),
                                     QStringLiteral("firefox-esr")};
    if (chrome.contains(imageName, Qt::CaseInsensitive))
        return BrowserKind::Chrome;
    if (firefox.contains(imageName, Qt::CaseInsensitive))
        return BrowserKind::Firefox;
    if (imageName.compare(QLatin1String("iexplore.exe"), Qt::CaseInsensitive) == 0)
        return BrowserKind::InternetExplorer;
    if (imageName.compare(QLatin1String("msedge.exe"), Qt::CaseInsensitive) == 0)
        return BrowserKind::Edge;
    return BrowserKind::None;
}
