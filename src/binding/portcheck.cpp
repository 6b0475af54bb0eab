/*
 * Sends port checks to the engine and IP returns to the web domain, and turns their answers into
 * list changes and signals. Each request's tag carries what its answer needs: the check type, the
 * word sweep for the automatic sweep, and the port, so the handlers branch on the tag alone; the
 * user's answers are emitted, the sweep's only logged. A failed check before a return sends a
 * return for each today line on the tested port inside the refund window. A successful return
 * drops its IP from the today and favourite lists, frees the port named first in the tag and
 * recounts the bound ports.
 */
#include "binding/portcheck.h"

#include <QJsonValue>

#include "binding/portbindings.h"
#include "core/base/appstate.h"
#include "core/base/clock.h"
#include "core/base/logging.h"
#include "model/proxyserverinfo.h"
#include "model/userinfo.h"
#include "service/accountrequests.h"
#include "service/endpoints.h"
#include "service/sessiontexts.h"
#include "service/transport.h"

namespace {

const QLatin1String kSweep("sweep");

ProxyServerInfo *lineOf(QObject *object)
{
    return qobject_cast<ProxyServerInfo *>(object);
}

// A reply's number under `key`, given as a JSON number or a decimal text; `fallback` for
// anything else.
int numberOf(const QJsonObject &reply, const char *key, int fallback)
{
    const QJsonValue value = reply.value(QLatin1String(key));
    // A whole JSON number passes through; toInt gives fallback for a fractional one, and a text
    // such as " 7 " becomes 7 after trimming.
    if (value.isDouble())
        return value.toInt(fallback);
    if (value.isString()) {
        bool ok = false;
        const int n = value.toString().trimmed().toInt(&ok);
        return ok ? n : fallback;
    }
    return fallback;
}

// The check type and, for the sweep's checks, the port of a check's tag: "0", "1" (the
// user's) or "1:sweep:PORT".
int typeOfTag(const QString &tag)
{
    // "1:sweep:42" gives 1 and "0" gives 0; a first section that is not a number gives 0, as toInt
    // does on failure.
    return tag.section(QLatin1Char(':'), 0, 0).toInt();
}

} // namespace

PortCheck::PortCheck(const Environment &environment, const Hosts &hosts,
                     const SessionFlags &session, UserInfo &user, Transport &transport,
                     Clock &clock, PortBindings &bindings, AccountRequests &account,
                     PortCheckHost &host, QObject *parent)
    : QObject(parent), m_environment(environment), m_hosts(hosts), m_session(session), m_user(user),
      m_transport(transport), m_clock(clock), m_bindings(bindings), m_account(account), m_host(host)
{
}

PortCheck::~PortCheck() = default;

bool PortCheck::isSweepTag(const QString &requestTag)
{
    // True for "1:sweep:42", "0:sweep" and "42:sweep"; a plain "7" has no second section and is
    // the user's.
    return requestTag.section(QLatin1Char(':'), 1, 1) == kSweep;
}

void PortCheck::checkPortStatus(int port, int type)
{
    sendCheck(port, QString::number(type));
}

void PortCheck::returnIp(const QString &ip, const QString &sn, int bindPort)
{
    sendReturn(ip, sn, QString::number(bindPort));
}

void PortCheck::sendCheck(int port, const QString &tag)
{
    m_transport.postForm(m_hosts.engineApiBase + QLatin1String(Api::checkPortStatus),
                         {{QStringLiteral("port"), QString::number(port)},
                          {QStringLiteral("check_url"), m_hosts.checkIpUrl}},
                         tag);
}

void PortCheck::sendReturn(const QString &ip, const QString &sn, const QString &tag)
{
    m_transport.postForm(m_hosts.webDomain + QLatin1String(Api::returnIp),
                         {{QStringLiteral("ip"), ip}, {QStringLiteral("sn"), sn}}, tag);
}

bool PortCheck::insideReturnWindow(qint64 bindTime) const
{
    // checkReturnIpTime is in minutes: with 30 the window is 1800 seconds, so a line bound 1000
    // seconds ago is inside it.
    return m_clock.nowSeconds() - bindTime < qint64(m_session.checkReturnIpTime) * 60;
}

void PortCheck::checkPortStatusAndReturnIpV2()
{
    const qint64 now = m_clock.nowSeconds();
    // A copy of the today list, the same line objects: answers that change the list
    // meanwhile do not disturb the walk.
    const QList<QObject *> today = m_host.todayList();
    for (QObject *object : today) {
        ProxyServerInfo *line = lineOf(object);
        // Lines already marked by an earlier sweep are skipped, so each line gets one check or
        // return until its mark is cleared.
        if (!line || line->getIsCheck())
            continue;
        if (line->getBindPort() != 0) {
            // Younger lines are looked at again by the next sweep.
            if (now - line->getBindTime() > kSweepCheckAge) {
                const int port = line->getBindPort();
                // The tag "1:sweep:PORT" makes the answer a pre-return check and tells
                // dealSweepRequestFailed which line to unmark if no answer comes.
                sendCheck(port, QStringLiteral("1:%1:%2").arg(kSweep).arg(port));
                line->setIsCheck(true);
            }
        } else if (line->getOnLine()) {
            line->setIsCheck(true); // an online line cannot be returned
        } else {
            // An offline unbound line past the window is only marked, never returned; the tag
            // "0:sweep" names no port, so dealReturnIp frees nothing.
            if (insideReturnWindow(line->getBindTime()))
                sendReturn(line->getIp(), line->getSn(), QStringLiteral("0:%1").arg(kSweep));
            line->setIsCheck(true);
        }
    }
}

QString PortCheck::portReport(const QJsonValue &data)
{
    if (!data.isObject())
        return QString();
    const QJsonObject d = data.toObject();
    if (d.isEmpty())
        return QString();
    const auto text = [&d](const char *key) { return d.value(QLatin1String(key)).toString(); };
    const auto number = [&d](const char *key) {
        // Six significant digits: 123.456789 becomes "123.457"; a missing key reads as 0, a
        // missing text as empty and a missing hosting as false.
        return QString::number(d.value(QLatin1String(key)).toDouble(), 'g', 6);
    };
    const QLatin1String end("\r\n");
    QString report;
    report += QLatin1String("IP:\t") + text("query") + end;
    report += QLatin1String("Country:\t") + text("country") + end;
    report += QLatin1String("Code:\t") + text("countryCode") + end;
    report += QLatin1String("City:\t") + text("city") + end;
    report += QLatin1String("Timezone:\t") + text("timezone") + end;
    report += QLatin1String("Lat:\t") + number("lat") + end;
    report += QLatin1String("Lon:\t") + number("lon") + end;
    report += QLatin1String("Hosting:\t") +
              (d.value(QLatin1String("hosting")).toBool() ? QLatin1String("true")
                                                          : QLatin1String("false")) +
              end;
    report += QLatin1String("as:\t") + text("as") + end;
    return report;
}

void PortCheck::dealCheckPortStatus(const QJsonObject &obj, const QString &requestTag)
{
    const bool sweep = isSweepTag(requestTag);
    const int type = typeOfTag(requestTag);
    const QJsonValue data = obj.value(QLatin1String("data"));
    // Code 0 means the port fetched the check URL; a code that is missing or not a number counts
    // as -1, a failure.
    if (numberOf(obj, "code", -1) == 0) {
        const QString report = portReport(data);
        if (sweep)
            qCInfo(lcBinding).noquote() << "sweep check: port works:" << requestTag;
        else if (type == 1)
            emit sendCheckPortStatusForReturnIP(true, report);
        else
            emit sendCheckPortStatus(true, report);
        return;
    }
    const QString failure = data.isString() ? data.toString() : QString();
    // Only a type-1 check goes on to a return; a type-0 test, or any tag whose first section is
    // not 1, just reports the failure.
    if (type != 1) {
        emit sendCheckPortStatus(false, failure);
        return;
    }
    // The engine names the port it tested. Without one no line can be picked: one answer,
    // never one per unbound line.
    const int port = numberOf(obj, "msg", 0);
    bool returned = false;
    if (port > 0) {
        const QList<QObject *> today = m_host.todayList();
        // The walk does not stop at the first match: each today line bound to the port and inside
        // the window gets its own return, tagged with the port so dealReturnIp can free it.
        for (QObject *object : today) {
            ProxyServerInfo *line = lineOf(object);
            if (!line || line->getBindPort() != port || !insideReturnWindow(line->getBindTime()))
                continue;
            sendReturn(line->getIp(), line->getSn(),
                       sweep ? QStringLiteral("%1:%2").arg(port).arg(kSweep)
                             : QString::number(port));
            returned = true;
        }
    }
    if (returned)
        return;
    // No line was returned: the port was missing, or no line on it was inside the window.
    if (sweep)
        qCInfo(lcBinding).noquote() << "sweep check: dead port not returned:" << requestTag;
    else
        emit sendCheckPortStatusForReturnIP(false, failure);
}

void PortCheck::dealReturnIp(const QJsonObject &obj, const QString &requestTag)
{
    const bool sweep = isSweepTag(requestTag);
    const auto refused = [&] {
        if (sweep)
            qCInfo(lcBinding).noquote() << "sweep return refused:" << requestTag;
        else
            emit returnIpStatus(false, 0);
    };
    // ret must be 0; anything else, a missing ret included, counts as a refusal.
    if (numberOf(obj, "ret", -1) != 0) {
        refused();
        return;
    }
    const QJsonObject retData = obj.value(QLatin1String("ret_data")).toObject();
    const QJsonValue ipValue = retData.value(QLatin1String("ip"));
    const QString ip = ipValue.isString() ? ipValue.toString() : QString();
    if (ip.isEmpty()) {
        // Which line went back is unknown: none is removed (an empty IP would match every
        // line without one).
        qCWarning(lcBinding) << "return_ip answer without an IP";
        refused();
        return;
    }
    // An ipNum of 0 or none means no balance came back: the reported figure is the local balance
    // plus the one returned, so 4 gives 5, until the asked-for balance arrives.
    const int ipNum = numberOf(retData, "ipNum", 0);
    int reported = 0;
    if (ipNum >= 1) {
        m_user.setIpNums(ipNum);
        reported = ipNum;
    } else {
        reported = m_user.getIpNums() + 1;
        // The answer gave no balance: ask for it, so the dialog and the header agree.
        m_account.getUesrIpNumber();
    }
    // Emitted for the sweep's returns too, since the balance changes either way.
    emit getUserIpNumsStatus(true, QString());

    QList<QObject *> today;
    // Every line with the returned IP leaves the today list; objects that are not lines are kept.
    for (QObject *object : m_host.todayList()) {
        ProxyServerInfo *line = lineOf(object);
        if (line && line->getIp() == ip)
            continue;
        today.append(object);
    }
    m_host.setTodayList(today);
    QList<QObject *> favorites;
    for (QObject *object : m_host.favoriteList()) {
        ProxyServerInfo *line = lineOf(object);
        if (line && line->getIp() == ip)
            continue;
        favorites.append(object);
    }
    m_host.setFavoriteList(favorites);

    // The port is the tag's first section: "42" or "42:sweep" frees port 42, while "0", "0:sweep"
    // and a non-number free nothing.
    const int port = requestTag.section(QLatin1Char(':'), 0, 0).toInt();
    if (port != 0)
        m_host.freeOneProxyPort(port);
    // Recounts after the lists changed; the port itself is unbound later, by the engine's answer
    // to the free.
    m_bindings.checkInvalidBindPort();
    emit todayListChanged();
    if (!sweep)
        emit returnIpStatus(true, reported);
}

void PortCheck::dealReturnResultUnknown(const QString &requestTag)
{
    // The lines stay as they are here until the lists say otherwise; the backend's lists
    // and balance tell whether the IP went back.
    qCWarning(lcBinding).noquote() << "return cut after it went out; asking again:" << requestTag;
    m_account.getUesrIpNumber();
    m_host.askListsAgain();
    if (!isSweepTag(requestTag))
        emit returnIpResultUnknown(
            SessionTexts::text(SessionTexts::Text::ResultUnknown, m_environment.currentLanguage));
}

void PortCheck::dealSweepRequestFailed(const QString &requestTag)
{
    qCInfo(lcBinding).noquote() << "sweep request got no answer:" << requestTag;
    // "1:sweep:PORT": the line on that port is looked at again.
    if (requestTag.section(QLatin1Char(':'), 0, 0) != QLatin1String("1"))
        return;
    const int port = requestTag.section(QLatin1Char(':'), 2, 2).toInt();
    // A return tag "1:sweep" passes the test above but has no third section, so its port is 0 and
    // it stops here.
    if (port <= 0)
        return;
    for (QObject *object : m_host.todayList()) {
        ProxyServerInfo *line = lineOf(object);
        // Clearing the check mark lets checkPortStatusAndReturnIpV2 look at each today line on
        // that port again.
        if (line && line->getBindPort() == port)
            line->setIsCheck(false);
    }
}
