/*
 * A component made just for this call compiles the source under a fixed qrc URL. On failure, its
 * error text is copied out.
 */
#include "qmlobject.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QUrl>

QObject *createQmlObject(QQmlEngine &engine, const QByteArray &source, QString *error)
{
    QQmlComponent component(&engine);
    component.setData(source, QUrl(QStringLiteral("qrc:/inline.qml")));
    QObject *object = component.create();
    if (!object && error)
        *error = component.errorString();
    return object;
}
