/*
 * Keeps a name table that links each saved setting to its struct member, so code can read and
 * write settings by name without a switch per setting. A lookup by name scans that table. The
 * type, read and write helpers then hand the row's member pointer to std::visit, which picks the
 * code for bool, int, double or QString. The port-range clamp and the API-timer setter are the
 * only places that apply value rules.
 */
#include "core/base/settings.h"

#include <algorithm>
#include <cstring>

#include "core/base/logging.h"

const std::array<Settings::Field, Settings::kCount> &Settings::fields()
{
    // A function-local static, built once on the first call and then shared by every caller. The
    // braces must hold exactly kCount rows, and one row more does not compile. Field pointers
    // handed out by field() point into this table and stay valid for the whole run.
    static const std::array<Field, kCount> table{{
        {"portNum", &Settings::portNum},
        {"startPort", &Settings::startPort},
        {"clearChrome", &Settings::clearChrome},
        {"clearFirefox", &Settings::clearFirefox},
        {"clearIE", &Settings::clearIE},
        {"clearEdge", &Settings::clearEdge},
        {"autoClearBrowerCache", &Settings::autoClearBrowerCache},
        {"autoCloseApp", &Settings::autoCloseApp},
        {"autoRunApp", &Settings::autoRunApp},
        {"autoChangeTimeZone", &Settings::autoChangeTimeZone},
        {"autoChangeUseragent", &Settings::autoChangeUseragent},
        {"disableWebRTC", &Settings::disableWebRTC},
        {"proxyModel", &Settings::proxyModel},
        {"timeZoneName", &Settings::timeZoneName},
        {"isAutoStart", &Settings::isAutoStart},
        {"autoSwitchApi", &Settings::autoSwitchApi},
        {"autoSwitchTimer", &Settings::autoSwitchTimer},
        {"autoSwitchTimerHourForAutoProxy", &Settings::autoSwitchTimerHourForAutoProxy},
        {"autoRunAppWhenProxyChange", &Settings::autoRunAppWhenProxyChange},
        {"delayTimeBeforeRuning", &Settings::delayTimeBeforeRuning},
        {"closeAppBeforeRunning", &Settings::closeAppBeforeRunning},
        {"freezeHour", &Settings::freezeHour},
        {"limitCountryCode", &Settings::limitCountryCode},
        {"processProxyPort", &Settings::processProxyPort},
        {"useLanguage", &Settings::useLanguage},
        {"coolingHour", &Settings::coolingHour},
        {"defaultWidth", &Settings::defaultWidth},
        {"defaultHeight", &Settings::defaultHeight},
        {"isMaxWindow", &Settings::isMaxWindow},
        {"autoProxyPortNum", &Settings::autoProxyPortNum},
        {"autoProxyStartPort", &Settings::autoProxyStartPort},
        {"autoSwitchTimerForApi", &Settings::autoSwitchTimerForApi},
        {"isAutoRefresh", &Settings::isAutoRefresh},
        {"autoRefreshTime", &Settings::autoRefreshTime},
        {"isNeedGuide", &Settings::isNeedGuide},
        {"selectRegion", &Settings::selectRegion},
        {"theme", &Settings::theme},
        {"isUseIp", &Settings::isUseIp},
        {"rechargeMode", &Settings::rechargeMode},
        {"bindByIp", &Settings::bindByIp},
        {"isIpResDomain", &Settings::isIpResDomain},
    }};
    return table;
}

const Settings::Field *Settings::field(QLatin1String name)
{
    // A linear scan over the 41 rows with a case-sensitive compare. If two rows had the same name,
    // the first one would always win.
    for (const Field &f : fields()) {
        if (name == QLatin1String(f.name))
            return &f;
    }
    // An unknown key, for example one from a newer or hand-edited file, comes back as nullptr, so
    // callers must check before they dereference.
    return nullptr;
}

namespace {
// Any type other than the four specialised below maps to UnknownType. The four specialisations
// cover every alternative of Member, so setValue always gets a real id.
template <class> constexpr int kMetaTypeOf = QMetaType::UnknownType;
template <> constexpr int kMetaTypeOf<bool> = QMetaType::Bool;
template <> constexpr int kMetaTypeOf<int> = QMetaType::Int;
template <> constexpr int kMetaTypeOf<double> = QMetaType::Double;
template <> constexpr int kMetaTypeOf<QString> = QMetaType::QString;
} // namespace

int Settings::metaType(const Field &f)
{
    // The decltype sits in an unevaluated context, so no Settings is built at run time. The .* on
    // a temporary gives T&&, which remove_reference turns into the plain member type.
    return std::visit(
        [](auto member) {
            using T = std::remove_reference_t<decltype(Settings().*member)>;
            return kMetaTypeOf<T>;
        },
        f.member);
}

QVariant Settings::value(const Field &f) const
{
    // The QVariant's type follows the member, so autoSwitchTimerHourForAutoProxy reads back as a
    // double and timeZoneName as a QString.
    return std::visit([this](auto member) { return QVariant::fromValue(this->*member); }, f.member);
}

bool Settings::setValue(const Field &f, const QVariant &v)
{
    return std::visit(
        [this, &v](auto member) {
            using T = std::remove_reference_t<decltype(this->*member)>;
            // The copy is needed because convert() changes the variant in place and v is const.
            // For example, QVariant("45") for an int row becomes 45. When the conversion fails,
            // the member keeps its old value.
            QVariant c = v;
            if (!c.convert(kMetaTypeOf<T>))
                return false;
            // No range or special rules apply here, so a 0 written to autoSwitchTimerForApi stays
            // 0.
            this->*member = c.value<T>();
            return true;
        },
        f.member);
}

bool Settings::clampPortRange()
{
    constexpr int kLastPort = 65535;
    // Example: startPort 65500 with portNum 100 keeps start at 65500 and clamps num to 65535 -
    // 65500 + 1 = 36, so changed is true. A startPort of 0 becomes 1 and a portNum of -5 becomes
    // 0. The upper bound is always at least 1, so std::clamp's low <= high rule holds.
    const int start = std::clamp(startPort, 1, kLastPort);
    const int num = std::clamp(portNum, 0, kLastPort - start + 1);
    // This is computed before the members are overwritten. Otherwise it would always be false.
    const bool changed = start != startPort || num != portNum;
    startPort = start;
    portNum = num;
    return changed;
}

void Settings::setAutoSwitchTimerForApi(int value)
{
    autoSwitchTimerForApi = normalisedApiTimer(value);
    qCDebug(lcCore) << "autoSwitchTimerForApi:" << autoSwitchTimerForApi;
}
