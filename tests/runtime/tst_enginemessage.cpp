/*
 * Checks how EngineMessage::parse sorts engine JSON by its numeric "code", and how
 * EngineBoundLines::apply places parsed lines. Code 50 gives PortsFreed, 100 gives AllFreed and 0
 * gives BoundLines. Other whole codes, or a missing or unusable code beside other keys, give
 * Failure. Text that is not JSON, is cut off, is an array or is the empty object gives Ignored.
 * The data-driven slots pair a _data table with a body that fetches its columns and compares the
 * kind, the ports or message, and the line count. boundLinesTakeTheirPorts builds its own port
 * table, keeper, lists and cipher, hands them to apply by pointer in a Context, then checks the
 * new entries and the ports.
 */
#include <QtTest>

#include "binding/porttable.h"
#include "model/portinfo.h"
#include "model/proxyserverinfo.h"
#include "runtime/engineboundlines.h"
#include "runtime/enginemessage.h"
#include "service/linekeeper.h"
#include "service/linesessionid.h"
#include "storage/textcipher.h"

// Lets QTest::addColumn and QFETCH store EngineMessage::Kind in the data table; without the
// declaration the enum column does not compile.
Q_DECLARE_METATYPE(EngineMessage::Kind)

namespace {

// Fixed Unix time in seconds, passed to apply as the bind time; the test compares getBindTime with
// int(kNow), so the value must fit in an int.
constexpr qint64 kNow = 1700000000;

QString lineJson(int port, int checkType, const QString &ip = QStringLiteral("5.6.7.8"),
                 const QString &sn = QStringLiteral("sn"))
{
    return QStringLiteral("{\"country\":\"US\",\"city\":\"Dallas\",\"postal\":\"75201\","
                          "\"isp\":\"ISP\",\"iso\":\"US\",\"server\":\"srv\",\"sn\":\"%4\","
                          "\"ip\":\"%1\",\"state\":\"TX\",\"port\":%2,\"check_type\":%3}")
        .arg(ip)
        .arg(port)
        .arg(checkType)
        .arg(sn);
}

} // namespace

// Each slot checks one rule of the parser or of apply; the _data slots only fill tables for the
// slot of the same name.
class TstEngineMessage : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void lineFields();
    void portRule_data();
    void portRule();
    void boundLinesTakeTheirPorts();
};

void TstEngineMessage::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<EngineMessage::Kind>("kind");
    QTest::addColumn<QString>("value"); // ports for 50, message for failures
    // Expected number of parsed lines; only the row with two lineJson objects expects more than
    // zero.
    QTest::addColumn<int>("lines");

    // For code 50 the data text is handed on unchanged as the ports string.
    QTest::newRow("ports freed") << "{\"code\":50,\"data\":\"40000,40001\"}"
                                 << EngineMessage::PortsFreed << "40000,40001" << 0;
    // A non-text data still gives PortsFreed, only with an empty ports string.
    QTest::newRow("ports freed, data no text")
        << "{\"code\":50,\"data\":[40000]}" << EngineMessage::PortsFreed << "" << 0;
    QTest::newRow("all freed") << "{\"code\":100}" << EngineMessage::AllFreed << "" << 0;
    // A JSON number arrives as a double, so a whole value such as 100.0 counts like 100.
    QTest::newRow("code as a whole double")
        << "{\"code\":100.0}" << EngineMessage::AllFreed << "" << 0;
    // The two-argument arg fills %1 and %2 in one pass, giving a data array of two lines on ports
    // 40005 and 40006.
    QTest::newRow("lines") << QStringLiteral("{\"code\":0,\"data\":[%1,%2]}")
                                  .arg(lineJson(40005, 0), lineJson(40006, 1))
                           << EngineMessage::BoundLines << "" << 2;
    // An empty array or a data that is no array still counts as BoundLines, with zero lines.
    QTest::newRow("lines, empty array")
        << "{\"code\":0,\"data\":[]}" << EngineMessage::BoundLines << "" << 0;
    QTest::newRow("lines, data no array")
        << "{\"code\":0,\"data\":\"x\"}" << EngineMessage::BoundLines << "" << 0;
    // Any other whole code is a failure, and msg becomes the message; a negative code is treated
    // the same.
    QTest::newRow("failure") << "{\"code\":7,\"msg\":\"no line\"}" << EngineMessage::Failure
                             << "no line" << 0;
    QTest::newRow("failure, negative")
        << "{\"code\":-1,\"msg\":\"m\"}" << EngineMessage::Failure << "m" << 0;
    // Without a usable code nothing says the engine succeeded.
    QTest::newRow("no code") << "{\"a\":1,\"msg\":\"m\"}" << EngineMessage::Failure << "m" << 0;
    // A code given as text is not a number, so this is a failure; with no msg the message is
    // empty.
    QTest::newRow("code as text") << "{\"code\":\"50\",\"data\":\"40000\"}"
                                  << EngineMessage::Failure << "" << 0;
    // A fraction, a value beyond the integer range and null all fail the same whole-number test on
    // the code.
    QTest::newRow("code with a fraction")
        << "{\"code\":0.5,\"data\":[]}" << EngineMessage::Failure << "" << 0;
    QTest::newRow("code out of range") << "{\"code\":1e300}" << EngineMessage::Failure << "" << 0;
    QTest::newRow("code null") << "{\"code\":null}" << EngineMessage::Failure << "" << 0;
    // Text that does not parse as a JSON object at all is ignored rather than treated as a
    // failure.
    QTest::newRow("not JSON") << "xyz" << EngineMessage::Ignored << "" << 0;
    QTest::newRow("empty object") << "{}" << EngineMessage::Ignored << "" << 0;
    QTest::newRow("array") << "[{\"code\":100}]" << EngineMessage::Ignored << "" << 0;
    QTest::newRow("empty text") << "" << EngineMessage::Ignored << "" << 0;
    QTest::newRow("cut off") << "{\"code\":10" << EngineMessage::Ignored << "" << 0;
}

// The ports are compared only for PortsFreed rows and the message only for Failure rows; the line
// count is checked for every row.
void TstEngineMessage::parse()
{
    QFETCH(QString, text);
    QFETCH(EngineMessage::Kind, kind);
    QFETCH(QString, value);
    QFETCH(int, lines);
    const EngineMessage m = EngineMessage::parse(text);
    QCOMPARE(m.kind, kind);
    if (kind == EngineMessage::PortsFreed)
        QCOMPARE(m.ports, value);
    if (kind == EngineMessage::Failure)
        QCOMPARE(m.message, value);
    QCOMPARE(m.lines.size(), lines);
}

// The second element lacks most keys and holds city as a number, which shows how absent and
// mistyped fields are read.
void TstEngineMessage::lineFields()
{
    const EngineMessage m = EngineMessage::parse(QStringLiteral(
        "{\"code\":0,\"data\":[{\"country\":\"DE\",\"city\":\"Berlin\",\"postal\":\"10115\","
        "\"isp\":\"Tel\",\"iso\":\"DE\",\"server\":\"tok1\",\"sn\":\"tok2\",\"ip\":\"1.2.3.4\","
        "\"server_region\":\"eu\",\"state\":\"BE\",\"port\":40001,\"check_type\":1},"
        "{\"ip\":\"9.9.9.9\",\"port\":40002,\"city\":7}]}"));
    QCOMPARE(m.lines.size(), 2);
    const EngineMessage::Line &a = m.lines.at(0);
    // index is the element's position in the data array.
    QCOMPARE(a.index, 0);
    QCOMPARE(a.country, QStringLiteral("DE"));
    QCOMPARE(a.city, QStringLiteral("Berlin"));
    QCOMPARE(a.postal, QStringLiteral("10115"));
    QCOMPARE(a.isp, QStringLiteral("Tel"));
    QCOMPARE(a.iso, QStringLiteral("DE"));
    QCOMPARE(a.server, QStringLiteral("tok1"));
    QCOMPARE(a.sn, QStringLiteral("tok2"));
    QCOMPARE(a.ip, QStringLiteral("1.2.3.4"));
    // hasRegion records whether server_region was present, so an empty region can be told apart
    // from a missing one.
    QVERIFY(a.hasRegion);
    QCOMPARE(a.region, QStringLiteral("eu"));
    QCOMPARE(a.state, QStringLiteral("BE"));
    QCOMPARE(a.port, 40001);
    QCOMPARE(a.checkType, 1);
    // Missing keys and values of another type read as empty or 0.
    const EngineMessage::Line &b = m.lines.at(1);
    QCOMPARE(b.index, 1);
    QVERIFY(!b.hasRegion);
    QVERIFY(b.city.isEmpty());
    QCOMPARE(b.checkType, 0);
}

// The port text is spliced raw into the JSON, so "\"40005\"" becomes a JSON string and "null" a
// JSON null. Only whole numbers from 1 to 65535 are kept.
void TstEngineMessage::portRule_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("kept");
    QTest::newRow("lowest") << "1" << true;
    QTest::newRow("highest") << "65535" << true;
    QTest::newRow("zero") << "0" << false;
    QTest::newRow("negative") << "-40000" << false;
    QTest::newRow("above 65535") << "65536" << false;
    QTest::newRow("text") << "\"40005\"" << false;
    QTest::newRow("fraction") << "40005.5" << false;
    QTest::newRow("null") << "null" << false;
}

// Three elements follow: the port under test, a valid neighbour on 40009, and one without a port.
void TstEngineMessage::portRule()
{
    QFETCH(QString, port);
    QFETCH(bool, kept);
    const EngineMessage m = EngineMessage::parse(
        QStringLiteral("{\"code\":0,\"data\":[{\"ip\":\"1.1.1.1\",\"port\":%1},"
                       "{\"ip\":\"2.2.2.2\",\"port\":40009},{\"ip\":\"3.3.3.3\"}]}")
            .arg(port));
    QCOMPARE(m.kind, EngineMessage::BoundLines);
    // The element without a port is always skipped; the neighbour is always kept.
    QCOMPARE(m.skippedLines, kept ? 1 : 2);
    QCOMPARE(m.lines.size(), kept ? 2 : 1);
    QCOMPARE(m.lines.last().ip, QStringLiteral("2.2.2.2"));
    // The neighbour keeps index 1 even when the first element is skipped, so index is the array
    // position, not the count of kept lines. With port "0": the first and third are skipped,
    // skippedLines is 2, one line remains and its index is 1.
    QCOMPARE(m.lines.last().index, 1);
}

void TstEngineMessage::boundLinesTakeTheirPorts()
{
    PortTable ports;
    // After this call the table holds 19000 and 40000 to 40002, as the later size of 6 and the
    // first port 19000 show once 30000 and 50000 join.
    ports.rebuild(40000, 3, 19000);
    QList<QObject *> today;
    QList<QObject *> extraction;
    LineKeeper keeper;
    // A line the client bound on 40001 earlier, and an old entry of 40002 whose line has
    // moved on to another port since.
    auto *old = new ProxyServerInfo();
    keeper.keep(old);
    old->setIp(QStringLiteral("8.8.8.8"));
    old->setBindPort(40001);
    // Port 40001 is marked used and points at old, so apply has to take the port away from that
    // line.
    ports.entry(40001)->setUsed(true);
    ports.entry(40001)->setLineInfo(old);
    today.append(old);
    auto *moved = new ProxyServerInfo();
    keeper.keep(moved);
    moved->setBindPort(40000);
    // Entry 40002 still points at moved, whose own bind port is 40000, so apply must leave moved's
    // port alone when it rebinds 40002.
    ports.entry(40002)->setLineInfo(moved);

    TextCipher cipher(1700000000123);
    cipher.setKey("TestKey123456");
    // The sn is sent encrypted, as the engine sends it; the session id checked below is derived
    // from the decrypted text.
    const QString sn = QString::fromLatin1(cipher.encrypt("SN-1"));
    // Both maps are keyed by the iso code "US" that lineJson writes, giving the English and
    // Chinese country names.
    const QMap<QString, QString> en{{QStringLiteral("US"), QStringLiteral("United States")}};
    const QMap<QString, QString> cn{{QStringLiteral("US"), QString::fromUtf8("美國")}};

    // The Context holds only pointers, so the table, lists, maps, cipher and keeper must outlive
    // apply.
    EngineBoundLines::Context context;
    context.lists.ports = &ports;
    context.lists.today = &today;
    context.lists.extraction = &extraction;
    context.countryNamesEn = &en;
    context.countryNamesCn = &cn;
    context.cipher = &cipher;
    context.uuid = QStringLiteral("UUID-1");
    context.keeper = &keeper;

    // Four lines: 40001, already taken by old; 50000 and 30000, outside the table; and 40002 with
    // an IPv6 address. Their check types are 1, 0, 0 and 2.
    const EngineMessage m = EngineMessage::parse(
        QStringLiteral("{\"code\":0,\"data\":[%1,%2,%3,%4]}")
            .arg(lineJson(40001, 1, QStringLiteral("1.1.1.1"), sn),
                 lineJson(50000, 0, QStringLiteral("2.2.2.2")),
                 lineJson(40002, 0, QStringLiteral("2001:db8::1")), lineJson(30000, 2)));
    QCOMPARE(m.lines.size(), 4);
    const EngineBoundLines::Effects e = EngineBoundLines::apply(context, m.lines, kNow, 1);

    QCOMPARE(e.added.size(), 4);
    QCOMPARE(e.ipBilled, 2);
    QCOMPARE(e.trafficBilled.size(), 2);
    // Newest first in both lists, ahead of what was there.
    QCOMPARE(today.size(), 5);
    QCOMPARE(today.first(), e.added.last());
    QCOMPARE(today.last(), old);
    // extraction starts empty, so it holds only the four new entries, newest first.
    QCOMPARE(extraction.size(), 4);
    QCOMPARE(extraction.first(), e.added.last());

    ProxyServerInfo *first = e.added.at(0);
    // Ids follow the order of added, starting at 0.
    QCOMPARE(first->getId(), 0);
    QCOMPARE(first->getBindPort(), 40001);
    QCOMPARE(first->getBindTime(), int(kNow));
    QVERIFY(first->getOnLine());
    QVERIFY(!first->getIsExpired());
    QVERIFY(!first->getIsFromOtherDevice());
    QCOMPARE(first->getAuthType(), 1);
    QCOMPARE(first->getBindType(), 4);
    QCOMPARE(first->getCountryEn(), QStringLiteral("United States"));
    QCOMPARE(first->getCountryCn(), QString::fromUtf8("美國"));
    // An IPv4 address keeps its first two octets; the IPv6 line at position 2 gets an empty hidden
    // address.
    QCOMPARE(first->getHideIp(), QStringLiteral("1.1.***.***"));
    QCOMPARE(first->getSessionId(), LineSessionId::of(cipher, sn, context.uuid));
    // The session id is the hex MD5 of the decrypted sn followed by the uuid, here "SN-1" and
    // "UUID-1".
    QCOMPARE(first->getSessionId(),
             QString::fromLatin1(
                 QCryptographicHash::hash("SN-1UUID-1", QCryptographicHash::Md5).toHex()));
    // The ping is drawn from 20 to 99, so only the range can be checked.
    QVERIFY(first->getPing() >= 20 && first->getPing() <= 99);
    QCOMPARE(e.added.at(1)->getBindType(), 1);
    QCOMPARE(e.added.at(1)->getAuthType(), 0);
    QVERIFY(e.added.at(2)->getHideIp().isEmpty());
    QCOMPARE(e.added.at(3)->getAuthType(), 2);

    // The previous line of 40001 lost its port; the one that moved on kept its own.
    QCOMPARE(old->getBindPort(), 0);
    QCOMPARE(moved->getBindPort(), 40000);
    // Each bound port, including 50000 and 30000 which were not in the table, has a used entry
    // whose line reports that same port.
    for (int port : {40001, 50000, 40002, 30000}) {
        PortInfo *entry = ports.entry(port);
        QVERIFY(entry);
        QVERIFY(entry->getUsed());
        QCOMPARE(qobject_cast<ProxyServerInfo *>(entry->getLineInfo())->getBindPort(), port);
    }
    // New ports join the table in order.
    QCOMPARE(ports.size(), 6);
    for (int i = 1; i < ports.size(); ++i)
        QVERIFY(ports.at(i - 1)->getPort() < ports.at(i)->getPort());
    // 19000 comes first, then 30000 slots in ahead of 40000, and 50000 lands last.
    QCOMPARE(ports.at(0)->getPort(), 19000);
    QCOMPARE(ports.at(1)->getPort(), 30000);
    QCOMPARE(ports.at(5)->getPort(), 50000);
}

// Runs the slots under a QCoreApplication; the moc include is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_GUILESS_MAIN(TstEngineMessage)
#include "tst_enginemessage.moc"
