#pragma once

#include <QQmlNetworkAccessManagerFactory>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>

#include <mutex>
#include <optional>

class QQmlEngine;

// The network managers of the QML engine (service images: price images, the captcha).
// Every request they make uses the transport's TLS rule: secure protocols, the peer always
// verified, trusting the system's CAs plus the deployment's extra CA certificates, so an
// image loads from wherever the transport's requests reach.
class ServiceNetworkFactory : public QQmlNetworkAccessManagerFactory
{
public:
    // Trusting the certificates of extraCaFile (a PEM file; empty or unreadable adds none).
    explicit ServiceNetworkFactory(const QString &extraCaFile);
    // Called by the engine on its loader threads.
    QNetworkAccessManager *create(QObject *parent) override;

    // Made on the first call (any thread), once: reading the certificates loads the TLS
    // library, which the start-up need not wait for.
    QSslConfiguration tlsConfiguration() const;

private:
    const QString m_extraCaFile;
    mutable std::once_flag m_made;
    mutable std::optional<QSslConfiguration> m_tls; // even an empty one loads the library
};

// Gives the engine a ServiceNetworkFactory for extraCaFile. The factory lives until the
// process ends: the engine's image reader may use it after the engine is gone.
void installServiceNetwork(QQmlEngine &engine, const QString &extraCaFile);
