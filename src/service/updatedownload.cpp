/*
 * Runs one update download at a time. start checks the URL, opens a QSaveFile and sends the GET.
 * onDownloadProgress then writes each arriving chunk and restarts the stall timer, while checkRate
 * enforces the minimum number of bytes per window. Any failure sets m_failed and a flag naming its
 * cause and aborts the reply, which still leads to onFinished. onFinished checks the status, the
 * announced length and the written bytes, then commits or discards the file, releases the reply
 * and manager, and emits succeeded or failed with the cause chosen by failureOf.
 */
#include "service/updatedownload.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>

#include <limits>

#include "core/base/logging.h"
#include "service/sessiontexts.h"

namespace {

// The progress log's unit while the total is unknown.
constexpr qint64 kLogStepBytes = 1024 * 1024;

} // namespace

UpdateDownload::UpdateDownload(QObject *parent) : QObject(parent)
{
    // The stall timer is single-shot and is restarted on each new byte, so it fires only after
    // m_stallMs without any data.
    m_stall = new QTimer(this);
    m_stall->setSingleShot(true);
    connect(m_stall, &QTimer::timeout, this, [this] {
        // A timeout that comes after onFinished has cleared m_reply does nothing.
        if (!m_reply)
            return;
        qCWarning(lcService) << "update download stalled: nothing arrived for" << m_stallMs << "ms";
        m_stalled = true;
        m_failed = true;
        // abort makes the reply emit finished, so onFinished runs and reports Stalled.
        m_reply->abort();
    });
    m_rate = new QTimer(this);
    // A precise timer keeps each rate window close to m_rateWindowMs, so the byte minimum is
    // measured over the full window.
    m_rate->setTimerType(Qt::PreciseTimer);
    connect(m_rate, &QTimer::timeout, this, &UpdateDownload::checkRate);
}

UpdateDownload::~UpdateDownload()
{
    if (m_reply) {
        // Disconnecting first keeps the finished signal caused by abort from reaching onFinished
        // during destruction.
        m_reply->disconnect(this);
        m_reply->abort();
    }
    if (m_downloadFile)
        m_downloadFile->cancelWriting();
}

UpdateDownload::Start UpdateDownload::start(const QUrl &url, const QString &targetPath,
                                            const QSslConfiguration &tls)
{
    qCInfo(lcService).noquote() << "httpRequestFile----->";
    qCInfo(lcService).noquote() << "interfaceStr:" << url.toString(QUrl::RemoveUserInfo);
    if (isRunning()) {
        qCWarning(lcService) << "an update download is already running";
        return Start::Busy;
    }
    // The file is started elevated later: never take it from a plain or local source.
    if (url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        qCWarning(lcService).noquote()
            << "update download refused, not https:" << url.toString(QUrl::RemoveUserInfo);
        return Start::NotHttps;
    }
    // Creates the target's folder; QSaveFile writes to a temporary file beside the target until
    // commit.
    QDir().mkpath(QFileInfo(targetPath).absolutePath());
    auto file = std::make_unique<QSaveFile>(targetPath);
    if (!file->open(QIODevice::WriteOnly)) {
        qCWarning(lcService).noquote() << "cannot open" << targetPath << file->errorString();
        return Start::CannotOpen;
    }
    // The per-download state is reset only after the file has opened, so a refused start leaves
    // the last download's status and size readable.
    m_downloadFile = std::move(file);
    m_downloadFileSize = 0;
    m_httpStatus = 0;
    m_written = 0;
    m_received = 0;
    m_failed = false;
    m_writeFailed = false;
    m_stalled = false;
    m_tooSlow = false;
    m_receivedAtWindow = 0;
    m_loggedStep = -1;

    auto *manager = new QNetworkAccessManager(this);
    // NoProxy makes the download bypass any application-wide proxy.
    manager->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    m_manager = manager;
    QNetworkRequest request(url);
    request.setSslConfiguration(tls);
    // The size check compares against Content-Length, which must be the file's own size.
    request.setRawHeader("Accept-Encoding", "identity");
    m_reply = manager->get(request);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &UpdateDownload::onDownloadProgress);
    connect(m_reply, &QNetworkReply::finished, this, &UpdateDownload::onFinished);
    connect(m_reply, &QNetworkReply::errorOccurred, this, &UpdateDownload::onDownloadError);
    // Both timers start before any byte arrives, so a server that never answers fails as Stalled
    // after m_stallMs.
    m_stall->start(m_stallMs);
    // The rate timer repeats, so checkRate runs at the end of each window.
    m_rate->start(m_rateWindowMs);
    return Start::Started;
}

void UpdateDownload::checkRate()
{
    // After a failure this returns, so only the first cause sets its flag.
    if (!m_reply || m_failed)
        return;
    // The end of a file may come slower than the minimum: only what is left is asked for.
    qint64 needed = kMinWindowBytes;
    if (m_downloadFileSize > 0)
        needed = qMin(needed, qint64(m_downloadFileSize) - m_receivedAtWindow);
    const qint64 brought = m_received - m_receivedAtWindow;
    if (brought < needed) {
        qCWarning(lcService) << "update download too slow:" << brought << "bytes in"
                             << m_rateWindowMs << "ms";
        m_tooSlow = true;
        m_failed = true;
        m_reply->abort();
        return;
    }
    // A window that passes moves the baseline, so each window is judged only on its own bytes.
    m_receivedAtWindow = m_received;
}

void UpdateDownload::appendAvailable()
{
    if (!m_reply || !m_downloadFile)
        return;
    // readAll takes what the reply has buffered. This runs on every progress report and again at
    // finish, so the last chunk is written too.
    const QByteArray data = m_reply->readAll();
    if (data.isEmpty() || m_failed)
        return;
    // A short write is a failure, because the file could then never match the announced length.
    if (m_downloadFile->write(data) != data.size()) {
        qCWarning(lcService).noquote()
            << "update file write failed:" << m_downloadFile->errorString();
        m_failed = true;
        m_writeFailed = true;
        m_reply->abort();
        return;
    }
    m_written += data.size();
}

void UpdateDownload::logProgress(qint64 currentValue, qint64 maxValue)
{
    // A line per tenth of the file (per MiB while its size is unknown): a large file
    // reports its progress thousands of times.
    const qint64 step = maxValue > 0 ? currentValue * 10 / maxValue : currentValue / kLogStepBytes;
    if (step == m_loggedStep)
        return;
    m_loggedStep = step;
    qCInfo(lcService).noquote() << "onDownloadProgress:" << currentValue << ":" << maxValue;
}

void UpdateDownload::onDownloadProgress(qint64 currentValue, qint64 maxValue)
{
    logProgress(currentValue, maxValue);
    // Only growth in the received count restarts the stall timer; a repeated report of the same
    // count does not.
    if (currentValue > m_received) {
        m_received = currentValue;
        m_stall->start(m_stallMs);
    }
    // maxValue is -1 while the total is unknown. Clamping into -1 to INT_MAX keeps the int member
    // from wrapping.
    m_downloadFileSize = int(qBound<qint64>(-1, maxValue, std::numeric_limits<int>::max()));
    appendAvailable();
    emit progress(int(currentValue), int(maxValue));
}

void UpdateDownload::onDownloadError(QNetworkReply::NetworkError error)
{
    qCWarning(lcService).noquote() << "onDownloadError：--" << int(error);
    // The error is only recorded here; the reply still emits finished, where the failure is
    // reported.
    m_failed = true;
}

QString UpdateDownload::failureText(Failure why, int currentLanguage) const
{
    using T = SessionTexts::Text;
    switch (why) {
    case Failure::CannotSave:
        return SessionTexts::text(T::UpdateCannotSave, currentLanguage);
    case Failure::HttpStatus:
        return SessionTexts::text(T::UpdateHttpStatus, currentLanguage).arg(m_httpStatus);
    case Failure::NoLength:
        return SessionTexts::text(T::UpdateNoLength, currentLanguage);
    case Failure::Incomplete:
        return SessionTexts::text(T::UpdateIncomplete, currentLanguage);
    case Failure::NetworkError:
        return SessionTexts::text(T::UpdateNetworkError, currentLanguage);
    case Failure::Stalled:
        // Rounds up to whole seconds: 30000 ms gives 30, and 1500 ms gives 2.
        return SessionTexts::text(T::UpdateStalled, currentLanguage).arg((m_stallMs + 999) / 1000);
    case Failure::TooSlow:
        // With the defaults this reads as 64 KB in 60 seconds.
        return SessionTexts::text(T::UpdateTooSlow, currentLanguage)
            .arg(kMinWindowBytes / 1024)
            .arg((m_rateWindowMs + 999) / 1000);
    }
    return QString();
}

QString UpdateDownload::startFailureText(Start refused, int currentLanguage)
{
    // Only NotHttps has its own text; CannotOpen, and any other value passed in, gets the
    // cannot-save text.
    return SessionTexts::text(refused == Start::NotHttps ? SessionTexts::Text::UpdateNotHttps
                                                         : SessionTexts::Text::UpdateCannotSave,
                              currentLanguage);
}

UpdateDownload::Failure UpdateDownload::failureOf(int status, bool announcedOk,
                                                  qint64 announced) const
{
    // The causes this class sets itself come first, because their abort also leaves a network
    // error and a zero or partial status. For example, a stalled download reports Stalled, not
    // NetworkError.
    if (m_writeFailed)
        return Failure::CannotSave;
    if (m_stalled)
        return Failure::Stalled;
    if (m_tooSlow)
        return Failure::TooSlow;
    if (status == 0)
        return Failure::NetworkError;
    if (status != 200)
        return Failure::HttpStatus;
    if (!announcedOk || announced <= 0)
        return Failure::NoLength;
    // Reaching this point with status 200 and a positive length means the byte counts did not
    // match.
    return Failure::Incomplete;
}

void UpdateDownload::onFinished()
{
    m_stall->stop();
    m_rate->stop();
    appendAvailable();
    // Also catches an error that shows only on the finished reply.
    if (m_reply && m_reply->error() != QNetworkReply::NoError)
        m_failed = true;
    // Qt follows no redirect here and reports none of 2xx or 3xx as an error: the page of
    // a redirect or one part of the file would arrive whole, with its own length. Only the
    // file itself, status 200, is the update.
    const int status =
        m_reply ? m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
    m_httpStatus = status;
    if (status != 200) {
        // Without any answer (status 0) the network error has been logged already.
        if (status != 0)
            qCWarning(lcService) << "update download failed, HTTP status" << status;
        m_failed = true;
    }
    // Qt reports the received count as the total at the end of a reply without a length,
    // so the announced size is taken from the reply's own header.
    bool announcedOk = false;
    const qint64 announced =
        m_reply ? m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&announcedOk)
                : 0;
    // Example: announced 5000, last reported total 5000 and 5000 bytes written is complete; 4999
    // bytes written fails as Incomplete.
    const bool complete = !m_failed && announcedOk && announced > 0 &&
                          m_downloadFileSize == announced && m_written == announced;
    bool kept = false;
    // The cause is worked out even when the download succeeded; it is used only if the file is
    // incomplete or the commit fails.
    Failure why = failureOf(status, announcedOk, announced);
    if (complete) {
        // commit renames the temporary file over the target; only a successful commit makes the
        // download a success.
        kept = m_downloadFile->commit();
        if (!kept) {
            qCWarning(lcService).noquote()
                << "update file not saved:" << m_downloadFile->errorString();
            why = Failure::CannotSave;
        }
    } else {
        // A failure has already logged its cause, so this line covers a 200 answer whose length is
        // missing or does not match.
        if (!m_failed)
            qCWarning(lcService) << "update download incomplete:" << m_written << "of"
                                 << (announcedOk ? announced : -1) << "bytes";
        m_downloadFile->cancelWriting();
    }
    // The file is released and m_reply cleared before the signals, so isRunning is false and a
    // slot on succeeded or failed can start a new download.
    m_downloadFile.reset();
    if (m_reply)
        m_reply->deleteLater();
    m_reply = nullptr;
    // Each start creates a new manager, which is deleted here; deleteLater keeps it alive until
    // control returns to the event loop.
    if (m_manager)
        m_manager->deleteLater();
    if (kept)
        emit succeeded();
    else
        emit failed(why);
}
