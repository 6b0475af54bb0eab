#pragma once

#include <QQmlNetworkAccessManagerFactory>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>

class QQmlEngine;

// The network managers of the QML engine (service images: price images, the captcha).
// Every request they make uses the transport's TLS rule: secure protocols, the peer always
// verified, trusting the system's CAs plus the deployment's extra CA certificates, so an
// image loads from wherever the transport's requests reach.
class ServiceNetworkFactory : public QQmlNetworkAccessManagerFactory
{
public:
    explicit ServiceNetworkFactory(const QList<QSslCertificate> &extraCa);
    // Called by the engine on its loader threads; reads only the fixed configuration.
    QNetworkAccessManager *create(QObject *parent) override;

    const QSslConfiguration &tlsConfiguration() const { return m_tls; }

private:
    const QSslConfiguration m_tls;
};

// Gives the engine a ServiceNetworkFactory trusting the certificates of extraCaFile (a PEM
// file; empty or unreadable adds none). The factory lives as long as the engine.
void installServiceNetwork(QQmlEngine &engine, const QString &extraCaFile);
