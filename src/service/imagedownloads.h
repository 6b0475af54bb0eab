#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// Fetches advert and partner images into their cache files. Each is a plain GET: no
// common headers, no deadline. The body is kept only when it decodes as an image (the
// format recognised from the data); it is then written in the format of the file's suffix
// through the one write helper, so a broken or cut body leaves no file. One download per
// file at a time: asking again while it runs starts nothing. Nothing is signalled; the copy
// is used from the next reply on. GUI thread.
class ImageDownloads : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(ImageDownloads)

public:
    using TlsSource = std::function<QSslConfiguration()>;

    explicit ImageDownloads(TlsSource tls, QObject *parent = nullptr);
    ~ImageDownloads() override;

    // Starts the GET of `url` into `path`; false when one for that path is running.
    bool fetch(const QString &url, const QString &path);
    bool isRunning(const QString &path) const { return m_running.contains(path); }
    int runningCount() const { return m_running.size(); }

signals:
    // A download ended, saved or not (for the tests; the program does not listen).
    void finished(const QString &path, bool saved);

private:
    void onFinished(QNetworkReply *reply, const QString &path);

    TlsSource m_tls;
    QPointer<QNetworkAccessManager> m_manager;
    QHash<QString, QPointer<QNetworkReply>> m_running;
};
