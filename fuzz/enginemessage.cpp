// One engine datagram as it arrives: its text is read, parsed and applied to a small port
// table and line lists the way the client applies it, without a crash; every line that
// gets in holds a real port, and the port table stays in order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "binding/localbinding.h"
#include "binding/porttable.h"
#include "fuzzcheck.h"
#include "model/portinfo.h"
#include "model/proxyserverinfo.h"
#include "runtime/engineboundlines.h"
#include "runtime/enginemessage.h"
#include "service/linekeeper.h"
#include "storage/textcipher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const TextCipher &cipher = corpusCipher();
    static const QMap<QString, QString> names{{QStringLiteral("US"), QStringLiteral("US")}};

    const QByteArray datagram(reinterpret_cast<const char *>(data), int(size));
    const EngineMessage m = EngineMessage::parse(EngineMessage::datagramText(datagram));

    LineKeeper keeper;
    PortTable ports;
    ports.rebuild(40000, 5, 19000);
    QList<QObject *> today;
    QList<QObject *> extraction;
    LocalBinding::Lists lists;
    lists.ports = &ports;
    lists.today = &today;
    lists.extraction = &extraction;
    lists.programPort = 19000;
    // One line bound on the program port beforehand, as after a rotation.
    auto *bound = new ProxyServerInfo();
    keeper.keep(bound);
    bound->setBindPort(19000);
    ports.entry(19000)->setUsed(true);
    ports.entry(19000)->setLineInfo(bound);
    today.append(bound);

    switch (m.kind) {
    case EngineMessage::Ignored:
    case EngineMessage::Failure:
        check(m.lines.isEmpty());
        break;
    case EngineMessage::PortsFreed:
        LocalBinding(lists).freeListedPorts(m.ports);
        break;
    case EngineMessage::AllFreed:
        LocalBinding(lists).freeAll();
        check(bound->getBindPort() == 19000);
        break;
    case EngineMessage::BoundLines: {
        EngineBoundLines::Context context;
        context.lists = lists;
        context.countryNamesEn = &names;
        context.countryNamesCn = &names;
        context.cipher = &cipher;
        context.uuid = QStringLiteral("uuid");
        context.keeper = &keeper;
        const EngineBoundLines::Effects e = EngineBoundLines::apply(context, m.lines, 1, 1);
        check(e.added.size() == m.lines.size());
        check(e.ipBilled + e.trafficBilled.size() == e.added.size());
        check(today.size() == e.added.size() + 1);
        for (ProxyServerInfo *line : e.added) {
            check(line->getBindPort() == 0 ||
                  (line->getBindPort() >= 1 && line->getBindPort() <= 65535));
            check(line->getPing() >= 20 && line->getPing() <= 99);
        }
        break;
    }
    }
    for (int i = 1; i < ports.size(); ++i)
        check(ports.at(i - 1)->getPort() < ports.at(i)->getPort());
    return 0;
}
