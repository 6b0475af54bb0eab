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
class QTimer;

// Downloads the update file. The bytes go to a temporary file beside the target, which
// takes the target's name only when the answer's status is 200, the server announced a
// size, exactly that many bytes arrived without a network error and every write
// succeeded; otherwise (a redirect and a partial answer included) the temporary file is
// removed, the target is left as it was and failed() says why. A download that receives
// nothing for its stall time (30 s) is cut off and fails too. GUI thread only.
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
    // Why a download ended without the file (the failed() of a started download).
    enum class Failure
    {
        CannotSave,   // a write or the final rename failed
        HttpStatus,   // the answer's status was not 200 (see httpStatus())
        NoLength,     // the answer announced no size
        Incomplete,   // fewer (or more) bytes than announced
        NetworkError, // no answer at all
        Stalled,      // nothing arrived for the stall time
    };
    Q_ENUM(Failure)

    static constexpr int kDefaultStallMs = 30000;

    explicit UpdateDownload(QObject *parent = nullptr);
    ~UpdateDownload() override;

    // Only https URLs are fetched; a second download while one runs is refused.
    Start start(const QUrl &url, const QString &targetPath, const QSslConfiguration &tls);
    bool isRunning() const { return m_reply != nullptr; }
    // The last total size the download reported (0 before the first report).
    int downloadFileSize() const { return m_downloadFileSize; }
    // The HTTP status of the last download's answer (0 without one).
    int httpStatus() const { return m_httpStatus; }
    // The text that tells the user why a download failed, or why it did not start, in
    // the language of currentLanguage (0 English, else Chinese).
    QString failureText(Failure why, int currentLanguage) const;
    static QString startFailureText(Start refused, int currentLanguage);
    // How long a download may go without receiving a byte.
    void setStallTimeout(int ms) { m_stallMs = ms; }
    int stallTimeout() const { return m_stallMs; }

signals:
    void progress(int currentValue, int maxValue);
    void succeeded();
    void failed(UpdateDownload::Failure why);

private slots:
    void onDownloadProgress(qint64 currentValue, qint64 maxValue);
    void onFinished();
    void onDownloadError(QNetworkReply::NetworkError error);

private:
    void appendAvailable();
    void logProgress(qint64 currentValue, qint64 maxValue);
    Failure failureOf(int status, bool announcedOk, qint64 announced) const;

    QPointer<QNetworkAccessManager> m_manager;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QSaveFile> m_downloadFile;
    QTimer *m_stall = nullptr;
    int m_stallMs = kDefaultStallMs;
    int m_downloadFileSize = 0;
    int m_httpStatus = 0;
    qint64 m_written = 0;
    qint64 m_received = 0;
    bool m_failed = false;
    bool m_writeFailed = false;
    bool m_stalled = false;
    // The progress log: the tenth of the total (or the MiB when it is unknown) of the
    // last line written, -1 before the first.
    qint64 m_loggedStep = -1;
};
