#pragma once

#include <QLibrary>
#include <QObject>
#include <QString>

#include "runtime/enginestartvalues.h"
#include "runtime/kivs5.h"

// The engine in its library form, "kivs5" in the program folder (kivs5.dll on Windows,
// libkivs5.so here). Usable only when the library loaded and both entry points were
// found. GUI thread only; both calls block until the engine returns.
class EngineLibrary : public QObject
{
public:
    explicit EngineLibrary(QObject *parent = nullptr) : QObject(parent) {}
    ~EngineLibrary() override;
    EngineLibrary(const EngineLibrary &) = delete;
    EngineLibrary &operator=(const EngineLibrary &) = delete;

    // The path QLibrary is given: the program folder and the base name.
    static QString pathIn(const QString &programDir);

    bool load(const QString &programDir);
    bool isLoaded() const { return m_init && m_reset; }
    QString errorString() const { return m_library.errorString(); }
    // The file that was actually loaded.
    QString fileName() const { return m_library.fileName(); }

    // InitS5Config with fresh copies of the texts; they are never released, because the
    // engine may keep using them.
    void init(const EngineStartValues &values);
    void reset();
    void unload();

private:
    QLibrary m_library;
    InitS5ConfigFunction m_init = nullptr;
    ResetS5ConfigFunction m_reset = nullptr;
};
