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
// nothing for its stall time (30 s) is cut off and fails too, and so does one that trickles:
// each rate window (60 s) must bring kMinWindowBytes, or the rest of the file when that is
// less. GUI thread only.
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
        TooSlow,      // a rate window brought less than its minimum
    };
    Q_ENUM(Failure)

    static constexpr int kDefaultStallMs = 30000;
    static constexpr int kDefaultRateWindowMs = 60000;
    // About 1 KiB a second: any working link brings more; a download below it would keep
    // the dialog at the same percentage for hours.
    static constexpr qint64 kMinWindowBytes = 64 * 1024;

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
    // The length of the windows of the minimum rate (from the next start on).
    void setRateWindow(int ms) { m_rateWindowMs = ms; }
    int rateWindow() const { return m_rateWindowMs; }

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
    void checkRate();
    void logProgress(qint64 currentValue, qint64 maxValue);
    Failure failureOf(int status, bool announcedOk, qint64 announced) const;

    QPointer<QNetworkAccessManager> m_manager;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QSaveFile> m_downloadFile;
    QTimer *m_stall = nullptr;
    int m_stallMs = kDefaultStallMs;
    QTimer *m_rate = nullptr;
    int m_rateWindowMs = kDefaultRateWindowMs;
    // The bytes received when the current rate window began.
    qint64 m_receivedAtWindow = 0;
    int m_downloadFileSize = 0;
    int m_httpStatus = 0;
    qint64 m_written = 0;
    qint64 m_received = 0;
    bool m_failed = false;
    bool m_writeFailed = false;
    bool m_stalled = false;
    bool m_tooSlow = false;
    // The progress log: the tenth of the total (or the MiB when it is unknown) of the
    // last line written, -1 before the first.
    qint64 m_loggedStep = -1;
};
