#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

// One phone authorised to control this computer.
//
// Created without a parent and held by the Controller's lists; C++ owns it (the QML never
// collects it), and it stays valid after it leaves a list because a view may still hold it.
// Every setter assigns and then emits its change signal, changed or not.
class PhoneInfo : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(PhoneInfo)

    Q_PROPERTY(QString qName READ getName WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString qUuid READ getUuid WRITE setUuid NOTIFY uuidChanged)
    Q_PROPERTY(int qAuthTime READ getAuthTime WRITE setAuthTime NOTIFY authTimeChanged)
    Q_PROPERTY(bool qIsOnline READ getIsOnline WRITE setIsOnline NOTIFY isOnlineChanged)
    Q_PROPERTY(int qPort READ getPort WRITE setPort NOTIFY portChanged)
    Q_PROPERTY(QString qNickName READ getNickName WRITE setNickName NOTIFY nickNameChanged)
    Q_PROPERTY(bool qIsAutoChange READ getIsAutoChange WRITE setIsAutoChange NOTIFY isAutoChanged)
    Q_PROPERTY(QObject *qLineInfo READ getLineInfo WRITE setLineInfo NOTIFY lineInfoChanged)
    Q_PROPERTY(bool qIsLan READ getIsLan WRITE setIsLan NOTIFY isLanChanged)
    Q_PROPERTY(bool qIsConnected READ getIsConnected WRITE setIsConnected NOTIFY isConnectedChanged)

public:
    explicit PhoneInfo(QObject *parent = nullptr);
    ~PhoneInfo() override;

    // Phone name.
    QString getName() const { return m_name; }
    void setName(const QString &value);
    // Phone id.
    QString getUuid() const { return m_uuid; }
    void setUuid(const QString &value);
    // Unix time of the authorisation.
    int getAuthTime() const { return m_authTime; }
    void setAuthTime(int value);
    bool getIsOnline() const { return m_isOnline; }
    void setIsOnline(bool value);
    // The local port forwarded to the phone.
    int getPort() const { return m_port; }
    void setPort(int value);
    QString getNickName() const { return m_nickName; }
    void setNickName(const QString &value);
    // The phone runs the automatic rotation.
    bool getIsAutoChange() const { return m_isAutoChange; }
    void setIsAutoChange(bool value);
    // The bound ProxyServerInfo; not owned.
    QObject *getLineInfo() const { return m_lineInfo.data(); }
    void setLineInfo(QObject *value);
    // The phone is on the same network.
    bool getIsLan() const { return m_isLan; }
    void setIsLan(bool value);
    bool getIsConnected() const { return m_isConnected; }
    void setIsConnected(bool value);

signals:
    void nameChanged();
    void authTimeChanged();
    void uuidChanged();
    void isOnlineChanged();
    void portChanged();
    void nickNameChanged();
    void lineInfoChanged();
    void isAutoChanged();
    void isLanChanged();
    void isConnectedChanged();

private:
    QString m_name;
    QString m_uuid;
    int m_authTime = 0;
    bool m_isOnline = false;
    int m_port = 0;
    QString m_nickName;
    bool m_isAutoChange = false;
    QPointer<QObject> m_lineInfo; // reads null once the line is deleted
    bool m_isLan = false;
    bool m_isConnected = false;
};
