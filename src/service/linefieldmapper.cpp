/*
 * Copies or moves one row's texts onto a fresh line through a single template that both overloads
 * use. Fields the row leaves unset are skipped, so the line keeps its defaults there.
 */
#include "service/linefieldmapper.h"

#include <type_traits>
#include <utility>

#include "model/proxyserverinfo.h"
#include "service/linerow.h"

template <typename Row> void LineFieldMapper::writeFields(Row &&row, ProxyServerInfo &line)
{
    // Copies from a const row, moves from an rvalue one.
    using Text = std::conditional_t<std::is_const_v<std::remove_reference_t<Row>>, const QString &,
                                    QString &&>;
    // Casting to the chosen reference type makes each assignment below select QString's copy or
    // move assignment.
    const auto take = [](auto &text) -> Text { return static_cast<Text>(text); };
    if (row.id != 0)
        line.m_id = row.id;
    line.m_country = take(row.country);
    line.countryEn = take(row.countryEn);
    line.countryCn = take(row.countryCn);
    line.m_city = take(row.city);
    line.m_zip = take(row.zip);
    line.m_isp = take(row.isp);
    line.m_iso = take(row.iso);
    line.m_proxyIp = take(row.proxyIp);
    line.m_sn = take(row.sn);
    line.m_ip = take(row.ip);
    // Without a region the line keeps its own; with one, even an empty one, the line's region is
    // overwritten.
    if (row.hasRegion)
        line.m_region = take(row.region);
    line.m_state = take(row.state);
    line.m_poolType = take(row.poolType);
    line.m_operatorType = take(row.operatorType);
    line.m_ping = row.ping;
    line.m_sessionId = take(row.sessionId);
    // The maker is not a text, so take() cannot be used; the same copy-or-move choice is made here
    // by hand.
    if constexpr (std::is_const_v<std::remove_reference_t<Row>>)
        line.m_sessionIdMaker = row.sessionIdMaker;
    else
        line.m_sessionIdMaker = std::move(row.sessionIdMaker);
    if (!row.hideIp.isEmpty())
        line.m_hideIp = take(row.hideIp);
}

void LineFieldMapper::write(const LineRow &row, ProxyServerInfo &line)
{
    writeFields(row, line);
}

void LineFieldMapper::write(LineRow &&row, ProxyServerInfo &line)
{
    writeFields(std::move(row), line);
}
