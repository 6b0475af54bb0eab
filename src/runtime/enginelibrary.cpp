/*
 * Loads the engine library from the program folder, resolves its two entry points and forwards
 * start values and resets to them. load always unloads first, and counts as a success only when
 * both symbols resolved; a partial resolve unloads the library again. init turns each text into a
 * UTF-8 copy that is never freed and passes it as a pointer and byte length pair. init and reset
 * do nothing while their entry point is null.
 */
#include "runtime/enginelibrary.h"

#include <QByteArray>
#include <QMutex>

#include <cstring>
#include <memory>
#include <vector>

namespace {

struct EngineText
{
    const char *data;
    intptr_t length;
};

// Every text handed to the engine, kept until the process ends: the engine may hold the
// pointers after InitS5Config has returned, even across a reset.
EngineText keepText(const QString &text)
{
    static QMutex mutex;
    static std::vector<std::unique_ptr<char[]>> kept;
    const QByteArray utf8 = text.toUtf8();
    // One extra byte is copied so the copy keeps the zero that QByteArray stores after its data,
    // while the length passed excludes it: "abc" copies 4 bytes and passes length 3.
    auto copy = std::make_unique<char[]>(size_t(utf8.size()) + 1);
    std::memcpy(copy.get(), utf8.constData(), size_t(utf8.size()) + 1);
    const EngineText result{copy.get(), intptr_t(utf8.size())};
    // Only the push is locked. When the vector grows it moves the unique_ptrs, not the buffers, so
    // pointers handed out earlier stay valid.
    QMutexLocker lock(&mutex);
    kept.push_back(std::move(copy));
    return result;
}

} // namespace

EngineLibrary::~EngineLibrary() = default;

QString EngineLibrary::pathIn(const QString &programDir)
{
    return programDir + QStringLiteral("/kivs5");
}

bool EngineLibrary::load(const QString &programDir)
{
    unload();
    m_library.setFileName(pathIn(programDir));
    if (!m_library.load())
        return false;
    m_init = reinterpret_cast<InitS5ConfigFunction>(m_library.resolve("InitS5Config"));
    m_reset = reinterpret_cast<ResetS5ConfigFunction>(m_library.resolve("ResetS5Config"));
    if (!isLoaded()) {
        unload();
        return false;
    }
    return true;
}

void EngineLibrary::init(const EngineStartValues &v)
{
    if (!m_init)
        return;
    const EngineText user = keepText(v.user);
    const EngineText password = keepText(v.password);
    const EngineText uuid = keepText(v.uuid);
    const EngineText localIp = keepText(v.localIp);
    const EngineText debugIp = keepText(v.debugIp);
    m_init(user.data, user.length, password.data, password.length, uuid.data, uuid.length,
           v.startPort, v.portNum, v.apiPort, v.programPort, localIp.data, localIp.length,
           v.messagePort, debugIp.data, debugIp.length, v.debugPort, v.ipBalance, v.effectiveTime);
}

void EngineLibrary::reset()
{
    if (m_reset)
        m_reset();
}

void EngineLibrary::unload()
{
    // The pointers are cleared before unloading, so init and reset cannot call into a library that
    // is gone.
    m_init = nullptr;
    m_reset = nullptr;
    if (m_library.isLoaded())
        m_library.unload();
}
