/*
 * Downloads each requested image through one network manager that is made on first use and
 * bypasses any proxy. It tracks the running reply for each cache path in m_running. fetch()
 * registers the reply and routes its finished signal to onFinished(), which drops the entry,
 * checks that the body decodes as an image and hands it to save(). The finished signal then
 * reports whether a file was written. The destructor cuts off replies still running.
 */
#include "service/imagedownloads.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "core/base/logging.h"
#include "storage/savefile.h"

ImageDownloads::ImageDownloads(TlsSource tls, QObject *parent)
    : QObject(parent), m_tls(std::move(tls))
{
}

ImageDownloads::~ImageDownloads()
{
    // Disconnecting before abort() keeps the finished signal that abort() raises from reaching
    // onFinished() on an object being destroyed. The QPointer skips replies already deleted.
    for (const QPointer<QNetworkReply> &reply : qAsConst(m_running)) {
        if (reply) {
            reply->disconnect(this);
            reply->abort();
        }
    }
}

bool ImageDownloads::fetch(const QString &url, const QString &path)
{
    // Keyed by path, not by address: a second fetch into the same file is refused while the first
    // one runs.
    if (m_running.contains(path))
        return false;
    if (!m_manager) {
        m_manager = new QNetworkAccessManager(this);
        m_manager->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    }
    QNetworkRequest request{QUrl(url)};
    if (m_tls)
        request.setSslConfiguration(m_tls());
    QNetworkReply *reply = m_manager->get(request);
    m_running.insert(path, reply);
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, path] { onFinished(reply, path); });
    return true;
}

namespace {

// In the format of the file's suffix; a format this build cannot write (GIF has no
// writer) keeps the body as it came, which has just decoded as an image.
bool save(const QImage &image, const QByteArray &body, const QString &path)
{
    // For a path ending in ".png" the format is "png" and the image is re-encoded. With "gif" the
    // check below fails, so the received bytes are written unchanged.
    const QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
    QByteArray bytes = body;
    if (QImageWriter::supportedImageFormats().contains(format)) {
        bytes.clear();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        if (!writer.write(image)) {
            qCWarning(lcService) << "image not encoded:" << path << writer.errorString();
            return false;
        }
    }
    QString error;
    if (!SaveFile::write(path, bytes, &error)) {
        qCWarning(lcService) << "image not saved:" << path << error;
        return false;
    }
    return true;
}

} // namespace

void ImageDownloads::onFinished(QNetworkReply *reply, const QString &path)
{
    // The entry is removed before anything else, so a listener of the finished signal can fetch
    // the same path again. deleteLater is used because the reply is still inside its own signal.
    m_running.remove(path);
    reply->deleteLater();
    bool saved = false;
    if (reply->error() != QNetworkReply::NoError) {
        qCInfo(lcService) << "Download error:" << reply->errorString();
    } else {
        const QByteArray body = reply->readAll();
        const QImage image = QImage::fromData(body);
        if (image.isNull()) {
            qCInfo(lcService).noquote() << "image does not decode:" << reply->url().toString();
        } else {
            saved = save(image, body, path);
        }
    }
    emit finished(path, saved);
}
