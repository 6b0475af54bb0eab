/*
 * Receives the engine's messages and turns its bound-line reports into lines.
 * createUDPServerThread starts one EngineListener whose loop only posts each text to the GUI
 * thread as getProxyServerInfoFromLocal. dealMsgFromLocalUDP parses the text: freed ports go to
 * the port-freeing calls, and bound lines or failures go to dealProxyServerInfoFromLocal. That
 * method fills the binding lists through EngineBoundLines::apply, saves the today list and lowers
 * the user's IP balance by the lines billed per IP. The listener's port becomes localUDPPort,
 * which engineStartValues passes to the engine as its message port.
 */
#include "core/controller.h"

#include <QDateTime>
#include <QMetaObject>

#include "core/controllerowners.h"
#include "core/logging.h"
#include "core/workertracker.h"
#include "model/proxyserverinfo.h"
#include "model/userinfo.h"
#include "runtime/engineboundlines.h"

void Controller::createUDPServerThread()
{
    // A second call leaves the existing listener and its port as they are.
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
    // The loop is handed a pointer into m_state, so stopUdpServer must outlive the listener.
    if (listener->start(&m_state.stopUdpServer, post, m_engineListenerOptions)) {
        // Only a started listener sets localUDPPort; when start fails, the earlier value stays and
        // the engine is told that port.
        m_state.localUDPPort = listener->port();
        WorkerTracker::instance().track(QStringLiteral("engine listener"),
                                        listener->finishedProbe());
    } else {
        qCWarning(lcRuntime) << "engine listener not started; engine messages stay unheard";
    }
    // The listener is kept even when start failed, so a later call returns at the guard instead of
    // trying again.
    m_engineListener = std::move(listener);
    qCInfo(lcRuntime) << "createUDPServerThread over";
}

bool Controller::isEngineListenerRunning() const
{
    return m_engineListener && m_engineListener->isRunning();
}

void Controller::dealMsgFromLocalUDP(const QString &msg)
{
    qCDebug(lcRuntime).noquote() << "dealMsgFromLocalUDP:" << msg;
    const EngineMessage message = EngineMessage::parse(msg);
    switch (message.kind) {
    case EngineMessage::Ignored:
        return;
    case EngineMessage::PortsFreed:
        freeProxyPortLocal(message.ports);
        return;
    case EngineMessage::AllFreed:
        freeAllProxyPortLocal();
        return;
    case EngineMessage::BoundLines:
    case EngineMessage::Failure:
        dealProxyServerInfoFromLocal(message);
        return;
    }
}

void Controller::dealProxyServerInfoFromLocal(const EngineMessage &message)
{
    // Failure, or any kind other than BoundLines, reports false with the message's text; an
    // invalid code only adds a warning.
    if (message.kind != EngineMessage::BoundLines) {
        if (!message.codeValid)
            qCWarning(lcRuntime) << "engine message without a valid code";
        emit getLineListFromLocalStatus(false, message.message);
        return;
    }

    EngineBoundLines::Context context;
    context.lists = d->bindingLists();
    context.countryNamesEn = &getCountryNameMapEn();
    context.countryNamesCn = &getCountryNameMapCn();
    context.cipher = &m_state.textCipher;
    context.uuid = m_state.uuid;
    context.keeper = &m_engineLines;
    // The same second count is each line's bind time and, cut to unsigned, the seed for the
    // display pings.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const EngineBoundLines::Effects effects =
        EngineBoundLines::apply(context, message.lines, now, unsigned(now));
    // Lines billed by traffic are also handed to addTodayList.
    for (ProxyServerInfo *line : effects.trafficBilled)
        d->lineLists.addTodayList(line);
    qCDebug(lcRuntime) << "proxyServerInfoListForApi size = " << context.lists.extraction->size();
    qCDebug(lcRuntime) << "proxyTodayServerInfoList size = " << context.lists.today->size();
    // The today list is written out on every bound-lines message, even one with no lines.
    d->listFiles.saveTodayList();
    // The bound-port badges count today lines; these are new ones.
    checkInvalidBindPort();
    emit todayListChanged();
    emit getLineListFromLocalStatus(true, QString());
    // Only lines with check type 0 lower the balance. For example, three such lines and one with
    // type 2 take 3 off. With none, no balance signal is sent.
    if (effects.ipBilled > 0) {
        UserInfo *user = UserInfo::getInstance();
        user->setIpNums(user->getIpNums() - effects.ipBilled);
        emit getUserIpNumsStatus(true, QString());
    }
}
