#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

// One program proxied through the driver tool.
//
// Created without a parent and held by the Controller's lists; C++ owns it (the QML never
// collects it), and it stays valid after it leaves a list because a view may still hold it.
// Every setter assigns and then emits its change signal, changed or not.
class ProcessInfo : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(ProcessInfo)

    Q_PROPERTY(QString qName READ getName WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString qPath READ getPath WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(QString qParm READ getParm WRITE setParm NOTIFY parmChanged)
    Q_PROPERTY(QUrl qImage READ getImage WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(int qId READ getId WRITE setId NOTIFY idChanged)

public:
    explicit ProcessInfo(QObject *parent = nullptr);
    ~ProcessInfo() override;

    // Program name.
    QString getName() const { return m_name; }
    void setName(const QString &value);
    // Executable path.
    QString getPath() const { return m_path; }
    void setPath(const QString &value);
    // Launch parameters.
    QString getParm() const { return m_parm; }
    void setParm(const QString &value);
    // Icon.
    QUrl getImage() const { return m_image; }
    void setImage(const QUrl &value);
    int getId() const { return m_id; }
    void setId(int value);

signals:
    void idChanged();
    void nameChanged();
    void pathChanged();
    void imageChanged();
    void parmChanged();

private:
    QString m_name;
    QString m_path;
    QString m_parm;
    QUrl m_image;
    int m_id = 0;
};
