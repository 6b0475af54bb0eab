#include "qmlstandin.h"

#include "accountstandin.h"
#include "core/controller.h"
#include "democatalogue.h"
#include "service/httptransport.h"
#include "standinbackend.h"
#include "testcerts.h"
#include "testenv.h"

#include <QBuffer>
#include <QImage>

namespace {

const QString kImagePath = QStringLiteral("/img/plan.png");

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

} // namespace

QmlStandin::QmlStandin(const TestEnv &env) : m_backend(std::make_unique<StandinBackend>())
{
    AppEnvironment app = env.appEnvironment();
    m_backend->setCipherKey(app.deployment.cipherKey.toLatin1());
    m_listening = m_backend->setCertificate(TestCerts::serverCert(), TestCerts::serverKey()) &&
                  m_backend->listen();
    m_account = std::make_unique<AccountStandin>(m_backend.get());
    // The demo area tree and line list (some lines with empty and "-" fields).
    installDemoCatalogue(*m_backend);
    m_backend->setAnswer(kImagePath, StandinAnswer::raw(planPng(), 200, "image/png"));
    app.deployment.accountHost = baseUrl();
    app.deployment.catalogueHostSocks = baseUrl();
    app.deployment.catalogueHostHttp = baseUrl();
    app.deployment.extraCaFile = TestCerts::caFile();
    app.deployment.localIp = QStringLiteral("127.0.0.1");
    Controller::setEnvironment(app);
    UrlOpener::setInstance(&m_opener);
    Controller *controller = Controller::getInstance();
    controller->initTimer();
    controller->initCountryNameMapEn();
    controller->initCountryNameMapCn();
    connect(controller->transport(), &HttpTransport::requestPosted, this,
            [this](const QString &replyKey) {
                m_postedPaths << QUrl(replyKey.section(QLatin1Char('|'), 0, 0)).path();
            });
}

QmlStandin::~QmlStandin()
{
    UrlOpener::setInstance(nullptr);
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

void QmlStandin::setIpNums(int ipNums)
{
    m_account->ipNums = ipNums;
}

void QmlStandin::setFlowBalance(double balance)
{
    m_account->balance = balance;
}

void QmlStandin::failNext(const QString &path, int httpStatus)
{
    m_backend->queueAnswer(path, StandinAnswer::raw("failed", httpStatus));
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

void QmlStandin::setTimeoutPeriod(int ms)
{
    Controller::getInstance()->transport()->setTimeoutPeriod(ms);
}

void QmlStandin::setRealNameAuth(bool verified)
{
    Controller::getInstance()->setIsRealNameAuth(verified);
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

bool QmlStandin::Opener::openUrl(const QUrl &url) const
{
    opened.append(url.toString());
    return true;
}

QVariantMap QmlStandin::lastFields(const QString &path) const
{
    const QList<RecordedRequest> requests = m_backend->requestsTo(path);
    QVariantMap fields;
    if (requests.isEmpty())
        return fields;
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

void QmlStandin::setIsDisableIp(bool value)
{
    Controller::getInstance()->setIsDisableIp(value);
}
