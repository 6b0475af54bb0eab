#pragma once

#include <QString>

// The stand-ins' TLS files, made once per test run by the standin_certs fixture.
namespace TestCerts {

inline QString dir()
{
    return QString::fromLocal8Bit(qgetenv("KIV_TEST_CERT_DIR"));
}
inline QString caFile()
{
    return dir() + QStringLiteral("/ca.pem");
}
inline QString serverCert()
{
    return dir() + QStringLiteral("/server.pem");
}
inline QString serverKey()
{
    return dir() + QStringLiteral("/server.key");
}
// Signed by a CA that nobody trusts.
inline QString untrustedCert()
{
    return dir() + QStringLiteral("/untrusted.pem");
}
inline QString untrustedKey()
{
    return dir() + QStringLiteral("/untrusted.key");
}
// Signed by the trusted CA, for another host than 127.0.0.1.
inline QString wrongHostCert()
{
    return dir() + QStringLiteral("/wronghost.pem");
}
inline QString wrongHostKey()
{
    return dir() + QStringLiteral("/wronghost.key");
}

} // namespace TestCerts
