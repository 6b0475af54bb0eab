#include "runtime/engineboundlines.h"

#include <random>

#include "core/logging.h"
#include "binding/porttable.h"
#include "model/portinfo.h"
#include "model/proxyserverinfo.h"
#include "service/linekeeper.h"
#include "service/linesessionid.h"

namespace {

constexpr int kBindTypeByEngine = 1;
constexpr int kBindTypeByEngineTraffic = 4;

ProxyServerInfo *newLine(const EngineBoundLines::Context &c, const EngineMessage::Line &l,
                         qint64 now, std::mt19937 &generator)
{
    auto *line = new ProxyServerInfo();
    if (c.keeper)
        c.keeper->keep(line);
    line->setId(l.index);
    line->setCountry(l.country);
    line->setCountryEn(c.countryNamesEn ? c.countryNamesEn->value(l.country) : QString());
    line->setCountryCn(c.countryNamesCn ? c.countryNamesCn->value(l.country) : QString());
    line->setCity(l.city);
    line->setPing(ProxyServerInfo::displayPing(generator));
    line->setZip(l.postal);
    line->setIsp(l.isp);
    line->setIso(l.iso);
    line->setProxyIp(l.server);
    line->setSn(l.sn);
    line->setIp(l.ip);
    if (l.hasRegion)
        line->setRegion(l.region);
    line->setState(l.state);
    line->setBindPort(l.port);
    line->setBindTime(static_cast<int>(now));
    line->setOnLine(true);
    line->setBindType(kBindTypeByEngine);
    line->setIsExpired(false);
    line->setIsFromOtherDevice(false);
    line->setAuthType(l.checkType);
    qCDebug(lcRuntime) << "authType=" << l.checkType;
    if (l.checkType != 0)
        line->setBindType(kBindTypeByEngineTraffic);
    if (c.cipher)
        line->setSessionId(LineSessionId::of(*c.cipher, l.sn, c.uuid));
    line->setHideIp(ProxyServerInfo::maskedIp(l.ip));
    return line;
}

void takePort(PortTable &ports, ProxyServerInfo *line)
{
    const int port = line->getBindPort();
    PortInfo *entry = ports.ensureEntry(port);
    auto *previous = qobject_cast<ProxyServerInfo *>(entry->getLineInfo());
    // A line that has moved on to another port since keeps it.
    if (previous && previous != line && previous->getBindPort() == port)
        previous->setBindPort(0);
    entry->setLineInfo(line);
    entry->setUsed(true);
}

} // namespace

EngineBoundLines::Effects EngineBoundLines::apply(const Context &context,
                                                  const QList<EngineMessage::Line> &lines,
                                                  qint64 now, unsigned seed)
{
    Effects effects;
    std::mt19937 generator(seed);
    const LocalBinding::Lists &lists = context.lists;
    for (const EngineMessage::Line &l : lines) {
        ProxyServerInfo *line = newLine(context, l, now, generator);
        if (lists.extraction)
            lists.extraction->prepend(line);
        if (lists.ports)
            takePort(*lists.ports, line);
        if (lists.today)
            lists.today->prepend(line);
        effects.added.append(line);
        if (l.checkType == 0)
            ++effects.ipBilled;
        else
            effects.trafficBilled.append(line);
    }
    return effects;
}
