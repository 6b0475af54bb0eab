#pragma once

#include <QByteArray>
#include <QSet>

#include "binding/linelists.h"
#include "runtime/browsertools.h"
#include "runtime/programlist.h"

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

class NotBuiltFavoriteLines : public FavoriteLines, private NotBuiltLog
{
public:
    void getFavoriteList() override;
    void dealAddFavoriteList(const QJsonObject &obj, const QString &requestTag) override;
    void dealDelFavoriteList(const QJsonObject &obj, const QString &requestTag) override;
    void dealUpdateFavoriteList(const QJsonObject &obj, const QString &requestTag) override;
    void dealGetFavoriteList(const QJsonObject &obj) override;
};

class NotBuiltPortChecks : public PortChecks, private NotBuiltLog
{
public:
    void dealCheckPortStatus(const QJsonObject &obj, const QString &requestTag) override;
    void dealReturnIp(const QJsonObject &obj, const QString &requestTag) override;
};

class NotBuiltProgramList : public ProgramList, private NotBuiltLog
{
public:
    void addAllProxyProgramToDriver() override;
    void delAllProxyProgramToDriver() override;
    void autoCloseFilterProgram() override;
    void autoRunAppWhenProxyChangeFunc() override;
    bool startProgramByName(const QString &name, const QString &runParamStr) override;
    bool judgeProcessExist(const QString &name) override;
    void endProgramsThen(const QStringList &names, std::function<void()> then) override;
};

class NotBuiltBrowserTools : public BrowserTools, private NotBuiltLog
{
public:
    QString changeTimeZone(const QString &countryCode) override;
    bool readTimeZoneInfo() override;
    bool resetLocalTimeZone() override;
    bool startChromeProgram() override;
    bool startFixefoxProgram(const QString &name, const QString &runParamStr) override;
    bool onlyClearBrowserCache() override;
};

// The not-built objects the program runs with until each part arrives.
struct NotBuilt
{
    NotBuiltFavoriteLines favoriteLines;
    NotBuiltPortChecks portChecks;
    NotBuiltProgramList programList;
    NotBuiltBrowserTools browserTools;
};
