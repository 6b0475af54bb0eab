#pragma once

#include <QObject>
#include <QString>

// One partner advert.
//
// Created without a parent and held by the Controller's lists; C++ owns it (the QML never
// collects it), and it stays valid after it leaves a list because a view may still hold it.
// Every setter assigns and then emits its change signal, changed or not.
class PartnerInfo : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(PartnerInfo)

    Q_PROPERTY(QString qImagePath READ getImagePath WRITE setImagePath NOTIFY imagePathChanged)
    Q_PROPERTY(QString qJumpUrl READ getJumpUrl WRITE setJumpUrl NOTIFY jumpUrlChanged)

public:
    explicit PartnerInfo(QObject *parent = nullptr);
    ~PartnerInfo() override;

    // Banner image.
    QString getImagePath() const { return m_imagePath; }
    void setImagePath(const QString &value);
    // Link.
    QString getJumpUrl() const { return m_jumpUrl; }
    void setJumpUrl(const QString &value);

signals:
    void imagePathChanged();
    void jumpUrlChanged();

private:
    QString m_imagePath;
    QString m_jumpUrl;
};
