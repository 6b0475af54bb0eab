/*
 * Wraps an owned QMenu in a QML item. The size properties read and fix the native menu's size.
 * When the declaration completes, the children are walked in order and turned into actions,
 * separators and submenus according to their object names.
 */
#include "qml/mymenu.h"

#include "qml/myaction.h"

#include <QMenu>

MyMenu::MyMenu(QQuickItem *parent) : QQuickItem(parent), m_menu(std::make_unique<QMenu>())
{
    setObjectName(QStringLiteral("MyMenu"));
}

MyMenu::~MyMenu() = default;

int MyMenu::menuWidth() const
{
    return m_menu->width();
}

int MyMenu::menuHeight() const
{
    return m_menu->height();
}

void MyMenu::setWidth(int width)
{
    // An equal width changes nothing and emits nothing; any other width becomes the menu's fixed
    // width.
    if (width == m_menu->width())
        return;
    m_menu->setFixedWidth(width);
    emit widthChanged();
}

void MyMenu::setHeight(int height)
{
    if (height == m_menu->height())
        return;
    m_menu->setFixedHeight(height);
    emit heightChanged();
}

void MyMenu::addSeparator()
{
    m_menu->addSeparator();
}

void MyMenu::addAction(MyAction *action)
{
    // Null is ignored, which also covers a qobject_cast that failed.
    if (action)
        m_menu->addAction(action);
}

void MyMenu::addMenu(MyMenu *menu)
{
    // A menu is never added to itself; the submenu's QMenu stays owned by its own MyMenu.
    if (menu && menu != this)
        m_menu->addMenu(menu->menu());
}

void MyMenu::componentComplete()
{
    // The base class completes first, and then the children are read.
    QQuickItem::componentComplete();
    // The object name tells the kinds apart, so a child of any other type is left out.
    const QObjectList kids = children();
    for (QObject *child : kids) {
        const QString kind = child->objectName();
        // A child of another type that carries this name casts to null and is skipped by
        // addAction.
        if (kind == QLatin1String("MyAction"))
            addAction(qobject_cast<MyAction *>(child));
        else if (kind == QLatin1String("MySeparator"))
            addSeparator();
        else if (kind == QLatin1String("MyMenu"))
            addMenu(qobject_cast<MyMenu *>(child));
    }
}
