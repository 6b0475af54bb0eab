#pragma once

#include <QQuickItem>
#include <QSystemTrayIcon>
#include <QUrl>

class MyMenu;

// The tray icon as a QML item: its visibility follows the item's `visible`, its context
// menu is a MyMenu, and a click or double click on the icon emits `triggered`.
class SystemTrayIcon : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(int x READ trayX CONSTANT)
    Q_PROPERTY(int y READ trayY CONSTANT)
    Q_PROPERTY(QUrl icon READ icon WRITE setIcon NOTIFY iconChanged)
    Q_PROPERTY(QString toolTip READ toolTip WRITE setToolTip NOTIFY toolTipChanged)
    Q_PROPERTY(MyMenu *menu READ menu WRITE setMenu NOTIFY menuChanged)

public:
    explicit SystemTrayIcon(QQuickItem *parent = nullptr);

    int trayX() const;
    int trayY() const;
    QUrl icon() const { return m_icon; }
    QString toolTip() const;
    MyMenu *menu() const { return m_menu; }
    QSystemTrayIcon *trayIcon() const { return m_trayIcon; }
    // Whether a tray host runs now; without one a window hidden to the tray could not be
    // found again, so the main window minimises instead.
    Q_INVOKABLE bool isSystemTrayAvailable() const;

public slots:
    void setIcon(const QUrl &url);
    void setToolTip(const QString &toolTip);
    void setMenu(MyMenu *menu);
    void onVisibleChanged();
    void onActivated(QSystemTrayIcon::ActivationReason reason);

signals:
    void triggered();
    void iconChanged();
    void toolTipChanged();
    void menuChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QSystemTrayIcon *m_trayIcon;
    QUrl m_icon;
    QString m_toolTip;
    MyMenu *m_menu = nullptr;
};
