#include "model/partnerinfo.h"

#include <QQmlEngine>

PartnerInfo::PartnerInfo(QObject *parent) : QObject(parent)
{
    // Without this, an object handed to the QML through a single-object getter would be
    // collected by the QML engine while a list still holds it.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

PartnerInfo::~PartnerInfo() = default;

void PartnerInfo::setImagePath(const QString &value)
{
    m_imagePath = value;
    emit imagePathChanged();
}

void PartnerInfo::setJumpUrl(const QString &value)
{
    m_jumpUrl = value;
    emit jumpUrlChanged();
}
