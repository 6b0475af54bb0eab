/*
 * Holds one proxy line for the QML and reports its changes to two process-wide hooks. Most setters
 * call recordChanged, which tells the record watch the first time this object changes while
 * m_recordMark is set. The destructor tells the watch again with the removal flag set. Setters
 * tied to a port binding (port, online, expiry, invalid time) also call bindingChanged, which
 * reports on every call. The session id is computed lazily from the sn by a shared maker that is
 * dropped after it runs once. Static helpers format the ping, masked address and JSON seconds.
 */
#include "model/proxyserverinfo.h"

#include <QStringList>

#include <climits>
#include <cmath>

#include <QQmlEngine>

namespace {
// Shared by every instance and set through setRecordWatch; while it is null no change is reported.
ProxyServerInfo::RecordWatch g_recordWatch = nullptr;
} // namespace

ProxyServerInfo::ProxyServerInfo(QObject *parent) : QObject(parent)
{
    // Without this, an object handed to the QML through a single-object getter would be
    // collected by the QML engine while a list still holds it.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

ProxyServerInfo::~ProxyServerInfo()
{
    // Reports the removal even when a change was already noted, passing true as the last argument.
    if (m_recordMark && g_recordWatch)
        g_recordWatch(m_recordMark, this, true);
}

namespace {
ProxyServerInfo::BindingWatch g_bindingWatch = nullptr;
} // namespace

void ProxyServerInfo::setRecordWatch(RecordWatch watch)
{
    g_recordWatch = watch;
}

void ProxyServerInfo::recordChanged()
{
    // Once m_recordNoted is set this object makes no further watch calls, so a run of setter calls
    // costs one call.
    if (m_recordMark && !m_recordNoted && g_recordWatch) {
        m_recordNoted = true;
        g_recordWatch(m_recordMark, this, false);
    }
}

void ProxyServerInfo::setBindingWatch(BindingWatch watch)
{
    g_bindingWatch = watch;
}

void ProxyServerInfo::bindingChanged()
{
    // There is no noted flag here, so each binding-related setter call reaches the watch.
    if (m_bindingMark && g_bindingWatch)
        g_bindingWatch(m_bindingMark, this);
}

void ProxyServerInfo::setId(int value)
{
    m_id = value;
    recordChanged();
    emit idChanged();
}

void ProxyServerInfo::setPing(int value)
{
    // This setter, like setHideIp, setRemark and several others here, emits without calling
    // recordChanged.
    m_ping = value;
    emit pingChanged();
}

void ProxyServerInfo::setProxyIp(const QString &value)
{
    m_proxyIp = value;
    recordChanged();
    emit proxyIpChanged();
}

void ProxyServerInfo::setCountry(const QString &value)
{
    m_country = value;
    recordChanged();
    emit countryChanged();
}

void ProxyServerInfo::setCity(const QString &value)
{
    m_city = value;
    recordChanged();
    emit cityChanged();
}

void ProxyServerInfo::setZip(const QString &value)
{
    m_zip = value;
    recordChanged();
    emit zipChanged();
}

void ProxyServerInfo::setIsp(const QString &value)
{
    m_isp = value;
    recordChanged();
    emit ispChanged();
}

void ProxyServerInfo::setIso(const QString &value)
{
    m_iso = value;
    recordChanged();
    emit isoChanged();
}

void ProxyServerInfo::setSn(const QString &value)
{
    // The maker must run before m_sn changes, because getSessionId reads m_sn; otherwise the id
    // would come from the new sn.
    if (m_sessionIdMaker)
        getSessionId(); // the id of the sn the line came with
    m_sn = value;
    recordChanged();
    emit snChanged();
}

void ProxyServerInfo::setIp(const QString &value)
{
    m_ip = value;
    recordChanged();
    emit ipChanged();
}

void ProxyServerInfo::setState(const QString &value)
{
    m_state = value;
    recordChanged();
    emit stateChanged();
}

void ProxyServerInfo::setHideIp(const QString &value)
{
    m_hideIp = value;
    emit hideIpChanged();
}

void ProxyServerInfo::setBindTime(int value)
{
    m_bindTime = value;
    recordChanged();
    emit bindTimeChanged();
}

void ProxyServerInfo::setBindPort(int value)
{
    m_bindPort = value;
    recordChanged();
    emit bindPortChanged();
    bindingChanged();
}

void ProxyServerInfo::setOnLine(bool value)
{
    m_onLine = value;
    recordChanged();
    emit onLineChanged();
    bindingChanged();
}

QString ProxyServerInfo::getSessionId() const
{
    if (m_sessionIdMaker) {
        // The maker is taken out of the member before it runs, so the member is already empty
        // during the call. Assigning members in a const getter needs them to be mutable.
        const std::shared_ptr<const SessionIdMaker> maker = std::move(m_sessionIdMaker);
        m_sessionIdMaker.reset();
        m_sessionId = (*maker)(m_sn);
    }
    return m_sessionId;
}

void ProxyServerInfo::setSessionIdMaker(std::shared_ptr<const SessionIdMaker> maker)
{
    m_sessionIdMaker = std::move(maker);
}

void ProxyServerInfo::setSessionId(const QString &value)
{
    // An explicit id drops any pending maker, so a later setSn cannot overwrite it.
    m_sessionIdMaker.reset();
    m_sessionId = value;
    recordChanged();
    emit sessionIdChanged();
}

void ProxyServerInfo::setIsExpired(bool value)
{
    m_isExpired = value;
    emit isExpiredChanged();
    bindingChanged();
}

void ProxyServerInfo::setIsFromOtherDevice(bool value)
{
    m_isFromOtherDevice = value;
    recordChanged();
    emit isFromOtherDeviceChanged();
}

void ProxyServerInfo::setRegion(const QString &value)
{
    m_region = value;
    recordChanged();
    emit proxyServerRegionChanged();
}

void ProxyServerInfo::setIpType(int value)
{
    m_ipType = value;
    emit ipTypeChanged();
}

void ProxyServerInfo::setExpireTime(int value)
{
    m_expireTime = value;
    recordChanged();
    emit expireTimeChanged();
}

void ProxyServerInfo::setDaysRemaining(int value)
{
    m_daysRemaining = value;
    emit daysRemainingChanged();
}

void ProxyServerInfo::setRemainingTimes(const QString &value)
{
    m_remainingTimes = value;
    emit remainingTimesChanged();
}

void ProxyServerInfo::setInvalidTime(int value)
{
    m_invalidTime = value;
    recordChanged();
    emit invalidTimeChanged();
    bindingChanged();
}

void ProxyServerInfo::setBindType(int value)
{
    m_bindType = value;
    recordChanged();
    emit bindTypeChanged();
}

void ProxyServerInfo::setRemark(const QString &value)
{
    m_remark = value;
    emit remarkChanged();
}

void ProxyServerInfo::setAuthType(int value)
{
    m_authType = value;
    recordChanged();
    emit authTypeChanged();
}

void ProxyServerInfo::setIsHideForAll(bool value)
{
    m_isHideForAll = value;
    emit isHideForAllChanged();
}

void ProxyServerInfo::setIsFavorite(bool value)
{
    m_isFavorite = value;
    recordChanged();
    emit isFavoriteChanged();
}

void ProxyServerInfo::setIsCheck(bool value)
{
    m_isCheck = value;
    recordChanged();
    emit isCheckChanged();
}

void ProxyServerInfo::setPoolType(const QString &value)
{
    m_poolType = value;
    emit poolTypeChanged();
}

void ProxyServerInfo::setOperatorType(const QString &value)
{
    m_operatorType = value;
    emit operatorTypeChanged();
}

void ProxyServerInfo::setCountryEn(const QString &value)
{
    countryEn = value;
    emit countryEnChanged();
}

void ProxyServerInfo::setCountryCn(const QString &value)
{
    countryCn = value;
    emit countryCnChanged();
}

int ProxyServerInfo::displayPing(std::mt19937 &generator)
{
    // generator() % 100 gives 0..99, and anything below 20 is raised to 20, so the shown ping lies
    // in 20..99. For example, 7 shows as 20 and 63 shows as 63.
    const int ping = int(generator() % 100);
    return ping < 20 ? 20 : ping;
}

QString ProxyServerInfo::maskedIp(const QString &ip)
{
    // Exactly four parts at "." means exactly three dots. Counted without splitting: a
    // catalogue reply masks thousands of addresses at once.
    if (ip.count(QLatin1Char('.')) != 3)
        return QString();
    const int second = ip.indexOf(QLatin1Char('.'), ip.indexOf(QLatin1Char('.')) + 1);
    return ip.left(second) + QLatin1String(".***.***");
}

int ProxyServerInfo::secondsFromJson(double seconds)
{
    // Non-finite and out-of-range values give 0 rather than reaching the cast. The upper test uses
    // INT_MAX + 1.0, so 2147483647.9 still truncates to INT_MAX.
    if (!std::isfinite(seconds) || seconds < double(INT_MIN) || seconds >= double(INT_MAX) + 1.0)
        return 0;
    return static_cast<int>(seconds);
}
