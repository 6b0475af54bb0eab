#pragma once

#include <QObject>
#include <QString>

// The result of the last update check, one per process, read by the QML through its
// getters. Same lifetime rule as UserInfo.
class UpdateInfo : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(UpdateInfo)

public:
    static UpdateInfo *getInstance();
    ~UpdateInfo() override;

    Q_INVOKABLE bool getForceUpate() const { return forceUpate; }
    Q_INVOKABLE QString getDesc() const { return desc; }
    Q_INVOKABLE QString getVersion() const { return version; }
    Q_INVOKABLE QString getShowVersion() const { return showVersion; }
    Q_INVOKABLE QString getDownloadPath() const { return downloadPath; }
    Q_INVOKABLE QString getDownUrl() const { return downUrl; }
    Q_INVOKABLE bool getIsNeedUpdate() const { return isNeedUpdate; }

    // Written by the update-check handler.
    void setForceUpate(bool value) { forceUpate = value; }
    void setIsNeedUpdate(bool value) { isNeedUpdate = value; }
    void setDesc(const QString &value) { desc = value; }
    void setVersion(const QString &value) { version = value; }
    void setShowVersion(const QString &value) { showVersion = value; }
    void setDownloadPath(const QString &value) { downloadPath = value; }
    void setDownUrl(const QString &value) { downUrl = value; }

private:
    explicit UpdateInfo(QObject *parent = nullptr);

    bool forceUpate = false; // the update is mandatory
    bool isNeedUpdate = false;
    QString desc; // release notes
    QString version = QStringLiteral("0.00");
    QString showVersion = QStringLiteral("0.00");
    QString downloadPath;
    QString downUrl;

    static UpdateInfo *s_instance;
};
