#pragma once

#include <QStringList>

class StandinBackend;

// Catalogue answers of the stand-in: a small area tree, a line list that hands out as
// many lines as asked for, and the ISP and ZIP lists by two-letter code. Each prefix is one
// catalogue host variant on the same stand-in
// ("" for a host at the root).
void installDemoCatalogue(StandinBackend &backend, const QStringList &prefixes = {QString()});
