#include "storage/savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SaveFile {

namespace {

// The storage category under its own symbol: the stand-in engine builds this file without
// the program's logging.cpp.
Q_LOGGING_CATEGORY(lcSaveFile, "kiv.storage")

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

void logNotRegular(const QString &path)
{
    qCWarning(lcSaveFile) << "not a regular file, skipped:" << path;
}

} // namespace

bool write(const QString &path, const QByteArray &data, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return fail(QStringLiteral("cannot create folder ") + info.absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    // The temporary file takes the umask's mode (or the replaced file's); it is made the
    // owner's alone before it holds a byte, and renamed into place with that mode.
    if (!file.setPermissions(kOwnerOnly)) {
        const QString why = file.errorString();
        file.cancelWriting();
        return fail(why);
    }
    if (file.write(data) != data.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return fail(why);
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

bool append(const QString &path, const QByteArray &data, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    const auto failAndClose = [&](const QString &why) {
        ::close(fd);
        return fail(why);
    };
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return failAndClose(QStringLiteral("not a regular file"));
    if ((st.st_mode & 0077) != 0 && ::fchmod(fd, S_IRUSR | S_IWUSR) != 0)
        return failAndClose(QString::fromLocal8Bit(std::strerror(errno)));
    const char *p = data.constData();
    qint64 left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return failAndClose(QString::fromLocal8Bit(std::strerror(n < 0 ? errno : ENOSPC)));
        p += n;
        left -= n;
    }
    if (::fdatasync(fd) != 0)
        return failAndClose(QString::fromLocal8Bit(std::strerror(errno)));
    if (::close(fd) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    return true;
}

ReadStatus readFile(const QString &path, qint64 maxBytes, QByteArray *data)
{
    data->clear();
    const QByteArray name = QFile::encodeName(path);
    struct stat st = {};
    if (::stat(name.constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? ReadStatus::Missing : ReadStatus::NotOpened;
    if (!S_ISREG(st.st_mode)) {
        logNotRegular(path);
        return ReadStatus::NotRegular;
    }
    // Not blocking, in case something else was put under the name since the stat; what
    // was opened is checked again.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? ReadStatus::Missing : ReadStatus::NotOpened;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        logNotRegular(path);
        return ReadStatus::NotRegular;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return ReadStatus::NotOpened;
    }
    if (st.st_size > maxBytes)
        return ReadStatus::TooLarge;
    // Room for what the stat saw and one byte more, never a buffer of the cap for a small
    // file (that was a megabyte per read); only a file that grew since the stat is read on,
    // up to one byte over the cap.
    QByteArray bytes = file.read(st.st_size + 1);
    if (bytes.size() > st.st_size)
        bytes += file.read(maxBytes + 1 - bytes.size());
    if (bytes.size() > maxBytes)
        return ReadStatus::TooLarge; // it grew since the stat
    *data = bytes;
    return ReadStatus::Read;
}

QByteArray read(const QString &path, qint64 maxBytes, bool *ok)
{
    QByteArray data;
    const bool read = readFile(path, maxBytes, &data) == ReadStatus::Read;
    if (ok)
        *ok = read;
    return read ? data : QByteArray();
}

bool setAside(const QString &path, AsideReason reason)
{
    const QString aside = path + QStringLiteral(".damaged");
    const QByteArray target = QFile::encodeName(aside);
    const QString what =
        path + (reason == AsideReason::TooLarge ? QStringLiteral(" is too large to be read")
                                                : QStringLiteral(" does not parse"));
    // rename() replaces an earlier NAME.damaged in one step and keeps the bytes as they are.
    if (::rename(QFile::encodeName(path).constData(), target.constData()) != 0) {
        qCWarning(lcSaveFile).noquote() << what + QStringLiteral(" and cannot be moved aside:")
                                        << QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    ::chmod(target.constData(), S_IRUSR | S_IWUSR);
    qCWarning(lcSaveFile).noquote() << what + QStringLiteral("; moved aside to") << aside;
    return true;
}

void setAsideIfDamaged(const QString &path, qint64 maxBytes,
                       const std::function<bool(const QByteArray &)> &parses)
{
    QByteArray data;
    const ReadStatus status = readFile(path, maxBytes, &data);
    if (status == ReadStatus::TooLarge)
        setAside(path, AsideReason::TooLarge);
    else if (status == ReadStatus::Read && !data.isEmpty() && !parses(data))
        setAside(path);
}

} // namespace SaveFile
