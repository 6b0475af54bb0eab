#include "qml/servicenetwork.h"

#include "service/httptransport.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QQmlEngine>

namespace {

// Puts the fixed TLS configuration on every request, whatever the QML item asked for.
class ServiceNetworkManager : public QNetworkAccessManager
{
public:
    ServiceNetworkManager(const QSslConfiguration &tls, QObject *parent)
        : QNetworkAccessManager(parent), m_tls(tls)
    {
    }

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request,
                                 QIODevice *outgoingData) override
    {
        QNetworkRequest secured(request);
        secured.setSslConfiguration(m_tls);
        return QNetworkAccessManager::createRequest(op, secured, outgoingData);
    }

private:
    const QSslConfiguration m_tls;
};

} // namespace

ServiceNetworkFactory::ServiceNetworkFactory(const QString &extraCaFile)
    : m_extraCaFile(extraCaFile)
{
}

QSslConfiguration ServiceNetworkFactory::tlsConfiguration() const
{
    std::call_once(m_made, [this] {
        m_tls = HttpTransport::tlsConfigurationWith(HttpTransport::loadCaFile(m_extraCaFile));
    });
    return *m_tls;
}

QNetworkAccessManager *ServiceNetworkFactory::create(QObject *parent)
{
    return new ServiceNetworkManager(tlsConfiguration(), parent);
}

void installServiceNetwork(QQmlEngine &engine, const QString &extraCaFile)
{
    // The engine does not own its factory, and uses it until its destructor has run;
    // destroyed() comes after that.
    auto *factory = new ServiceNetworkFactory(extraCaFile);
    engine.setNetworkAccessManagerFactory(factory);
    QObject::connect(&engine, &QObject::destroyed, [factory] { delete factory; });
}
