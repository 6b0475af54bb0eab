#pragma once

#include <QList>
#include <QString>

// The messages of a Qt translation source (.ts), as the catalogue tests read them.
struct TsMessage
{
    QString context;
    QString source;
    QString translation;
    QString type; // "", "unfinished", "vanished" or "obsolete"

    // Not "vanished" or "obsolete": a message of the current sources.
    bool isLive() const;
};

namespace TsCatalogue {

// The messages of the file, in order; false (with `error`) when it cannot be read.
bool read(const QString &path, QList<TsMessage> &messages, QString *error = nullptr);
// resources/internationalization/NAME of the source tree.
QString sourcePath(const QString &name);

} // namespace TsCatalogue
