#pragma once

#include <QByteArray>
#include <QSet>

#include "binding/linelists.h"

// What the program does for the operations whose code does not exist yet: each logs
// "not built yet: NAME" the first time it is called and otherwise does nothing. This
// file is the list of what is missing; an operation leaves it when its code arrives.
// Savers report success, as a save with nothing to write would. GUI thread.

class NotBuiltLog
{
protected:
    // Logs "not built yet: NAME" on the first call of each name.
    void note(const char *name);

private:
    QSet<QByteArray> m_said;
};

class NotBuiltStaticLines : public StaticLines, private NotBuiltLog
{
public:
    void getUserStaticIpInfo() override;
    void resendBindings() override;
    void batchSetPortSessionV2() override;
    void updateStaticListExpiry() override;
    void dealBatchSetPortSession(const QJsonObject &obj, const QString &requestTag) override;
    void dealSetStaticPortSession(const QJsonObject &obj, const QString &requestTag) override;
    void dealGetStaticLine(const QJsonObject &obj) override;
};

// The not-built objects the program runs with until each part arrives.
struct NotBuilt
{
    NotBuiltStaticLines staticLines;
};
