// Linked into every target.
//
// Every target runs with logging off: a line per input would fill the disk in minutes and
// slow each run down to the speed of the terminal. Qt's own warnings go nowhere too; a
// finding is reported by the sanitizers and by std::abort, never through the log.
//
// AddressSanitizer records the stack of every allocation by following frame pointers. Qt's
// libraries keep none, so the walk through a Qt frame reads whatever lies on the stack as
// return addresses: nearly every allocation made inside Qt got a "stack" of its own, and
// the store of those stacks, which is never freed, grew by hundreds of megabytes in a
// five-minute run (with no leak to report, and fewer inputs a second the longer it ran).
// Two frames (the allocator and its caller) are what such a walk gets right; the report of
// a finding still shows the whole stack of the faulty access. For whole allocation stacks
// when looking at a finding, run its input again with
// ASAN_OPTIONS=malloc_context_size=30:fast_unwind_on_malloc=0.
#include <QLoggingCategory>
#include <QtGlobal>

extern "C" const char *__asan_default_options()
{
    return "malloc_context_size=2";
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return 0;
}
