// The Controller's phone members: each forwards to PhoneControl.
#include "core/controller.h"
#include "core/controllerowners.h"
#include "phone/phonecontrol.h"

// PhoneControl's result is returned unchanged, so a failed start reaches the caller as false.
bool Controller::startNSQClient()
{
    return d->phone->startNSQClient();
}

void Controller::createUDPClientThread()
{
    d->phone->createUDPClientThread();
}

void Controller::sendUdpToNsq(const QString &msg)
{
    d->phone->sendUdpToNsq(msg);
}

void Controller::isAuthByPhone(const QString &phoneName, const QString &phoneTopic,
                               const QString &pcTopic, int flag)
{
    // Both topics and flag pass through unexamined; no check on flag is made here.
    d->phone->isAuthByPhone(phoneName, phoneTopic, pcTopic, flag);
}

void Controller::delAndCancleAuth(const QString &name, const QString &phoneTopic)
{
    d->phone->delAndCancleAuth(name, phoneTopic);
}

void Controller::checkPhoneStatus()
{
    d->phone->checkPhoneStatus();
}

void Controller::sendUserInfoToPhone(bool isOnline)
{
    d->phone->sendUserInfoToPhone(isOnline);
}

void Controller::sendProgramAutoProxyStatus()
{
    d->phone->sendProgramAutoProxyStatus();
}

void Controller::letPhoneConnect(const QString &phoneTopic)
{
    d->phone->letPhoneConnect(phoneTopic);
}

void Controller::letPhoneDisconnect(const QString &phoneTopic)
{
    d->phone->letPhoneDisconnect(phoneTopic);
}

void Controller::setNsqPortRange(quint16 start, quint16 end)
{
    // The two ports are joined into one brace-initialised range, start first and end second,
    // because PhoneControl takes them as a single argument.
    d->phone->setNsqPortRange({start, end});
}

int Controller::getNsqPort() const
{
    // The Controller's name differs from the getter it reads: getNsqPort returns PhoneControl's
    // nsqPort.
    return d->phone->nsqPort();
}

int Controller::nsqPeerPort() const
{
    return d->phone->nsqPeerPort();
}

int Controller::relayLocalPort() const
{
    return d->phone->relayLocalPort();
}

bool Controller::isPhoneRelayRunning() const
{
    // isPhoneRelayRunning maps onto PhoneControl's isRelayRunning.
    return d->phone->isRelayRunning();
}

void Controller::setRelayStartDelay(int ms)
{
    // ms is passed on as given, with no range check here.
    d->phone->setRelayStartDelay(ms);
}

// Each PhoneControl signal is connected to the Controller signal of the same name, so listeners on
// the Controller see phone events without holding PhoneControl. Connections are made without
// Qt::UniqueConnection, so calling this twice would deliver each signal twice.
void Controller::connectPhoneControl()
{
    // get() yields the raw pointer, and the smart pointer in d keeps ownership.
    PhoneControl *p = d->phone.get();
    connect(p, &PhoneControl::nsqdServerStatus, this, &Controller::nsqdServerStatus);
    connect(p, &PhoneControl::requestControllerByPhone, this,
            &Controller::requestControllerByPhone);
    connect(p, &PhoneControl::allowAuthByPhone, this, &Controller::allowAuthByPhone);
    connect(p, &PhoneControl::cancleAuthByPhone, this, &Controller::cancleAuthByPhone);
    connect(p, &PhoneControl::autoProxyParamChangeByPhone, this,
            &Controller::autoProxyParamChangeByPhone);
    connect(p, &PhoneControl::startAutoProxyByPhone, this, &Controller::startAutoProxyByPhone);
    connect(p, &PhoneControl::stopAutoProxyByPhone, this, &Controller::stopAutoProxyByPhone);
    connect(p, &PhoneControl::phoneStatusChanged, this, &Controller::phoneStatusChanged);
}
