#include "qml/servicenetwork.h"

#include "service/httptransport.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QQmlEngine>

#include <memory>
#include <vector>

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
    // The engine does not own its factory, and its image reader thread may still ask it for
    // a manager after the engine's destroyed() (that thread ends when the reader does,
    // later). So a factory is kept until the process ends; there is one per engine.
    static std::mutex mutex;
    static auto *factories = new std::vector<std::unique_ptr<ServiceNetworkFactory>>;
    auto factory = std::make_unique<ServiceNetworkFactory>(extraCaFile);
    engine.setNetworkAccessManagerFactory(factory.get());
    const std::lock_guard<std::mutex> lock(mutex);
    factories->push_back(std::move(factory));
}
