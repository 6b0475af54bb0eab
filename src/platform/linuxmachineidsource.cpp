#include "platform/linuxmachineidsource.h"

#include <QDir>
#include <QFile>

#include "core/base/logging.h"

namespace {

// The first line of a small file, without surrounding blanks; empty when unreadable.
QString firstLine(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    // At most 4096 bytes are read, which is enough for the one line wanted.
    const QByteArray data = f.read(4096);
    const int nl = data.indexOf('\n');
    return QString::fromLatin1((nl < 0 ? data : data.left(nl)).trimmed());
}

} // namespace

LinuxMachineIdSource::LinuxMachineIdSource(const QString &root) : m_root(root) {}

QString LinuxMachineIdSource::machineUuidText() const
{
    if (!m_cached) {
        m_text = read();
        // An empty result is cached too, so a failed read is never retried on this object.
        m_cached = true;
    }
    return m_text;
}

QString LinuxMachineIdSource::read() const
{
    const QDir root(m_root);
    QString text = firstLine(root.filePath(QStringLiteral("etc/machine-id")));
    if (text.isEmpty())
        text = firstLine(root.filePath(QStringLiteral("sys/class/dmi/id/product_uuid")));
    if (text.isEmpty())
        qCWarning(lcPlatform) << "no machine id readable";
    return text;
}
