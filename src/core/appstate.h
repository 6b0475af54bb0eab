#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>

#include "core/deployment.h"
#include "core/settings.h"
#include "platform/credentialprotector.h"
#include "storage/textcipher.h"

class QNetworkAccessManager;
class QTimer;
class ProxyServerInfo;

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

// The values every subsystem shares: the environment, the settings, the device
// identity, the hosts and pages, the session and engine flags and the timers. Each
// subsystem's own state lives in its owner object; this holds only what several of them
// read or write. Plain members on purpose: their accessor rules are the Controller's.
// GUI thread, except the atomics.
class AppState : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(AppState)

public:
    explicit AppState(const AppEnvironment &env, QObject *parent = nullptr);
    ~AppState() override;

    // Also emits localTranStatus with the new value, changed or not.
    void setIsStart(bool value);
    // Emits showPhoneBindChanged on every write, changed or not.
    void setQShowPhoneBind(bool value);
    // A dotted IPv4 address in its own canonical form.
    static bool isIpv4Address(const QString &text);

    // A stored 0 reads as one minute; anything else, negative values too, is kept.
    void setAutoSwitchTimerForApi(int value);

    // Device identity.
    // Rebuilds allLocalIpList from the computer's own interfaces (no host-name lookup).
    void getAllLocalIp();
    // The user's choice of local address; rebuilds both help texts. Text that is not a
    // dotted IPv4 address is refused with a log line.
    void changeCurrentLocalIp(const QString &address);
    // Sets deviceCode from the user name and this run's machine id text.
    void computeDeviceCode(const QString &userName);
    // Rebuilds the Chinese help text (after the translation lookup) on `ip`.
    void setApiExampleCN(const QString &ip);

    AppEnvironment env;

    bool isCreateOver = false;
    bool isStartCreateOver = false;
    bool isUseCPU = false;
    bool isDebug = false;
    QString debugIp;
    int debugPort = 0;
    QString version = QStringLiteral("210");
    QString showVersion = QStringLiteral("2.1.0");
    QString language = QStringLiteral("en");
    int currentLanguage = 0;

    QString configDir;
    QString startupDir;
    QString dirverPath;

    QByteArray cipherKey;
    TextCipher textCipher;
    bool isEncryptFile = true;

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

    QString updateFileName = QStringLiteral("KIV_S5_Proxy_temp.exe");
    QString engineExeName = QStringLiteral("KivLocalProxy.exe");
    QString nsqExeName = QStringLiteral("nsqclient.exe");
    QString shortcutName = QStringLiteral("KIV S5 Proxy.lnk");

    bool isLogin = false;
    bool isStart = false;
    bool isDisableIp = false;
    bool isRealNameAuth = false;
    int effectiveTime = 86400;            // seconds a binding stays valid
    int checkReturnIpTime = 30;           // minutes within which an offline line may be returned
    std::atomic<bool> isDriverRun{false}; // shared with the driver channel's task
    bool isAllowController = true;
    bool isOpenProgramFun = true;
    bool isOpenFavoriteFun = true;
    bool isStartProgramAutoProxy = false;
    QString autoProxyCountry;
    QString autoProxyState;
    QString autoProxyCity;
    ProxyServerInfo *autoProxyLine = nullptr; // not owned; a line of one of the lists
    int errorType = 0;
    QString proxyStartErrorMessage;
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

    // Stop flags of the engine listener and the phone relay (read by their tasks).
    std::atomic<bool> stopUdpServer{false};
    std::atomic<bool> stopUdpClient{false};

    QNetworkAccessManager *networkManager = nullptr; // child; no proxy

    Settings settings;

    // Device identity.
    QString localIp = QStringLiteral("127.0.0.1");
    QStringList allLocalIpList;
    QString uuid;
    QString deviceCode;
    QString apiExample;
    QString apiExampleCN;
    // Read once at construction: a sign-in computes the device code from the same text.
    QString machineUuidText;

    // The local SOCKS5 port kept for per-program proxying (start-up).
    int portForProgrameProxy = 0;
    AppTimers timers;

    CredentialProtector credentialProtector;

    // Lists of parts that several subsystems empty or read: the phones (the sign-in
    // empties it, binding marks the phones' lines) and the program names.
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
    void localTranStatus(bool status);
    void showPhoneBindChanged();
};
