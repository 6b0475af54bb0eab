// A list-file store over a scratch folder of its own, signed in as "fuzz", for the targets
// that feed it files.
#pragma once

#include <QDir>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

#include "../tests/support/teststate.h"
#include "core/base/clock.h"
#include "fuzzcheck.h"
#include "model/userinfo.h"
#include "storage/listfilestore.h"

#include "../tests/storage/fakelisthost.h"

class FixedClock : public Clock
{
public:
    qint64 nowSeconds() const override { return 1700000000; }
};

struct StoreWorld
{
    // `ports` lines of the port table, from 40000.
    explicit StoreWorld(int ports) : dir(scratchTemplate()), host(40000, ports, 19000)
    {
        env.documentsDir = dir.path();
        env.programDir = dir.path();
        env.deployment = Deployment::defaults();
        state = new TestState(env);
        QDir().mkpath(state->environment.configDir);
        UserInfo::getInstance()->setUserName(QStringLiteral("fuzz"));
        store =
            new ListFileStore(state->environment, state->settings, state->session, state->engine,
                              state->textCipher, *UserInfo::getInstance(), host, clock);
    }
    // The input less its first byte (which picks what to read), enciphered first when that
    // byte's high bit is set, so that the fuzzer reaches the rules behind the cipher.
    QByteArray contentOf(const uint8_t *data, size_t size) const
    {
        const QByteArray content(reinterpret_cast<const char *>(data + 1), int(size - 1));
        return data[0] & 0x80 ? state->textCipher.encrypt(content) : content;
    }
    // A file of the configuration folder.
    QString configPath(const QString &name) const
    {
        return state->environment.configDir + QLatin1Char('/') + name;
    }

    QTemporaryDir dir;
    AppEnvironment env;
    TestState *state = nullptr;
    FixedClock clock;
    FakeHost host;
    ListFileStore *store = nullptr;
};
