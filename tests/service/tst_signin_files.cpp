// Sign-in with the program's own list files against the stand-in backend.
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>

#include "logcapture.h"
#include "signinfixture.h"
#include "storage/savefile.h"
#include "storage/textcipher.h"

class TestSignInFiles : public QObject
{
    Q_OBJECT

private slots:
    void signInReadsTheUsersFiles();
    void exitWithoutSignInKeepsThePhoneFile();
};

namespace {

void writeToken(const QString &path, const QJsonValue &json)
{
    TextCipher cipher;
    cipher.setKey(Deployment::defaults().cipherKey.toLatin1());
    const QByteArray text = json.isArray()
                                ? QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact)
                                : QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact);
    QVERIFY(SaveFile::write(path, cipher.encrypt(text)));
}

QJsonObject freshLine(const QString &ip, int port)
{
    return QJsonObject{
        {QStringLiteral("ip"), ip},
        {QStringLiteral("bindPort"), port},
        {QStringLiteral("bindTime"), double(QDateTime::currentSecsSinceEpoch() - 60)},
        {QStringLiteral("authType"), 0},
        {QStringLiteral("onLine"), true}};
}

} // namespace

// With the user's files present, a sign-in reads them in order and the counters follow;
// a second sign-in empties the today list before it reads again.
void TestSignInFiles::signInReadsTheUsersFiles()
{
    SignInFixture f(true);
    QVERIFY(f.ok);
    const QString dir = f.c->getConfigDir();
    const QString user = f.account->userName;
    const int start = f.c->getStartPort();
    writeToken(dir + QLatin1Char('/') + user + QStringLiteral("_todayList.json"),
               QJsonArray{freshLine(QStringLiteral("10.5.0.1"), start),
                          freshLine(QStringLiteral("10.5.0.2"), start + 1)});
    writeToken(dir + QLatin1Char('/') + user + QStringLiteral("_autoProxyList.json"),
               QJsonArray{freshLine(QStringLiteral("10.5.0.3"), 0)});
    writeToken(dir + QLatin1Char('/') + user + QStringLiteral("_phoneInfoList.json"),
               QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("phone")},
                                      {QStringLiteral("uuid"), QStringLiteral("phone-uuid")}}});
    writeToken(dir + QLatin1Char('/') + user + QStringLiteral("_proxyIpCooling.json"),
               QJsonArray{QJsonObject{
                   {QStringLiteral("ip"), QStringLiteral("10.5.0.9")},
                   {QStringLiteral("bindTime"), double(QDateTime::currentSecsSinceEpoch())}}});
    QVERIFY(SaveFile::write(dir + QLatin1Char('/') + user + QStringLiteral("_notice.json"),
                            R"({"readNoticeId":"3;4;"})"));
    LogCapture log;
    QSignalSpy spy(f.c.get(), &Controller::loginStatus);
    f.c->login(user, f.account->password);
    QCOMPARE(onlySignal(spy).value(0).toBool(), true);

    QCOMPARE(f.c->getProxyTodayServerInfoList().size(), 2);
    QCOMPARE(f.c->getQTotalBindPort(), 2);
    QCOMPARE(f.c->getProxyServerInfoListAutoHistory().size(), 1);
    QCOMPARE(f.c->getPhoneInfoList().size(), 1);
    QCOMPARE(f.c->getProxyIpCoolingList().size(), 1);
    QCOMPARE(f.c->getReadNoticeId(), QStringLiteral("3;4;"));
    // The files in the order of the sign-in.
    const QStringList order{QStringLiteral("readProgramList:"),
                            QStringLiteral("proxyTodayServerInfoList size="),
                            QStringLiteral("data:"),
                            QStringLiteral("proxyIpCoolingList size:"),
                            QStringLiteral("proxyServerInfoListAutoHistory size="),
                            QStringLiteral("device port:")};
    const QStringList messages = log.messages();
    int at = -1;
    for (const QString &mark : order) {
        int found = -1;
        for (int i = at + 1; i < messages.size() && found < 0; ++i) {
            if (messages.at(i).contains(mark))
                found = i;
        }
        QVERIFY2(found > at, qPrintable(mark));
        at = found;
    }

    f.settleQuiet();
    QSignalSpy out(f.c.get(), &Controller::loginOutStatus);
    f.c->loginOut();
    QVERIFY(waitFor(out));
    spy.clear();
    f.c->login(user, f.account->password);
    QCOMPARE(onlySignal(spy).value(0).toBool(), true);
    QCOMPARE(f.c->getProxyTodayServerInfoList().size(), 2);
    QCOMPARE(f.c->getPhoneInfoList().size(), 1);
}

void TestSignInFiles::exitWithoutSignInKeepsThePhoneFile()
{
    SignInFixture f(true);
    QVERIFY(f.ok);
    const QString path = f.c->getConfigDir() + QStringLiteral("/_phoneInfoList.json");
    QVERIFY(SaveFile::write(path, "stored phones"));
    f.c->savePhoneInfoList();
    QCOMPARE(SaveFile::read(path, 100), QByteArray("stored phones"));
}

QTEST_MAIN(TestSignInFiles)
#include "tst_signin_files.moc"
