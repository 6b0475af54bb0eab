#include "model/processinfo.h"

#include <QQmlEngine>

ProcessInfo::ProcessInfo(QObject *parent) : QObject(parent)
{
    // Without this, an object handed to the QML through a single-object getter would be
    // collected by the QML engine while a list still holds it.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

ProcessInfo::~ProcessInfo() = default;

void ProcessInfo::setName(const QString &value)
{
    m_name = value;
    emit nameChanged();
}

void ProcessInfo::setPath(const QString &value)
{
    m_path = value;
    emit pathChanged();
}

void ProcessInfo::setParm(const QString &value)
{
    m_parm = value;
    emit parmChanged();
}

void ProcessInfo::setImage(const QUrl &value)
{
    m_image = value;
    emit imageChanged();
}

void ProcessInfo::setId(int value)
{
    m_id = value;
    emit idChanged();
}
