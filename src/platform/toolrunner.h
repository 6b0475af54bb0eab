#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Running a system tool and reading what it prints ("tzutil", "ipconfig" on Windows):
// the program with an argument list, no shell, at most a time limit long. A tool still
// running at the limit is killed and counts as failed; its output so far is kept.
class ToolRunner
{
public:
    static constexpr int kTimeLimitMs = 15000;

    struct Result
    {
        bool started = false;
        bool finished = false; // ended by itself within the limit
        int exitCode = -1;
        QByteArray output; // standard output, as the tool wrote it
        QString error;     // a short reason when it did not start or did not finish

        bool ok() const { return started && finished; }
    };

    static Result run(const QString &program, const QStringList &arguments,
                      int timeLimitMs = kTimeLimitMs);
};
