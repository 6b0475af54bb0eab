/*
 * Checks the plain data classes that the QML pages read, through Qt's meta-object system and a
 * live QQmlEngine. Each data row gives a class's factory and the exact property and signal lists
 * it must declare. everyPropertyNotifies writes every property and counts every signal, and
 * qmlReadsEveryProperty reads the same values back by name from QML. The remaining tests cover
 * ProxyServerInfo's country signals that have no property, its static maskedIp and displayPing
 * helpers, and whether a line object survives the QML collector after every list has dropped it.
 */
#include <QtTest>

#include <QPointer>
#include <QQmlEngine>

#include <random>

#include "model/noticeinfo.h"
#include "model/partnerinfo.h"
#include "model/phoneinfo.h"
#include "model/portinfo.h"
#include "model/processinfo.h"
#include "model/proxyserverinfo.h"
#include "model/useragentinfo.h"
#include "qmlobject.h"

using Factory = QObject *(*)();
// Lets the function pointer sit in a QTest data column, since QTest::addColumn and QFETCH keep
// their values in QVariants.
Q_DECLARE_METATYPE(Factory)

namespace {

// Each row holds a creator rather than an object, so every test run builds a fresh, parentless
// instance that the caller owns.
template <typename T> QObject *make()
{
    return new T;
}

// The two properties whose signal does not follow the name rule.
QByteArray expectedNotify(const QByteArray &property)
{
    if (property == "qRegion")
        return "proxyServerRegionChanged";
    if (property == "qIsAutoChange")
        return "isAutoChanged";
    // Drops the leading 'q' and lower-cases the next letter: "qProxyIp" becomes "proxyIp" and then
    // "proxyIpChanged".
    QByteArray name = property.mid(1);
    name[0] = char(QChar::toLower(uint(name[0])));
    return name + "Changed";
}

// Initial values other than the type's default.
QVariant expectedInitial(const QByteArray &className, const QMetaProperty &p)
{
    // ProxyServerInfo is the only class that starts with values other than the type defaults: a
    // ping of 20 and online set to true.
    if (className == "ProxyServerInfo" && qstrcmp(p.name(), "qPing") == 0)
        return 20;
    if (className == "ProxyServerInfo" && qstrcmp(p.name(), "qOnLine") == 0)
        return true;
    if (p.userType() == QMetaType::QObjectStar)
        return QVariant::fromValue<QObject *>(nullptr);
    // Builds a default-constructed value of the property's type, such as 0, false or a null
    // QString, which the freshly made object must report.
    return QVariant(p.userType(), nullptr);
}

// A value of the property's type that differs from its initial value on owner; object
// properties point at pointee.
QVariant sampleValue(const QMetaProperty &p, QObject *owner, QObject *pointee)
{
    // An unsupported type gives an invalid QVariant, which everyPropertyNotifies reports by the
    // property's name.
    switch (p.userType()) {
    case QMetaType::Int:
        return 4711;
    case QMetaType::Bool:
        // Negates the value currently on owner, so qOnLine, which starts true, gets false and
        // still changes.
        return !p.read(owner).toBool();
    case QMetaType::QString:
        // Putting the property's name in the string gives every string property a value of its
        // own, e.g. "v-qCity".
        return QStringLiteral("v-") + QLatin1String(p.name());
    case QMetaType::QUrl:
        return QUrl(QStringLiteral("qrc:/images/app.png"));
    case QMetaType::QObjectStar:
        return QVariant::fromValue<QObject *>(pointee);
    default:
        return QVariant();
    }
}

// Starts at propertyOffset, so QObject's inherited objectName is left out and only the class's own
// properties appear, in declaration order.
QList<QByteArray> propertyNames(const QMetaObject *mo)
{
    QList<QByteArray> names;
    for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i)
        names << mo->property(i).name();
    return names;
}

// Only the class's own signals, in declaration order, which is the order the data rows list and
// the spies below follow.
QList<QByteArray> signalNames(const QMetaObject *mo)
{
    QList<QByteArray> names;
    for (int i = mo->methodOffset(); i < mo->methodCount(); ++i)
        if (mo->method(i).methodType() == QMetaMethod::Signal)
            names << mo->method(i).name();
    return names;
}

// Holds lines the way the Controller does and hands them out both ways the QML meets them.
class LineHolder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<QObject *> lines READ lines NOTIFY linesChanged)
public:
    QList<QObject *> lines() const { return m_lines; }
    void setLines(const QList<QObject *> &lines)
    {
        m_lines = lines;
        // Emits on every call, even when the same list is set again.
        emit linesChanged();
    }
    // value(0) gives null on an empty list. A parentless object returned from an invokable would
    // pass to the JavaScript collector unless its ownership is CppOwnership, which
    // everyPropertyNotifies checks.
    Q_INVOKABLE QObject *firstLine() const { return m_lines.value(0); }
signals:
    void linesChanged();

private:
    QList<QObject *> m_lines;
};

} // namespace

// Each slot builds its own objects, so no state is shared between test functions.
class TestDataObjects : public QObject
{
    Q_OBJECT
private slots:
    void everyPropertyNotifies_data();
    void everyPropertyNotifies();
    // Reuses the rows but fetches only the factory column; the property and signal lists go unread
    // there.
    void qmlReadsEveryProperty_data() { everyPropertyNotifies_data(); }
    void qmlReadsEveryProperty();
    void countryNamesAreFieldsWithSignals();
    void maskedIp_data();
    void maskedIp();
    void displayPing();
    void lineOutlivesItsList();
};

// The Part's property and signal lists, in declaration order.
void TestDataObjects::everyPropertyNotifies_data()
{
    QTest::addColumn<Factory>("factory");
    QTest::addColumn<QList<QByteArray>>("properties");
    // Named signalList so that the column's name stays apart from the signalNames helper.
    QTest::addColumn<QList<QByteArray>>("signalList");

    // ProxyServerInfo declares 32 properties and 34 signals, because countryEnChanged and
    // countryCnChanged have no property. Its signal order differs from the property order, e.g.
    // pingChanged comes after countryChanged.
    QTest::newRow("ProxyServerInfo") << Factory(&make<ProxyServerInfo>)
                                     << QList<QByteArray>{"qId",
                                                          "qPing",
                                                          "qProxyIp",
                                                          "qCountry",
                                                          "qCity",
                                                          "qZip",
                                                          "qIsp",
                                                          "qIso",
                                                          "qSn",
                                                          "qIp",
                                                          "qState",
                                                          "qHideIp",
                                                          "qBindTime",
                                                          "qBindPort",
                                                          "qOnLine",
                                                          "qSessionId",
                                                          "qIsExpired",
                                                          "qIsFromOtherDevice",
                                                          "qRegion",
                                                          "qIpType",
                                                          "qExpireTime",
                                                          "qDaysRemaining",
                                                          "qRemainingTimes",
                                                          "qInvalidTime",
                                                          "qBindType",
                                                          "qRemark",
                                                          "qAuthType",
                                                          "qIsHideForAll",
                                                          "qIsFavorite",
                                                          "qIsCheck",
                                                          "qPoolType",
                                                          "qOperatorType"}
                                     << QList<QByteArray>{"idChanged",
                                                          "proxyIpChanged",
                                                          "countryChanged",
                                                          "pingChanged",
                                                          "cityChanged",
                                                          "zipChanged",
                                                          "ispChanged",
                                                          "isoChanged",
                                                          "snChanged",
                                                          "ipChanged",
                                                          "stateChanged",
                                                          "hideIpChanged",
                                                          "bindTimeChanged",
                                                          "bindPortChanged",
                                                          "onLineChanged",
                                                          "sessionIdChanged",
                                                          "isExpiredChanged",
                                                          "isFromOtherDeviceChanged",
                                                          "proxyServerRegionChanged",
                                                          "ipTypeChanged",
                                                          "expireTimeChanged",
                                                          "daysRemainingChanged",
                                                          "remainingTimesChanged",
                                                          "invalidTimeChanged",
                                                          "bindTypeChanged",
                                                          "remarkChanged",
                                                          "countryEnChanged",
                                                          "countryCnChanged",
                                                          "authTypeChanged",
                                                          "isHideForAllChanged",
                                                          "isFavoriteChanged",
                                                          "isCheckChanged",
                                                          "poolTypeChanged",
                                                          "operatorTypeChanged"};
    QTest::newRow("PortInfo") << Factory(&make<PortInfo>)
                              << QList<QByteArray>{"qUsed", "qPort", "qLineInfo"}
                              << QList<QByteArray>{"usedChanged", "portChanged", "lineInfoChanged"};
    // qIsAutoChange is one of the two exceptions in expectedNotify: its signal is isAutoChanged,
    // not isAutoChangeChanged.
    QTest::newRow("PhoneInfo") << Factory(&make<PhoneInfo>)
                               << QList<QByteArray>{"qName",         "qUuid",     "qAuthTime",
                                                    "qIsOnline",     "qPort",     "qNickName",
                                                    "qIsAutoChange", "qLineInfo", "qIsLan",
                                                    "qIsConnected"}
                               << QList<QByteArray>{"nameChanged",     "authTimeChanged",
                                                    "uuidChanged",     "isOnlineChanged",
                                                    "portChanged",     "nickNameChanged",
                                                    "lineInfoChanged", "isAutoChanged",
                                                    "isLanChanged",    "isConnectedChanged"};
    QTest::newRow("ProcessInfo") << Factory(&make<ProcessInfo>)
                                 << QList<QByteArray>{"qName", "qPath", "qParm", "qImage", "qId"}
                                 << QList<QByteArray>{"idChanged", "nameChanged", "pathChanged",
                                                      "imageChanged", "parmChanged"};
    QTest::newRow("NoticeInfo") << Factory(&make<NoticeInfo>)
                                << QList<QByteArray>{"qId",       "qDescribe", "qTitle",
                                                     "qSubtitle", "qTop",      "qIsRead"}
                                << QList<QByteArray>{"idChanged",    "describeChanged",
                                                     "titleChanged", "subtitleChanged",
                                                     "topChanged",   "isReadChanged"};
    QTest::newRow("PartnerInfo") << Factory(&make<PartnerInfo>)
                                 << QList<QByteArray>{"qImagePath", "qJumpUrl"}
                                 << QList<QByteArray>{"imagePathChanged", "jumpUrlChanged"};
    QTest::newRow("UseragentInfo")
        << Factory(&make<UseragentInfo>) << QList<QByteArray>{"qUseragent", "qTag", "qId"}
        << QList<QByteArray>{"idChanged", "tagChanged", "useragentChanged"};
}

// Walks the meta-object: a property without NOTIFY, with a wrongly named signal, or whose
// setter emits nothing, another signal or nothing on an unchanged value fails here.
void TestDataObjects::everyPropertyNotifies()
{
    QFETCH(Factory, factory);
    QFETCH(QList<QByteArray>, properties);
    QFETCH(QList<QByteArray>, signalList);

    QScopedPointer<QObject> o(factory());
    const QMetaObject *mo = o->metaObject();
    // Exact list comparisons, so an added, removed or reordered property or signal fails here
    // before any write.
    QCOMPARE(propertyNames(mo), properties);
    QCOMPARE(signalNames(mo), signalList);
    // Objects handed to QML must stay owned by C++, or the collector could delete a line that C++
    // still lists.
    QCOMPARE(QQmlEngine::objectOwnership(o.data()), QQmlEngine::CppOwnership);
    QVERIFY(!o->parent());

    // One spy per signal of the class, so a write that emits a neighbour's signal shows.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (int i = mo->methodOffset(); i < mo->methodCount(); ++i)
        if (mo->method(i).methodType() == QMetaMethod::Signal)
            spies.push_back(std::make_unique<QSignalSpy>(o.data(), mo->method(i)));

    for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        const QByteArray name = p.name();
        QVERIFY2(p.hasNotifySignal(), name.constData());
        QCOMPARE(p.notifySignal().name(), expectedNotify(name));
        QVERIFY2(p.isWritable(), name.constData());
        // Checks the initial value before any write, so a wrong default is caught.
        QCOMPARE(p.read(o.data()), expectedInitial(mo->className(), p));

        // Passing the object itself as pointee makes an object property such as qLineInfo point
        // back at its owner.
        const QVariant value = sampleValue(p, o.data(), o.data());
        QVERIFY2(value.isValid(), name.constData());
        // Both rounds use the same expectation, exactly one emission of the property's own signal,
        // so a setter that skips emitting when the value is unchanged fails in the second round.
        for (int round = 0; round < 2; ++round) { // the second write keeps the value
            for (auto &spy : spies)
                spy->clear();
            // A failed write or a value that does not read back equal stops the test before the
            // signal counts are checked.
            QVERIFY(p.write(o.data(), value));
            QCOMPARE(p.read(o.data()), value);
            for (std::size_t s = 0; s < spies.size(); ++s) {
                const QByteArray signal = signalList.at(int(s));
                const int expected = signal == p.notifySignal().name() ? 1 : 0;
                // The message names both the property and the signal, e.g. "writing qPing emitted
                // pingChanged 0 time(s)".
                if (spies[s]->count() != expected)
                    QFAIL(qPrintable(QStringLiteral("writing %1 emitted %2 %3 time(s)")
                                         .arg(QLatin1String(name), QLatin1String(signal))
                                         .arg(spies[s]->count())));
            }
        }
    }
}

void TestDataObjects::qmlReadsEveryProperty()
{
    QFETCH(Factory, factory);
    QScopedPointer<QObject> o(factory());
    // Object properties are pointed at this second object, so the QML read can be checked by
    // identity against something other than the owner.
    QScopedPointer<QObject> other(new ProxyServerInfo);
    const QMetaObject *mo = o->metaObject();
    for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        // The write's result is not checked here; everyPropertyNotifies already checks it for the
        // same rows.
        p.write(o.data(), sampleValue(p, o.data(), other.data()));
    }

    QQmlEngine engine;
    // The reader looks each property up by its string name, as a QML binding would.
    const char *source = "import QtQml 2.15\n"
                         "QtObject {\n"
                         "  property QtObject item\n"
                         "  function read(name) { return item[name] }\n"
                         "}\n";
    QString error;
    QScopedPointer<QObject> reader(createQmlObject(engine, source, &error));
    // A null reader fails the test, with the engine's error text as the message.
    QVERIFY2(reader, qPrintable(error));
    reader->setProperty("item", QVariant::fromValue(o.data()));

    for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        QVariant seen;
        QVERIFY(QMetaObject::invokeMethod(reader.data(), "read", Q_RETURN_ARG(QVariant, seen),
                                          Q_ARG(QVariant, QString::fromLatin1(p.name()))));
        const QVariant expected = p.read(o.data());
        // Object properties are compared by pointer against other, and URLs after converting both
        // sides to QUrl. Every other value must equal the C++ read as a QVariant.
        if (p.userType() == QMetaType::QObjectStar)
            QCOMPARE(seen.value<QObject *>(), other.data());
        else if (p.userType() == QMetaType::QUrl)
            QCOMPARE(seen.toUrl(), expected.toUrl());
        else
            QVERIFY2(seen == expected, p.name());
    }
}

void TestDataObjects::countryNamesAreFieldsWithSignals()
{
    ProxyServerInfo line;
    // countryEn and countryCn have getters, setters and signals but are not properties, so the
    // per-property loops never reach them. That is why the signal list is two longer than the
    // property list.
    QCOMPARE(line.metaObject()->indexOfProperty("countryEn"), -1);
    QCOMPARE(line.metaObject()->indexOfProperty("countryCn"), -1);
    QSignalSpy en(&line, &ProxyServerInfo::countryEnChanged);
    QSignalSpy cn(&line, &ProxyServerInfo::countryCnChanged);
    line.setCountryEn(QStringLiteral("United States"));
    line.setCountryCn(QStringLiteral("美國"));
    QCOMPARE(line.getCountryEn(), QStringLiteral("United States"));
    QCOMPARE(line.getCountryCn(), QStringLiteral("美國"));
    // One emission per set, checked through the signals the property list lacks.
    QCOMPARE(en.count(), 1);
    QCOMPARE(cn.count(), 1);
}

void TestDataObjects::maskedIp_data()
{
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("masked");

    // Only a dotted string of exactly four parts is masked: the first two stay and the last two
    // become "***".
    QTest::newRow("IPv4") << QStringLiteral("10.1.2.3") << QStringLiteral("10.1.***.***");
    QTest::newRow("empty") << QString() << QString();
    // Anything else, IPv6, three or five parts, gives an empty string rather than the input.
    QTest::newRow("IPv6") << QStringLiteral("2001:db8::1") << QString();
    QTest::newRow("loopback IPv6") << QStringLiteral("::1") << QString();
    QTest::newRow("three parts") << QStringLiteral("1.2.3") << QString();
    QTest::newRow("five parts") << QStringLiteral("1.2.3.4.5") << QString();
    // A trailing dot still makes four parts, the last one empty, so it is masked like a full
    // address.
    QTest::newRow("four parts, last empty")
        << QStringLiteral("1.2.3.") << QStringLiteral("1.2.***.***");
}

void TestDataObjects::maskedIp()
{
    QFETCH(QString, ip);
    QFETCH(QString, masked);
    // Static, so no ProxyServerInfo object is needed.
    QCOMPARE(ProxyServerInfo::maskedIp(ip), masked);
}

void TestDataObjects::displayPing()
{
    // The 10000th output of a default-seeded mt19937 is 4123659995 (fixed by the C++
    // standard), so the 10000th ping is 95 on every platform.
    std::mt19937 standard;
    // Skips the first 9999 outputs so that the draw below starts at the 10000th.
    standard.discard(9999);
    QCOMPARE(ProxyServerInfo::displayPing(standard), 95);

    // Values below 20 are raised, so 20 takes a fifth of all draws.
    std::mt19937 gen(1700000000u);
    int raised = 0;
    for (int i = 0; i < 10000; ++i) {
        const int ping = ProxyServerInfo::displayPing(gen);
        // Every draw lies between 20 and 99, including the ones raised to 20.
        QVERIFY(ping >= 20 && ping <= 99);
        raised += ping == 20;
    }
    QVERIFY2(raised > 1800 && raised < 2400, qPrintable(QString::number(raised)));
}

// A delegate that holds a line keeps reading it after the line left every list, and the
// QML collector never deletes a line, even one it got from a single-object getter.
void TestDataObjects::lineOutlivesItsList()
{
    // Made parentless with new and deleted by hand at the end, because neither the list nor the
    // QML engine may delete it.
    auto *line = new ProxyServerInfo;
    line->setIp(QStringLiteral("10.1.2.3"));
    // The QPointer turns null if anything deletes the line, which is how a deletion by the
    // collector would show.
    QPointer<ProxyServerInfo> watch(line);
    LineHolder holder;
    holder.setLines({line});

    QQmlEngine engine;
    const char *source =
        "import QtQml 2.15\n"
        "QtObject {\n"
        "  property QtObject holder\n"
        "  property var fromList\n"
        "  property var fromGetter\n"
        "  function hold() { fromList = holder.lines[0]; fromGetter = holder.firstLine() }\n"
        "  function drop() { fromList = null; fromGetter = null }\n"
        "  function read() { return fromList.qIp + ' ' + fromGetter.qIp }\n"
        "}\n";
    QString error;
    QScopedPointer<QObject> view(createQmlObject(engine, source, &error));
    QVERIFY2(view, qPrintable(error));
    view->setProperty("holder", QVariant::fromValue<QObject *>(&holder));
    QVERIFY(QMetaObject::invokeMethod(view.data(), "hold"));

    // After this the line sits in no list; only the two QML properties still reach it.
    holder.setLines({});
    auto collect = [&engine] {
        engine.collectGarbage();
        // Flushes deferred deletes, so an object queued for deletion with deleteLater is actually
        // gone before watch is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    collect();
    QVERIFY(watch);
    QVariant seen;
    QVERIFY(QMetaObject::invokeMethod(view.data(), "read", Q_RETURN_ARG(QVariant, seen)));
    // Both references still read the address after the list let go, so the line was not deleted
    // while QML held it.
    QCOMPARE(seen.toString(), QStringLiteral("10.1.2.3 10.1.2.3"));

    // With no JavaScript reference left, a second collection must still leave the line alive and
    // its value unchanged.
    QVERIFY(QMetaObject::invokeMethod(view.data(), "drop"));
    collect();
    QVERIFY(watch);
    QCOMPARE(watch->getIp(), QStringLiteral("10.1.2.3"));
    delete line;
}

// Runs under a QCoreApplication; the QML engine here needs no GUI.
QTEST_GUILESS_MAIN(TestDataObjects)
#include "tst_dataobjects.moc"
