#pragma once

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>
#include <memory>

class QNetworkAccessManager;
class QSaveFile;

// Downloads the update file. The bytes go to a temporary file beside the target, which
// takes the target's name only when the answer's status is 200, the server announced a
// size, exactly that many bytes arrived without a network error and every write
// succeeded; otherwise (a redirect and a partial answer included) the temporary file is
// removed, the target is left as it was and failed() is emitted. GUI thread only.
class UpdateDownload : public QObject
{
    Q_OBJECT
public:
    enum class Start
    {
        Started,
        NotHttps,
        Busy,
        CannotOpen
    };

    explicit UpdateDownload(QObject *parent = nullptr);
    ~UpdateDownload() override;

    // Only https URLs are fetched; a second download while one runs is refused.
    Start start(const QUrl &url, const QString &targetPath, const QSslConfiguration &tls);
    bool isRunning() const { return m_reply != nullptr; }
    // The last total size the download reported (0 before the first report).
    int downloadFileSize() const { return m_downloadFileSize; }

signals:
    void progress(int currentValue, int maxValue);
    void succeeded();
    void failed();

private slots:
    void onDownloadProgress(qint64 currentValue, qint64 maxValue);
    void onFinished();
    void onDownloadError(QNetworkReply::NetworkError error);

private:
    void appendAvailable();

    QPointer<QNetworkAccessManager> m_manager;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QSaveFile> m_downloadFile;
    int m_downloadFileSize = 0;
    qint64 m_written = 0;
    bool m_failed = false;
};
