/*
 * A QObject marker with the object name MySeparator, which MyMenu turns into a separator.
 */
#include "qml/myseparator.h"

MySeparator::MySeparator(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("MySeparator"));
}
