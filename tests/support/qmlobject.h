#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QQmlEngine;

// The object of an inline QML source, created in engine and owned by the caller; null when
// it does not compile or create, with the engine's errors in *error.
QObject *createQmlObject(QQmlEngine &engine, const QByteArray &source, QString *error);
