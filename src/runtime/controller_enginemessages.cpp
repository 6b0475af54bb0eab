#include "core/controller.h"

#include <QMetaObject>

#include "app/logging.h"
#include "core/workertracker.h"

void Controller::createUDPServerThread()
{
    if (m_engineListener) {
        qCWarning(lcRuntime) << "createUDPServerThread: the engine listener runs already";
        return;
    }
    auto listener = std::make_unique<EngineListener>();
    // The loop only posts: everything a message does happens on the GUI thread.
    const auto post = [this](const QString &text) {
        QMetaObject::invokeMethod(
            this, [this, text] { emit getProxyServerInfoFromLocal(text); }, Qt::QueuedConnection);
    };
    if (listener->start(&stopUdpServer, post, m_engineListenerOptions)) {
        localUDPPort = listener->port();
        WorkerTracker::instance().track(QStringLiteral("engine listener"),
                                        listener->finishedProbe());
    } else {
        qCWarning(lcRuntime) << "engine listener not started; engine messages stay unheard";
    }
    m_engineListener = std::move(listener);
    qCInfo(lcRuntime) << "createUDPServerThread over";
}

bool Controller::isEngineListenerRunning() const
{
    return m_engineListener && m_engineListener->isRunning();
}
