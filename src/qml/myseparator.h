#pragma once

#include <QObject>

// Marks a separator among the children of a MyMenu; it has no members of its own.
class MySeparator : public QObject
{
    Q_OBJECT

public:
    explicit MySeparator(QObject *parent = nullptr);
};
