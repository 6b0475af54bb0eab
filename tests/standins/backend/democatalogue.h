#pragma once

#include <QJsonArray>
#include <QStringList>

#include <functional>

class StandinBackend;

// Catalogue answers of the stand-in: a small area tree, a line list that hands out as
// many lines as asked for, and the ISP and ZIP lists by two-letter code. Each prefix is one
// catalogue host variant on the same stand-in
// ("" for a host at the root). `handedOut`, when set, sees the lines of every line-list
// answer (on the thread that serves the stand-in).
void installDemoCatalogue(StandinBackend &backend, const QStringList &prefixes = {QString()},
                          std::function<void(const QJsonArray &lines)> handedOut = {});
