#include "core/notbuilt.h"

#include "core/logging.h"

void NotBuiltLog::note(const char *name)
{
    if (m_said.contains(name))
        return;
    m_said.insert(name);
    qCInfo(lcCore).noquote() << "not built yet:" << QLatin1String(name);
}

// ---- StaticLines ----

void NotBuiltStaticLines::getUserStaticIpInfo()
{
    note("getUserStaticIpInfo");
}

void NotBuiltStaticLines::resendBindings()
{
    note("resendBindings");
}

void NotBuiltStaticLines::batchSetPortSessionV2()
{
    note("batchSetPortSessionV2");
}

void NotBuiltStaticLines::updateStaticListExpiry()
{
    note("updateStaticListExpiry");
}

void NotBuiltStaticLines::dealBatchSetPortSession(const QJsonObject &, const QString &)
{
    note("dealBatchSetPortSession");
}

void NotBuiltStaticLines::dealSetStaticPortSession(const QJsonObject &, const QString &)
{
    note("dealSetStaticPortSession");
}

void NotBuiltStaticLines::dealGetStaticLine(const QJsonObject &)
{
    note("dealGetStaticLine");
}

// ---- ProgramList ----

void NotBuiltProgramList::addAllProxyProgramToDriver()
{
    note("addAllProxyProgramToDriver");
}

void NotBuiltProgramList::delAllProxyProgramToDriver()
{
    note("delAllProxyProgramToDriver");
}

void NotBuiltProgramList::autoCloseFilterProgram()
{
    note("autoCloseFilterProgram");
}

void NotBuiltProgramList::autoRunAppWhenProxyChangeFunc()
{
    note("autoRunAppWhenProxyChangeFunc");
}

bool NotBuiltProgramList::startProgramByName(const QString &, const QString &)
{
    note("startProgramByName");
    return false;
}

bool NotBuiltProgramList::judgeProcessExist(const QString &)
{
    note("judgeProcessExist");
    return false;
}

// Nothing is ended; the caller goes on at once.
void NotBuiltProgramList::endProgramsThen(const QStringList &, std::function<void()> then)
{
    note("endProgramsThen");
    if (then)
        then();
}
