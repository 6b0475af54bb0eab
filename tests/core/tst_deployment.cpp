#include <QtTest>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "core/base/deployment.h"
#include "testenv.h"

namespace {

// How the deployment file of a case is put in the program folder.
enum class Make
{
    Missing,
    File,      // a regular file with the case's bytes
    NoAccess,  // the bytes, without read permission
    Directory, // a folder under the file's name
    Fifo,      // a FIFO under the file's name, with no writer
    DanglingLink,
    TooLarge // more than the read limit of a settings file
};

bool makeDeployment(const QString &path, Make make, const QByteArray &content)
{
    auto write = [&path](const QByteArray &data) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
    };
    // The test folder comes with a deployment file of its own.
    QFile::remove(path);
    switch (make) {
    case Make::Missing:
        return !QFileInfo::exists(path);
    case Make::File:
        return write(content);
    case Make::NoAccess:
        return write(content) && QFile::setPermissions(path, QFile::WriteOwner);
    case Make::Directory:
        return QDir().mkpath(path);
    case Make::Fifo:
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    case Make::DanglingLink:
        return QFile::link(path + QStringLiteral(".gone"), path);
    case Make::TooLarge:
        return write("{\"localIp\": \"127.0.0.1\", \"pad\": \"" + QByteArray(2 << 20, 'x') + "\"}");
    }
    return false;
}

// While it lives, the calling thread reads files as any user does: the capabilities that
// let root read past file permissions (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH) are out of
// its effective set, so a file without read permission cannot be opened by root either.
// Capabilities belong to a thread; they come back at the end.
class PermissionsApply
{
public:
    PermissionsApply()
    {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_changed = ::syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~PermissionsApply()
    {
        if (m_changed)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    Q_DISABLE_COPY(PermissionsApply)

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_changed = false;
};

} // namespace

Q_DECLARE_METATYPE(Make)

class TestDeployment : public QObject
{
    Q_OBJECT
private slots:
    void unusableFileIsAnError_data();
    void unusableFileIsAnError();
    void usableFileIsTaken_data();
    void usableFileIsTaken();
    void killScope_data();
    void killScope();
};

void TestDeployment::unusableFileIsAnError_data()
{
    QTest::addColumn<Make>("make");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason"); // a part of the message

    const QString unreadable = QStringLiteral("cannot be read");
    QTest::newRow("no read permission") << Make::NoAccess << QByteArray("{}") << unreadable;
    QTest::newRow("a directory") << Make::Directory << QByteArray() << unreadable;
    QTest::newRow("a FIFO") << Make::Fifo << QByteArray() << unreadable;
    QTest::newRow("a dangling link") << Make::DanglingLink << QByteArray() << unreadable;
    QTest::newRow("larger than the read limit") << Make::TooLarge << QByteArray() << unreadable;

    const QString notJson = QStringLiteral("not valid JSON");
    QTest::newRow("empty") << Make::File << QByteArray() << notJson;
    QTest::newRow("cut off") << Make::File << QByteArray("{\"localIp\": \"127.0") << notJson;
    QTest::newRow("trailing comma")
        << Make::File << QByteArray("{\"localIp\": \"127.0.0.1\",}") << notJson;

    const QString notObject = QStringLiteral("not a JSON object");
    QTest::newRow("an array") << Make::File << QByteArray("[\"127.0.0.1\"]") << notObject;
    // Qt's parser takes only an object or an array as a whole document.
    QTest::newRow("a text") << Make::File << QByteArray("\"127.0.0.1\"") << notJson;

    QTest::newRow("localIp a number") << Make::File << QByteArray("{\"localIp\": 2130706433}")
                                      << QStringLiteral("\"localIp\" must be a text");
    QTest::newRow("accountHost null")
        << Make::File << QByteArray("{\"localIp\": \"127.0.0.1\", \"accountHost\": null}")
        << QStringLiteral("\"accountHost\" must be a text");
    QTest::newRow("cipherKey an object")
        << Make::File << QByteArray("{\"cipherKey\": {\"key\": \"TestKey123456\"}}")
        << QStringLiteral("\"cipherKey\" must be a text");
    QTest::newRow("extraCaFile an array")
        << Make::File << QByteArray("{\"extraCaFile\": [\"/tmp/ca.pem\"]}")
        << QStringLiteral("\"extraCaFile\" must be a text");
    // Of the right type, but unusable: the start stops as for a wrong type.
    const QString notIpv4 = QStringLiteral("\"localIp\" must be an IPv4 address");
    const std::pair<const char *, const char *> addresses[] = {
        {"a host name", R"("localhost")"},
        {"IPv6", R"("::1")"},
        {"short form", R"("127.1")"},
        {"out of range", R"("999.0.0.1")"},
        {"a blank before", R"(" 127.0.0.1")"},
        {"a line break after", R"("127.0.0.1\n")"},
        {"a network", R"("10.0.0.0/8")"},
        {"with a port", R"("127.0.0.1:80")"},
        // Dotted IPv4, but no address a host has.
        {"any address", R"("0.0.0.0")"},
        {"this network", R"("0.1.2.3")"},
        {"broadcast", R"("255.255.255.255")"},
        {"multicast", R"("224.0.0.1")"},
        {"last multicast", R"("239.255.255.250")"},
        {"reserved", R"("240.0.0.1")"}};
    for (const auto &a : addresses)
        QTest::addRow("localIp %s", a.first)
            << Make::File << QByteArray("{\"localIp\": ") + a.second + "}" << notIpv4;
    QTest::newRow("cipherKey empty") << Make::File << QByteArray("{\"cipherKey\": \"\"}")
                                     << QStringLiteral("\"cipherKey\" must not be empty");
    QTest::newRow("cipherKey beyond Latin-1")
        << Make::File << QByteArray("{\"cipherKey\": \"TestKey12345\u20ac\"}")
        << QStringLiteral("\"cipherKey\" must hold Latin-1 characters only");
    QTest::newRow("driverKey empty") << Make::File << QByteArray("{\"driverKey\": \"\"}")
                                     << QStringLiteral("\"driverKey\" must not be empty");
    QTest::newRow("killScope a boolean") << Make::File << QByteArray("{\"killScope\": true}")
                                         << QStringLiteral("\"killScope\" must be a text");
    QTest::newRow("killScope unknown") << Make::File << QByteArray("{\"killScope\": \"all\"}")
                                       << QStringLiteral("\"killScope\" must be");
}

// The start stops on such a file (src/app/main.cpp), so the error must be reported: the
// build defaults in its place would drop the pinned address and hosts.
void TestDeployment::unusableFileIsAnError()
{
    QFETCH(Make, make);
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    TestEnv env;
    const QString path = env.programDir() + QLatin1Char('/') + Deployment::fileName();
    QVERIFY(makeDeployment(path, make, content));
    // Also when the test runs as root (as it does on CI).
    const PermissionsApply permissions;
    if (make == Make::NoAccess)
        QVERIFY2(!QFile(path).open(QIODevice::ReadOnly), "the file without read permission opens");

    QString error = QStringLiteral("not cleared");
    Deployment::load(path, &error);
    QVERIFY2(error.contains(reason), qPrintable(error));
    QVERIFY2(error.contains(path), qPrintable(error));

    qputenv("KIV_PROGRAM_DIR", env.programDir().toUtf8());
    QString fromSystem;
    const AppEnvironment app = AppEnvironment::fromSystem(&fromSystem);
    qunsetenv("KIV_PROGRAM_DIR");
    QCOMPARE(app.programDir, env.programDir());
    QCOMPARE(fromSystem, error);
}

void TestDeployment::usableFileIsTaken_data()
{
    QTest::addColumn<Make>("make");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("localIp");
    QTest::addColumn<QString>("accountHost");

    const QString defaultHost = Deployment::defaults().accountHost;
    QTest::newRow("missing: the build defaults")
        << Make::Missing << QByteArray() << QString() << defaultHost;
    QTest::newRow("empty object") << Make::File << QByteArray("{}") << QString() << defaultHost;
    QTest::newRow("pinned") << Make::File
                            << QByteArray("{\"localIp\": \"127.0.0.1\", "
                                          "\"accountHost\": \"https://127.0.0.1:1\"}")
                            << QStringLiteral("127.0.0.1") << QStringLiteral("https://127.0.0.1:1");
    // A key this version does not know may hold anything.
    QTest::newRow("unknown keys")
        << Make::File << QByteArray("{\"localIp\": \"127.0.0.1\", \"later\": 3, \"more\": [1]}")
        << QStringLiteral("127.0.0.1") << defaultHost;
    QTest::newRow("empty texts") << Make::File << QByteArray("{\"localIp\": \"\"}") << QString()
                                 << defaultHost;
    // Host addresses next to the refused ranges; a broadcast of some smaller network can be
    // a host's address in a larger one.
    for (const char *ip : {"1.0.0.1", "223.255.255.254", "192.168.0.255", "127.0.0.2"})
        QTest::addRow("host address %s", ip)
            << Make::File << QByteArray("{\"localIp\": \"") + ip + "\"}" << QString::fromLatin1(ip)
            << defaultHost;
}

void TestDeployment::usableFileIsTaken()
{
    QFETCH(Make, make);
    QFETCH(QByteArray, content);
    QFETCH(QString, localIp);
    QFETCH(QString, accountHost);
    TestEnv env;
    const QString path = env.programDir() + QLatin1Char('/') + Deployment::fileName();
    QVERIFY(makeDeployment(path, make, content));

    QString error = QStringLiteral("not cleared");
    const Deployment d = Deployment::load(path, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(d.localIp, localIp);
    QCOMPARE(d.accountHost, accountHost);
    QCOMPARE(d.cipherKey, Deployment::defaults().cipherKey);
}

void TestDeployment::killScope_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("ownTree");
    QTest::newRow("not given") << QByteArray("{}") << false;
    QTest::newRow("user") << QByteArray("{\"killScope\": \"user\"}") << false;
    QTest::newRow("ownTree") << QByteArray("{\"killScope\": \"ownTree\"}") << true;
}

// Every process of the user by default, as the real program always did; "ownTree" for a
// demo beside other programs of the same names.
void TestDeployment::killScope()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, ownTree);
    TestEnv env;
    const QString path = env.programDir() + QLatin1Char('/') + Deployment::fileName();
    QVERIFY(makeDeployment(path, Make::File, content));
    QString error;
    const Deployment d = Deployment::load(path, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(d.killScope == Deployment::KillScope::OwnTree, ownTree);
    QCOMPARE(Deployment::defaults().killScope, Deployment::KillScope::User);
}

QTEST_GUILESS_MAIN(TestDeployment)
#include "tst_deployment.moc"
