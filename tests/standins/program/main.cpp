// The stand-in program a program-list entry starts: it records every start with its
// arguments and then runs until a signal ends it.
//
// $KIV_PROGRAM_RECORD names a file that gets one JSON line per start:
// {"pid":N,"ms":<start time>,"name":"<argv[0]'s base name>","args":[...]}.
// $KIV_PROGRAM_IGNORE_TERM set to "1": SIGTERM is ignored (only SIGKILL ends it);
// otherwise a SIGTERM adds {"pid":N,"event":"term"} before the program ends.
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <csignal>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_terminated = 0;

void onTerm(int)
{
    g_terminated = 1;
}

void record(const QJsonObject &line)
{
    const QString path = qEnvironmentVariable("KIV_PROGRAM_RECORD");
    if (path.isEmpty())
        return;
    QFile file(path);
    if (file.open(QIODevice::Append))
        file.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariable("KIV_PROGRAM_IGNORE_TERM") == QLatin1String("1"))
        std::signal(SIGTERM, SIG_IGN);
    else
        std::signal(SIGTERM, onTerm);
    QJsonArray args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    QJsonObject line;
    line.insert(QStringLiteral("pid"), qint64(getpid()));
    line.insert(QStringLiteral("ms"), QDateTime::currentMSecsSinceEpoch());
    line.insert(QStringLiteral("name"), QFileInfo(QString::fromLocal8Bit(argv[0])).fileName());
    line.insert(QStringLiteral("args"), args);
    record(line);
    while (!g_terminated)
        pause();
    record(QJsonObject{{QStringLiteral("pid"), qint64(getpid())},
                       {QStringLiteral("event"), QStringLiteral("term")}});
    return 0;
}
