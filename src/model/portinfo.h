#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

// One local port of the port table and the line bound on it.
//
// Created without a parent and held by the Controller's lists; C++ owns it (the QML never
// collects it), and it stays valid after it leaves a list because a view may still hold it.
// Every setter assigns and then emits its change signal, changed or not.
class PortInfo : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(PortInfo)

    Q_PROPERTY(bool qUsed READ getUsed WRITE setUsed NOTIFY usedChanged)
    Q_PROPERTY(int qPort READ getPort WRITE setPort NOTIFY portChanged)
    Q_PROPERTY(QObject *qLineInfo READ getLineInfo WRITE setLineInfo NOTIFY lineInfoChanged)

public:
    explicit PortInfo(QObject *parent = nullptr);
    ~PortInfo() override;

    // The port carries a binding.
    bool getUsed() const { return m_used; }
    void setUsed(bool value);
    // The local port number.
    int getPort() const { return m_port; }
    void setPort(int value);
    // The bound ProxyServerInfo; not owned.
    QObject *getLineInfo() const { return m_lineInfo.data(); }
    void setLineInfo(QObject *value);

signals:
    void usedChanged();
    void portChanged();
    void lineInfoChanged();

private:
    bool m_used = false;
    int m_port = 0;
    QPointer<QObject> m_lineInfo; // reads null once the line is deleted
};
