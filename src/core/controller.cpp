#include "core/controller.h"

#include "core/controllerowners.h"

#include <QDateTime>

#include <memory>

#include "core/logging.h"

Controller *Controller::s_instance = nullptr;

namespace {
std::unique_ptr<AppEnvironment> &pendingEnvironment()
{
    static std::unique_ptr<AppEnvironment> env;
    return env;
}
} // namespace

Controller *Controller::getInstance()
{
    if (!s_instance) {
        std::unique_ptr<AppEnvironment> &env = pendingEnvironment();
        s_instance = new Controller(env ? *env : AppEnvironment::fromSystem());
    }
    return s_instance;
}

void Controller::setEnvironment(const AppEnvironment &env)
{
    pendingEnvironment() = std::make_unique<AppEnvironment>(env);
}

Controller::Controller(const AppEnvironment &env, QObject *parent)
    : QObject(parent), d(std::make_unique<Owners>(env)), m_state(d->state)
{
    connect(&m_state, &AppState::localTranStatus, this, &Controller::localTranStatus);
    connect(&m_state, &AppState::showPhoneBindChanged, this, &Controller::showPhoneBindChanged);

    // The hourly refresh asks for the traffic balance when billing is by traffic.
    m_catalogueSeams.getUesrFlow = [this] { getUesrFlow(); };
    initBindingSeams();
    // The delayed balance refresh after a bind billed by IP count.
    m_bindingSeams.getUesrIpNumber = [this] { getUesrIpNumber(); };
}

Controller::~Controller()
{
    // The QML engine owns the singleton; never hand out a dangling pointer afterwards.
    if (s_instance == this)
        s_instance = nullptr;
}

int Controller::getCurrentTime() const
{
    return static_cast<int>(QDateTime::currentSecsSinceEpoch());
}

void Controller::setQShowPhoneBind(bool value)
{
    m_state.setQShowPhoneBind(value);
}

void Controller::setIsStart(bool value)
{
    m_state.setIsStart(value);
}

void Controller::externMessageReceived(const QString &message)
{
    emit sendExternMessageReceived(message);
}
