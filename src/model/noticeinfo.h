#pragma once

#include <QObject>
#include <QString>

// One notice of the service.
//
// Created without a parent and held by the Controller's lists; C++ owns it (the QML never
// collects it), and it stays valid after it leaves a list because a view may still hold it.
// Every setter assigns and then emits its change signal, changed or not.
class NoticeInfo : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(NoticeInfo)

    Q_PROPERTY(int qId READ getId WRITE setId NOTIFY idChanged)
    Q_PROPERTY(QString qDescribe READ getDescribe WRITE setDescribe NOTIFY describeChanged)
    Q_PROPERTY(QString qTitle READ getTitle WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString qSubtitle READ getSubtitle WRITE setSubtitle NOTIFY subtitleChanged)
    Q_PROPERTY(int qTop READ getTop WRITE setTop NOTIFY topChanged)
    Q_PROPERTY(bool qIsRead READ getIsRead WRITE setIsRead NOTIFY isReadChanged)

public:
    explicit NoticeInfo(QObject *parent = nullptr);
    ~NoticeInfo() override;

    int getId() const { return m_id; }
    void setId(int value);
    // Body.
    QString getDescribe() const { return m_describe; }
    void setDescribe(const QString &value);
    QString getTitle() const { return m_title; }
    void setTitle(const QString &value);
    QString getSubtitle() const { return m_subtitle; }
    void setSubtitle(const QString &value);
    // Pinned.
    int getTop() const { return m_top; }
    void setTop(int value);
    bool getIsRead() const { return m_isRead; }
    void setIsRead(bool value);

signals:
    void idChanged();
    void describeChanged();
    void titleChanged();
    void subtitleChanged();
    void topChanged();
    void isReadChanged();

private:
    int m_id = 0;
    QString m_describe;
    QString m_title;
    QString m_subtitle;
    int m_top = 0;
    bool m_isRead = false;
};
