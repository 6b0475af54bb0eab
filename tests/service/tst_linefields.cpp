// Every field of the lines the catalogue's reply and the engine's message make, compared
// as a whole against a fresh line: a value written to the wrong field, or one written
// that should keep its default, shows up here, and so does a change in what tells the two
// kinds apart (bound on this device or elsewhere).
#include <QtTest>

#include <QCryptographicHash>
#include <QMetaProperty>

#include <random>

#include "binding/porttable.h"
#include "model/proxyserverinfo.h"
#include "runtime/engineboundlines.h"
#include "runtime/enginemessage.h"
#include "service/linekeeper.h"
#include "service/linelistreply.h"
#include "service/linerow.h"
#include "storage/textcipher.h"

namespace {

// Every property of a line, and the two country names, which are plain fields.
QVariantMap fieldsOf(const ProxyServerInfo &line)
{
    // Collects the line's fields into one map so that two lines can be compared as a whole;
    // freshWith and the tests use the same key names, so a changed field shows up as one differing
    // entry.
    QVariantMap fields;
    const QMetaObject *meta = line.metaObject();
    // Starting at propertyOffset leaves out the properties declared by base classes, such as
    // QObject's objectName, so only the line's own properties are compared.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
        fields.insert(QString::fromLatin1(meta->property(i).name()), meta->property(i).read(&line));
    // The English and Chinese country names are not properties, so they are added by hand under
    // the keys the expectations use.
    fields.insert(QStringLiteral("countryEn"), line.getCountryEn());
    fields.insert(QStringLiteral("countryCn"), line.getCountryCn());
    return fields;
}

// A fresh line's fields with `changed` written over them.
QVariantMap freshWith(const QVariantMap &changed)
{
    // A default-built line gives the default of every field; the test then states only the fields
    // it expects to change, and all the others must keep their default.
    const ProxyServerInfo fresh;
    QVariantMap fields = fieldsOf(fresh);
    for (auto it = changed.constBegin(); it != changed.constEnd(); ++it) {
        // A key the line does not have only raises a warning and is still inserted, so the
        // whole-map comparison then fails on it rather than passing silently.
        if (!fields.contains(it.key()))
            qWarning("no field %s", qPrintable(it.key()));
        fields.insert(it.key(), it.value());
    }
    return fields;
}

// The differing entries, one per line, for a failure message.
QString differences(const QVariantMap &actual, const QVariantMap &expected)
{
    QStringList lines;
    // Only the expected keys are walked; a key missing from the actual map reads as an invalid
    // QVariant and prints as an empty value.
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
        if (actual.value(it.key()) != it.value())
            lines << QStringLiteral("%1: %2, expected %3")
                         .arg(it.key(), actual.value(it.key()).toString(), it.value().toString());
    }
    return lines.join(QLatin1Char('\n'));
}

// Each argument is evaluated once into a local, and the do/while(false) makes the macro one
// statement; QVERIFY2 returns from the test function on a mismatch and prints the differing
// entries.
#define COMPARE_FIELDS(actual, expected)                                                           \
    do {                                                                                           \
        const QVariantMap a_ = (actual), e_ = (expected);                                          \
        QVERIFY2(a_ == e_, qPrintable(differences(a_, e_)));                                       \
    } while (false)

// Gives the hex MD5 digest in the form the engine-bound test expects for the session id: the
// digest of the plain serial number followed by the device's uuid, e.g. "SN-9" + "UUID-9".
QString md5Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// A row with a distinct value in every field.
LineRow fullRow()
{
    // Each field gets a value no other field has, so a value written to the wrong field cannot
    // match by chance.
    LineRow row;
    row.id = 7;
    row.ping = 42;
    row.country = QStringLiteral("US");
    row.countryEn = QStringLiteral("United States");
    row.countryCn = QString::fromUtf8("美國");
    row.city = QStringLiteral("Dallas");
    row.zip = QStringLiteral("75201");
    row.isp = QStringLiteral("ISP One");
    row.iso = QStringLiteral("USA");
    row.proxyIp = QStringLiteral("server-token");
    row.sn = QStringLiteral("sn-token");
    row.ip = QStringLiteral("10.1.2.3");
    row.region = QStringLiteral("us-south");
    // hasRegion must be set for region to be taken; the defaults test clears it while keeping a
    // region text, to show the text is then ignored.
    row.hasRegion = true;
    row.state = QStringLiteral("TX");
    row.poolType = QStringLiteral("pool");
    row.operatorType = QStringLiteral("operator");
    row.sessionId = QStringLiteral("session");
    row.hideIp = QStringLiteral("10.1.***.***");
    return row;
}

} // namespace

// Builds lines from both sources and compares every field against a fresh line's defaults.
class TestLineFields : public QObject
{
    Q_OBJECT

private slots:
    // A catalogue line: every row field, online and unbound, bound elsewhere as far as
    // this client knows.
    void catalogueLine()
    {
        // The new line is held in a unique_ptr so that it is deleted when the test ends.
        std::unique_ptr<ProxyServerInfo> line(LineListReply::newLine(fullRow()));
        // Fields not listed here, such as the bind port, bind time and online flag, must equal a
        // fresh line's; qIsFromOtherDevice is true for a catalogue line.
        COMPARE_FIELDS(fieldsOf(*line),
                       freshWith({
                           {QStringLiteral("qId"), 7},
                           {QStringLiteral("qPing"), 42},
                           {QStringLiteral("qCountry"), QStringLiteral("US")},
                           {QStringLiteral("countryEn"), QStringLiteral("United States")},
                           {QStringLiteral("countryCn"), QString::fromUtf8("美國")},
                           {QStringLiteral("qCity"), QStringLiteral("Dallas")},
                           {QStringLiteral("qZip"), QStringLiteral("75201")},
                           {QStringLiteral("qIsp"), QStringLiteral("ISP One")},
                           {QStringLiteral("qIso"), QStringLiteral("USA")},
                           {QStringLiteral("qProxyIp"), QStringLiteral("server-token")},
                           {QStringLiteral("qSn"), QStringLiteral("sn-token")},
                           {QStringLiteral("qIp"), QStringLiteral("10.1.2.3")},
                           {QStringLiteral("qRegion"), QStringLiteral("us-south")},
                           {QStringLiteral("qState"), QStringLiteral("TX")},
                           {QStringLiteral("qPoolType"), QStringLiteral("pool")},
                           {QStringLiteral("qOperatorType"), QStringLiteral("operator")},
                           {QStringLiteral("qSessionId"), QStringLiteral("session")},
                           {QStringLiteral("qHideIp"), QStringLiteral("10.1.***.***")},
                           {QStringLiteral("qIsFromOtherDevice"), true},
                       }));
    }

    // A row without an id, a region or a masked address leaves the line's defaults.
    void catalogueLineKeepsDefaultsForMissingValues()
    {
        LineRow row = fullRow();
        // An id of 0 counts as missing, just as an empty masked address does.
        row.id = 0;
        row.hasRegion = false;
        row.region = QStringLiteral("ignored without hasRegion");
        row.hideIp.clear();
        std::unique_ptr<ProxyServerInfo> line(LineListReply::newLine(row));
        // Only these three fields are checked here; the full comparison is done in catalogueLine.
        const ProxyServerInfo fresh;
        QCOMPARE(line->getId(), fresh.getId());
        QCOMPARE(line->getRegion(), fresh.getRegion());
        QCOMPARE(line->getHideIp(), fresh.getHideIp());
    }

    // An engine-bound line: the message's fields under the line's names, bound here on
    // its port now, with this device's session id.
    void engineBoundLine_data()
    {
        // checkType is written into the message's check_type; bindType is the qBindType the line
        // is expected to derive from it, 0 giving 1 and 3 giving 4 in the rows below.
        QTest::addColumn<int>("checkType");
        QTest::addColumn<int>("bindType");
        QTest::newRow("billed by IP count") << 0 << 1;
        QTest::newRow("billed by traffic") << 3 << 4;
    }

    void engineBoundLine()
    {
        QFETCH(int, checkType);
        QFETCH(int, bindType);
        // The message carries the encrypted server and serial number; the line keeps that
        // encrypted text unchanged in qProxyIp and qSn, while the session id is built from the
        // decrypted "SN-9".
        TextCipher cipher(1700000000123);
        cipher.setKey("TestKey123456");
        const QString sn = QString::fromLatin1(cipher.encrypt("SN-9"));
        const QString server = QString::fromLatin1(cipher.encrypt("gw:9000"));
        const QMap<QString, QString> en{{QStringLiteral("JP"), QStringLiteral("Japan")}};
        const QMap<QString, QString> cn{{QStringLiteral("JP"), QString::fromUtf8("日本")}};
        PortTable ports;
        ports.rebuild(40000, 3, 19000);
        // The context holds only pointers, so these locals must outlive the apply call below.
        QList<QObject *> today;
        LineKeeper keeper;
        EngineBoundLines::Context context;
        context.lists.ports = &ports;
        context.lists.today = &today;
        context.countryNamesEn = &en;
        context.countryNamesCn = &cn;
        context.cipher = &cipher;
        context.uuid = QStringLiteral("UUID-9");
        context.keeper = &keeper;

        // The first arg call fills %1 and %2 with the encrypted texts; the second fills the lowest
        // placeholder left, %3, with the check type.
        const QString element =
            QStringLiteral("{\"country\":\"JP\",\"city\":\"Osaka\",\"postal\":\"530-0001\","
                           "\"isp\":\"ISP Two\",\"iso\":\"JPN\",\"server\":\"%1\",\"sn\":\"%2\","
                           "\"ip\":\"20.3.4.5\",\"server_region\":\"jp-west\",\"state\":\"Kansai\","
                           "\"port\":40001,\"check_type\":%3}")
                .arg(server, sn)
                .arg(checkType);
        // The second element: the line's id is its place in the message.
        const EngineMessage m = EngineMessage::parse(
            QStringLiteral("{\"code\":0,\"data\":[{\"ip\":\"1.1.1.1\",\"port\":40000},%1]}")
                .arg(element));
        // Both elements are kept, the bare first one included, so the full line sits at index 1
        // and gets id 1.
        QCOMPARE(m.lines.size(), 2);
        const qint64 now = 1700000500;
        // The test expects display pings to be drawn from a generator seeded with the last
        // argument, 5, one draw per line in message order.
        const EngineBoundLines::Effects e = EngineBoundLines::apply(context, m.lines, now, 5);
        QCOMPARE(e.added.size(), 2);

        // Hence the first draw is thrown away for the first line, and the second draw is the ping
        // the second line must have.
        std::mt19937 generator(5);
        ProxyServerInfo::displayPing(generator);
        const int secondPing = ProxyServerInfo::displayPing(generator);
        COMPARE_FIELDS(fieldsOf(*e.added.at(1)),
                       freshWith({
                           {QStringLiteral("qId"), 1},
                           {QStringLiteral("qPing"), secondPing},
                           {QStringLiteral("qCountry"), QStringLiteral("JP")},
                           {QStringLiteral("countryEn"), QStringLiteral("Japan")},
                           {QStringLiteral("countryCn"), QString::fromUtf8("日本")},
                           {QStringLiteral("qCity"), QStringLiteral("Osaka")},
                           {QStringLiteral("qZip"), QStringLiteral("530-0001")},
                           {QStringLiteral("qIsp"), QStringLiteral("ISP Two")},
                           {QStringLiteral("qIso"), QStringLiteral("JPN")},
                           {QStringLiteral("qProxyIp"), server},
                           {QStringLiteral("qSn"), sn},
                           {QStringLiteral("qIp"), QStringLiteral("20.3.4.5")},
                           {QStringLiteral("qRegion"), QStringLiteral("jp-west")},
                           {QStringLiteral("qState"), QStringLiteral("Kansai")},
                           {QStringLiteral("qSessionId"), md5Hex("SN-9UUID-9")},
                           {QStringLiteral("qHideIp"), QStringLiteral("20.3.***.***")},
                           {QStringLiteral("qBindPort"), 40001},
                           {QStringLiteral("qBindTime"), int(now)},
                           {QStringLiteral("qOnLine"), true},
                           {QStringLiteral("qIsExpired"), false},
                           {QStringLiteral("qIsFromOtherDevice"), false},
                           {QStringLiteral("qAuthType"), checkType},
                           {QStringLiteral("qBindType"), bindType},
                       }));
    }

    // Without a cipher the engine's line has no session id; without name tables, no
    // country names; an address that cannot be masked, no masked one.
    void engineBoundLineWithoutCipherOrNames()
    {
        // No port table, cipher or name tables are set, and apply must still add the line.
        QList<QObject *> today;
        LineKeeper keeper;
        EngineBoundLines::Context context;
        context.lists.today = &today;
        context.uuid = QStringLiteral("UUID-9");
        context.keeper = &keeper;
        // "::1" has no dotted four-part form to mask, and the element has no server_region, so the
        // region stays empty.
        const EngineMessage m =
            EngineMessage::parse(QStringLiteral("{\"code\":0,\"data\":[{\"country\":\"JP\",\"sn\":"
                                                "\"x\",\"ip\":\"::1\",\"port\":40000}]}"));
        const EngineBoundLines::Effects e = EngineBoundLines::apply(context, m.lines, 1, 5);
        QCOMPARE(e.added.size(), 1);
        const ProxyServerInfo *line = e.added.first();
        QCOMPARE(line->getCountry(), QStringLiteral("JP"));
        QVERIFY(line->getSessionId().isEmpty());
        QVERIFY(line->getCountryEn().isEmpty());
        QVERIFY(line->getCountryCn().isEmpty());
        QVERIFY(line->getHideIp().isEmpty());
        QVERIFY(line->getRegion().isEmpty());
    }
};

// Runs the tests with a QCoreApplication and no GUI; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestLineFields)
#include "tst_linefields.moc"
