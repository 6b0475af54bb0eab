#pragma once

#include <QObject>
#include <QString>

// One browser user agent.
//
// Created without a parent and held by the Controller's lists; C++ owns it (the QML never
// collects it), and it stays valid after it leaves a list because a view may still hold it.
// Every setter assigns and then emits its change signal, changed or not.
class UseragentInfo : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(UseragentInfo)

    Q_PROPERTY(QString qUseragent READ getUseragent WRITE setUseragent NOTIFY useragentChanged)
    Q_PROPERTY(QString qTag READ getTag WRITE setTag NOTIFY tagChanged)
    Q_PROPERTY(int qId READ getId WRITE setId NOTIFY idChanged)

public:
    explicit UseragentInfo(QObject *parent = nullptr);
    ~UseragentInfo() override;

    QString getUseragent() const { return m_useragent; }
    void setUseragent(const QString &value);
    // Browser tag.
    QString getTag() const { return m_tag; }
    void setTag(const QString &value);
    int getId() const { return m_id; }
    void setId(int value);

signals:
    void idChanged();
    void tagChanged();
    void useragentChanged();

private:
    QString m_useragent;
    QString m_tag;
    int m_id = 0;
};
