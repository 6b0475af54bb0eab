#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>

#include "core/base/deployment.h"
#include "core/base/settings.h"

class ProxyServerInfo;
class QTimer;

// The values several subsystems share, in groups. Each subsystem's own state lives in its
// owner object; an owner takes only the groups it uses, const where it only reads them.
// Plain members on purpose: their accessor rules are the Controller's. GUI thread,
// except the atomics.

// This run: where the program runs, its folders and tool names, its version, the
// command line's debug switches and the interface's language (LanguageControl writes it).
struct Environment : AppEnvironment
{
    // The folders follow from the Documents folder (see prepareRun).
    Environment(const AppEnvironment &env, const QString &configFolder,
                const QString &startupFolder);

    QString configDir;
    QString startupDir;
    QString dirverPath;

    QString version = QStringLiteral("210");
    QString showVersion = QStringLiteral("2.1.0");
    QString language = QStringLiteral("en");
    int currentLanguage = 0;

    bool isUseCPU = false;
    bool isDebug = false;
    QString debugIp;
    int debugPort = 0;

    // The deployment's key of the list and cache files' TextCipher.
    QByteArray cipherKey() const { return deployment.cipherKey.toLatin1(); }
    bool isEncryptFile = true;

    QString updateFileName = QStringLiteral("KIV_S5_Proxy_temp.exe");
    QString engineExeName = QStringLiteral("KivLocalProxy.exe");
    QString nsqExeName = QStringLiteral("nsqclient.exe");
    QString shortcutName = QStringLiteral("KIV S5 Proxy.lnk");
};

// The service's hosts, the engine's local addresses and the web pages.
struct Hosts
{
    explicit Hosts(const Deployment &d);

    QString webDomain;
    QString webDomain4Line;
    QStringList webDomainList;
    QStringList webDomain4LineList;
    QString engineApiBase = QStringLiteral("http://127.0.0.1:10086");
    int localPort = 12369;
    int localUDPPort = 5000; // engine message port: where the engine sends its datagrams

    QString officalWebSit;
    QString documentationUrl;
    QString videoTutorial;
    QString userCenterUrl;
    QString helpUrl;
    QString rechargeUrl;
    QString telegramUrl;
    QString countryCodeUrl;
    QString policyUrl;
    QString referralUrl;
    QString appUrl;
    QString ipPriceImageUrl = QStringLiteral("qrc:/image/adv.png");
    QString flowPriceImageUrl = QStringLiteral("qrc:/image/adv_flow.png");
    QString checkIpUrl;
    QString proxyServerAddress;
};

// The device's identity: its local address, the ids made from the machine, and the
// extraction link's help texts on that address (core/localidentity.h works them out).
struct Identity
{
    QString localIp = QStringLiteral("127.0.0.1");
    QStringList allLocalIpList;
    QString uuid;
    QString deviceCode;
    QString apiExample;
    QString apiExampleCN;
    // Read once at start: a sign-in computes the device code from the same text.
    QString machineUuidText;
};

// The signed-in session: what the service allows, the windows made, the counters the
// main window shows, and the lists of parts that several subsystems empty or read.
class SessionFlags : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(SessionFlags)

public:
    using QObject::QObject;

    // Emits showPhoneBindChanged on every write, changed or not.
    void setQShowPhoneBind(bool value);

    bool isCreateOver = false;
    bool isStartCreateOver = false;
    bool isLogin = false;
    bool isDisableIp = false;
    bool isRealNameAuth = false;
    int effectiveTime = 86400;  // seconds a binding stays valid
    int checkReturnIpTime = 30; // minutes within which an offline line may be returned
    bool isAllowController = true;
    bool isOpenProgramFun = true;
    bool isOpenFavoriteFun = true;
    QString currentSn;
    QString currentIp;
    bool isBatchSet = false;
    bool isShowAutoRefresh = false; // nothing sets it
    int showNumber = 100;
    bool clearTodayListOnRead = true;
    QString readNoticeId;

    bool qShowPhoneBind = false;
    int qExpiringSoonNum = 0;
    int qTotalBindPort = 0;
    int qTotalInvalidBindPort = 0;

    // The phones (the sign-in empties it, binding marks the phones' lines) and the
    // program names.
    QList<QObject *> phoneInfoList;
    QStringList programNameList;
    // The programs of per-program proxying (ProcessInfo), ending with the add-a-program
    // entry (qId -1) that no file stores.
    QList<QObject *> processInfoList;
    // The service's data: the engine's user agents (the browser launches pick from them),
    // the notices and the partner banners, each replaced by its reply (ServiceDataOwner).
    QList<QObject *> userAgentList;
    QList<QObject *> noticeInfoList;
    QList<QObject *> partnerInfoList;

signals:
    void showPhoneBindChanged();
};

// The engine and the tools around it: whether the engine runs, the driver channel's and
// the listeners' flags, and the rotation's choice.
class EngineFlags : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(EngineFlags)

public:
    using QObject::QObject;

    // Also emits localTranStatus with the new value, changed or not.
    void setIsStart(bool value);

    bool isStart = false;
    std::atomic<bool> isDriverRun{false}; // shared with the driver channel's task
    // Stop flags of the engine listener and the phone relay (read by their tasks).
    std::atomic<bool> stopUdpServer{false};
    std::atomic<bool> stopUdpClient{false};

    bool isStartProgramAutoProxy = false;
    QString autoProxyCountry;
    QString autoProxyState;
    QString autoProxyCity;
    ProxyServerInfo *autoProxyLine = nullptr; // not owned; a line of one of the lists
    // The local SOCKS5 port kept for per-program proxying (start-up).
    int portForProgrameProxy = 0;

signals:
    void localTranStatus(bool status);
};

// The timers of the program, created once by Controller::initTimer (GUI thread) and
// null until then. Each owner starts and stops the ones its operations name.
struct AppTimers
{
    QTimer *bindExpiryTimer = nullptr;
    QTimer *hourTimer = nullptr;
    QTimer *serverStatusTimer = nullptr;
    QTimer *refreshListTimer = nullptr;
    QTimer *staticIpInfoTimer = nullptr;
    QTimer *autoProxyTimer = nullptr;
    QTimer *apiAutoProxyTimer = nullptr;
    QTimer *refreshProxyListTimer = nullptr;
    QTimer *phoneStatusTimer = nullptr;
    QTimer *googleLoginTimer = nullptr;
    QTimer *realNameAuthTimer = nullptr; // never created
};

// What the start-up works out before the groups are made (core/localidentity.h).
struct RunStart
{
    QString configDir;
    QString startupDir;
    Identity identity;
};

// Every group, as the Controller holds them.
struct AppState
{
    AppState(const AppEnvironment &env, const RunStart &start);

    Environment environment;
    Settings settings;
    Identity identity;
    Hosts hosts;
    SessionFlags session;
    EngineFlags engine;
    AppTimers timers;
};
