// The per-user list files and the ISP cache as the QML reaches them: the Controller's
// invokable readers and writers, called by name, over a real configuration folder.
#include <QtTest>

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>

#include <memory>

#include "core/controller.h"
#include "model/userinfo.h"
#include "testenv.h"

namespace {

const QString kUser = QStringLiteral("carol@example.org");

std::unique_ptr<Controller> makeController(const TestEnv &env)
{
    return std::make_unique<Controller>(env.appEnvironment());
}

// An invokable of the Controller that returns bool, by name, with at most one text.
bool invokeBool(Controller &c, const QByteArray &name, const QString &argument, bool *result)
{
    if (argument.isNull())
        return QMetaObject::invokeMethod(&c, name.constData(), Q_RETURN_ARG(bool, *result));
    return QMetaObject::invokeMethod(&c, name.constData(), Q_RETURN_ARG(bool, *result),
                                     Q_ARG(QString, argument));
}

} // namespace

class TestControllerListFiles : public QObject
{
    Q_OBJECT

private slots:
    void init() { UserInfo::getInstance()->setUserName(kUser); }
    void cleanup() { UserInfo::getInstance()->setUserName(QString()); }

    // A reader reports a missing file, its writer writes the user's file, and the reader
    // then opens it.
    void readerAndWriterByName_data()
    {
        QTest::addColumn<QByteArray>("reader");
        QTest::addColumn<QString>("readerArgument");
        QTest::addColumn<QByteArray>("writer");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("today") << QByteArray("readTodayListInfo")
                               << kUser + QStringLiteral("_todayList.json")
                               << QByteArray("saveTodayList") << QStringLiteral("_todayList.json");
        QTest::newRow("static") << QByteArray("readStaticList") << QString()
                                << QByteArray("saveStaticList")
                                << QStringLiteral("_staticList.json");
        QTest::newRow("rotation history")
            << QByteArray("readAutoProxyList") << QString() << QByteArray("saveAutoProxyList")
            << QStringLiteral("_autoProxyList.json");
        // The phone list is written only after it was read for the user, also when the
        // read found no file.
        QTest::newRow("phones") << QByteArray("readPhoneInfoList") << QString()
                                << QByteArray("savePhoneInfoList")
                                << QStringLiteral("_phoneInfoList.json");
    }
    void readerAndWriterByName()
    {
        QFETCH(QByteArray, reader);
        QFETCH(QString, readerArgument);
        QFETCH(QByteArray, writer);
        QFETCH(QString, suffix);
        TestEnv env;
        auto c = makeController(env);
        const QString path = c->getConfigDir() + QLatin1Char('/') + kUser + suffix;
        QVERIFY(!QFile::exists(path));

        bool read = true;
        QVERIFY(invokeBool(*c, reader, readerArgument, &read));
        QVERIFY(!read);
        bool written = false;
        QVERIFY(invokeBool(*c, writer, QString(), &written));
        QVERIFY(written);
        QVERIFY(QFile::exists(path));
        QVERIFY(invokeBool(*c, reader, readerArgument, &read));
        QVERIFY(read);
    }

    // The read notice ids go to "_notice.json" and come back from it.
    void readNoticeIdsByName()
    {
        TestEnv env;
        auto c = makeController(env);
        bool read = true;
        QVERIFY(
            QMetaObject::invokeMethod(c.get(), "readReadNoticeFromFile", Q_RETURN_ARG(bool, read)));
        QVERIFY(!read);
        c->setReadNoticeId(QStringLiteral("7,9"));
        QVERIFY(QMetaObject::invokeMethod(c.get(), "saveReadNoticeToFile"));
        c->setReadNoticeId(QString());
        QVERIFY(
            QMetaObject::invokeMethod(c.get(), "readReadNoticeFromFile", Q_RETURN_ARG(bool, read)));
        QVERIFY(read);
        QCOMPARE(c->getReadNoticeId(), QStringLiteral("7,9"));
    }

    // The ISP cache read on the GUI thread applies the cached reply of an earlier run as
    // the start-up's worker read does; without a cache nothing is announced.
    void ispCacheByName()
    {
        TestEnv env;
        bool read = true;
        {
            auto c = makeController(env);
            QSignalSpy asn(c.get(), &Controller::getAsnListStatus);
            QVERIFY(QMetaObject::invokeMethod(c.get(), "readASNInfoV3", Q_RETURN_ARG(bool, read)));
            QVERIFY(!read);
            QCOMPARE(asn.count(), 0);
            // A reply from the network writes the cache.
            const QJsonArray names{QJsonObject{{QStringLiteral("isp"), QStringLiteral("NTT")}}};
            c->dealGetAsnList(
                QJsonObject{{QStringLiteral("code"), 0},
                            {QStringLiteral("msg"), QStringLiteral("m")},
                            {QStringLiteral("data"), QJsonObject{{QStringLiteral("JP"), names}}}},
                false);
        }
        auto c = makeController(env);
        QSignalSpy asn(c.get(), &Controller::getAsnListStatus);
        QVERIFY(QMetaObject::invokeMethod(c.get(), "readASNInfoV3", Q_RETURN_ARG(bool, read)));
        QVERIFY(read);
        QCOMPARE(asn.count(), 1);
        QCOMPARE(asn.first().first().toBool(), true);
        QCOMPARE(c->searchIspListV2(QStringLiteral("JP"), QString()),
                 QStringList{QStringLiteral("NTT")});
    }
};

QTEST_GUILESS_MAIN(TestControllerListFiles)
#include "tst_controller_listfiles.moc"
