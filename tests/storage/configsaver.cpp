// Saves "proxy.json" over and over until it is killed; the kill test ends it at random
// moments and checks the file it leaves behind.
#include <QCoreApplication>

#include <cstdio>

#include "core/base/settings.h"
#include "platform/credentialprotector.h"
#include "storage/configfile.h"

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    CredentialProtector protector;
    AccountFields account;
    account.username = QStringLiteral("saver@example.org");
    account.password = QStringLiteral("saver password");
    account.sessionId = QStringLiteral("saver-session");
    Settings settings;
    for (int i = 1;; ++i) {
        settings.portNum = i;
        // A longer text on odd rounds, so old and new files differ in size too.
        settings.limitCountryCode = (i % 2) ? QString(4000, QLatin1Char('x')) : QString();
        if (!ConfigFile::write(path, settings, account, protector))
            return 1;
        if (i == 1) {
            std::fputs("ready\n", stdout);
            std::fflush(stdout);
        }
    }
}
