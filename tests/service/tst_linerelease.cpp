// When the client gives line objects back: a line leaves every holder, lives through one
// more reply (a view may still show it) and is deleted after the next one. Checked
// through the Controller, for the catalogue's lines and for the lines the engine bound.
#include <QtTest>

#include <memory>

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlError>

#include "binding/porttable.h"
#include "core/controller.h"
#include "faketransport.h"
#include "model/phoneinfo.h"
#include "model/portinfo.h"
#include "model/proxyserverinfo.h"
#include "model/userinfo.h"
#include "qmlobject.h"
#include "recordingparts.h"
#include "service/heldlines.h"
#include "testenv.h"

namespace {

AppEnvironment environmentOf(const TestEnv &env)
{
    AppEnvironment app = env.appEnvironment();
    app.deployment.localIp = QStringLiteral("127.0.0.1");
    return app;
}

// Lets the event loop's deferred deletes happen now (posted outside any loop here, so
// asked for by type).
void runDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct Fixture
{
    TestEnv env;
    RecordingParts parts;
    FakeTransport transport;
    std::unique_ptr<Controller> c;

    Fixture()
    {
        ControllerParts p = parts.parts();
        p.transport = &transport;
        c = std::make_unique<Controller>(environmentOf(env), p);
        c->createPortInfoList();
        // A rotation reply answers a running rotation.
        c->setIsStartProgramAutoProxy(true);
    }

    QJsonObject reply(const QStringList &ips, int code = 0) const
    {
        QJsonArray rows;
        for (const QString &ip : ips)
            rows.append(
                QJsonObject{{QStringLiteral("country"), QStringLiteral("US")},
                            {QStringLiteral("ip"), ip},
                            {QStringLiteral("sn"),
                             QString::fromLatin1(c->getTextCipher().encrypt(ip.toUtf8()))}});
        return QJsonObject{{QStringLiteral("code"), code},
                           {QStringLiteral("msg"), code ? QStringLiteral("no") : QString()},
                           {QStringLiteral("data"), rows}};
    }
    // A line-list request and its reply, as the page and the catalogue host make them.
    void refresh(const QStringList &ips, bool append = false, bool batch = false,
                 const QString &tag = QStringLiteral("all"), int code = 0)
    {
        if (tag == QLatin1String("all"))
            c->getLineList({}, {}, {}, {}, {}, {}, {}, ips.size(), append, batch);
        c->dealProxyServerInfoV2(reply(ips, code), tag);
        runDeferredDeletes();
    }
    QObject *firstLine() const { return c->getProxyServerInfo().value(0); }

    // The engine reports lines it bound itself on these ports.
    void engineBinds(const QList<QPair<int, QString>> &portsAndIps)
    {
        QJsonArray lines;
        for (const auto &p : portsAndIps)
            lines.append(QJsonObject{{QStringLiteral("country"), QStringLiteral("US")},
                                     {QStringLiteral("ip"), p.second},
                                     {QStringLiteral("port"), p.first},
                                     {QStringLiteral("check_type"), 0}});
        c->dealMsgFromLocalUDP(QString::fromUtf8(
            QJsonDocument(QJsonObject{{QStringLiteral("code"), 0}, {QStringLiteral("data"), lines}})
                .toJson(QJsonDocument::Compact)));
        runDeferredDeletes();
    }
};

} // namespace

class TestLineRelease : public QObject
{
    Q_OBJECT

private slots:
    void init() { UserInfo::getInstance()->setIpNums(1000); }

    // A line of the first reply, held (or not) while two more replies come: it always
    // lives through the second, and only a holder keeps it past the third.
    void catalogueLineLeavesOneReplyLate_data()
    {
        QTest::addColumn<QString>("firstTag");
        QTest::addColumn<QString>("holder");
        QTest::addColumn<bool>("laterAppend");
        QTest::addColumn<bool>("laterBatch");
        QTest::addColumn<int>("thirdCode");
        QTest::addColumn<bool>("aliveAfterThird");

        const QString all = QStringLiteral("all");
        QTest::newRow("left the line list") << all << QString() << false << false << 0 << false;
        QTest::newRow("appended pages keep it") << all << QString() << true << false << 0 << true;
        QTest::newRow("batch replies keep the line list")
            << all << QString() << false << true << 0 << true;
        QTest::newRow("a failed reply ends no generation")
            << all << QString() << false << false << 1 << true;
        QTest::newRow("today list")
            << all << QStringLiteral("today") << false << false << 0 << true;
        QTest::newRow("favourites")
            << all << QStringLiteral("favourite") << false << false << 0 << true;
        QTest::newRow("extraction list")
            << all << QStringLiteral("extraction") << false << false << 0 << true;
        QTest::newRow("port entry only")
            << all << QStringLiteral("port") << false << false << 0 << true;
        QTest::newRow("phone") << all << QStringLiteral("phone") << false << false << 0 << true;
        QTest::newRow("rotation line")
            << QStringLiteral("auto") << QString() << false << false << 0 << true;
    }
    void catalogueLineLeavesOneReplyLate()
    {
        QFETCH(QString, firstTag);
        QFETCH(QString, holder);
        QFETCH(bool, laterAppend);
        QFETCH(bool, laterBatch);
        QFETCH(int, thirdCode);
        QFETCH(bool, aliveAfterThird);

        Fixture f;
        f.refresh({QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2")}, false, false, firstTag);
        QPointer<QObject> line = firstTag == QLatin1String("auto")
                                     ? static_cast<QObject *>(f.c->getAutoProxyLine())
                                     : f.firstLine();
        QVERIFY(line);
        const QString ip = line->property("qIp").toString();
        PhoneInfo phone;
        if (holder == QLatin1String("today")) {
            f.c->setProxyTodayServerInfoList({line});
        } else if (holder == QLatin1String("favourite")) {
            f.c->setFavoriteProxyServerInfoList({line});
        } else if (holder == QLatin1String("extraction")) {
            f.c->setProxyServerInfoListForApi({line});
        } else if (holder == QLatin1String("port")) {
            // A bind links it to a port entry and puts it in the today list; a today reply
            // that no longer lists it leaves the entry as its only holder.
            f.c->dealAllAndTodayProxyList(QStringLiteral("10.0.0.1"), f.c->getStartPort(), true,
                                          true);
            QCOMPARE(f.c->getPortTable().entry(f.c->getStartPort())->getLineInfo(), line.data());
            f.c->setProxyTodayServerInfoList({});
        } else if (holder == QLatin1String("phone")) {
            phone.setLineInfo(line);
            f.c->setPhoneInfoList({&phone});
        }

        f.refresh({QStringLiteral("10.0.1.1")}, laterAppend, laterBatch);
        QVERIFY2(line, "deleted by the reply after it left");
        QCOMPARE(line->property("qIp").toString(), ip);
        f.refresh({QStringLiteral("10.0.2.1")}, laterAppend, laterBatch, QStringLiteral("all"),
                  thirdCode);
        QCOMPARE(!line.isNull(), aliveAfterThird);
        f.c->setPhoneInfoList({});
    }

    // The held set finds every line added (however often, in whatever order) and no other,
    // from an empty set to one far larger than its first table guess.
    void heldLinesFindExactlyTheAdded_data()
    {
        QTest::addColumn<int>("held");
        QTest::addColumn<int>("copies");
        QTest::newRow("none") << 0 << 1;
        QTest::newRow("one") << 1 << 1;
        QTest::newRow("one added twice") << 1 << 2;
        QTest::newRow("two lists of the same lines") << 3000 << 2;
        QTest::newRow("a power of two") << 4096 << 1;
    }
    void heldLinesFindExactlyTheAdded()
    {
        QFETCH(int, held);
        QFETCH(int, copies);
        // Neighbouring objects of one block: addresses as alike as the heap makes them.
        const int count = 2 * held + 2;
        std::unique_ptr<QObject[]> objects(new QObject[size_t(count)]);
        HeldLines set;
        QList<QObject *> list;
        for (int i = 0; i < held; ++i)
            list.append(&objects[2 * i]);
        for (int c = 0; c < copies; ++c)
            set.add(list);
        set.add(nullptr);
        QVERIFY(!set.contains(nullptr));
        for (int i = 0; i < count; ++i)
            QCOMPARE(set.contains(&objects[i]), i % 2 == 0 && i < 2 * held);
        // Added after a lookup: found as well.
        set.add(&objects[count - 1]);
        QVERIFY(set.contains(&objects[count - 1]));
        QCOMPARE(set.contains(&objects[0]), held > 0);
    }

    // A line held again after it left starts over: it needs two more replies unheld.
    void heldAgainStartsOver()
    {
        Fixture f;
        f.refresh({QStringLiteral("10.0.0.1")});
        QPointer<QObject> line = f.firstLine();
        f.refresh({QStringLiteral("10.0.1.1")}); // left
        f.c->setFavoriteProxyServerInfoList({line});
        f.refresh({QStringLiteral("10.0.2.1")}); // held again
        f.c->setFavoriteProxyServerInfoList({});
        f.refresh({QStringLiteral("10.0.3.1")}); // left again
        QVERIFY(line);
        f.refresh({QStringLiteral("10.0.4.1")});
        QVERIFY(!line);
    }

    // The lines the engine bound leave one message late as well: the engine binding a
    // port again takes its entry from the line that had it.
    void engineLinesLeaveOneMessageLate()
    {
        Fixture f;
        const int port = f.c->getStartPort();
        f.engineBinds({{port, QStringLiteral("5.5.5.1")}});
        QPointer<ProxyServerInfo> first =
            qobject_cast<ProxyServerInfo *>(f.c->getPortTable().entry(port)->getLineInfo());
        QVERIFY(first);
        // A today reply and the extraction link's end no longer list it.
        f.c->setProxyTodayServerInfoList({});
        f.c->setProxyServerInfoListForApi({});

        f.engineBinds({{port, QStringLiteral("5.5.5.2")}});
        QVERIFY2(first, "deleted by the message after it left");
        QCOMPARE(first->getBindPort(), 0);
        QPointer<QObject> second = f.c->getPortTable().entry(port)->getLineInfo();
        f.engineBinds({{port + 1, QStringLiteral("5.5.5.3")}});
        QVERIFY(!first);
        QVERIFY(second); // still listed and on its port
        QCOMPARE(f.c->getProxyTodayServerInfoList().size(), 2);
    }

    // A script of the window that kept a line of the previous reply reads it as it was;
    // one reply later the line is gone and the script sees null, not freed memory.
    void qmlReadsALineOfThePreviousReply()
    {
        Fixture f;
        QQmlEngine engine;
        engine.setOutputWarningsToStandardError(false);
        QStringList warnings;
        connect(&engine, &QQmlEngine::warnings, this, [&warnings](const QList<QQmlError> &list) {
            for (const QQmlError &e : list)
                warnings.append(e.toString());
        });
        const char *source = "import QtQml 2.15\n"
                             "QtObject {\n"
                             "  property QtObject controller\n"
                             "  property var kept\n"
                             "  function keep() { kept = controller.getProxyServerInfo()[0] }\n"
                             "  function read() {\n"
                             "    return kept === null ? 'gone' : kept.qIp + ' ' + kept.qHideIp\n"
                             "  }\n"
                             "}\n";
        QString error;
        QScopedPointer<QObject> view(createQmlObject(engine, source, &error));
        QVERIFY2(view, qPrintable(error));
        view->setProperty("controller", QVariant::fromValue<QObject *>(f.c.get()));

        f.refresh({QStringLiteral("10.1.2.3")});
        QVERIFY(QMetaObject::invokeMethod(view.data(), "keep"));
        f.refresh({QStringLiteral("10.9.9.9")});
        QVariant text;
        QVERIFY(QMetaObject::invokeMethod(view.data(), "read", Q_RETURN_ARG(QVariant, text)));
        QCOMPARE(text.toString(), QStringLiteral("10.1.2.3 10.1.***.***"));

        f.refresh({QStringLiteral("10.8.8.8")});
        QVERIFY(QMetaObject::invokeMethod(view.data(), "read", Q_RETURN_ARG(QVariant, text)));
        QCOMPARE(text.toString(), QStringLiteral("gone"));
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestLineRelease)
#include "tst_linerelease.moc"
