#include "platform/systemtimezone.h"

#include <QFileInfo>
#include <QProcess>
#include <QTimeZone>

#include "core/base/logging.h"

namespace {
SystemTimeZone *s_override = nullptr;

// Qt's Windows table knows one spelling per zone, while tzdata links several names to one
// zone file (UTC -> Etc/UTC, Asia/Kolkata <- Asia/Calcutta). A name the table lacks is
// matched through the zone file it resolves to.
QString windowsIdThroughZoneFile(const QString &iana)
{
    const QString zoneinfo = QStringLiteral("/usr/share/zoneinfo/");
    const QFileInfo targetFile(zoneinfo + iana);
    const QString target = targetFile.canonicalFilePath();
    if (target.isEmpty())
        return {};
    // Resolving a path costs a look-up per part of it, and this walks hundreds of zones
    // at every start: only a file of the same size can be the same file.
    const qint64 targetSize = targetFile.size();
    // The system's zone list holds the geographic zones only; add the fixed-offset ones.
    QList<QByteArray> ids = QTimeZone::availableTimeZoneIds();
    ids << "Etc/UTC"
        << "Etc/GMT";
    for (int h = 1; h <= 14; ++h) {
        ids << "Etc/GMT-" + QByteArray::number(h);
        if (h <= 12)
            ids << "Etc/GMT+" + QByteArray::number(h);
    }
    for (const QByteArray &id : ids) {
        const QByteArray windows = QTimeZone::ianaIdToWindowsId(id);
        if (windows.isEmpty())
            continue;
        const QFileInfo file(zoneinfo + QString::fromUtf8(id));
        if (file.size() == targetSize && file.canonicalFilePath() == target)
            return QString::fromUtf8(windows);
    }
    return {};
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}
} // namespace

SystemTimeZone::~SystemTimeZone() = default;

SystemTimeZone *SystemTimeZone::instance()
{
    static SystemTimeZone real;
    return s_override ? s_override : &real;
}

void SystemTimeZone::setInstance(SystemTimeZone *zone)
{
    s_override = zone;
}

QString SystemTimeZone::systemIanaId()
{
    return QString::fromUtf8(QTimeZone::systemTimeZoneId());
}

QString SystemTimeZone::currentWindowsId()
{
    const QString iana = systemIanaId();
    if (iana.isEmpty())
        return {};
    const QByteArray windows = QTimeZone::ianaIdToWindowsId(iana.toUtf8());
    if (!windows.isEmpty())
        return QString::fromUtf8(windows);
    return windowsIdThroughZoneFile(iana);
}

bool SystemTimeZone::setWindowsId(const QString &windowsId, QString *error)
{
    const QByteArray iana = QTimeZone::windowsIdToDefaultIanaId(windowsId.toUtf8());
    if (iana.isEmpty()) {
        setError(error, QStringLiteral("unknown time zone: ") + windowsId);
        return false;
    }
    if (currentWindowsId() == windowsId)
        return true;
    return runTool(QStringLiteral("timedatectl"),
                   {QStringLiteral("--no-ask-password"), QStringLiteral("set-timezone"),
                    QString::fromUtf8(iana)},
                   error);
}

bool SystemTimeZone::runTool(const QString &program, const QStringList &arguments, QString *error)
{
    if (qEnvironmentVariableIsSet("KIV_NO_SYSTEM_CHANGES")) {
        setError(error, QStringLiteral("system changes are disabled here"));
        return false;
    }
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(5000)) {
        setError(error, process.errorString());
        return false;
    }
    // timedatectl answers at once or asks polkit, which --no-ask-password forbids; the
    // bound only keeps a hung bus from freezing the window.
    if (!process.waitForFinished(15000)) {
        process.kill();
        process.waitForFinished(1000);
        setError(error, QStringLiteral("timedatectl did not finish"));
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        QString text = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        if (text.isEmpty())
            text = QStringLiteral("timedatectl failed with code %1").arg(process.exitCode());
        qCWarning(lcPlatform) << "set time zone failed:" << text;
        setError(error, text);
        return false;
    }
    return true;
}
