// Sign-in with the program's own list files against the stand-in backend.
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <ctime>

#include "logcapture.h"
#include "signinfixture.h"
#include "storage/listfilestore.h"
#include "storage/savefile.h"
#include "storage/textcipher.h"
#include "testtime.h"

class TestSignInFiles : public QObject
{
    Q_OBJECT

private slots:
    void signInReadsTheUsersFiles();
    void listsAtTheirLimitsKeepTheWindowAnswering();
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

namespace {

// A token file of as many copies of `record(i)` as fit under `limit`, with the JSON array
// compact as the client writes it; returns how many records it holds.
int writeAtLimit(const QString &path, qint64 limit, const std::function<QByteArray(int)> &record)
{
    TextCipher cipher;
    cipher.setKey(Deployment::defaults().cipherKey.toLatin1());
    QByteArray sample = "[" + record(0) + "]";
    const double growth = double(cipher.encrypt(sample).size()) / sample.size();
    int count = int((double(limit) / growth - 2) / (record(0).size() + 1));
    for (;;) {
        QByteArray text("[");
        text.reserve(int(double(limit) / growth) + 1024);
        for (int i = 0; i < count; ++i) {
            if (i)
                text += ',';
            text += record(i);
        }
        text += ']';
        const QByteArray token = cipher.encrypt(text);
        if (token.size() <= limit) {
            if (!SaveFile::write(path, token))
                return -1;
            return count;
        }
        count -= qMax(1, count / 200);
    }
}

QByteArray lineRecord(int i, qint64 bindTime, const char *extra)
{
    return "{\"authType\":0,\"bindPort\":0,\"bindTime\":" + QByteArray::number(bindTime) +
           ",\"city\":\"Dallas\",\"country\":\"US\"," + extra + "\"id\":" + QByteArray::number(i) +
           ",\"ip\":\"10." + QByteArray::number(i / 65536) + '.' +
           QByteArray::number((i / 256) % 256) + '.' + QByteArray::number(i % 256) +
           "\",\"isp\":\"Example Broadband\",\"onLine\":true,\"postal\":\"75001\","
           "\"server\":\"Z3cuZXhhbXBsZS5uZXQ6NzAwMHNlcnZlcnRva2VuMDEyMzQ1Njc4OWFiY2RlZg==\","
           "\"sessionId\":\"0123456789abcdef0123456789abcdef\","
           "\"sn\":\"c24tMDAwMDEyMzQ1Njc4OWFiY2RlZjAxMjM0NTY3ODlhYmNkZWYwMTIzNDU2Nzg5\","
           "\"state\":\"Texas\"}";
}

// CPU time of the calling thread, in milliseconds.
double threadCpuMs()
{
    timespec t = {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000 + double(t.tv_nsec) / 1e6;
}

// The floor of the GUI thread's work on this machine as it is now: the thread's CPU time
// to parse 256 KiB of line records with Qt's JSON reader into variants. A loaded machine
// stretches CPU time too (shared caches, a shared core), and it stretches this the same
// way as the sign-in's work, so a bound in floors holds where one in milliseconds does
// not. A floor is 10-12 ms of a sanitized build on a quiet machine.
double parseFloorMs(qint64 now)
{
    QByteArray list = "[";
    for (int i = 0; list.size() < 256 * 1024; ++i) {
        if (i > 0)
            list += ',';
        list += lineRecord(i, now, "");
    }
    list += ']';
    const double start = threadCpuMs();
    const QVariant parsed = QJsonDocument::fromJson(list).toVariant();
    const double spent = threadCpuMs() - start;
    return parsed.toList().isEmpty() ? -1 : spent;
}

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

} // namespace

// Every list of the sign-in at the most its file may hold: the files are read and parsed
// off the GUI thread, and the GUI thread never works for the sign-in longer than ten
// floors (about the parse of the largest list it may still parse itself, 2 MiB, and about
// 100 ms on a quiet machine) without going back to its event loop meanwhile.
void TestSignInFiles::listsAtTheirLimitsKeepTheWindowAnswering()
{
    SignInFixture f(true);
    QVERIFY(f.ok);
    const QString dir = f.c->getConfigDir() + QLatin1Char('/') + f.account->userName;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const int today =
        writeAtLimit(dir + QStringLiteral("_todayList.json"), ListFileStore::kLineListLimit,
                     [now](int i) { return lineRecord(i, now - 60, ""); });
    const int statics = writeAtLimit(
        dir + QStringLiteral("_staticList.json"), ListFileStore::kLineListLimit, [now](int i) {
            return lineRecord(
                i, now - 60,
                QByteArray("\"expire_time\":" + QByteArray::number(now + 86400) + ",").constData());
        });
    const int history =
        writeAtLimit(dir + QStringLiteral("_autoProxyList.json"), ListFileStore::kLineListLimit,
                     [now](int i) { return lineRecord(i, now - 60, ""); });
    const int cooling = writeAtLimit(dir + QStringLiteral("_proxyIpCooling.json"),
                                     ListFileStore::kCoolingListLimit, [now](int i) {
                                         return "{\"bindTime\":" + QByteArray::number(now) +
                                                ",\"ip\":\"10.9." + QByteArray::number(i / 256) +
                                                '.' + QByteArray::number(i % 256) + "\"}";
                                     });
    const int programs = writeAtLimit(
        dir + QStringLiteral("_progameList.json"), ListFileStore::kSmallListLimit, [](int i) {
            return "{\"id\":" + QByteArray::number(i) + ",\"image\":\"\",\"name\":\"tool" +
                   QByteArray::number(i) + "\",\"parm\":\"\",\"path\":\"/usr/bin/tool" +
                   QByteArray::number(i) + "\"}";
        });
    const int phones = writeAtLimit(
        dir + QStringLiteral("_phoneInfoList.json"), ListFileStore::kSmallListLimit, [](int i) {
            return "{\"auth_time\":1,\"isAutoChange\":false,\"name\":\"phone" +
                   QByteArray::number(i) + "\",\"nickName\":\"n\",\"port\":0,\"uuid\":\"u" +
                   QByteArray::number(i) + "\"}";
        });
    QByteArray readIds;
    while (readIds.size() < SaveFile::kFileReadLimit - 64)
        readIds += QByteArray::number(readIds.size()) + ';';
    QVERIFY(SaveFile::write(dir + QStringLiteral("_notice.json"),
                            "{\"readNoticeId\":\"" + readIds + "\"}"));
    for (int n : {today, statics, history, cooling, programs, phones})
        QVERIFY(n > 0);

    // The work of the GUI thread between two ticks of a 10 ms timer, from the sign-in to
    // its answer: the thread's own CPU time, which the other programs of a loaded machine
    // stretch less than the time on the clock, and which is compared with floors measured
    // around the sign-in in this process.
    const auto threadMs = [] { return qint64(threadCpuMs()); };
    QVector<double> floors;
    for (int i = 0; i < 5; ++i)
        floors << parseFloorMs(now);
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    qint64 longestOnTheClock = 0;
    qint64 lastOnTheClock = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 at = threadMs();
        longest = qMax(longest, at - last);
        last = at;
        longestOnTheClock = qMax(longestOnTheClock, clock.elapsed() - lastOnTheClock);
        lastOnTheClock = clock.elapsed();
    });
    QSignalSpy spy(f.c.get(), &Controller::loginStatus);
    clock.start();
    last = threadMs();
    tick.start(10);
    f.c->login(f.account->userName, f.account->password);
    QVERIFY2(spy.wait(TestTime::ms(60000)), "the sign-in with every list at its limit");
    longest = qMax(longest, threadMs() - last);
    tick.stop();
    QCOMPARE(spy.first().value(0).toBool(), true);
    for (int i = 0; i < 5; ++i)
        floors << parseFloorMs(now);
    const double floorMs = median(floors);
    QVERIFY2(floorMs > 0, "the floor's parse gave no list");
    qInfo("sign-in with every list at its limit: %lld ms; the longest work between two "
          "turns of the event loop %lld ms (%lld ms on the clock), %.2f floors of %.1f ms",
          clock.elapsed(), longest, longestOnTheClock, double(longest) / floorMs, floorMs);

    QCOMPARE(f.c->getProxyServerInfoListAutoHistory().size(), history);
    QCOMPARE(f.c->getProxyIpCoolingList().size(), cooling);
    QCOMPARE(f.c->getPhoneInfoList().size(), phones);
    QCOMPARE(f.c->getReadNoticeId(), QString::fromLatin1(readIds));
    QVERIFY(f.c->getProxyTodayServerInfoList().size() >= today);
    QVERIFY2(double(longest) < 10 * floorMs,
             qPrintable(QStringLiteral("the GUI thread worked %1 ms at once, %2 floors of %3 ms")
                            .arg(longest)
                            .arg(double(longest) / floorMs, 0, 'f', 2)
                            .arg(floorMs, 0, 'f', 1)));
    QCOMPARE(f.c->getProgramNameList().size(), programs);
    // The static list of the file is replaced by the stand-in's static reply.
    Q_UNUSED(statics)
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
