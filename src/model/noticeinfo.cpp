#include "model/noticeinfo.h"

#include <QQmlEngine>

NoticeInfo::NoticeInfo(QObject *parent) : QObject(parent)
{
    // Without this, an object handed to the QML through a single-object getter would be
    // collected by the QML engine while a list still holds it.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

NoticeInfo::~NoticeInfo() = default;

void NoticeInfo::setId(int value)
{
    m_id = value;
    emit idChanged();
}

void NoticeInfo::setDescribe(const QString &value)
{
    m_describe = value;
    emit describeChanged();
}

void NoticeInfo::setTitle(const QString &value)
{
    m_title = value;
    emit titleChanged();
}

void NoticeInfo::setSubtitle(const QString &value)
{
    m_subtitle = value;
    emit subtitleChanged();
}

void NoticeInfo::setTop(int value)
{
    m_top = value;
    emit topChanged();
}

void NoticeInfo::setIsRead(bool value)
{
    m_isRead = value;
    emit isReadChanged();
}
