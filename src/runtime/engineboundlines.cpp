/*
 * Turns the engine's bound-line reports into new ProxyServerInfo lines and places each one in the
 * extraction, port and today lists. apply builds each line through rowOf and LineFieldMapper,
 * hands it to the keeper and marks it bound on this device at `now`. It then puts the line at the
 * front of the lists and takes its port in the port table. Lines with check type 0 are counted as
 * billed per IP; the others are returned as billed by traffic, and the caller applies both. One
 * generator, seeded once, serves the whole message.
 */
#include "runtime/engineboundlines.h"

#include <random>

#include "binding/porttable.h"
#include "core/base/logging.h"
#include "core/base/ratelimitedlog.h"
#include "model/portinfo.h"
#include "model/proxyserverinfo.h"
#include "service/linefieldmapper.h"
#include "service/linekeeper.h"
#include "service/linerow.h"
#include "service/linesessionid.h"

namespace {

// The bind type is 1 for an engine-bound line billed per IP and 4 when its check type is not 0.
constexpr int kBindTypeByEngine = 1;
constexpr int kBindTypeByEngineTraffic = 4;

// The message's fields under the line's names. The session id is this device's
// (LineSessionId: also for an sn that does not decipher), not the catalogue's.
LineRow rowOf(const EngineBoundLines::Context &c, const EngineMessage::Line &l,
              std::mt19937 &generator)
{
    LineRow row;
    row.id = l.index;
    // Each call draws from the shared generator, so the pings depend on the lines' order as well
    // as on the seed.
    row.ping = ProxyServerInfo::displayPing(generator);
    row.country = l.country;
    // Without a country map, the name stays empty; a country missing from the map gives the map's
    // default value.
    if (c.countryNamesEn)
        row.countryEn = c.countryNamesEn->value(l.country);
    if (c.countryNamesCn)
        row.countryCn = c.countryNamesCn->value(l.country);
    row.city = l.city;
    row.zip = l.postal;
    row.isp = l.isp;
    row.iso = l.iso;
    row.proxyIp = l.server;
    row.sn = l.sn;
    row.ip = l.ip;
    row.hasRegion = l.hasRegion;
    row.region = l.region;
    row.state = l.state;
    // Without a cipher, no session id is set.
    if (c.cipher)
        row.sessionId = LineSessionId::of(*c.cipher, l.sn, c.uuid);
    row.hideIp = ProxyServerInfo::maskedIp(l.ip);
    return row;
}

ProxyServerInfo *newLine(const EngineBoundLines::Context &c, const EngineMessage::Line &l,
                         qint64 now, std::mt19937 &generator)
{
    auto *line = new ProxyServerInfo();
    // The keeper gets the line as soon as it exists, before any list holds it.
    if (c.keeper)
        c.keeper->keep(line);
    LineFieldMapper::write(rowOf(c, l, generator), *line);
    // Bound by the engine on this device, on its port, now (a catalogue line is bound
    // elsewhere as far as this client knows).
    line->setBindPort(l.port);
    // Seconds since the epoch, narrowed to int.
    line->setBindTime(static_cast<int>(now));
    line->setOnLine(true);
    line->setBindType(kBindTypeByEngine);
    line->setIsExpired(false);
    line->setIsFromOtherDevice(false);
    line->setAuthType(l.checkType);
    if (RateLimitedLog::allowHere())
        qCDebug(lcRuntime) << "authType=" << l.checkType;
    // Bind type 1 is set first and replaced by 4 for any non-zero check type.
    if (l.checkType != 0)
        line->setBindType(kBindTypeByEngineTraffic);
    return line;
}

void takePort(PortTable &ports, ProxyServerInfo *line)
{
    const int port = line->getBindPort();
    PortInfo *entry = ports.ensureEntry(port);
    // The entry's earlier line loses the port only if it still claims it. For example, a line that
    // has since been re-bound to port 8001 keeps 8001 when port 8000's entry is taken over.
    auto *previous = qobject_cast<ProxyServerInfo *>(entry->getLineInfo());
    // A line that has moved on to another port since keeps it.
    if (previous && previous != line && previous->getBindPort() == port)
        previous->setBindPort(0);
    // The entry then points to the new line and is marked used, whatever it held before.
    entry->setLineInfo(line);
    entry->setUsed(true);
}

} // namespace

EngineBoundLines::Effects EngineBoundLines::apply(const Context &context,
                                                  const QList<EngineMessage::Line> &lines,
                                                  qint64 now, unsigned seed)
{
    Effects effects;
    // The generator is seeded once per call, so the same seed and lines give the same pings.
    std::mt19937 generator(seed);
    const LocalBinding::Lists &lists = context.lists;
    for (const EngineMessage::Line &l : lines) {
        ProxyServerInfo *line = newLine(context, l, now, generator);
        // Lines are prepended, so the message's last line ends up first in each list.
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
