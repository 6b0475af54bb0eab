// Every target runs with logging off: a line per input would fill the disk in minutes and
// slow each run down to the speed of the terminal. Qt's own warnings go nowhere too; a
// finding is reported by the sanitizers and by std::abort, never through the log.
#include <QLoggingCategory>
#include <QtGlobal>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return 0;
}
