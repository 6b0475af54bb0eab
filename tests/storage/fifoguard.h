#pragma once

#include <QFile>
#include <QString>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "testtime.h"

// A FIFO under a file's name, for the tests that a reader never waits on one.
namespace FifoGuard {

inline bool make(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// Runs `work` on a thread of its own and tells whether it came back within `ms`. A reader
// stuck on the FIFO at `fifoPath` is then released by opening the other end (again and
// again until it returns), so a test of a reader that does wait fails instead of hanging.
template <class Work> bool returnsWithin(int ms, const QString &fifoPath, Work work)
{
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    std::thread worker([&] {
        work();
        done.set_value();
    });
    const bool inTime =
        finished.wait_for(std::chrono::milliseconds(TestTime::ms(ms))) == std::future_status::ready;
    const QByteArray name = QFile::encodeName(fifoPath);
    while (finished.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
    }
    worker.join();
    return inTime;
}

} // namespace FifoGuard
