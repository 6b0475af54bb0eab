#include "model/useragentinfo.h"

#include <QQmlEngine>

UseragentInfo::UseragentInfo(QObject *parent) : QObject(parent)
{
    // Without this, an object handed to the QML through a single-object getter would be
    // collected by the QML engine while a list still holds it.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

UseragentInfo::~UseragentInfo() = default;

void UseragentInfo::setUseragent(const QString &value)
{
    m_useragent = value;
    emit useragentChanged();
}

void UseragentInfo::setTag(const QString &value)
{
    m_tag = value;
    emit tagChanged();
}

void UseragentInfo::setId(int value)
{
    m_id = value;
    emit idChanged();
}
