.pragma library

// An online, unexpired, bound today line billed by IP count, as a map of line property
// names for the stand-in's makeLines; `fields` overrides.
function line(fields) {
    var l = { qIp: "10.0.0.1", qSn: "sn-1", qProxyIp: "p.kiv.test", qSessionId: "s1",
              qRegion: "us", qCountry: "US", qState: "Texas", qCity: "Dallas",
              qZip: "75001", qIsp: "Comcast", qPing: 42, qOnLine: true,
              qIsExpired: false, qIsFromOtherDevice: false, qBindTime: 1700000000,
              qBindPort: 40001, qAuthType: 0, qBindType: 0, qIsFavorite: false,
              qPoolType: "2", qOperatorType: "op7", qRemark: "" };
    for (var k in fields)
        l[k] = fields[k];
    return l;
}
