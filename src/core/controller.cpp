#include "core/controller.h"

Controller *Controller::s_instance = nullptr;

Controller *Controller::getInstance()
{
    if (!s_instance)
        s_instance = new Controller();
    return s_instance;
}

Controller::Controller(QObject *parent) : QObject(parent) {}

Controller::~Controller()
{
    // The QML engine owns the singleton; never hand out a dangling pointer afterwards.
    if (s_instance == this)
        s_instance = nullptr;
}
