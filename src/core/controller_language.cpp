/*
 * Forwards language switching and lookup to the LanguageControl in d, and relays its three signals
 * as the Controller's own.
 */
#include "core/controller.h"

#include "core/controllerowners.h"
#include "core/languagecontrol.h"

void Controller::connectLanguages()
{
    LanguageControl *l = d->languages.get();
    connect(l, &LanguageControl::languageChanged, this, &Controller::languageChanged);
    connect(l, &LanguageControl::localTranStatus, this, &Controller::localTranStatus);
    connect(l, &LanguageControl::sendDefaultLanguage, this, &Controller::sendDefaultLanguage);
}

void Controller::changeLanguage(int index)
{
    // index is handed on as given, with no range check here.
    d->languages->changeLanguage(index);
}

void Controller::getLocalLanguage()
{
    d->languages->getLocalLanguage();
}
