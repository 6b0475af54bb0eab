/*
 * A QAction whose icon is set from a URL; its object name is how MyMenu recognises it.
 */
#include "qml/myaction.h"

#include "qml/iconurl.h"

#include <QIcon>

MyAction::MyAction(QObject *parent) : QAction(parent)
{
    setObjectName(QStringLiteral("MyAction"));
}

void MyAction::setIcon(const QUrl &url)
{
    // The same URL again neither reloads the icon nor emits iconChanged.
    if (url == m_iconUrl)
        return;
    QAction::setIcon(QIcon(iconPathForUrl(url)));
    m_iconUrl = url;
    emit iconChanged();
}
