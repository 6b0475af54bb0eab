// Saves a today list over and over until it is killed; the kill test ends it at random
// moments and checks the files it leaves behind. Save N holds N as the first line's id and
// savedLines(N) lines: 400 and 3 in turn, which writes the file whole, then 400 and 399,
// which appends to its record of changes; "saved N" on standard output follows once save N
// is in place.
#include <QCoreApplication>

#include <cstdio>

#include "../support/teststate.h"
#include "core/base/clock.h"
#include "fakelisthost.h"
#include "model/proxyserverinfo.h"
#include "model/userinfo.h"
#include "storage/listfilestore.h"

int savedLines(int save)
{
    static const int counts[] = {399, 400, 3, 400};
    return counts[save % 4];
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    AppEnvironment env;
    env.documentsDir = QString::fromLocal8Bit(argv[1]);
    env.programDir = env.documentsDir;
    env.deployment = Deployment::defaults();
    TestState state(env);
    SystemClock clock;
    FakeHost host(40000, 10, 19000);
    UserInfo::getInstance()->setUserName(QStringLiteral("saver"));
    ListFileStore store(state.environment, state.settings, state.session, state.engine,
                        state.textCipher, *UserInfo::getInstance(), host, clock);
    for (int i = 1;; ++i) {
        const int count = savedLines(i);
        while (host.today.size() < count) {
            auto *line = new ProxyServerInfo;
            line->setIp(QStringLiteral("10.0.%1.%2")
                            .arg(host.today.size() / 250)
                            .arg(host.today.size() % 250));
            host.today.append(line);
        }
        while (host.today.size() > count)
            delete host.today.takeLast();
        qobject_cast<ProxyServerInfo *>(host.today.first())->setId(i);
        if (!store.saveTodayList())
            return 1;
        std::printf("saved %d\n", i);
        std::fflush(stdout);
    }
}
