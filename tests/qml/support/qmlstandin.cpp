#include "qmlstandin.h"

#include "accountstandin.h"
#include "core/controller.h"
#include "democatalogue.h"
#include "enginestandin.h"
#include "model/proxyserverinfo.h"
#include "model/updateinfo.h"
#include "model/userinfo.h"
#include "platform/autostartfile.h"
#include "platform/elevatedlauncher.h"
#include "platform/programlauncher.h"
#include "platform/systemtimezone.h"
#include "runtime/programproxycontrol.h"
#include "service/httptransport.h"
#include "service/updatedownload.h"
#include "standinbackend.h"
#include "testcerts.h"
#include "testenv.h"
#include "testports.h"
#include "testtime.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJSValue>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

namespace {

// The path where the plan picture is served, and the path imageUrl() builds on.
const QString kImagePath = QStringLiteral("/img/plan.png");

// A solid 240x60 PNG, served at kImagePath as image/png.
QByteArray planPng()
{
    QImage image(240, 60, QImage::Format_RGB32);
    image.fill(QColor(0x41, 0x64, 0xF6));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Answers every HTTP request with a fixed body: the far end of a fetch through a port.
class BodyServer : public QTcpServer
{
public:
    // Collects bytes until the blank line that ends the headers, then answers 200 with the fixed
    // body and closes. One buffer serves all sockets and is cleared after each answer. A socket
    // deletes itself once disconnected.
    explicit BodyServer(const QByteArray &body) : m_body(body)
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    m_request += s->readAll();
                    if (!m_request.contains("\r\n\r\n"))
                        return;
                    m_request.clear();
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                             QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n" +
                             m_body);
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }

private:
    QByteArray m_body;
    QByteArray m_request;
};

} // namespace

QmlStandin::QmlStandin(const TestEnv &env)
    : m_backend(std::make_unique<StandinBackend>()), m_programDir(env.programDir())
{
    AppEnvironment app = env.appEnvironment();
    // The backend uses the same cipher key as the app's deployment, so the ciphered fields both
    // sides exchange agree.
    m_backend->setCipherKey(app.deployment.cipherKey.toLatin1());
    // True only if both the certificate is accepted and listening succeeds; isListening() reports
    // it.
    m_listening = m_backend->setCertificate(TestCerts::serverCert(), TestCerts::serverKey()) &&
                  m_backend->listen();
    m_account = std::make_unique<AccountStandin>(m_backend.get());
    // Kept so setAccountNames can restore them when it is given empty names.
    m_ownUserName = m_account->userName;
    m_ownEmail = m_account->email;
    // The demo area tree and line list (some lines with empty and "-" fields).
    installDemoCatalogue(*m_backend);
    // A signed-in user has no lines bound today yet: the refreshes a sign-in starts end at
    // once instead of failing and timing out under the tests that follow.
    const QJsonObject noLines{{QStringLiteral("code"), 0},
                              {QStringLiteral("msg"), QStringLiteral("success")},
                              {QStringLiteral("ret_data"), QJsonArray()}};
    // An empty code-0 answer for each of the today types "0", "1", "3" and "4".
    for (const char *type : {"0", "1", "3", "4"})
        m_backend->setTodayAnswer(QLatin1String(type), noLines);
    // Nor static lines, and the account is not verified (setRealNameAuth changes it).
    m_backend->setStaticLineAnswer(false, QJsonArray());
    m_backend->setAnswer(kImagePath, StandinAnswer::raw(planPng(), 200, "image/png"));
    app.deployment.accountHost = baseUrl();
    app.deployment.catalogueHostSocks = baseUrl();
    app.deployment.catalogueHostHttp = baseUrl();
    app.deployment.extraCaFile = TestCerts::caFile();
    // The service's own web site, where Google sign-in and identity verification start.
    app.deployment.officalWebSit = QStringLiteral("https://www.kiv.test");
    app.deployment.localIp = QStringLiteral("127.0.0.1");
    Controller::setEnvironment(app);
    // Opened URLs are recorded rather than opened; see openedUrls.
    UrlOpener::setInstance(&m_opener);
    // No test asks for rights or starts the updater.
    ElevatedLauncher::setStarter(
        [this](const QString &program, const QStringList &, bool, qint64 *pid) {
            m_elevatedStarts << program;
            if (pid)
                *pid = 0;
            return m_elevatedSucceeds ? ProgramLauncher::kStarted : ProgramLauncher::kFileNotFound;
        });
    Controller *controller = Controller::getInstance();
    controller->initTimer();
    controller->initCountryNameMapEn();
    controller->initCountryNameMapCn();
    HttpTransport *transport = controller->transport();
    connect(transport, &HttpTransport::requestPosted, this, [this](const QString &replyKey) {
        m_postedPaths << QUrl(replyKey.section(QLatin1Char('|'), 0, 0)).path();
        ++m_posted;
        if (replyKey.startsWith(baseUrl() + QLatin1Char('/')))
            ++m_postedToStandin;
    });
    // A reply and a timeout both end a request, so m_posted minus m_ended is the number still in
    // flight.
    connect(transport, &HttpTransport::replyArrived, this, [this] { ++m_ended; });
    connect(transport, &HttpTransport::requestTimedOut, this, [this] { ++m_ended; });
    connect(m_backend.get(), &StandinBackend::requestReceived, this,
            [this] { ++m_receivedByStandin; });
    // Runs only after passDeadlinesWhenHeld(true).
    m_deadlinePass.setInterval(10);
    connect(&m_deadlinePass, &QTimer::timeout, this, &QmlStandin::passIfHeld);
}

QmlStandin::~QmlStandin()
{
    ElevatedLauncher::setStarter({});
    UrlOpener::setInstance(nullptr);
}

// Names that are empty, contain '/' or start with '.' are refused, so writes stay directly in the
// program folder: "../x" fails both of the last two tests. The file is truncated, and the call is
// true only when every byte is written.
bool QmlStandin::writeProgramFile(const QString &name, const QString &text)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')))
        return false;
    QFile file(m_programDir + QLatin1Char('/') + name);
    const QByteArray bytes = text.toUtf8();
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// rmdir removes only an empty folder, so the return value tells whether the desktop folder is
// really gone.
bool QmlStandin::setDesktopFolder(bool present)
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (present)
        return QDir().mkpath(desktop);
    QDir().rmdir(desktop);
    return !QFileInfo::exists(desktop);
}

QString QmlStandin::systemTimeZone() const
{
    return SystemTimeZone::instance()->currentWindowsId();
}

void QmlStandin::setElevatedStartsSucceed(bool starts)
{
    m_elevatedSucceeds = starts;
}

QStringList QmlStandin::elevatedStarts() const
{
    return m_elevatedStarts;
}

bool QmlStandin::downloadRunning() const
{
    return Controller::getInstance()->isDownloadRunning();
}

bool QmlStandin::isListening() const
{
    return m_listening;
}

QString QmlStandin::baseUrl() const
{
    return m_backend->baseUrl();
}

QString QmlStandin::imageUrl() const
{
    return baseUrl() + kImagePath;
}

void QmlStandin::signIn()
{
    Controller::getInstance()->login(m_account->userName, m_account->password);
}

// An empty argument restores the name or email the account had at the start.
void QmlStandin::setAccountNames(const QString &userName, const QString &email)
{
    m_account->userName = userName.isEmpty() ? m_ownUserName : userName;
    m_account->email = email.isEmpty() ? m_ownEmail : email;
}

void QmlStandin::setIpNums(int ipNums)
{
    m_account->ipNums = ipNums;
}

void QmlStandin::setFlowBalance(double balance)
{
    m_account->balance = balance;
}

// The body is the text "failed", sent with the given HTTP status.
void QmlStandin::failNext(const QString &path, int httpStatus)
{
    m_backend->queueAnswer(path, StandinAnswer::raw("failed", httpStatus));
}

void QmlStandin::setFavorites(const QVariantList &rows)
{
    m_account->favorites = QJsonArray::fromVariantList(rows);
}

void QmlStandin::silenceNext(const QString &path)
{
    // Answered long after any deadline a test sets.
    m_backend->queueAnswer(path, StandinAnswer::envelope(0).delayed(120000));
}

void QmlStandin::refuseNext(const QString &path, int code, const QString &message)
{
    m_backend->queueAnswer(path, AccountStandin::refused(code, message));
}

int QmlStandin::requestCount(const QString &path) const
{
    return m_backend->requestsTo(path).size();
}

int QmlStandin::postedTo(const QString &path) const
{
    return m_postedPaths.count(path);
}

// Returns early when nothing is in flight, or when posted plus ended has not changed since the
// last pass. With 5 posted, 3 ended and m_passedAt 8 it does nothing, and one more end (total 9)
// lets it check again.
void QmlStandin::passIfHeld()
{
    if (m_posted == m_ended || m_posted + m_ended == m_passedAt)
        return;
    HttpTransport *transport = Controller::getInstance()->transport();
    int running = 0;
    for (const QNetworkReply *reply : transport->findChildren<QNetworkReply *>())
        running += reply->isRunning() ? 1 : 0;
    // The stand-in serves from this thread: a request it has not read yet is neither held
    // nor failed. A pass makes the deadlines due in the event loop; until one has ended its
    // request (or another was sent), a second pass would be the same one.
    if (m_receivedByStandin >= m_postedToStandin && running == m_backend->heldAnswers()) {
        m_passedAt = m_posted + m_ended;
        transport->expireDeadlines();
    }
}

// Alternates passes with 10 ms of event processing until every posted request has ended. It gives
// up and returns false after TestTime::ms(30000).
bool QmlStandin::endRequestsInFlight()
{
    QElapsedTimer t;
    t.start();
    while (m_posted > m_ended) {
        if (t.elapsed() > TestTime::ms(30000))
            return false;
        passIfHeld();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void QmlStandin::passDeadlinesWhenHeld(bool on)
{
    if (on)
        m_deadlinePass.start();
    else
        m_deadlinePass.stop();
}

void QmlStandin::setTimeoutPeriod(int ms)
{
    Controller::getInstance()->transport()->setTimeoutPeriod(ms);
}

void QmlStandin::setRealNameAuth(bool verified)
{
    Controller::getInstance()->setIsRealNameAuth(verified);
    // The static line answer tells the same from now on.
    m_backend->setStaticLineAnswer(verified, QJsonArray());
}

void QmlStandin::setPriceImages(const QString &ipImage, const QString &flowImage)
{
    Controller::getInstance()->setIpPriceImageUrl(ipImage);
    Controller::getInstance()->setFlowPriceImageUrl(flowImage);
}

QStringList QmlStandin::openedUrls() const
{
    return m_opener.opened;
}

void QmlStandin::clearOpenedUrls()
{
    m_opener.opened.clear();
}

QString QmlStandin::accountUser() const
{
    return m_account->userName;
}

QString QmlStandin::accountPassword() const
{
    return m_account->password;
}

QString QmlStandin::voucher() const
{
    return m_account->voucher;
}

QString QmlStandin::captchaText() const
{
    return m_account->captchaText;
}

QString QmlStandin::captchaUrl() const
{
    return m_account->captchaImageUrl();
}

// From the most recent request to path; an empty string when there is none.
QString QmlStandin::lastField(const QString &path, const QString &key) const
{
    const QList<RecordedRequest> requests = m_backend->requestsTo(path);
    return requests.isEmpty() ? QString() : QString::fromUtf8(requests.last().field(key));
}

// The posted and ended counters are not reset, so the in-flight arithmetic in passIfHeld stays
// consistent.
void QmlStandin::clearRequests()
{
    m_backend->clearRequests();
    m_backend->clearQueued();
    m_postedPaths.clear();
}

void QmlStandin::cutNext(const QString &path)
{
    // The answer is cut after its first 8 bytes of JSON.
    m_backend->queueAnswer(path,
                           StandinAnswer::cut(8, QByteArrayLiteral("{\"code\":0,\"msg\":\"\"}")));
}

void QmlStandin::cutDeliveries(const QString &path, int count, const QString &how)
{
    // "close" picks Cut::Close; any other text picks Cut::Reset.
    m_backend->cutDeliveries(path, count,
                             how == QLatin1String("close") ? StandinBackend::Cut::Close
                                                           : StandinBackend::Cut::Reset);
}

void QmlStandin::cutEngineDeliveries(const QString &path, int count, const QString &how)
{
    EngineStandin::control(Controller::getInstance()->getLocalPort(),
                           QStringLiteral("/control/cut"),
                           {{QStringLiteral("path"), path},
                            {QStringLiteral("count"), QString::number(count)},
                            {QStringLiteral("how"), how}});
}

void QmlStandin::captchaImageNext(const QString &url)
{
    // Reuses the account's captchaId, so only the image URL differs from a normal captcha answer.
    const QJsonObject captcha{{QStringLiteral("captchaId"), m_account->captchaId},
                              {QStringLiteral("img"), url}};
    m_backend->queueAnswer(
        QStringLiteral("/api/getCaptcha"),
        StandinAnswer::envelope(0, QString(), QStringLiteral("ret_data"), captcha));
}

void QmlStandin::storeAccount(const QString &name, const QString &email, bool withPassword)
{
    UserInfo *u = UserInfo::getInstance();
    u->setUserName(name);
    u->setEmail(email);
    // Without withPassword the stored password is cleared.
    u->setPassword(withPassword ? m_account->password : QString());
}

void QmlStandin::signOut()
{
    Controller *c = Controller::getInstance();
    // The Google polling timer is stopped before the login flag and user fields are cleared.
    c->stopTimer4GoogleLogin();
    c->setIsLogin(false);
    UserInfo *u = UserInfo::getInstance();
    u->setUserName(QString());
    u->setPassword(QString());
    u->setPwd(QString());
    u->setSessionId(QString());
    u->setEmail(QString());
    u->setIpNums(0);
    u->setFlowBalance(0);
}

void QmlStandin::googleNotYet(int replies)
{
    // Code 0 with an empty msg, fed straight to the handler with no request sent.
    const QJsonObject notYet{{QStringLiteral("code"), 0}, {QStringLiteral("msg"), QString()}};
    for (int i = 0; i < replies; ++i)
        Controller::getInstance()->dealCheckGoogleLogin(notYet);
}

void QmlStandin::setGoogleWaitReplies(int replies)
{
    m_account->googleWaitReplies = replies;
    // The sent count is reset so the new number of waits starts from zero.
    m_account->googleRepliesSent = 0;
}

void QmlStandin::setGooglePollInterval(int ms)
{
    Controller::getInstance()->setGoogleLoginInterval(ms);
}

int QmlStandin::googleLoginCount() const
{
    return Controller::getInstance()->getGoogleLoginCount();
}

bool QmlStandin::googlePollRunning() const
{
    // Found by its object name under the controller; false when there is no such timer.
    const auto *timer =
        Controller::getInstance()->findChild<QTimer *>(QStringLiteral("googleLoginTimer"));
    return timer && timer->isActive();
}

void QmlStandin::setServiceAnswer(const QString &path, int code, const QVariant &payload)
{
    // A JavaScript array or object arrives wrapped.
    const QVariant plain = payload.userType() == qMetaTypeId<QJSValue>()
                               ? payload.value<QJSValue>().toVariant()
                               : payload;
    // The converted value goes into a code-0-style envelope under ret_data, with the given code.
    m_backend->setAnswer(path, StandinAnswer::envelope(code, QString(), QStringLiteral("ret_data"),
                                                       QJsonValue::fromVariant(plain)));
}

void QmlStandin::clearReadNotices()
{
    Controller::getInstance()->setReadNoticeId(QString());
}

void QmlStandin::setUpdate(bool needed, bool forced, const QString &desc)
{
    UpdateInfo *u = UpdateInfo::getInstance();
    u->setIsNeedUpdate(needed);
    u->setForceUpate(forced);
    u->setDesc(desc);
    u->setDownUrl(downloadUrl());
}

QString QmlStandin::downloadUrl() const
{
    return baseUrl() + QStringLiteral("/download/KIV_S5_Proxy.exe");
}

void QmlStandin::serveUpdate(const QString &how)
{
    const QString path = QStringLiteral("/download/KIV_S5_Proxy.exe");
    QByteArray bytes;
    // 48 KiB (49152 bytes) of a to z repeated. "short" cuts it at 24576 bytes.
    for (int i = 0; i < 48 * 1024; ++i)
        bytes.append(char('a' + i % 26));
    Controller *c = Controller::getInstance();
    const QString target = c->getConfigDir() + QLatin1Char('/') + c->getUpdateFileName();
    // Any file or folder left at the update target is removed first, so each mode starts clean.
    QFile::remove(target);
    QDir(target).removeRecursively();
    QString url = downloadUrl();
    if (how == QLatin1String("whole") || how == QLatin1String("cannot save")) {
        m_backend->setAnswer(path, StandinAnswer::raw(bytes, 200, "application/octet-stream"));
        if (how == QLatin1String("cannot save"))
            QDir().mkpath(target);
    } else if (how == QLatin1String("redirect")) {
        m_backend->setAnswer(path, StandinAnswer::raw(QByteArray(), 302));
    } else if (how == QLatin1String("not found")) {
        m_backend->setAnswer(path, StandinAnswer::raw("missing", 404));
    } else if (how == QLatin1String("short")) {
        m_backend->setAnswer(path, StandinAnswer::cut(bytes.size() / 2, bytes));
    } else if (how == QLatin1String("no size")) {
        StandinAnswer chunked = StandinAnswer::raw(bytes, 200, "application/octet-stream");
        chunked.chunked = true;
        m_backend->setAnswer(path, chunked);
    } else if (how == QLatin1String("stalled")) {
        m_backend->setAnswer(path, StandinAnswer::raw(bytes, 200).delayed(120000));
    } else if (how == QLatin1String("trickle")) {
        m_backend->setAnswer(path, StandinAnswer::trickle(50, bytes));
    } else if (how == QLatin1String("http")) {
        // Only the scheme changes, so the download goes to the same place over plain HTTP.
        url.replace(QStringLiteral("https://"), QStringLiteral("http://"));
    } else if (how == QLatin1String("unreachable")) {
        // A port taken from TestPorts on 127.0.0.1. A mode not listed here leaves the answer alone
        // and the URL at downloadUrl().
        url = QStringLiteral("https://127.0.0.1:%1").arg(TestPorts::take()) + path;
    }
    UpdateInfo::getInstance()->setDownUrl(url);
}

void QmlStandin::blockAutostart(bool blocked)
{
    // The same path is cleared whether it is a file or a folder. When blocked, a folder takes the
    // entry's place so no autostart file can be written there.
    const QString entry = AutostartFile::path(Controller::getInstance()->getStartupDir());
    QFile::remove(entry);
    QDir(entry).removeRecursively();
    if (blocked)
        QDir().mkpath(entry);
}

void QmlStandin::setUpdateStallTimeout(int ms)
{
    Controller::getInstance()->updateDownload()->setStallTimeout(ms);
}

void QmlStandin::setUpdateRateWindow(int ms)
{
    Controller::getInstance()->updateDownload()->setRateWindow(ms);
}

bool QmlStandin::logContains(const QString &text) const
{
    return m_log.contains(text);
}

void QmlStandin::clearLog()
{
    // The log capture is installed before it is cleared, so text logged from then on is seen by
    // logContains.
    m_log.ensureInstalled();
    m_log.clear();
}

bool QmlStandin::Opener::openUrl(const QUrl &url) const
{
    // Records the URL and reports success without opening anything.
    opened.append(url.toString());
    return true;
}

QVariantMap QmlStandin::lastFields(const QString &path) const
{
    const QList<RecordedRequest> requests = m_backend->requestsTo(path);
    QVariantMap fields;
    if (requests.isEmpty())
        return fields;
    // When a name repeats, the first value wins. lastFieldValues returns every value in order.
    for (const auto &field : requests.last().fields) {
        if (!fields.contains(field.first))
            fields.insert(field.first, QString::fromUtf8(field.second));
    }
    return fields;
}

QStringList QmlStandin::lastFieldValues(const QString &path, const QString &name) const
{
    const QList<RecordedRequest> requests = m_backend->requestsTo(path);
    QStringList values;
    if (requests.isEmpty())
        return values;
    for (const auto &field : requests.last().fields) {
        if (field.first == name)
            values << QString::fromUtf8(field.second);
    }
    return values;
}

void QmlStandin::setIsStart(bool value)
{
    Controller::getInstance()->setIsStart(value);
}

void QmlStandin::setIsOpenProgramFun(bool value)
{
    Controller::getInstance()->setIsOpenProgramFun(value);
}

void QmlStandin::setIsDriverRun(bool value)
{
    Controller::getInstance()->setIsDriverRun(value);
}

void QmlStandin::setIsDisableIp(bool value)
{
    Controller::getInstance()->setIsDisableIp(value);
}

namespace {

QList<QObject *> linesFrom(const QVariantList &fields, QObject *owner)
{
    QList<QObject *> lines;
    for (const QVariant &row : fields) {
        // Each line is owned by owner and kept under C++ ownership, so QML's garbage collector
        // never deletes lines the controller holds.
        auto *line = new ProxyServerInfo(owner);
        QQmlEngine::setObjectOwnership(line, QQmlEngine::CppOwnership);
        const QVariantMap map = row.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            // setProperty returns false for a name that is not a declared property, so a mistyped
            // field is warned about.
            if (!line->setProperty(it.key().toUtf8().constData(), it.value()))
                qWarning("makeLines: no line property %s", qPrintable(it.key()));
        }
        lines << line;
    }
    return lines;
}

} // namespace

QVariantList QmlStandin::makeLines(const QVariantList &fields)
{
    QVariantList list;
    for (QObject *line : linesFrom(fields, this))
        list << QVariant::fromValue(line);
    return list;
}

void QmlStandin::setTodayLines(const QVariantList &fields)
{
    Controller::getInstance()->setProxyTodayServerInfoList(linesFrom(fields, this));
}

void QmlStandin::setFavoriteLines(const QVariantList &fields)
{
    Controller::getInstance()->setFavoriteProxyServerInfoList(linesFrom(fields, this));
}

void QmlStandin::setStaticLines(const QVariantList &fields)
{
    Controller::getInstance()->setStaticProxyServerInfoList(linesFrom(fields, this));
}

void QmlStandin::setExpiringSoonNum(int value)
{
    Controller *c = Controller::getInstance();
    c->setQExpiringSoonNum(value);
    // The change signal is emitted by hand after the setter.
    emit c->expiringSoonNumChanged();
}

void QmlStandin::setMinuteMs(double ms)
{
    // Only msPerMinute changes; the rest of the timer scale is kept.
    ProgramProxyControl::TimerScale scale = ProgramProxyControl::timerScale();
    scale.msPerMinute = ms;
    ProgramProxyControl::setTimerScale(scale);
}

bool QmlStandin::startEngine(int portNum)
{
    Controller *c = Controller::getInstance();
    // An engine that is already started counts as success, with no restart.
    if (c->getIsStart())
        return true;
    EngineStandin::adoptOrphans();
    if (!EngineStandin::install(m_programDir, EngineStandin::Executable))
        return false;
    EngineStandin::useOwnPorts(*c, portNum);
    c->createPortInfoList();
    // The spy is created before startProxyV2, so a status sent during the start is not missed.
    QSignalSpy ready(c, &Controller::sendServerStatus);
    if (!c->startProxyV2())
        return false;
    QElapsedTimer t;
    t.start();
    // Waits up to TestTime::ms(15000) for a sendServerStatus whose first argument is true.
    while (t.elapsed() < TestTime::ms(15000)) {
        if (!ready.isEmpty() && ready.last().at(0).toBool())
            return true;
        ready.wait(TestTime::ms(200));
    }
    return false;
}

void QmlStandin::stopEngine()
{
    Controller *c = Controller::getInstance();
    if (c->getIsStart())
        c->stopProxyV2();
}

void QmlStandin::delayEngine(const QString &path, int ms)
{
    EngineStandin::control(
        Controller::getInstance()->getLocalPort(), QStringLiteral("/control/delay"),
        {{QStringLiteral("path"), path}, {QStringLiteral("ms"), QString::number(ms)}});
}

int QmlStandin::startPort() const
{
    return Controller::getInstance()->getStartPort();
}

QVariantList QmlStandin::engineRequests(const QString &path) const
{
    QVariantList list;
    // Body fields come first, and a repeated name keeps its first value. Query items are added
    // only under names not already present.
    for (const QJsonObject &request : EngineStandin(m_programDir).requests(path)) {
        QVariantMap fields;
        for (const QJsonValue &pair : request.value(QStringLiteral("fields")).toArray()) {
            const QJsonArray kv = pair.toArray();
            if (!fields.contains(kv.at(0).toString()))
                fields.insert(kv.at(0).toString(), kv.at(1).toString());
        }
        // A GET carries its values in the query.
        const QUrlQuery query(request.value(QStringLiteral("query")).toString());
        for (const auto &item : query.queryItems(QUrl::FullyDecoded)) {
            if (!fields.contains(item.first))
                fields.insert(item.first, item.second);
        }
        list.append(fields);
    }
    return list;
}

QString QmlStandin::fetchThroughSocks(int port, const QString &body, int timeoutMs)
{
    // The far end listens on a free local port chosen by the system. Every GET goes through the
    // SOCKS5 proxy on the given port to it.
    BodyServer far(body.toUtf8());
    if (!far.listen(QHostAddress::LocalHost, 0))
        return QString();
    QNetworkAccessManager nam;
    nam.setProxy(
        QNetworkProxy(QNetworkProxy::Socks5Proxy, QStringLiteral("127.0.0.1"), quint16(port)));
    QElapsedTimer t;
    t.start();
    // The engine starts the port's SOCKS5 server as it binds; it may need a moment to listen.
    const int limitMs = TestTime::ms(timeoutMs);
    while (t.elapsed() < limitMs) {
        QNetworkReply *reply = nam.get(
            QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(far.serverPort()))));
        QEventLoop loop;
        QTimer guard;
        guard.setSingleShot(true);
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        // Each attempt waits for what remains of the limit, but never less than 100 ms.
        guard.start(qMax(100, int(limitMs - t.elapsed())));
        loop.exec();
        const bool ok = reply->isFinished() && reply->error() == QNetworkReply::NoError;
        const QByteArray got = ok ? reply->readAll() : QByteArray();
        // Aborted before deletion, so a reply still running when the guard fired is stopped.
        reply->abort();
        delete reply;
        if (ok)
            return QString::fromUtf8(got);
        // A refused connection answers at once: wait for the next event, bounded.
        QEventLoop pause;
        QTimer::singleShot(100, &pause, &QEventLoop::quit);
        pause.exec();
    }
    return QString();
}

void QmlStandin::setLocalBalances(int ipNums, double flowBalance)
{
    UserInfo::getInstance()->setIpNums(ipNums);
    UserInfo::getInstance()->setFlowBalance(flowBalance);
}
