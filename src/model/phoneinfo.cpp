#include "model/phoneinfo.h"

#include <QQmlEngine>

PhoneInfo::PhoneInfo(QObject *parent) : QObject(parent)
{
    // Without this, an object handed to the QML through a single-object getter would be
    // collected by the QML engine while a list still holds it.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

PhoneInfo::~PhoneInfo() = default;

void PhoneInfo::setName(const QString &value)
{
    m_name = value;
    emit nameChanged();
}

void PhoneInfo::setUuid(const QString &value)
{
    m_uuid = value;
    emit uuidChanged();
}

void PhoneInfo::setAuthTime(int value)
{
    m_authTime = value;
    emit authTimeChanged();
}

void PhoneInfo::setIsOnline(bool value)
{
    m_isOnline = value;
    emit isOnlineChanged();
}

void PhoneInfo::setPort(int value)
{
    m_port = value;
    emit portChanged();
}

void PhoneInfo::setNickName(const QString &value)
{
    m_nickName = value;
    emit nickNameChanged();
}

void PhoneInfo::setIsAutoChange(bool value)
{
    m_isAutoChange = value;
    emit isAutoChanged();
}

void PhoneInfo::setLineInfo(QObject *value)
{
    m_lineInfo = value;
    emit lineInfoChanged();
}

void PhoneInfo::setIsLan(bool value)
{
    m_isLan = value;
    emit isLanChanged();
}

void PhoneInfo::setIsConnected(bool value)
{
    m_isConnected = value;
    emit isConnectedChanged();
}
