#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

#include "core/base/appstate.h"
#include "core/controllerparts.h"
#include "model/proxyipcoolingitem.h"
#include "runtime/enginelistener.h"
#include "runtime/engineports.h"
#include "service/countryitem.h"
#include "storage/textcipher.h"

class EngineMessage;
class HttpTransport;
class PortTable;
class ProxyServerInfo;
class QHttpMultiPart;
class QNetworkReply;
class QNetworkRequest;
struct ReplyRoute;
class UpdateDownload;

// The program's single facade for the QML: every setting, list, identity value and
// operation is reached through this object. Member definitions live in the folder of
// the subsystem that owns them (controller_<subsystem>.cpp); the real logic lives in
// small plain classes those definitions call.
//
// Accessor rule: "get" / "set" + the member's name with its first letter in upper case.
// Setters assign and do nothing else (no signal, no file write), except setIsStart,
// setQShowPhoneBind and setAutoSwitchTimerForApi.
class Controller : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(Controller)

    // ---- core: properties -------------------------------------------------------------
    Q_PROPERTY(QString emptyString READ getEmptyString NOTIFY languageChanged)
    Q_PROPERTY(bool qShowPhoneBind READ getQShowPhoneBind WRITE setQShowPhoneBind NOTIFY
                   showPhoneBindChanged)
    Q_PROPERTY(QString emptyStringForTimeZone READ getEmptyStringForTimeZone NOTIFY timeZoneChanged)
    Q_PROPERTY(int qExpiringSoonNum READ getQExpiringSoonNum NOTIFY expiringSoonNumChanged)
    Q_PROPERTY(int qTotalBindPort READ getQTotalBindPort NOTIFY totalBindPortChanged)
    Q_PROPERTY(
        int qTotalInvalidBindPort READ getQTotalInvalidBindPort NOTIFY invalidTotalBindPortChanged)

public:
    // The process-wide instance, created without a parent on the first call (GUI thread)
    // from the environment given to setEnvironment(), else AppEnvironment::fromSystem().
    static Controller *getInstance();
    // Must run before the first getInstance() to take effect.
    static void setEnvironment(const AppEnvironment &env);
    // The same with the collaborators a test hands to the instance.
    static void setEnvironment(const AppEnvironment &env, const ControllerParts &parts);

    explicit Controller(const AppEnvironment &env, QObject *parent = nullptr);
    // With the collaborators a test hands in (null ones are the program's own).
    Controller(const AppEnvironment &env, const ControllerParts &parts, QObject *parent = nullptr);
    ~Controller() override;

    // ---- core ---------------------------------------------------------------------------
    const AppEnvironment &environment() const { return m_state.environment; }

    QString getEmptyString() const { return QString(); }
    QString getEmptyStringForTimeZone() const { return QString(); }
    bool getQShowPhoneBind() const { return m_state.session.qShowPhoneBind; }
    // Emits showPhoneBindChanged on every write, changed or not.
    void setQShowPhoneBind(bool value);
    // The counters' setters emit nothing, like every setter; whoever recounts them emits
    // the notify signal once the new value is in.
    int getQExpiringSoonNum() const { return m_state.session.qExpiringSoonNum; }
    void setQExpiringSoonNum(int value) { m_state.session.qExpiringSoonNum = value; }
    int getQTotalBindPort() const { return m_state.session.qTotalBindPort; }
    void setQTotalBindPort(int value) { m_state.session.qTotalBindPort = value; }
    int getQTotalInvalidBindPort() const { return m_state.session.qTotalInvalidBindPort; }
    void setQTotalInvalidBindPort(int value) { m_state.session.qTotalInvalidBindPort = value; }

    // Unix seconds (the QML's ages and countdowns).
    Q_INVOKABLE int getCurrentTime() const;

    // Window flags of "windowsFlag.json".
    Q_INVOKABLE bool getIsCreateOver() const { return m_state.session.isCreateOver; }
    Q_INVOKABLE void setIsCreateOver(bool value) { m_state.session.isCreateOver = value; }
    Q_INVOKABLE bool getIsStartCreateOver() const { return m_state.session.isStartCreateOver; }
    Q_INVOKABLE void setIsStartCreateOver(bool value) { m_state.session.isStartCreateOver = value; }

    // Command line and graphics choice of start-up.
    Q_INVOKABLE bool getIsUseCPU() const { return m_state.environment.isUseCPU; }
    void setIsUseCPU(bool value) { m_state.environment.isUseCPU = value; }
    Q_INVOKABLE bool getIsDebug() const { return m_state.environment.isDebug; }
    void setIsDebug(bool value) { m_state.environment.isDebug = value; }
    QString getDebugIp() const { return m_state.environment.debugIp; }
    void setDebugIp(const QString &value) { m_state.environment.debugIp = value; }
    int getDebugPort() const { return m_state.environment.debugPort; }
    void setDebugPort(int value) { m_state.environment.debugPort = value; }
    Q_INVOKABLE QString getVersion() const { return m_state.environment.version; }
    void setVersion(const QString &value) { m_state.environment.version = value; }
    Q_INVOKABLE QString getShowVersion() const { return m_state.environment.showVersion; }

    // Language: `language` is the request header, `currentLanguage` picks the texts the
    // program builds itself (0 English, else Traditional Chinese).
    Q_INVOKABLE QString getLanguage() const { return m_state.environment.language; }
    Q_INVOKABLE void setLanguage(const QString &value) { m_state.environment.language = value; }
    Q_INVOKABLE int getCurrentLanguage() const { return m_state.environment.currentLanguage; }
    Q_INVOKABLE void setCurrentLanguage(int value) { m_state.environment.currentLanguage = value; }
    // Switches the interface to a language index (0 English, 1 Traditional Chinese; a
    // language without a catalogue shows English), then languageChanged and
    // localTranStatus. The owner is LanguageControl (d->languages).
    Q_INVOKABLE void changeLanguage(int index);
    // sendDefaultLanguage with the language to use at start (the stored choice, else the
    // system's); nothing for a system language outside the table.
    Q_INVOKABLE void getLocalLanguage();

    // Folders.
    Q_INVOKABLE QString getConfigDir() const { return m_state.environment.configDir; }
    Q_INVOKABLE QString getStartupDir() const { return m_state.environment.startupDir; }
    Q_INVOKABLE QString getDirverPath() const { return m_state.environment.dirverPath; }

    // The shared key of textCipher; never offered to the QML.
    QByteArray getCipherKey() const { return m_state.environment.cipherKey(); }
    // Scrambles the list and cache files and the fields shared with the engine and the
    // backend; keyed with cipherKey.
    const TextCipher &getTextCipher() const;
    Q_INVOKABLE bool getIsEncryptFile() const { return m_state.environment.isEncryptFile; }
    void setIsEncryptFile(bool value) { m_state.environment.isEncryptFile = value; }

    // Hosts.
    Q_INVOKABLE QString getWebDomain() const { return m_state.hosts.webDomain; }
    void setWebDomain(const QString &value) { m_state.hosts.webDomain = value; }
    Q_INVOKABLE QString getWebDomain4Line() const { return m_state.hosts.webDomain4Line; }
    void setWebDomain4Line(const QString &value) { m_state.hosts.webDomain4Line = value; }
    QStringList getWebDomainList() const { return m_state.hosts.webDomainList; }
    QStringList getWebDomain4LineList() const { return m_state.hosts.webDomain4LineList; }
    Q_INVOKABLE QString getEngineApiBase() const { return m_state.hosts.engineApiBase; }
    void setEngineApiBase(const QString &value) { m_state.hosts.engineApiBase = value; }
    Q_INVOKABLE int getLocalPort() const { return m_state.hosts.localPort; }
    void setLocalPort(int value) { m_state.hosts.localPort = value; }
    int getLocalUDPPort() const { return m_state.hosts.localUDPPort; }
    void setLocalUDPPort(int value) { m_state.hosts.localUDPPort = value; }

    // Web pages opened in the browser; the configuration and sign-in replies replace some.
    Q_INVOKABLE QString getOfficalWebSit() const { return m_state.hosts.officalWebSit; }
    void setOfficalWebSit(const QString &value) { m_state.hosts.officalWebSit = value; }
    Q_INVOKABLE QString getDocumentationUrl() const { return m_state.hosts.documentationUrl; }
    void setDocumentationUrl(const QString &value) { m_state.hosts.documentationUrl = value; }
    Q_INVOKABLE QString getVideoTutorial() const { return m_state.hosts.videoTutorial; }
    void setVideoTutorial(const QString &value) { m_state.hosts.videoTutorial = value; }
    Q_INVOKABLE QString getUserCenterUrl() const { return m_state.hosts.userCenterUrl; }
    void setUserCenterUrl(const QString &value) { m_state.hosts.userCenterUrl = value; }
    Q_INVOKABLE QString getHelpUrl() const { return m_state.hosts.helpUrl; }
    void setHelpUrl(const QString &value) { m_state.hosts.helpUrl = value; }
    Q_INVOKABLE QString getRechargeUrl() const { return m_state.hosts.rechargeUrl; }
    void setRechargeUrl(const QString &value) { m_state.hosts.rechargeUrl = value; }
    Q_INVOKABLE QString getTelegramUrl() const { return m_state.hosts.telegramUrl; }
    void setTelegramUrl(const QString &value) { m_state.hosts.telegramUrl = value; }
    Q_INVOKABLE QString getCountryCodeUrl() const { return m_state.hosts.countryCodeUrl; }
    void setCountryCodeUrl(const QString &value) { m_state.hosts.countryCodeUrl = value; }
    Q_INVOKABLE QString getPolicyUrl() const { return m_state.hosts.policyUrl; }
    void setPolicyUrl(const QString &value) { m_state.hosts.policyUrl = value; }
    Q_INVOKABLE QString getReferralUrl() const { return m_state.hosts.referralUrl; }
    void setReferralUrl(const QString &value) { m_state.hosts.referralUrl = value; }
    Q_INVOKABLE QString getAppUrl() const { return m_state.hosts.appUrl; }
    void setAppUrl(const QString &value) { m_state.hosts.appUrl = value; }
    Q_INVOKABLE QString getIpPriceImageUrl() const { return m_state.hosts.ipPriceImageUrl; }
    void setIpPriceImageUrl(const QString &value) { m_state.hosts.ipPriceImageUrl = value; }
    Q_INVOKABLE QString getFlowPriceImageUrl() const { return m_state.hosts.flowPriceImageUrl; }
    void setFlowPriceImageUrl(const QString &value) { m_state.hosts.flowPriceImageUrl = value; }
    Q_INVOKABLE QString getCheckIpUrl() const { return m_state.hosts.checkIpUrl; }
    void setCheckIpUrl(const QString &value) { m_state.hosts.checkIpUrl = value; }
    Q_INVOKABLE QString getProxyServerAddress() const { return m_state.hosts.proxyServerAddress; }
    // Hands a page to the system browser; an address that is not http or https (with a
    // host) is logged and not opened.
    Q_INVOKABLE void jumpUrl(const QString &url) const;
    void setProxyServerAddress(const QString &value) { m_state.hosts.proxyServerAddress = value; }

    // File names of the outside programs and files.
    Q_INVOKABLE QString getUpdateFileName() const { return m_state.environment.updateFileName; }
    QString getEngineExeName() const { return m_state.environment.engineExeName; }
    QString getNsqExeName() const { return m_state.environment.nsqExeName; }
    QString getShortcutName() const { return m_state.environment.shortcutName; }

    // Session and engine state.
    Q_INVOKABLE bool getIsLogin() const { return m_state.session.isLogin; }
    void setIsLogin(bool value) { m_state.session.isLogin = value; }
    Q_INVOKABLE bool getIsStart() const { return m_state.engine.isStart; }
    // Also emits localTranStatus with the new value, changed or not.
    void setIsStart(bool value);
    Q_INVOKABLE bool getIsDisableIp() const { return m_state.session.isDisableIp; }
    void setIsDisableIp(bool value) { m_state.session.isDisableIp = value; }
    Q_INVOKABLE bool getIsRealNameAuth() const { return m_state.session.isRealNameAuth; }
    void setIsRealNameAuth(bool value) { m_state.session.isRealNameAuth = value; }
    Q_INVOKABLE int getEffectiveTime() const { return m_state.session.effectiveTime; }
    void setEffectiveTime(int value) { m_state.session.effectiveTime = value; }
    Q_INVOKABLE int getCheckReturnIpTime() const { return m_state.session.checkReturnIpTime; }
    void setCheckReturnIpTime(int value) { m_state.session.checkReturnIpTime = value; }
    // Shared with the driver channel's task, hence atomic.
    Q_INVOKABLE bool getIsDriverRun() const { return m_state.engine.isDriverRun.load(); }
    void setIsDriverRun(bool value) { m_state.engine.isDriverRun.store(value); }
    Q_INVOKABLE bool getIsAllowController() const { return m_state.session.isAllowController; }
    Q_INVOKABLE void setIsAllowController(bool value) { m_state.session.isAllowController = value; }
    Q_INVOKABLE bool getIsOpenProgramFun() const { return m_state.session.isOpenProgramFun; }
    void setIsOpenProgramFun(bool value) { m_state.session.isOpenProgramFun = value; }
    Q_INVOKABLE bool getIsOpenFavoriteFun() const { return m_state.session.isOpenFavoriteFun; }
    void setIsOpenFavoriteFun(bool value) { m_state.session.isOpenFavoriteFun = value; }
    Q_INVOKABLE bool getIsStartProgramAutoProxy() const
    {
        return m_state.engine.isStartProgramAutoProxy;
    }
    void setIsStartProgramAutoProxy(bool value) { m_state.engine.isStartProgramAutoProxy = value; }
    Q_INVOKABLE QString getAutoProxyCountry() const { return m_state.engine.autoProxyCountry; }
    Q_INVOKABLE void setAutoProxyCountry(const QString &value)
    {
        m_state.engine.autoProxyCountry = value;
    }
    Q_INVOKABLE QString getAutoProxyState() const { return m_state.engine.autoProxyState; }
    Q_INVOKABLE void setAutoProxyState(const QString &value)
    {
        m_state.engine.autoProxyState = value;
    }
    Q_INVOKABLE QString getAutoProxyCity() const { return m_state.engine.autoProxyCity; }
    Q_INVOKABLE void setAutoProxyCity(const QString &value)
    {
        m_state.engine.autoProxyCity = value;
    }
    // The last engine start's failure (EngineControl).
    Q_INVOKABLE int getErrorType() const;
    void setErrorType(int value);
    Q_INVOKABLE QString getProxyStartErrorMessage() const;
    void setProxyStartErrorMessage(const QString &value);
    Q_INVOKABLE QString getCurrentSn() const { return m_state.session.currentSn; }
    void setCurrentSn(const QString &value) { m_state.session.currentSn = value; }
    Q_INVOKABLE QString getCurrentIp() const { return m_state.session.currentIp; }
    void setCurrentIp(const QString &value) { m_state.session.currentIp = value; }
    Q_INVOKABLE bool getIsBatchSet() const { return m_state.session.isBatchSet; }
    Q_INVOKABLE void setIsBatchSet(bool value) { m_state.session.isBatchSet = value; }
    Q_INVOKABLE bool getIsShowAutoRefresh() const { return m_state.session.isShowAutoRefresh; }
    Q_INVOKABLE int getShowNumber() const { return m_state.session.showNumber; }
    Q_INVOKABLE void setShowNumber(int value) { m_state.session.showNumber = value; }
    bool getClearTodayListOnRead() const { return m_state.session.clearTodayListOnRead; }
    void setClearTodayListOnRead(bool value) { m_state.session.clearTodayListOnRead = value; }
    Q_INVOKABLE QString getReadNoticeId() const { return m_state.session.readNoticeId; }
    void setReadNoticeId(const QString &value) { m_state.session.readNoticeId = value; }

    // Stop flags of the engine listener and the phone relay (read by their tasks).
    bool getStopUdpServer() const { return m_state.engine.stopUdpServer.load(); }
    void setStopUdpServer(bool value) { m_state.engine.stopUdpServer.store(value); }
    bool getStopUdpClient() const { return m_state.engine.stopUdpClient.load(); }
    void setStopUdpClient(bool value) { m_state.engine.stopUdpClient.store(value); }

    // ---- settings -----------------------------------------------------------------------
    // The whole set, for the configuration reader and writer. Writing through this
    // reference bypasses the setters' rules; it is also how the reader restores
    // timeZoneName and isAutoStart, which the QML can only read.
    Settings &settings() { return m_state.settings; }
    const Settings &settings() const { return m_state.settings; }

    Q_INVOKABLE int getPortNum() const { return m_state.settings.portNum; }
    Q_INVOKABLE void setPortNum(int value) { m_state.settings.portNum = value; }
    Q_INVOKABLE int getStartPort() const { return m_state.settings.startPort; }
    Q_INVOKABLE void setStartPort(int value) { m_state.settings.startPort = value; }
    Q_INVOKABLE bool getClearChrome() const { return m_state.settings.clearChrome; }
    Q_INVOKABLE void setClearChrome(bool value) { m_state.settings.clearChrome = value; }
    Q_INVOKABLE bool getClearFirefox() const { return m_state.settings.clearFirefox; }
    Q_INVOKABLE void setClearFirefox(bool value) { m_state.settings.clearFirefox = value; }
    Q_INVOKABLE bool getClearIE() const { return m_state.settings.clearIE; }
    Q_INVOKABLE void setClearIE(bool value) { m_state.settings.clearIE = value; }
    Q_INVOKABLE bool getClearEdge() const { return m_state.settings.clearEdge; }
    Q_INVOKABLE void setClearEdge(bool value) { m_state.settings.clearEdge = value; }
    Q_INVOKABLE bool getAutoClearBrowerCache() const
    {
        return m_state.settings.autoClearBrowerCache;
    }
    Q_INVOKABLE void setAutoClearBrowerCache(bool value)
    {
        m_state.settings.autoClearBrowerCache = value;
    }
    Q_INVOKABLE bool getAutoCloseApp() const { return m_state.settings.autoCloseApp; }
    Q_INVOKABLE void setAutoCloseApp(bool value) { m_state.settings.autoCloseApp = value; }
    Q_INVOKABLE bool getAutoRunApp() const { return m_state.settings.autoRunApp; }
    Q_INVOKABLE void setAutoRunApp(bool value) { m_state.settings.autoRunApp = value; }
    Q_INVOKABLE bool getAutoChangeTimeZone() const { return m_state.settings.autoChangeTimeZone; }
    Q_INVOKABLE void setAutoChangeTimeZone(bool value)
    {
        m_state.settings.autoChangeTimeZone = value;
    }
    Q_INVOKABLE bool getAutoChangeUseragent() const { return m_state.settings.autoChangeUseragent; }
    Q_INVOKABLE void setAutoChangeUseragent(bool value)
    {
        m_state.settings.autoChangeUseragent = value;
    }
    Q_INVOKABLE bool getDisableWebRTC() const { return m_state.settings.disableWebRTC; }
    Q_INVOKABLE void setDisableWebRTC(bool value) { m_state.settings.disableWebRTC = value; }
    Q_INVOKABLE int getProxyModel() const { return m_state.settings.proxyModel; }
    Q_INVOKABLE void setProxyModel(int value) { m_state.settings.proxyModel = value; }
    Q_INVOKABLE QString getTimeZoneName() const { return m_state.settings.timeZoneName; }
    // Whether the autostart entry exists now (isAutoStart follows it).
    Q_INVOKABLE bool getIsAutoStart() const;
    Q_INVOKABLE bool getAutoSwitchApi() const { return m_state.settings.autoSwitchApi; }
    Q_INVOKABLE void setAutoSwitchApi(bool value) { m_state.settings.autoSwitchApi = value; }
    Q_INVOKABLE int getAutoSwitchTimer() const { return m_state.settings.autoSwitchTimer; }
    Q_INVOKABLE void setAutoSwitchTimer(int value) { m_state.settings.autoSwitchTimer = value; }
    Q_INVOKABLE double getAutoSwitchTimerHourForAutoProxy() const
    {
        return m_state.settings.autoSwitchTimerHourForAutoProxy;
    }
    Q_INVOKABLE void setAutoSwitchTimerHourForAutoProxy(double value)
    {
        m_state.settings.autoSwitchTimerHourForAutoProxy = value;
    }
    Q_INVOKABLE bool getAutoRunAppWhenProxyChange() const
    {
        return m_state.settings.autoRunAppWhenProxyChange;
    }
    Q_INVOKABLE void setAutoRunAppWhenProxyChange(bool value)
    {
        m_state.settings.autoRunAppWhenProxyChange = value;
    }
    Q_INVOKABLE int getDelayTimeBeforeRuning() const
    {
        return m_state.settings.delayTimeBeforeRuning;
    }
    Q_INVOKABLE void setDelayTimeBeforeRuning(int value)
    {
        m_state.settings.delayTimeBeforeRuning = value;
    }
    Q_INVOKABLE bool getCloseAppBeforeRunning() const
    {
        return m_state.settings.closeAppBeforeRunning;
    }
    Q_INVOKABLE void setCloseAppBeforeRunning(bool value)
    {
        m_state.settings.closeAppBeforeRunning = value;
    }
    Q_INVOKABLE int getFreezeHour() const { return m_state.settings.freezeHour; }
    Q_INVOKABLE void setFreezeHour(int value) { m_state.settings.freezeHour = value; }
    Q_INVOKABLE QString getLimitCountryCode() const { return m_state.settings.limitCountryCode; }
    Q_INVOKABLE void setLimitCountryCode(const QString &value)
    {
        m_state.settings.limitCountryCode = value;
    }
    Q_INVOKABLE int getProcessProxyPort() const { return m_state.settings.processProxyPort; }
    Q_INVOKABLE void setProcessProxyPort(int value) { m_state.settings.processProxyPort = value; }
    Q_INVOKABLE int getUseLanguage() const { return m_state.settings.useLanguage; }
    Q_INVOKABLE void setUseLanguage(int value) { m_state.settings.useLanguage = value; }
    Q_INVOKABLE int getCoolingHour() const { return m_state.settings.coolingHour; }
    Q_INVOKABLE void setCoolingHour(int value) { m_state.settings.coolingHour = value; }
    Q_INVOKABLE int getDefaultWidth() const { return m_state.settings.defaultWidth; }
    Q_INVOKABLE void setDefaultWidth(int value) { m_state.settings.defaultWidth = value; }
    Q_INVOKABLE int getDefaultHeight() const { return m_state.settings.defaultHeight; }
    Q_INVOKABLE void setDefaultHeight(int value) { m_state.settings.defaultHeight = value; }
    Q_INVOKABLE bool getIsMaxWindow() const { return m_state.settings.isMaxWindow; }
    Q_INVOKABLE void setIsMaxWindow(bool value) { m_state.settings.isMaxWindow = value; }
    Q_INVOKABLE int getAutoProxyPortNum() const { return m_state.settings.autoProxyPortNum; }
    Q_INVOKABLE void setAutoProxyPortNum(int value) { m_state.settings.autoProxyPortNum = value; }
    Q_INVOKABLE int getAutoProxyStartPort() const { return m_state.settings.autoProxyStartPort; }
    Q_INVOKABLE void setAutoProxyStartPort(int value)
    {
        m_state.settings.autoProxyStartPort = value;
    }
    Q_INVOKABLE int getAutoSwitchTimerForApi() const
    {
        return m_state.settings.autoSwitchTimerForApi;
    }
    Q_INVOKABLE void setAutoSwitchTimerForApi(int value);
    Q_INVOKABLE bool getIsAutoRefresh() const { return m_state.settings.isAutoRefresh; }
    Q_INVOKABLE void setIsAutoRefresh(bool value) { m_state.settings.isAutoRefresh = value; }
    Q_INVOKABLE int getAutoRefreshTime() const { return m_state.settings.autoRefreshTime; }
    Q_INVOKABLE void setAutoRefreshTime(int value) { m_state.settings.autoRefreshTime = value; }
    Q_INVOKABLE bool getIsNeedGuide() const { return m_state.settings.isNeedGuide; }
    Q_INVOKABLE void setIsNeedGuide(bool value) { m_state.settings.isNeedGuide = value; }
    Q_INVOKABLE int getSelectRegion() const { return m_state.settings.selectRegion; }
    Q_INVOKABLE void setSelectRegion(int value) { m_state.settings.selectRegion = value; }
    Q_INVOKABLE int getTheme() const { return m_state.settings.theme; }
    Q_INVOKABLE void setTheme(int value) { m_state.settings.theme = value; }
    Q_INVOKABLE bool getIsUseIp() const { return m_state.settings.isUseIp; }
    Q_INVOKABLE void setIsUseIp(bool value) { m_state.settings.isUseIp = value; }
    Q_INVOKABLE int getRechargeMode() const { return m_state.settings.rechargeMode; }
    Q_INVOKABLE void setRechargeMode(int value) { m_state.settings.rechargeMode = value; }
    Q_INVOKABLE bool getBindByIp() const { return m_state.settings.bindByIp; }
    Q_INVOKABLE void setBindByIp(bool value) { m_state.settings.bindByIp = value; }
    Q_INVOKABLE bool getIsIpResDomain() const { return m_state.settings.isIpResDomain; }
    Q_INVOKABLE void setIsIpResDomain(bool value) { m_state.settings.isIpResDomain = value; }
    // ---- device identity ----------------------------------------------------------------
    // The local IPv4 address the engine serves on and the phones and the extraction link
    // use; "127.0.0.1" without a network card.
    Q_INVOKABLE QString getLocalIp() const { return m_state.identity.localIp; }
    // Nine digits; empty until the first successful sign-in of the run.
    Q_INVOKABLE QString getDeviceCode() const { return m_state.identity.deviceCode; }
    // Rebuilds allLocalIpList from the computer's own interfaces (no host-name lookup).
    Q_INVOKABLE void getAllLocalIp();
    Q_INVOKABLE QStringList getAllLocalIpList() const { return m_state.identity.allLocalIpList; }
    // The user's choice of local address; rebuilds both help texts. Text that is not a
    // dotted IPv4 address is refused with a log line.
    Q_INVOKABLE void changeCurrentLocalIp(const QString &address);
    // The machine id, sent as the "union-id" header, to the engine and with Google sign-in.
    QString getUuid() const { return m_state.identity.uuid; }
    // Sets deviceCode from the user name and this run's machine id text (sign-in handlers).
    void computeDeviceCode(const QString &userName);
    // HTML help of the extraction link, on localIp.
    Q_INVOKABLE QString getApiExample() const { return m_state.identity.apiExample; }
    Q_INVOKABLE QString getApiExampleCN() const { return m_state.identity.apiExampleCN; }
    // Rebuilds the Chinese help text (after the translation lookup) on `ip`.
    void setApiExampleCN(const QString &ip);

    // Start-up initialisation and timers.
    // Once, right after the Controller is created: country names, program port,
    // configuration file, first-run guide flag, port table, old today list.
    void initAppData();
    // Once, by the entry function: creates the timers and connects their fixed ticks.
    Q_INVOKABLE void initTimer();
    // Starts the hourly catalogue refresh.
    void startHourTimer();
    // The Login dialog closing ends the Google sign-in poll.
    Q_INVOKABLE void stopTimer4GoogleLogin();
    // The ISP cache, read on a worker task.
    void readASNInfoByThread();
    // Ends the driver tool's proxying: true from the proxy switch (the engine frees the
    // program port), false at window closing, Quit and shut-down (freed locally).
    Q_INVOKABLE void stopProgramProxy(bool operType);
    // The local SOCKS5 port kept for per-program proxying; 0 when 19000-19999 were all taken.
    Q_INVOKABLE int getPortForProgrameProxy() const { return m_state.engine.portForProgrameProxy; }
    void setPortForProgrameProxy(int value) { m_state.engine.portForProgrameProxy = value; }

    // ---- configuration files ------------------------------------------------------------
    // "proxy.json" into the settings and UserInfo; false only when the file cannot be
    // opened (start-up then shows the first-run guide). Restores the user's own zone.
    Q_INVOKABLE bool readConfigFromFile();
    // Every setting and the account fields into "proxy.json"; a failure is reported
    // through proxyClientMessage and the old file stays.
    Q_INVOKABLE void saveConfigToFile();
    // "windowsFlag.json" into isCreateOver and isStartCreateOver; false when it cannot
    // be opened (isCreateOver then becomes false).
    Q_INVOKABLE bool readQuickWindowsFlag();
    Q_INVOKABLE void saveQuickWindowsFlag();

    // ---- line-list files and the other per-user files -----------------------------------
    // The signed-in user's files (GUI thread). A reader returns true when its file could be
    // opened, whatever its content; a writer true when the whole file was written, a failed
    // write is also reported through proxyClientMessage.
    // configDir + "/" + fileName into the today list.
    Q_INVOKABLE bool readTodayListInfo(const QString &fileName);
    Q_INVOKABLE bool readStaticList();
    // The rotation history (appended to the list).
    Q_INVOKABLE bool readAutoProxyList();
    Q_INVOKABLE bool saveTodayList();
    Q_INVOKABLE bool saveStaticList();
    Q_INVOKABLE bool saveAutoProxyList();
    Q_INVOKABLE bool readPhoneInfoList();
    // The phone list of the signed-in user (also at shut-down): written only when it was
    // read for that user in this run.
    Q_INVOKABLE bool savePhoneInfoList();
    // The read notice ids ("_notice.json").
    Q_INVOKABLE bool readReadNoticeFromFile();
    Q_INVOKABLE void saveReadNoticeToFile();
    // The ISP cache ("kiv_isp.json") read here rather than on a worker task, and applied
    // (getAsnListStatus) when it holds a reply.
    Q_INVOKABLE bool readASNInfoV3();

    // ---- service: transport and routing -------------------------------------------------
    // Every request of the system goes through these (GUI thread). A form's values are
    // sent as UTF-8; httpRequestPost takes the form over. Replies come back through the
    // reply handlers below, time-outs through the time-out signals.
    QHttpMultiPart *newForm() const;
    void addFormData(QHttpMultiPart *multipart, const QString &key, const QString &value);
    void createHttpHeader(QNetworkRequest &request);
    void httpRequestPost(const QString &url, QHttpMultiPart *multipart, const QString &requestTag);
    // The extraction link; its answer is checked for "no IP" and not routed.
    void httpRequestByGet(const QString &url, const QString &query);
    // The update download into configDir; https only, one at a time.
    void httpRequestFile(const QString &url);
    int getDownloadFileSize() const;
    bool isDownloadRunning() const;
    // The update download itself, made on first use (tests shorten its stall time).
    UpdateDownload *updateDownload();
    // The transport itself: deadlines and trusted CAs (tests shorten the deadlines).
    HttpTransport *transport();

    // The reply router: hands a finished reply's body to its endpoint's handler.
    void dealJsonData(QNetworkReply *reply, const QByteArray &body);
    // The same for a reply key; returns the row that took it (null when none did).
    const ReplyRoute *routeReply(const QString &replyKey, const QByteArray &body);
    // The time-out router; afterNetworkError when the request failed and its deadline
    // passed, outcomeUnknown when it failed after it went out (it may have been applied).
    void dealReplyTimeOut(const QString &replyKey, bool afterNetworkError = false,
                          bool outcomeUnknown = false);

    // ---- service: reply handlers --------------------------------------------------------
    // One per endpoint row of the built parts; each reads the reply envelope of its
    // endpoint. The router reaches the others through their owners' interfaces.
    void dealLoginInfo(const QJsonObject &obj);
    void dealCheckGoogleLogin(const QJsonObject &obj);
    void dealRegisterInfo(const QJsonObject &obj);
    void dealLogoutInfo(const QJsonObject &obj);
    void dealGetCaptcha(const QJsonObject &obj);
    void dealUserIpNums(const QJsonObject &obj);
    void dealUserFlow(const QJsonObject &obj);
    void dealSetPortSesssion(const QJsonObject &obj, const QString &requestTag);
    void dealGetServerStatus(const QJsonObject &obj);
    void dealResetPort(const QJsonObject &obj);
    // The area reply from the network (the catalogue's dealAreaList with fromLocal false).
    void dealAreaList(const QJsonObject &obj);
    void dealCheckIp(const QJsonObject &obj);
    void dealFeedback(const QJsonObject &obj);
    void dealExchangeCdk(const QJsonObject &obj);
    void dealRefreshUserIpBalance(const QJsonObject &obj);

    // ---- service: account and session ---------------------------------------------------
    // Sign-in and session. Every path answers through loginStatus (the registration too);
    // time-outs come from the transport. While a user is signed in, login and autoLogin
    // send nothing and sign-in replies are ignored. GUI thread.
    //
    // Password sign-in; nothing is sent (and nothing signalled) when either text is empty.
    Q_INVOKABLE void login(const QString &username, const QString &passwd);
    // Token sign-in with the stored session id; refused tokens fall back to the stored
    // password once.
    Q_INVOKABLE void autoLogin();
    // Whether a password is stored (the password itself never reaches the QML).
    Q_INVOKABLE bool hasStoredPassword() const;
    // Password sign-in with the stored user name and password; without them loginStatus
    // reports false at once.
    Q_INVOKABLE void loginStored();
    // Opens the Google sign-in page and polls its status every googleLoginInterval ms.
    Q_INVOKABLE void googleLogin();
    // One status poll of the Google sign-in (each tick of googleLoginTimer).
    Q_INVOKABLE void checkGoogleStatus();
    // A new captcha; answered by sendVerImage.
    Q_INVOKABLE void getCaptcha();
    // Registration with the captcha of the last getCaptcha; nothing when the user name or
    // the password is empty.
    Q_INVOKABLE void register4ClientV2(const QString &username, const QString &passwd,
                                       const QString &captcha_verify);
    // The older registration without a captcha (kept for the backend's old endpoint).
    Q_INVOKABLE void register4Client(const QString &username, const QString &passwd);
    // Ends the session on the backend; answered by loginOutStatus.
    Q_INVOKABLE void loginOut();
    QString getCaptchaId() const;
    // Unsuccessful Google status replies since the last googleLogin.
    int getGoogleLoginCount() const;
    // The Google poll interval in ms (2000; tests shorten it).
    int getGoogleLoginInterval() const;
    void setGoogleLoginInterval(int ms);

    // Account services. Each answers through its status signal.
    // Is this machine's public address allowed? The first reply of a run raises nothing.
    Q_INVOKABLE void checkIp();
    Q_INVOKABLE void getUesrIpNumber();
    Q_INVOKABLE void getUesrFlow();
    // True when the IP balance is 0 or below (the buy dialog opens then).
    Q_INVOKABLE bool checkIpIsNeedBuy() const;
    // Opens the identity-verification page of the service's web site.
    Q_INVOKABLE void realNameAuth();
    // An empty name or e-mail is replaced by the signed-in account's.
    Q_INVOKABLE void feedback(const QString &name, const QString &email, const QString &detail);
    Q_INVOKABLE void exchangeCDK(const QString &cdk);
    // Set by the first client-IP reply (or network error) of the run; never cleared.
    bool getCheckIpReplied() const;

    // Emptied at every sign-in with phoneInfoList, proxyIpCoolingList and
    // proxyServerInfoListAutoHistory, before the user's files are read.
    QStringList getProgramNameList() const { return m_state.session.programNameList; }
    void setProgramNameList(const QStringList &value) { m_state.session.programNameList = value; }

    // ---- service: catalogue -------------------------------------------------------------
    // Country name tables by two-letter code; built once at start-up, before the QML loads.
    void initCountryNameMapEn();
    void initCountryNameMapCn();
    const QMap<QString, QString> &getCountryNameMapEn() const;
    const QMap<QString, QString> &getCountryNameMapCn() const;
    // The area tree of the last good area reply (or of the cache).
    const QList<CountryItem> &getCountryItemList() const;

    // Asks the catalogue host for the area tree; answered by getAreaListStatus.
    Q_INVOKABLE void getAreaList();
    // Applies the cached area reply ("areaList.json") before the network's arrives;
    // false when there is no cache file.
    Q_INVOKABLE bool readAreaList();
    // The area reply: from the network (router), or the cached copy (fromLocal true).
    void dealAreaList(const QJsonObject &obj, bool fromLocal);

    // Texts of the country, state and city boxes (sorted; states and cities bounded).
    Q_INVOKABLE QStringList getCountryNameList() const;
    Q_INVOKABLE QStringList getCountryNameListNoLimit() const;
    Q_INVOKABLE QStringList searchCountryNameList(const QString &cName) const;
    Q_INVOKABLE QStringList searchCountryNameListNoLimit(const QString &cName) const;
    Q_INVOKABLE QStringList getStateNameList(const QString &cName) const;
    Q_INVOKABLE QStringList searchStateNameList(const QString &cName, const QString &sName) const;
    Q_INVOKABLE QStringList getCityNameList(const QString &cName, const QString &sName) const;
    Q_INVOKABLE QStringList searchCityNameList(const QString &coName, const QString &sName,
                                               const QString &cName) const;
    // The flag file of a country label or code, beside the executable.
    Q_INVOKABLE QUrl getCountryImageUrl(const QString &name) const;

    // The hourly catalogue refresh, on hourTimer's tick.
    void refreshCatalogueHourly();

    // Catalogue host variant: SOCKS5 lines (true) or HTTP lines (false).
    Q_INVOKABLE void changeResDomain(bool isS5);
    QString getLineListApi() const;
    // The line list of the Proxy List page (tag "all"); answered by getLineListStatus.
    // batch asks for num + 10 lines for the next batch bind.
    Q_INVOKABLE void getLineList(const QString &countryName, const QString &stateName,
                                 const QString &cityName, const QString &zipNum, const QString &isp,
                                 const QString &startIp, const QString &endIp, int num = 20,
                                 bool append = false, bool batch = false);
    // One line for the automatic rotation (tag "auto:" and the request's number); answered
    // by getLineListForAutoStatus.
    Q_INVOKABLE void getLineListForAuto(const QString &countryName, const QString &stateName,
                                        const QString &cityName, const QString &zipNum,
                                        const QString &isp, const QString &startIp,
                                        const QString &endIp);
    // The line-list reply for the request tagged requestTag.
    void dealProxyServerInfoV2(const QJsonObject &obj, const QString &requestTag);
    Q_INVOKABLE QList<QObject *> getProxyServerInfo() const;
    QList<QObject *> getProxyAllServerInfoListForBatch() const;
    ProxyServerInfo *getAutoProxyLine() const { return m_state.engine.autoProxyLine; }
    bool getIsAppend() const;

    // The line list sorted in place by a column header's key and returned whole: "ip"
    // (descending on isDesc true), "ping", "country", "city", "zip", "isp", "state"
    // (ascending on true); any other key leaves the order.
    Q_INVOKABLE QList<QObject *> sortAllProxyList(bool isDesc, const QString &type);

    // ---- service: ISP and ZIP lists -----------------------------------------------------
    // The catalogue host's ISP and ZIP names by country (src/service/ispzipcatalogue.h).
    // Asked for when the proxy is switched on and hourly; answered by getAsnListStatus and
    // getZipListStatus.
    Q_INVOKABLE void getAsnList();
    Q_INVOKABLE void getZipList();
    // The ISP reply; fromLocal: the object is the cache file's (not saved again).
    void dealGetAsnList(const QJsonObject &obj, bool fromLocal);
    void dealGetZipList(const QJsonObject &obj);
    // The names for the ISP and ZIP boxes: a country label or code ("all" or empty for
    // every country) and the typed text ("all" or empty for every name), in data order.
    Q_INVOKABLE QStringList searchIspListV2(const QString &mCountry, const QString &cName) const;
    Q_INVOKABLE QStringList searchZipList(const QString &mCountry, const QString &zipName) const;

    // ---- runtime: engine ----------------------------------------------------------------
    // The local proxy engine: its library "kivs5" in the program folder when that loads
    // with both entry points, else the executable "KivLocalProxy.exe" there. GUI thread.

    // Start-up, once: loads the library; true when it is usable.
    bool loadS5Dll();
    // Shut-down, after the event loop: unloads the library.
    void freeDLL();
    bool getDllStatus() const;
    // Starts the engine (again, with a new API port, when it runs); false when the
    // executable could not be started or no API port was free.
    Q_INVOKABLE bool startProxyV2();
    bool startProxyByDll();
    // Stops the engine, its timers and the phone relay, and empties the line lists.
    Q_INVOKABLE void stopProxyV2();
    // One readiness poll ("/api/get_server_status"); serverStatusTimer ticks call it.
    void getServerStatus();
    // Its reply handlers (dealGetServerStatus, dealResetPort, dealRefreshUserIpBalance)
    // are listed with the other handlers.
    // Takes a new local proxy port range (texts of numbers) and returns the report of
    // which of its ports can be used; the engine is told through resetPort.
    Q_INVOKABLE QString setPortRange(const QString &startPortT, const QString &value);
    QStringList checkPortsUsable(quint16 start, quint16 end);
    void resetPort(const QString &startPort, const QString &portNum);
    // Tells the engine the IP balance (a decimal text).
    Q_INVOKABLE void refreshUserIpBalance(const QString &number);

    // After a stop the today and static lists are empty in memory; their files must not
    // be overwritten with that until the list is filled again. The list savers ask these
    // and clear them when a file read or a list reply fills the list.
    bool isTodayListHeldByStop() const;
    void setTodayListHeldByStop(bool value);
    bool isStaticListHeldByStop() const;
    void setStaticListHeldByStop(bool value);

    // Test seams: the poll interval (1000 ms) and the API port ranges of both forms.
    void setServerStatusInterval(int ms);
    void setEngineApiRanges(const EnginePorts::Range &library, const EnginePorts::Range &exe);
    EnginePorts::Range libraryApiRange() const;
    EnginePorts::Range executableApiRange() const;

    // Engine messages. The engine listener receives the engine's datagrams for the whole
    // run; each accepted one becomes getProxyServerInfoFromLocal on the GUI thread.
    // Start-up, once (GUI thread): binds the listener's socket, takes its port as the
    // engine message port (localUDPPort; it stays 5000 when the bind fails) and starts the
    // loop on a thread of its own. Only stopUdpServer ends it, within 200 ms.
    void createUDPServerThread();
    bool isEngineListenerRunning() const;
    // The text of one engine datagram (GUI thread; the main window hands every
    // getProxyServerInfoFromLocal here): code 50 frees the listed ports, 100 every port,
    // 0 adds the lines the engine bound itself; any other code, or none, is a failure
    // reported through getLineListFromLocalStatus. Text that is not a JSON object with
    // keys is only logged.
    Q_INVOKABLE void dealMsgFromLocalUDP(const QString &msg);
    // Codes other than 50 and 100: the engine-bound lines join the extraction and today
    // lists and the port table; the IP balance goes down by the lines billed by IP count.
    void dealProxyServerInfoFromLocal(const EngineMessage &message);
    // Test seam: the listener's buffer, time-out and own-address source.
    void setEngineListenerOptions(const EngineListener::Options &options);

    // ---- runtime: driver tool and automatic modes ---------------------------------------
    // Forwards to the owner of per-program proxying (src/runtime/programproxycontrol.h).
    // The main window's completion: starts the driver channel and the tool unless running
    // (once the engine start has copied its files, when they are not there yet).
    Q_INVOKABLE void startProgramProxyThread();
    // One command to the driver tool ("ADD name", "DELETE name", the rule commands,
    // "Exit"); false while the tool does not run or has not said where it listens.
    Q_INVOKABLE bool sendMessageToDriver(const QString &command);
    // The driver tool's proxy rule: 0 the whole system, 1 the listed programs, 2 the
    // listed programs and the others blocked. Other values are refused.
    Q_INVOKABLE void changeProxyModel(int model);
    // The local extraction link (every value percent-encoded); kept for startApiAutoProxy.
    Q_INVOKABLE QString createApiLink(const QString &country, const QString &state,
                                      const QString &city, const QString &zip, const QString &isp,
                                      const QString &startIp, const QString &endIp,
                                      const QString &num, const QString &startPort,
                                      const QString &dataType);
    // Calls the last link now and every autoSwitchTimerForApi minutes: true when it runs
    // (also when it ran already), false when the engine it calls has not started.
    Q_INVOKABLE bool startApiAutoProxy();
    Q_INVOKABLE bool stopApiAutoProxy();
    // The automatic rotation on the program port; both always true.
    Q_INVOKABLE bool startAutoProxy(const QString &countryName, const QString &stateName,
                                    const QString &cityName, const QString &zipNum,
                                    const QString &isp, const QString &startIp,
                                    const QString &endIp);
    Q_INVOKABLE bool stopAutoProxy();

    // ---- runtime: program list and launching ------------------------------------------
    // Forwards to the program list's owner (src/runtime/programlistcontrol.h).
    // A file URL of an executable, or of a link to one; refused files add nothing.
    Q_INVOKABLE void addPrograme(const QString &name);
    Q_INVOKABLE void delPrograme(const QString &name);
    // Always true; the list is saved whether or not the name is listed.
    Q_INVOKABLE bool setLaunchOptions(const QString &name, const QString &runParamStr);
    // The listed programs, then the add tile (qId -1).
    Q_INVOKABLE QList<QObject *> getProcessInfoList();
    Q_INVOKABLE void addAllProxyProgramToDriver();
    Q_INVOKABLE void delAllProxyProgramToDriver();
    // Ends the listed programs (SIGTERM, SIGKILL after 3 s to the same ones); true.
    Q_INVOKABLE bool autoCloseFilterProgram();
    Q_INVOKABLE void autoCloseFilterProgramThread();
    // Starts the listed programs, once any end of them under way has finished.
    Q_INVOKABLE void autoRunAppWhenProxyChangeFunc();
    Q_INVOKABLE bool startProgramByName(const QString &name, const QString &runParamStr);
    Q_INVOKABLE void killProcess(const QString &name);
    Q_INVOKABLE bool judgeProcessExist(const QString &name);
    // The browser an image name stands for: 0 none, 1 Chrome, 2 Firefox, 3 IE, 4 Edge.
    Q_INVOKABLE int browserKind(const QString &name) const;

    // ---- binding: port table and sessions -----------------------------------------------
    // Forwards to the port sessions' owner (src/binding/portsessions.h).
    // The port table (`portInfoList`): the range startPort..startPort+portNum-1, the program
    // port and every used port outside the range, ascending. Rebuilt at start-up and after
    // the range changes; used entries keep their lines.
    Q_INVOKABLE void createPortInfoList();
    Q_INVOKABLE QList<QObject *> getPortInfoList() const;
    // The same table for the Forward List dialog.
    Q_INVOKABLE QList<QObject *> getPortForwordListV2() const;
    const PortTable &getPortTable() const;
    // "localIp:port\n" per used port but the program port, for "Copy All".
    Q_INVOKABLE QString getCopyAllInfo() const;
    // "Forword 40000-40100" (English) or the Chinese label; the end is exclusive.
    Q_INVOKABLE QString getPortRange() const;
    // Recounts qTotalBindPort and qTotalInvalidBindPort and emits both notify signals.
    Q_INVOKABLE void checkInvalidBindPort();
    // The bound, offline, unexpired today lines (rebuilt on each call).
    Q_INVOKABLE QList<QObject *> getInvaildTodayList();
    // Applies a bind to the port table and the today list right after its request went
    // out; a charged bind billed by IP count lowers the IP balance by one.
    void dealAllAndTodayProxyList(const QString &ip, int port, bool isNeedCharge, bool isAuthByIp);
    // The engine freed these ports (a comma-separated text).
    void freeProxyPortLocal(const QString &ports);
    // The engine freed every port: every entry free, the lines unbound except the one on
    // the program port; saves, recounts and emits freePortStatus.
    void freeAllProxyPortLocal();
    // The 120 s sweep of bindExpiryTimer: rotating bindings older than effectiveTime end.
    void releaseExpiredBindings();
    // The first free port of the table, 0 when every port is used.
    int getFirstFreePort() const;

    // Billing mode of new binds: true by IP count, false by traffic.
    Q_INVOKABLE bool getIsAuthByIp() const;
    Q_INVOKABLE void setIsAuthByIp(bool value);

    // The user's line lists that binding reads and changes.
    QList<QObject *> getProxyTodayServerInfoList() const;
    void setProxyTodayServerInfoList(const QList<QObject *> &value);
    QList<QObject *> getFavoriteProxyServerInfoList() const;
    void setFavoriteProxyServerInfoList(const QList<QObject *> &value);
    void setStaticProxyServerInfoList(const QList<QObject *> &value);
    QList<QObject *> getProxyServerInfoListForApi() const;
    void setProxyServerInfoListForApi(const QList<QObject *> &value);

    // Opens a port session on the engine for one line and applies it locally at once.
    // Port 0 takes the first free port. isNeedCharge: the bind costs the user; isAuto:
    // the automatic rotation's bind on the program port; isAuthByIp: the bind's billing.
    // Answered by setPortSessionStatus, refused for lack of balance by userNoIpNums.
    // The QML may leave out the last two (moc makes an overload per default).
    Q_INVOKABLE void setPortSessionV2(const QString &poolType, const QString &operatorType,
                                      const QString &sessionId, const QString &ip, int port,
                                      const QString &server, const QString &sn, int openPort,
                                      const QString &area, const QString &region, bool isNeedCharge,
                                      bool isAuto = false, bool isAuthByIp = true);
    // Sends the session of the line on `port` again after setPortSessionTimeout, without
    // a charge, while the line is online and its binding still valid.
    Q_INVOKABLE void setPortSessionToday(const QString &port);
    // The rotation's bind of autoProxyLine on the program port, after its preparations.
    Q_INVOKABLE void setPortSessionForAutoProxy();

    // Shared with the account part, which empties these lists at every sign-in.
    QList<QObject *> getPhoneInfoList() const { return m_state.session.phoneInfoList; }
    void setPhoneInfoList(const QList<QObject *> &value) { m_state.session.phoneInfoList = value; }
    QList<ProxyIpCoolingItem> getProxyIpCoolingList() const;
    void setProxyIpCoolingList(const QList<ProxyIpCoolingItem> &value);
    Q_INVOKABLE QList<QObject *> getProxyServerInfoListAutoHistory() const;
    void setProxyServerInfoListAutoHistory(const QList<QObject *> &value);
    // Asks for the IP balance again in 3 s (after a bind billed by IP count).
    void startRefreshIpBalanceTask();

    // Header sorts and searches of the today and favourite lists. The header keys are the
    // line list's and "bindTime", "bindPort", "online", "useable"; the direction rule is
    // sortAllProxyList's.
    // The whole favourite list, sorted in place.
    Q_INVOKABLE QList<QObject *> sortFavoriteProxyList(bool isDesc, const QString &type);
    // Sorts the today list in place and returns at most `number` (a decimal text; not a
    // number: none) of its lines that pass the last today search.
    Q_INVOKABLE QList<QObject *> sortTodayProxyList(bool isDesc, const QString &type,
                                                    const QString &number);
    // The today lines that match (exact case; an address range), kept as the today filter.
    Q_INVOKABLE QList<QObject *> searchTotayList(const QString &country, const QString &state,
                                                 const QString &city, const QString &postal,
                                                 const QString &isp, const QString &startip,
                                                 const QString &endip);
    // The favourites that match by the same rules; keeps no filter.
    Q_INVOKABLE QList<QObject *> searchFavoriteList(const QString &country, const QString &state,
                                                    const QString &city, const QString &postal,
                                                    const QString &isp, const QString &startip,
                                                    const QString &endip) const;

    // ---- binding: today lists and frees ------------------------------------------------
    // Forwards to the today lists' owner (src/binding/todaylists.h).
    // "0", "1" (by IP count) and "3", "4" (by traffic): today lists "0", "3" and the
    // extraction lists "1", "4"; answered by getTodayListStatus / getApiTodayListStatus.
    Q_INVOKABLE void getTodayList(const QString &type);
    // The today lines billed by IP count (type true) or by traffic, at most maxCount.
    Q_INVOKABLE QList<QObject *> getTodayProxyServerInfo(int maxCount, bool type) const;
    // Removes the today lines with this sn and IP and saves the list.
    Q_INVOKABLE void delTodayList(const QString &sn, const QString &ip);
    // Reports one bound line to the backend's today list.
    void addTodayList(ProxyServerInfo *line);
    // Empties and saves the rotation history.
    Q_INVOKABLE bool clearAutoProxyHistory();
    // The five-minute refresh of the user's lists (refreshListTimer).
    void periodicRefresh();
    // Frees on the engine: one port, listed ports (comma-separated), every port, and the
    // ports of the bound, offline, unexpired today lines. Answered by freeOnePortStatus
    // (one or listed ports) and freePortStatus (every port).
    Q_INVOKABLE void freeOneProxyPort(int port);
    Q_INVOKABLE void freeSomeProxyPort(const QString &ports);
    Q_INVOKABLE void freeProxyPort();
    Q_INVOKABLE void freeInvalidPort();

    // ---- binding: favourites and port checks --------------------------------------------
    // Forward to the favourites' owner (src/binding/favorites.h) and the port checks'
    // (src/binding/portcheck.h).
    // Answered by getFavoriteListStatus.
    Q_INVOKABLE void getFavoriteList();
    Q_INVOKABLE QList<QObject *> getFavoriteProxyServerInfo() const;
    // False, and nothing sent, when the sn is a favourite already; answered by
    // favoriteProxyListChanged (operType 1 add, 0 remove).
    Q_INVOKABLE bool addFavoriteList(const QString &sn, const QString &ip);
    Q_INVOKABLE void delFavoriteList(const QString &sn, const QString &ip);
    // One remove per offline favourite.
    Q_INVOKABLE void delAllOfflineFavoriteList();
    // The favourite the remark editor changes (getCurrentSn, getCurrentIp).
    Q_INVOKABLE void saveTempData(const QString &sn, const QString &ip);
    // Answered by updateFavoriteListStatus.
    Q_INVOKABLE void updateFavoriteList(const QString &sn, const QString &ip,
                                        const QString &remark);
    // type 0: the user's test of a port (sendCheckPortStatus); 1: the check before a return
    // (sendCheckPortStatusForReturnIP).
    Q_INVOKABLE void checkPortStatus(int port, int type);
    // The automatic sweep (timerToGetTodayList): checks and returns of dead today lines,
    // answered in the background only.
    Q_INVOKABLE void checkPortStatusAndReturnIpV2();
    // Answered by returnIpStatus with the new IP balance.
    Q_INVOKABLE void returnIp(const QString &ip, const QString &sn, int bindPort);
    // ---- binding: static lines, batch binds, restore -------------------------------------
    // Forwards to the static lines' owner (src/binding/staticsessions.h).
    // "/api/get_static_line"; answered by getStaticLineListStatus (getStaticProxyListTimeout).
    Q_INVOKABLE void getUserStaticIpInfo();
    Q_INVOKABLE QList<QObject *> getStaticProxyServerInfo() const;
    // Binds a static line on the engine; the local state changes on its success answer.
    Q_INVOKABLE void setStaticPortSession(const QString &ip, int port);
    // The batch confirmation: emits sureBatchGetIp.
    Q_INVOKABLE void qmlSureBatchGetIp();
    // Binds the batch list from startPort on (the line-list reply calls it).
    Q_INVOKABLE void batchSetPortSessionV2();
    // The restore after the engine's first ready answer: today bindings, then static ones.
    Q_INVOKABLE void setAllTodayPortSessionV2();
    Q_INVOKABLE void setAllStaticPortSession();
    // "h:m:s" without leading zeros.
    Q_INVOKABLE QString secondsToTimeString(int seconds) const;
    // The countdown of staticIpInfoTimer.
    void updateStaticListExpiry();
    void dealGetStaticLine(const QJsonObject &obj);
    void dealSetStaticPortSession(const QJsonObject &obj, const QString &requestTag);
    void dealBatchSetPortSession(const QJsonObject &obj, const QString &requestTag);

    // ---- service: configuration, update, user agents, notices, adverts -----------------
    // Forwards to the service data's owner (src/service/servicedataowner.h). Each request
    // answers through its status signal; time-outs come from the transport.
    // The service configuration (pages, refund window, binding lifetime, check address).
    Q_INVOKABLE void getConfig();
    // The update check with `version`; answered by updateStatus.
    Q_INVOKABLE void checkUpdate();
    // The update file from this address (https only), into configDir as updateFileName.
    Q_INVOKABLE void downloadUpdateFile(const QString &interfaceStr);
    // Asks the engine for user agents, e.g. "chrome:10-firefox:10"; answered by
    // useragentStatus.
    Q_INVOKABLE void createUserAgent(const QString &tag);
    Q_INVOKABLE QList<QObject *> getUserAgentList() const;
    // The notices; answered by getNoticeStatus (and sendTopNotice for an unread top one).
    Q_INVOKABLE void getNoticeInfo();
    Q_INVOKABLE QList<QObject *> getNoticeInfoList() const;
    // Marks the notices of the id read and saves the read ids; returns the unread count.
    Q_INVOKABLE int setNoticeIdIsRead(int id);
    // Marks every notice read and saves the read ids; returns 0.
    Q_INVOKABLE int readAllNotice();
    // Marks the first notice of the id read and saves; returns its index (0 when none).
    Q_INVOKABLE int viewNoticeDetail(int id);
    // The advert of a position; answered by checkActivitiesStatus with the reply's place.
    Q_INVOKABLE void checkActivities(const QString &pos);
    // The partner banners; answered by getPartnerInfoStatus.
    Q_INVOKABLE void getPartnerInfo();
    Q_INVOKABLE QList<QObject *> getPartnerInfoList() const;
    // Click codes of the interface; nothing is sent.
    Q_INVOKABLE void pushAnchorLog(int type, const QString &desc);
    // Downloads one image into a cache file of "adv_image" (not offered to the QML: the
    // path is the cache's own choice).
    void saveImageFromUrl(const QString &url, const QString &path);
    // The reply handlers of the service data.
    void dealConfigInfo(const QJsonObject &obj);
    void dealUpdateInfo(const QJsonObject &obj);
    void dealUseragentList(const QJsonObject &obj);
    void dealNoticeApi(const QJsonObject &obj);
    void dealCheckActivities(const QJsonObject &obj);
    void dealGetPartnerInfo(const QJsonObject &obj);

    // ---- phone --------------------------------------------------------------------------
    // The NSQ client process (nsqExeName in the program folder) and the relay channel to
    // it, owned by PhoneControl (src/phone/phonecontrol.h). GUI thread.
    // Starts the NSQ client with the device code and a free UDP port of the range; false
    // when it was not started (no 9-digit device code, no free port, a failed start).
    bool startNSQClient();
    // Starts the relay task (one at a time); nothing without an NSQ client port.
    void createUDPClientThread();
    // One datagram to the NSQ client (the channel's last sender).
    void sendUdpToNsq(const QString &msg);
    // The user's answer to a control request (flag 1: allowed).
    Q_INVOKABLE void isAuthByPhone(const QString &phoneName, const QString &phoneTopic,
                                   const QString &pcTopic, int flag);
    // This computer withdraws the phones of that name.
    Q_INVOKABLE void delAndCancleAuth(const QString &name, const QString &phoneTopic);
    // The status probe: every listed phone goes offline until it answers.
    Q_INVOKABLE void checkPhoneStatus();
    // The IP balance to every listed phone, with the client's online state.
    void sendUserInfoToPhone(bool isOnline);
    // The automatic rotation's state to every listed phone.
    void sendProgramAutoProxyStatus();
    Q_INVOKABLE void letPhoneConnect(const QString &phoneTopic);
    Q_INVOKABLE void letPhoneDisconnect(const QString &phoneTopic);
    // Test seams: the NSQ client's UDP port range ([3000, 4000)), the ports in use and the
    // relay's first wait (1000 ms).
    void setNsqPortRange(quint16 start, quint16 end);
    int getNsqPort() const;
    int nsqPeerPort() const;
    int relayLocalPort() const;
    bool isPhoneRelayRunning() const;
    void setRelayStartDelay(int ms);

    // ---- runtime: browser and system tools ----------------------------------------------
    // Owned by BrowserToolsControl (src/runtime/browsertoolscontrol.h). GUI thread; the
    // cache deletion runs on a pool task and ends with browserCacheCleared.
    // True when a browser setting is on (then the deletion task runs); false: nothing.
    Q_INVOKABLE bool clearBrowserCache();
    Q_INVOKABLE bool onlyClearBrowserCache();
    Q_INVOKABLE bool delDir(const QString &path);
    Q_INVOKABLE bool startChromeProgram();
    Q_INVOKABLE bool startFixefoxProgram(const QString &name, const QString &runParamStr);
    // The zone now set; "default" for no code, timeZoneName when the zone did not change.
    Q_INVOKABLE QString changeTimeZone(const QString &countryCode);
    Q_INVOKABLE QString chooseTimeZoneByCountryCode(const QString &countryCode);
    Q_INVOKABLE bool readTimeZoneInfo();
    Q_INVOKABLE bool resetLocalTimeZone(bool isExit = false);
    // The tool's cleaned output; a tool that failed gives a text saying so.
    Q_INVOKABLE QString doCmd(const QString &command);
    Q_INVOKABLE bool createAutoStartLink();
    Q_INVOKABLE bool deleteAutoStartLink();
    Q_INVOKABLE bool runProgrameByUpdateExe();

public slots:
    // ---- core ---------------------------------------------------------------------------
    // A message from a second launch of the program; re-emitted for the QML.
    void externMessageReceived(const QString &message);

signals:
    // ---- core ---------------------------------------------------------------------------
    // Raised on a language change; every QML text bound to emptyString is re-evaluated.
    void languageChanged();
    // Raised after a time-zone change; re-evaluates texts bound to emptyStringForTimeZone.
    void timeZoneChanged();
    // Every write of qShowPhoneBind.
    void showPhoneBindChanged();
    void expiringSoonNumChanged();
    void totalBindPortChanged();
    void invalidTotalBindPortChanged();
    // Every setIsStart, with the new value, and every language change (the status line is
    // written again in the new language).
    void localTranStatus(bool status);
    // The language index to switch to at start (getLocalLanguage).
    void sendDefaultLanguage(int index);
    // The text of a message from a second launch.
    void sendExternMessageReceived(const QString &message);

    // ---- service: transport and routing -------------------------------------------------
    // A reply body that is not JSON (also a port-session reply that is no valid token).
    void jsonError();
    // The extraction link found no line to hand out.
    void autoProxyPortNoIP();
    // Update download progress in bytes; maxValue is 0 or negative when not announced.
    void sendDownloadUpdatePraProgress(int currentValue, int maxValue);
    // The update file is complete and saved as updateFileName in configDir.
    void sendDownloadFileSuccess();
    // An update download ended without the file, or could not start (not https, the
    // file cannot be written): status false and the reason, in the Controller's language.
    // A download asked for while one runs is no failure: the running one goes on.
    void downloadUpdateFileStatus(bool status, QString message);
    // Time-outs (and, once their deadline passed, network errors) of the endpoints;
    // the catalogue's are with the catalogue.
    void updateTimeout();
    void getConfigTimeout();
    void loginTimeout();
    void loginOutTimeout();
    void getUserIpNumsTimeout();
    void setPortSessionTimeout(QString port);
    void freePortTimeout();
    void freeOnePortTimeout();
    void getCheckPortStatusApiTimeout();
    void getFavoriteListApiTimeout();
    void addFavoriteListTimeout();
    void delFavoriteListTimeout();
    void getTodayListTimeout();
    void getStaticProxyListTimeout();
    void activitiesTimeout(QString pos);
    void getPartnerInfoTimeout();
    void getAsnListTimeout();
    void returnIpTimeout();
    void getNoticeInfoTimeOut();

    // ---- configuration files ------------------------------------------------------------
    // A message the main window shows as a toast (e.g. "save file error:...").
    void proxyClientMessage(QString msg);

    // ---- service: account and session ---------------------------------------------------
    // After every sign-in attempt that gets an answer: password, token, Google, registration.
    void loginStatus(bool status, QString message);
    // After every sign-out reply; true when the backend confirmed it.
    void loginOutStatus(bool status, QString message);
    // A captcha image address for the Register dialog.
    void sendVerImage(QString img);
    // 1: bill by traffic (a sign-in found traffic left and no IP balance).
    void changeBillingMode(int mode);
    // After every client-IP reply but the first of the run.
    void checkIpStatus(bool status, QString ip, QString message);
    void getUserIpNumsStatus(bool status, QString message);
    void getUserFlowStatus(bool status, QString message);
    void feedbackStatus(bool status, QString message);
    // ipNums: the IP credit the voucher added (0 on failure).
    void exchangeCdkStatus(bool status, int ipNums);
    // The voucher went out and its link was cut: whether it was redeemed is not known;
    // both balances are asked for again.
    void exchangeCdkResultUnknown(QString message);

    // ---- service: catalogue -------------------------------------------------------------
    // After every area reply; the message is empty.
    void getAreaListStatus(bool status, QString message);
    // The area request got no answer in time.
    void getAreaListTimeout();
    // After every "all" line-list reply, with the request's append flag.
    void getLineListStatus(bool status, bool isAppend, QString message);
    // After every line-list reply of another tag (the rotation's).
    void getLineListForAutoStatus(bool status, QString message);
    // A line-list request got no answer in time, with the current append flag.
    void getLineListTimeout(bool isAppend);

    // ---- service: ISP and ZIP lists -----------------------------------------------------
    // After every ISP reply (or the cache read at start-up); false also when the ISP
    // request gave up after repeated failures.
    void getAsnListStatus(bool status);
    // After every ZIP reply.
    void getZipListStatus(bool status);

    // ---- binding: port table and sessions -----------------------------------------------
    // The today list was changed; the QML assigns it again.
    void todayListChanged();
    // A line was bound on the program port: message is its IP.
    void bindPortForProgramProxyStatus(bool status, QString message, QString country, QString city);
    // The engine freed listed ports / every port.
    void freeOnePortStatus(bool status, QString message);
    void freePortStatus(bool status, QString message);
    // A charged bind was refused for lack of balance; nothing was sent.
    void userNoIpNums();
    // The engine's answer to a port session, or a bind refused before it was sent.
    void setPortSessionStatus(bool status, QString message);
    // (getUserIpNumsStatus, declared with the account signals, also reports the balance
    // changes of a bind.)
    // The batch bind was confirmed: the main window asks for its lines.
    void sureBatchGetIp();
    // The batch bind ended: flag true when its lines were bound.
    void batchSetPortSessionOver(bool flag, QString message);
    // The answer to a port test the user asked for.
    void sendCheckPortStatus(bool status, QString message);
    // The answer to the port test of an IP return the user asked for.
    void sendCheckPortStatusForReturnIP(bool status, QString message);
    // The answer to an IP return the user asked for, with the new IP balance.
    void returnIpStatus(bool status, int currentIp);
    // The user's IP return went out and its link was cut: whether the IP went back is not
    // known; the balance and the lists are asked for again.
    void returnIpResultUnknown(QString message);
    // After every favourite-list reply.
    void getFavoriteListStatus(bool status, QString message);
    // After every add (operType 1) or remove (0) reply.
    void favoriteProxyListChanged(bool status, int operType);
    // After every remark reply.
    void updateFavoriteListStatus(bool status);

    // After every today reply ("0", "3") / extraction reply ("1", "4").
    void getTodayListStatus(bool status, QString message);
    void getApiTodayListStatus(bool status, QString message);

    // ---- runtime: engine ----------------------------------------------------------------
    // A new engine API port (decimal text), at every start.
    void sendLocalPort(QString port);
    // The engine start and its failure report through proxyClientMessage as well.
    // Every readiness answer: true with the proxy server address once the engine is ready,
    // false with an empty text while it is not.
    void sendServerStatus(bool status, QString message);
    // Engine messages: the text of every accepted engine datagram, on the GUI thread.
    void getProxyServerInfoFromLocal(QString json);
    // After every engine message about engine-bound lines: true with an empty text, or
    // false with the engine's "msg".
    void getLineListFromLocalStatus(bool status, QString message);
    // ---- phone --------------------------------------------------------------------------
    // "nsqd status:1" (true) or "nsqd status:2" (false) from the NSQ client.
    void nsqdServerStatus(bool status);
    // A phone asks to control this computer; the answer comes back through isAuthByPhone.
    void requestControllerByPhone(QString phoneName, QString phoneTopicT, QString pcTopicT);
    void allowAuthByPhone();
    void cancleAuthByPhone();
    void autoProxyParamChangeByPhone();
    void startAutoProxyByPhone();
    void stopAutoProxyByPhone();
    void phoneStatusChanged();

    // ---- runtime: driver tool and automatic modes ---------------------------------------
    // The driver tool's reports ("Start program success!" and the like).
    void programProxyStatus(QString message);
    // The rotation started / stopped (always true).
    void startAutoProxyStatus(bool status);
    void stopAutoProxyStatus(bool status);
    // ---- qml ----------------------------------------------------------------------------
    // Raised by a dialog's QML when it closes; the main window enables its frame again.
    void isEnableChanged();
    // The identity dialog's refresh asks the main window to fetch the static lines again;
    // the main window raises refreshRealNameAuthStatusOver when that has ended.
    void refreshRealNameAuthStatus();
    void refreshRealNameAuthStatusOver();
    // After every static line-list reply.
    void getStaticLineListStatus(bool status, QString message);

    // ---- service: configuration, update, user agents, notices, adverts -----------------
    // After every configuration reply (false also once its re-sends gave up); the
    // message is empty.
    void getConfigStatus(bool status, QString message);
    // After every update reply: true when an update is offered (UpdateInfo holds it);
    // false for none, and once its re-sends gave up.
    void updateStatus(bool status, QString message);
    void useragentStatus(bool status);
    // After every notice reply: the unread count, index 0, the first notice's body and id.
    void getNoticeStatus(bool status, int noReadNum, int index, QString desc, int id);
    // The first unread top notice of a reply.
    void sendTopNotice(int id, QString title, QString subtitle, QString desc);
    // imgUrl: the cached copy's address, else the remote one; empty for an address that is
    // not http or https. pos is the reply's "place".
    void checkActivitiesStatus(bool status, QString imgUrl, QString pos, QString jumpType,
                               QString jumpUrl);
    void getPartnerInfoStatus(bool status);

    // ---- runtime: browser and system tools ----------------------------------------------
    // The user agent a browser starts with ("chrome" or "firefox").
    void changeUseragentStatus(QString tag, QString useragent);
    // The end of every cache deletion: true when every folder to delete is gone.
    void browserCacheCleared(bool ok);

private:
    // ---- core ---------------------------------------------------------------------------
    static Controller *s_instance;

    // The owners, in the order the constructor creates them.
    struct Owners;
    std::unique_ptr<Owners> d;
    // The values every subsystem shares (owned by d).
    AppState &m_state;

    // Ticks with a fixed target. Each calls the operation its subsystem provides.
    void onBindExpiryTick();
    void onHourTick();
    void onServerStatusTick();
    void onRefreshListTick();
    void onStaticIpInfoTick();
    void onPhoneStatusTick();
    void onGoogleLoginTick();

protected:
    // The steps of initAppData, in its order. Virtual so that a test can watch the order.
    virtual void initCountryNameTables();
    virtual int createPortForProgrameProxy();
    // Reads "proxy.json" (restoring the saved time zone); false when it cannot be opened.
    virtual bool readConfigAtStart();
    virtual void initPortTable();
    // Takes over "todayList.json" of a version without user names; true when it was read.
    virtual bool migrateOldTodayList();

private:
    // ---- core: languages ----------------------------------------------------------------
    void connectLanguages();

    // ---- service: account and session ---------------------------------------------------
    // The state and the steps are AccountSession's (d->account); its signals are these.
    void connectAccountSession();

    // ---- service: catalogue -------------------------------------------------------------
    // The catalogue owner's signals become the Controller's.
    void connectCatalogue();
    void connectIspZipLists();

    // ---- service: transport and routing -------------------------------------------------
    void connectTransport();

    // ---- binding: port table and sessions -----------------------------------------------
    // The port sessions' signals become the Controller's own.
    void connectPortSessions();

    // ---- binding: today lists and frees ------------------------------------------------
    void connectTodayLists();
    void connectFavorites();
    void connectStaticSessions();

    // ---- runtime: engine ----------------------------------------------------------------
    // The engine control's signals become the Controller's.
    void connectEngineControl();

    // ---- phone --------------------------------------------------------------------------
    void connectPhoneControl();
    // The per-program proxying owner's signals, when it is the program's own.
    void connectProgramProxy();
    // ---- service: configuration, update, user agents, notices, adverts -----------------
    void connectServiceData();
    // ---- runtime: browser and system tools ----------------------------------------------
    void connectBrowserTools();
};
