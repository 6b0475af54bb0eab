#pragma once

#include "platform/machineidsource.h"

// A machine id text a test chooses.
class FakeMachineIdSource : public MachineIdSource
{
public:
    explicit FakeMachineIdSource(const QString &text = QString()) : text(text) {}
    QString text;
    QString machineUuidText() const override { return text; }
};
