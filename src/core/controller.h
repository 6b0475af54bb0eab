#pragma once

#include <QObject>
#include <QString>

// The program's single facade for the QML: every setting, list, identity value and
// operation is reached through this object. Member definitions live in the folder of
// the subsystem that owns them (controller_<subsystem>.cpp); the real logic lives in
// small plain classes those definitions call.
class Controller : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(Controller)

    // ---- core: properties -------------------------------------------------------------
    Q_PROPERTY(QString emptyString READ getEmptyString NOTIFY languageChanged)

public:
    // The process-wide instance, created without a parent on the first call (GUI thread).
    static Controller *getInstance();

    explicit Controller(QObject *parent = nullptr);
    ~Controller() override;

    // ---- core ---------------------------------------------------------------------------
    QString getEmptyString() const { return QString(); }

    // ---- settings -----------------------------------------------------------------------

    // ---- device identity ----------------------------------------------------------------

    // ---- configuration files ------------------------------------------------------------

    // ---- service: transport and routing -------------------------------------------------

    // ---- service: account and session ---------------------------------------------------

    // ---- service: catalogue -------------------------------------------------------------

    // ---- runtime: engine ----------------------------------------------------------------

    // ---- binding: port table and sessions -----------------------------------------------

    // ---- phone --------------------------------------------------------------------------

signals:
    // ---- core ---------------------------------------------------------------------------
    // Raised on a language change; every QML text bound to emptyString is re-evaluated.
    void languageChanged();

    // ---- qml ----------------------------------------------------------------------------
    // Raised by a dialog's QML when it closes; the main window enables its frame again.
    void isEnableChanged();

private:
    static Controller *s_instance;
};
