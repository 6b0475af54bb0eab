#include "model/portinfo.h"

#include <QQmlEngine>

PortInfo::PortInfo(QObject *parent) : QObject(parent)
{
    // Without this, an object handed to the QML through a single-object getter would be
    // collected by the QML engine while a list still holds it.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

PortInfo::~PortInfo() = default;

void PortInfo::setUsed(bool value)
{
    m_used = value;
    emit usedChanged();
}

void PortInfo::setPort(int value)
{
    m_port = value;
    emit portChanged();
}

void PortInfo::setLineInfo(QObject *value)
{
    m_lineInfo = value;
    emit lineInfoChanged();
}
