/*
 * Wraps a QSystemTrayIcon, created as the item's child, in a QQuickItem so QML can declare it.
 * Each property setter forwards to the tray icon and emits its change signal only when the value
 * differs. The item's own visibility drives the icon's through onVisibleChanged, and the icon's
 * activations come back as triggered.
 */
#include "qml/systemtrayicon.h"

#include "qml/iconurl.h"
#include "qml/mymenu.h"

#include <QIcon>

SystemTrayIcon::SystemTrayIcon(QQuickItem *parent)
    : QQuickItem(parent), m_trayIcon(new QSystemTrayIcon(this))
{
    // Hidden until the QML declaration makes the item visible.
    setVisible(false);
    connect(this, &QQuickItem::visibleChanged, this, &SystemTrayIcon::onVisibleChanged);
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, &SystemTrayIcon::onActivated);
}

int SystemTrayIcon::trayX() const
{
    return m_trayIcon->geometry().x();
}

int SystemTrayIcon::trayY() const
{
    return m_trayIcon->geometry().y();
}

QString SystemTrayIcon::toolTip() const
{
    return m_trayIcon->toolTip();
}

void SystemTrayIcon::setIcon(const QUrl &url)
{
    if (url == m_icon)
        return;
    // iconPathForUrl turns the URL into a path before QIcon loads it, while m_icon keeps the URL
    // as QML gave it, so the equality test above compares URLs.
    m_trayIcon->setIcon(QIcon(iconPathForUrl(url)));
    m_icon = url;
    emit iconChanged();
}

void SystemTrayIcon::setToolTip(const QString &toolTip)
{
    if (toolTip == m_toolTip)
        return;
    m_trayIcon->setToolTip(toolTip);
    m_toolTip = toolTip;
    emit toolTipChanged();
}

void SystemTrayIcon::setMenu(MyMenu *menu)
{
    if (menu == m_menu)
        return;
    m_menu = menu;
    // A null menu removes the icon's context menu.
    m_trayIcon->setContextMenu(menu ? menu->menu() : nullptr);
    m_trayIcon->installEventFilter(this);
    emit menuChanged();
}

void SystemTrayIcon::onVisibleChanged()
{
    m_trayIcon->setVisible(isVisible());
}

void SystemTrayIcon::onActivated(QSystemTrayIcon::ActivationReason reason)
{
    // The context menu opens by itself; only a click or double click is ours to report.
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
        emit triggered();
}

bool SystemTrayIcon::eventFilter(QObject *watched, QEvent *event)
{
    return QQuickItem::eventFilter(watched, event);
}

bool SystemTrayIcon::isSystemTrayAvailable() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}
