#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>

#include <limits>

#include "platform/urlopener.h"
#include "service/accountforms.h"
#include "service/accountreplies.h"
#include "service/googleloginpoll.h"
#include "service/signinreply.h"
#include "storage/userfilename.h"

namespace {

// JSON written with single quotes, which keeps the tables readable.
QJsonObject json(const char *text)
{
    // Every single quote becomes a double quote before parsing, so no table value can hold an
    // apostrophe. Text that is not a JSON object yields an empty QJsonObject, because object() on
    // a document that is not an object returns an empty one.
    return QJsonDocument::fromJson(QByteArray(text).replace('\'', '"')).object();
}

} // namespace

class TestAccountReplies : public QObject
{
    Q_OBJECT

private slots:
    // Going by these rows, only a positive whole number gives a lifetime, either as a JSON number
    // (a whole double such as 60.0 counts) or as bare digits in text. Zero, negatives, fractions,
    // a sign, a leading blank, empty text, words, null, bool and anything beyond int all give
    // none.
    void effectiveTime_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("expected"); // -1: no value, the lifetime in force stays

        QTest::newRow("digits") << QByteArray("{'effective_time':'3600'}") << 3600;
        QTest::newRow("number") << QByteArray("{'effective_time':7200}") << 7200;
        QTest::newRow("whole double") << QByteArray("{'effective_time':60.0}") << 60;
        QTest::newRow("missing") << QByteArray("{}") << -1;
        QTest::newRow("zero text") << QByteArray("{'effective_time':'0'}") << -1;
        QTest::newRow("zero") << QByteArray("{'effective_time':0}") << -1;
        QTest::newRow("negative") << QByteArray("{'effective_time':-5}") << -1;
        QTest::newRow("negative text") << QByteArray("{'effective_time':'-5'}") << -1;
        QTest::newRow("fraction") << QByteArray("{'effective_time':12.5}") << -1;
        QTest::newRow("fraction text") << QByteArray("{'effective_time':'12.5'}") << -1;
        QTest::newRow("sign") << QByteArray("{'effective_time':'+5'}") << -1;
        QTest::newRow("blank") << QByteArray("{'effective_time':' 5'}") << -1;
        QTest::newRow("empty") << QByteArray("{'effective_time':''}") << -1;
        QTest::newRow("words") << QByteArray("{'effective_time':'a day'}") << -1;
        // 99999999999 and 3e12 are both above the int maximum of 2147483647, so they are rejected
        // rather than wrapped or clamped.
        QTest::newRow("too big") << QByteArray("{'effective_time':'99999999999'}") << -1;
        QTest::newRow("too big number") << QByteArray("{'effective_time':3e12}") << -1;
        QTest::newRow("null") << QByteArray("{'effective_time':null}") << -1;
        QTest::newRow("bool") << QByteArray("{'effective_time':true}") << -1;
    }
    void effectiveTime()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, expected);
        const QJsonObject data = json(reply.constData());
        // The row's object is wrapped as ret_data of a reply with code 0, so that only the
        // effective_time parsing decides the outcome.
        const QJsonObject whole{{QStringLiteral("code"), 0}, {QStringLiteral("ret_data"), data}};
        const std::optional<int> got = SignInReply::parse(whole).effectiveTime;
        // value_or(-1) turns "no value" into the table's -1. Every negative input also gives no
        // value, so a real result can never collide with the sentinel.
        QCOMPARE(got.value_or(-1), expected);
    }

    void signInReplyFields()
    {
        // The reply has no all_buy or user_flow, so those optionals stay empty. Balance is read as
        // a double, 12.9.
        const SignInReply r = SignInReply::parse(
            json("{'code':0,'msg':'ok','ret_data':{ "
                 "'session_id':'s1','info':{'username':'u@x','email':'e@x','pwd':'TOKEN','ip_nums':"
                 "4}, 'pay_desk_url':'https://p','referral_url':'https://r','balance':12.9}}"));
        QCOMPARE(r.code, 0);
        QCOMPARE(r.sessionId, QStringLiteral("s1"));
        QCOMPARE(r.userName, QStringLiteral("u@x"));
        QCOMPARE(r.email, QStringLiteral("e@x"));
        QCOMPARE(r.pwd, QStringLiteral("TOKEN"));
        QCOMPARE(r.ipNums, 4);
        QCOMPARE(r.payDeskUrl, QStringLiteral("https://p"));
        QCOMPARE(r.referralUrl, QStringLiteral("https://r"));
        QVERIFY(!r.allBuy && !r.userFlow);
        QCOMPARE(r.balance.value_or(-1), 12.9);

        // Without a code the reply is no success of any kind.
        QCOMPARE(SignInReply::parse(json("{'msg':'x'}")).code, -1);
        // A code given as text '0' counts as missing, just like no code at all: parse reports -1.
        QCOMPARE(SignInReply::parse(json("{'code':'0'}")).code, -1);
        // Exactly -101 and -102 mean a refused token; the neighbour -100 does not.
        QVERIFY(SignInReply::isTokenRefused(-101));
        QVERIFY(SignInReply::isTokenRefused(-102));
        QVERIFY(!SignInReply::isTokenRefused(-100));
    }

    void ipBalance_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("expected"); // INT_MIN: failure

        // INT_MIN marks failure because negative balances such as -2 are valid results and cannot
        // serve as the sentinel.
        const int fail = std::numeric_limits<int>::min();
        QTest::newRow("ok") << QByteArray("{'code':0,'ret_data':{'ip_num':7}}") << 7;
        QTest::newRow("negative") << QByteArray("{'code':0,'ret_data':{'ip_num':-2}}") << -2;
        QTest::newRow("refused") << QByteArray("{'code':3,'ret_data':{'ip_num':7}}") << fail;
        QTest::newRow("missing key") << QByteArray("{'code':0,'ret_data':{}}") << fail;
        // ip_num must be a JSON number; the text '7' makes the whole reply a failure.
        QTest::newRow("text") << QByteArray("{'code':0,'ret_data':{'ip_num':'7'}}") << fail;
        QTest::newRow("no payload") << QByteArray("{'code':0}") << fail;
        QTest::newRow("array payload") << QByteArray("{'code':0,'ret_data':[7]}") << fail;
        QTest::newRow("text code") << QByteArray("{'code':'0','ret_data':{'ip_num':7}}") << fail;
        QTest::newRow("no code") << QByteArray("{'ret_data':{'ip_num':7}}") << fail;
    }
    void ipBalance()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, expected);
        const std::optional<int> got = AccountReplies::ipBalance(json(reply.constData()));
        QCOMPARE(got.value_or(std::numeric_limits<int>::min()), expected);
    }

    void flowBalance()
    {
        auto flow = AccountReplies::flowBalance(
            json("{'code':0,'ret_data':{'all_buy':100.7,'user_flow':-3.2}}"));
        QVERIFY(flow);
        // all_buy and user_flow come through as given, including the negative -3.2.
        QCOMPARE(flow->allBuy.value_or(0), 100.7);
        QVERIFY(!flow->balance); // absent: the stored value stays
        QCOMPARE(flow->userFlow.value_or(0), -3.2);

        // An empty ret_data object still succeeds, with every field left empty. A balance given as
        // text or null fails the whole reply, as does a ret_data that is not an object, a missing
        // payload, or a nonzero code.
        QVERIFY(AccountReplies::flowBalance(json("{'code':0,'ret_data':{}}")));
        QVERIFY(!AccountReplies::flowBalance(json("{'code':0,'ret_data':{'balance':'5'}}")));
        QVERIFY(!AccountReplies::flowBalance(json("{'code':0,'ret_data':{'balance':null}}")));
        QVERIFY(!AccountReplies::flowBalance(json("{'code':0,'ret_data':'5'}")));
        QVERIFY(!AccountReplies::flowBalance(json("{'code':0}")));
        QVERIFY(!AccountReplies::flowBalance(json("{'code':1,'ret_data':{'balance':5}}")));
    }

    void voucherAndFeedback()
    {
        // For the voucher reply, the code must be 1 and ret_data must be a JSON number; 5 then
        // comes back as 5.
        QCOMPARE(AccountReplies::exchangedIpNums(json("{'code':1,'ret_data':5}")).value_or(-1), 5);
        // Success is 1 here, not 0.
        QVERIFY(!AccountReplies::exchangedIpNums(json("{'code':0,'ret_data':5}")));
        QVERIFY(!AccountReplies::exchangedIpNums(json("{'code':1,'ret_data':'5'}")));
        QVERIFY(!AccountReplies::exchangedIpNums(json("{'code':1}")));
        // Feedback succeeds only on a code of 0 that is actually present; an empty object is
        // refused.
        QVERIFY(AccountReplies::feedbackAccepted(json("{'code':0}")));
        QVERIFY(!AccountReplies::feedbackAccepted(json("{'code':1}")));
        QVERIFY(!AccountReplies::feedbackAccepted(json("{}")));
    }

    void checkIp()
    {
        auto ok = AccountReplies::checkIp(json("{'code':0,'msg':'m','ret_data':{'ip':'1.2.3.4'}}"));
        QVERIFY(ok.allowed);
        QCOMPARE(ok.ip, QStringLiteral("1.2.3.4"));
        QCOMPARE(ok.msg, QStringLiteral("m"));
        // On a nonzero code, allowed is false and ip stays empty, but the server's msg is still
        // passed on.
        auto refused = AccountReplies::checkIp(json("{'code':5,'msg':'blocked'}"));
        QVERIFY(!refused.allowed);
        QVERIFY(refused.ip.isEmpty());
        QCOMPARE(refused.msg, QStringLiteral("blocked"));
    }

    void googlePollCountsOnlyUnsuccessfulReplies()
    {
        GoogleLoginPoll poll;
        poll.start();
        // The loop runs kMaxUnsuccessfulReplies - 1 times, and the count of 99 afterwards implies
        // a limit of 100. Each reply with both flags false adds one and gives KeepOn.
        for (int i = 1; i < GoogleLoginPoll::kMaxUnsuccessfulReplies; ++i)
            QCOMPARE(poll.onStatusReply(false, false), GoogleLoginPoll::Step::KeepOn);
        QCOMPARE(poll.count(), 99);
        // Replies while somebody is signed in count for nothing.
        QCOMPARE(poll.onStatusReply(true, false), GoogleLoginPoll::Step::Ignore);
        QCOMPARE(poll.onStatusReply(true, true), GoogleLoginPoll::Step::Ignore);
        QCOMPARE(poll.count(), 99);
        // The 100th unsuccessful reply reaches the limit and gives GiveUp; the two replies with
        // the first flag set in between did not count.
        QCOMPARE(poll.onStatusReply(false, false), GoogleLoginPoll::Step::GiveUp);
        QCOMPARE(poll.count(), 100);

        // start() sets the count back to 0. A reply with only the second flag set then gives
        // SignIn.
        poll.start();
        QCOMPARE(poll.count(), 0);
        QCOMPARE(poll.onStatusReply(false, false), GoogleLoginPoll::Step::KeepOn);
        QCOMPARE(poll.onStatusReply(false, true), GoogleLoginPoll::Step::SignIn);
    }

    void userFileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("usable");
        QTest::newRow("e-mail") << QStringLiteral("a.b+c@kiv.test") << true;
        // ".." is accepted because path() always appends the suffix, giving
        // "/cfg/.._todayList.json", which stays inside /cfg.
        QTest::newRow("dots") << QStringLiteral("..") << true; // always gets a suffix
        QTest::newRow("non-latin") << QStringLiteral("用戶@例子.台灣") << true;
        QTest::newRow("empty") << QString() << false;
        // A slash, a backslash or a NUL makes a name unusable, and path() then returns empty text
        // instead of a path.
        QTest::newRow("slash") << QStringLiteral("../../x") << false;
        QTest::newRow("backslash") << QStringLiteral("..\\x") << false;
        QTest::newRow("nul") << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b"))
                             << false;
    }
    void userFileNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, usable);
        QCOMPARE(UserFileName::isUsable(name), usable);
        const QString path =
            UserFileName::path(QStringLiteral("/cfg"), name, QStringLiteral("_todayList.json"));
        QCOMPARE(path.isEmpty(), !usable);
        if (usable)
            QCOMPARE(path, QStringLiteral("/cfg/") + name + QStringLiteral("_todayList.json"));
    }

    void onlyWebPagesOpen_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("openable");
        // Only http and https URLs that have a host may be opened. file, javascript, host-less and
        // relative URLs are refused.
        QTest::newRow("https") << QStringLiteral("https://www.example.com/web/googlelogin?device=a")
                               << true;
        QTest::newRow("http") << QStringLiteral("http://www.example.com/x") << true;
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false;
        QTest::newRow("script") << QStringLiteral("javascript:alert(1)") << false;
        QTest::newRow("no host") << QStringLiteral("https:///x") << false;
        QTest::newRow("relative") << QStringLiteral("/center/identity-verification.html") << false;
    }
    void onlyWebPagesOpen()
    {
        QFETCH(QString, url);
        QFETCH(bool, openable);
        QCOMPARE(UrlOpener::isOpenable(QUrl(url)), openable);
    }

    void feedbackFallsBackToTheAccount()
    {
        using F = AccountForms::Fields;
        const QString a = QStringLiteral("acc"), e = QStringLiteral("acc@x");
        // An empty name and email fall back to the account's a and e. The content is passed on as
        // it is, even when empty, as the second call shows.
        QCOMPARE(AccountForms::feedback(QString(), QString(), QStringLiteral("d"), a, e),
                 (F{{QStringLiteral("name"), a},
                    {QStringLiteral("email"), e},
                    {QStringLiteral("content"), QStringLiteral("d")}}));
        QCOMPARE(AccountForms::feedback(QStringLiteral("n"), QStringLiteral("m"), QString(), a, e),
                 (F{{QStringLiteral("name"), QStringLiteral("n")},
                    {QStringLiteral("email"), QStringLiteral("m")},
                    {QStringLiteral("content"), QString()}}));
    }
};

QTEST_GUILESS_MAIN(TestAccountReplies)
#include "tst_accountreplies.moc"
