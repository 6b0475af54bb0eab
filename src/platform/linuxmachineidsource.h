#pragma once

#include <QString>

#include "platform/machineidsource.h"

// etc/machine-id under a root folder, else sys/class/dmi/id/product_uuid (root-only on
// most systems), so that every user of the machine gets the same text. The first answer
// is kept for the life of the object: the id must not change within a run, even when a
// later read fails.
class LinuxMachineIdSource : public MachineIdSource
{
public:
    explicit LinuxMachineIdSource(const QString &root = QStringLiteral("/"));

    QString machineUuidText() const override;

private:
    QString read() const;

    QString m_root;
    mutable bool m_cached = false;
    mutable QString m_text;
};
