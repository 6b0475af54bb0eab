#pragma once

#include <QQuickItem>

#include <memory>

class QMenu;
class MyAction;

// A native popup menu declared in QML: its MyAction, MySeparator and MyMenu children
// become the menu's entries, in declaration order, when the declaration is complete.
// `width` and `height` stand for the native menu's size, not the (invisible) item's.
class MyMenu : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(int width READ menuWidth WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(int height READ menuHeight WRITE setHeight NOTIFY heightChanged)

public:
    explicit MyMenu(QQuickItem *parent = nullptr);
    ~MyMenu() override;

    int menuWidth() const;
    int menuHeight() const;
    QMenu *menu() const { return m_menu.get(); }

    void componentComplete() override;

public slots:
    void setWidth(int width);
    void setHeight(int height);
    void addSeparator();
    void addAction(MyAction *action);
    void addMenu(MyMenu *menu);

signals:
    void widthChanged();
    void heightChanged();

private:
    // Created without a parent (a widget cannot be the child of an item) and owned here.
    std::unique_ptr<QMenu> m_menu;
};
