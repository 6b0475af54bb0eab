#pragma once

#include <QAction>
#include <QUrl>

// An entry of the tray menu. The QML uses the action's own text and triggered signal and
// sets the icon as a URL.
class MyAction : public QAction
{
    Q_OBJECT
    Q_PROPERTY(QUrl icon READ iconUrl WRITE setIcon NOTIFY iconChanged)

public:
    explicit MyAction(QObject *parent = nullptr);

    QUrl iconUrl() const { return m_iconUrl; }

public slots:
    void setIcon(const QUrl &url);

signals:
    void iconChanged();

private:
    QUrl m_iconUrl;
};
