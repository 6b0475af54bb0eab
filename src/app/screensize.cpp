/*
 * Decides whether the target screen counts as small and, if so, overrides the Controller's default
 * window size. The screen size comes from $KIV_SCREEN_SIZE when it parses, otherwise from the
 * primary screen in physical pixels.
 */
#include "app/screensize.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>

#include "core/base/logging.h"
#include "core/controller.h"

bool isSmallScreen(const QSize &screenPixels)
{
    // Either side is enough: 1366x900 is small by width, 1920x768 by height.
    return screenPixels.width() <= 1366 || screenPixels.height() <= 768;
}

bool applyScreenRule(Controller &controller, const QSize &screenPixels)
{
    if (!isSmallScreen(screenPixels))
        return false;
    qCInfo(lcApp) << "Not EnableHighDpiScaling";
    controller.setDefaultWidth(kSmallScreenWindowSize.width());
    controller.setDefaultHeight(kSmallScreenWindowSize.height());
    return true;
}

QSize parseScreenSize(const QString &text)
{
    // Each side takes one to five digits with nothing else around them after trimming, so
    // "1920x1080 " passes and "1920 x 1080" does not.
    static const QRegularExpression re(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch())
        return QSize();
    return QSize(m.captured(1).toInt(), m.captured(2).toInt());
}

QSize primaryScreenPixels()
{
    const QSize forced = parseScreenSize(qEnvironmentVariable("KIV_SCREEN_SIZE"));
    if (forced.isValid())
        return forced;
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a screen the result is 0x0, which isSmallScreen treats as small.
    if (!screen)
        return QSize(0, 0);
    // With high-DPI scaling on, geometry() is in device-independent pixels.
    return screen->geometry().size() * screen->devicePixelRatio();
}
