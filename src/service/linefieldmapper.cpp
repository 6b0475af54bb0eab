#include "service/linefieldmapper.h"

#include "model/proxyserverinfo.h"
#include "service/linerow.h"

void LineFieldMapper::write(const LineRow &row, ProxyServerInfo &line)
{
    if (row.id != 0)
        line.setId(row.id);
    line.setCountry(row.country);
    line.setCountryEn(row.countryEn);
    line.setCountryCn(row.countryCn);
    line.setCity(row.city);
    line.setZip(row.zip);
    line.setIsp(row.isp);
    line.setIso(row.iso);
    line.setProxyIp(row.proxyIp);
    line.setSn(row.sn);
    line.setIp(row.ip);
    if (row.hasRegion)
        line.setRegion(row.region);
    line.setState(row.state);
    line.setPoolType(row.poolType);
    line.setOperatorType(row.operatorType);
    line.setPing(row.ping);
    line.setSessionId(row.sessionId);
    if (!row.hideIp.isEmpty())
        line.setHideIp(row.hideIp);
}
