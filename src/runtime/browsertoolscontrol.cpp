/*
 * Implements the browser and system tools on top of the settings, the session's program and
 * user-agent lists and the program list. Cache deletion runs on a worker thread through
 * QtConcurrent; while it runs, m_deletionRunning is set, and browser starts, further deletions and
 * other callbacks queue in m_afterDeletion, which the finished handler drains in order. User
 * agents reach Chrome as a command-line block in the entry's options and Firefox as a line
 * appended to each prefs.js. Time zones come from the JSON map that readTimeZoneInfo reads from
 * timezone.txt; until it runs, changeTimeZone finds no zone.
 */
#include "runtime/browsertoolscontrol.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QJsonDocument>
#include <QProcess>
#include <QtConcurrent>

#include <random>

#include "core/base/appstate.h"
#include "core/base/logging.h"
#include "model/processinfo.h"
#include "model/useragentinfo.h"
#include "platform/autostartfile.h"
#include "platform/elevatedlauncher.h"
#include "platform/systemtimezone.h"
#include "platform/toolrunner.h"
#include "runtime/programlist.h"
#include "storage/savefile.h"

namespace {

// The order in which both cache actions visit the kinds, and so the order of the deletion targets
// and of the restarts.
const BrowserKind kBrowsers[] = {BrowserKind::Chrome, BrowserKind::Firefox,
                                 BrowserKind::InternetExplorer, BrowserKind::Edge};

const char kClearedText[] = "Browser cache cleared successfully";

// A JavaScript string's content: a backslash or a double quote gets a backslash.
QString javaScriptEscaped(const QString &text)
{
    // E.g. a"b becomes a\"b, so the user agent cannot end the JavaScript string of the user_pref
    // line early.
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// A user-agent block anywhere in the options, with the blanks before it.
const QRegularExpression &userAgentBlockPattern()
{
    // Matches exactly what userAgentBlock produces for any quote-free agent, so an older block can
    // be removed before a new one is appended.
    static const QRegularExpression re(
        QStringLiteral("\\s*-disable-async-dns --disable-ipv6 -user-agent=\"[^\"]*\""));
    return re;
}

QString joined(const QString &options, const QString &more)
{
    // Empty options give the addition alone, with no leading blank.
    return options.isEmpty() ? more : options + QLatin1Char(' ') + more;
}

} // namespace

BrowserToolsControl::BrowserToolsControl(const Environment &environment, Settings &settings,
                                         const SessionFlags &session, ProgramList &programList,
                                         QObject *parent)
    : QObject(parent), m_environment(environment), m_settings(settings), m_session(session),
      m_programList(programList), m_toolTimeLimitMs(ToolRunner::kTimeLimitMs)
{
}

BrowserToolsControl::~BrowserToolsControl() = default;

QString BrowserToolsControl::home() const
{
    // An empty m_home falls back to the user's home folder; the Firefox preference folders and the
    // cache folders are found from this path.
    return m_home.isEmpty() ? QDir::homePath() : m_home;
}

QString BrowserToolsControl::chromeSwitches()
{
    return QStringLiteral("-disable-async-dns --disable-ipv6");
}

QString BrowserToolsControl::userAgentBlock(const QString &useragent)
{
    return chromeSwitches() + QStringLiteral(" -user-agent=\"") + useragent + QLatin1Char('"');
}

// ---- settings and the program list ---------------------------------------------------------

bool BrowserToolsControl::settingOn(BrowserKind kind) const
{
    const Settings &s = m_settings;
    switch (kind) {
    case BrowserKind::Chrome:
        return s.clearChrome;
    case BrowserKind::Firefox:
        return s.clearFirefox;
    case BrowserKind::InternetExplorer:
        return s.clearIE;
    case BrowserKind::Edge:
        return s.clearEdge;
    default:
        return false;
    }
}

// The first name of the session's program list whose kind matches. The empty string means the
// browser is not listed, which the cache actions treat as nothing to do.
QString BrowserToolsControl::listedName(BrowserKind kind) const
{
    for (const QString &name : m_session.programNameList) {
        if (BrowserTable::kindOf(name) == kind)
            return name;
    }
    return {};
}

ProcessInfo *BrowserToolsControl::firstEntry(BrowserKind kind) const
{
    // Objects that are not ProcessInfo, and entries with id -1, are skipped; an entry without a
    // name is matched by the file name of its path.
    for (QObject *object : m_session.processInfoList) {
        auto *entry = qobject_cast<ProcessInfo *>(object);
        if (!entry || entry->getId() == -1)
            continue;
        QString name = entry->getName();
        if (name.isEmpty())
            name = QFileInfo(entry->getPath()).fileName();
        if (BrowserTable::kindOf(name) == kind)
            return entry;
    }
    return nullptr;
}

// ---- user agents -----------------------------------------------------------------------------

bool BrowserToolsControl::isUsableUserAgent(const QString &useragent)
{
    // Quotes and backslashes are refused because the agent goes inside a double-quoted option and
    // inside a JavaScript string. Control characters and line or paragraph separators would split
    // either one, and a blank agent is refused too.
    if (useragent.trimmed().isEmpty())
        return false;
    for (const QChar c : useragent) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            return false;
        const QChar::Category cat = c.category();
        if (cat == QChar::Other_Control || cat == QChar::Separator_Line ||
            cat == QChar::Separator_Paragraph)
            return false;
    }
    return true;
}

QString BrowserToolsControl::randomUserAgent(const QString &tag) const
{
    QStringList candidates;
    for (QObject *object : m_session.userAgentList) {
        auto *info = qobject_cast<UseragentInfo *>(object);
        if (!info || info->getTag() != tag)
            continue;
        if (!isUsableUserAgent(info->getUseragent())) {
            qCWarning(lcRuntime).noquote()
                << "user agent not applied (a quote, backslash or control character):" << tag;
            continue;
        }
        candidates << info->getUseragent();
    }
    if (candidates.isEmpty())
        return {};
    // Seeded with the current second, so calls within one second over the same candidates pick the
    // same agent; the index is the draw modulo the count, e.g. modulo 3 for three candidates.
    std::mt19937 generator(
        static_cast<std::mt19937::result_type>(QDateTime::currentSecsSinceEpoch()));
    return candidates.at(static_cast<int>(generator() % static_cast<unsigned>(candidates.size())));
}

bool BrowserToolsControl::applyChromeUserAgent(const QString &useragent)
{
    if (!isUsableUserAgent(useragent)) {
        qCWarning(lcRuntime) << "user agent not applied (a quote, backslash or control character)";
        return false;
    }
    ProcessInfo *entry = firstEntry(BrowserKind::Chrome);
    if (!entry)
        return false;
    // The options are changed on the entry itself, so the agent stays in them for later starts
    // until another one replaces it.
    QString options = entry->getParm();
    // Removing the old block with its leading blanks and then trimming keeps a single block at the
    // end: "--a -disable-async-dns --disable-ipv6 -user-agent="X"" becomes "--a" before the new
    // block is joined.
    options.remove(userAgentBlockPattern());
    options = options.trimmed();
    entry->setParm(joined(options, userAgentBlock(useragent)));
    emit changeUseragentStatus(QStringLiteral("chrome"), useragent);
    return true;
}

// ---- starting the browsers -------------------------------------------------------------------

bool BrowserToolsControl::startChromeProgram()
{
    if (!firstEntry(BrowserKind::Chrome))
        return false;
    // During a deletion the start is queued and true is returned at once; the queued start's own
    // result is not reported.
    if (m_deletionRunning) {
        qCInfo(lcRuntime) << "chrome starts once the cache is deleted";
        afterDeletion([this] { startChromeNow(); });
        return true;
    }
    return startChromeNow();
}

bool BrowserToolsControl::startChromeNow()
{
    ProcessInfo *entry = firstEntry(BrowserKind::Chrome);
    if (!entry)
        return false;
    qCInfo(lcRuntime).noquote() << "path == " << entry->getPath();
    if (m_settings.autoChangeUseragent) {
        const QString useragent = randomUserAgent(QStringLiteral("chrome"));
        if (!useragent.isEmpty())
            applyChromeUserAgent(useragent);
    }
    // Options without a user-agent block still get the DNS and IPv6 switches, but only for this
    // launch; the entry's options are left as they are.
    QString options = entry->getParm();
    if (!options.contains(userAgentBlockPattern()))
        options = joined(options, chromeSwitches());
    return m_programList.startProgramByName(entry->getPath(), options);
}

bool BrowserToolsControl::startFixefoxProgram(const QString &name, const QString &runParamStr)
{
    if (m_deletionRunning) {
        qCInfo(lcRuntime) << "firefox starts once the cache is deleted";
        afterDeletion([this, name, runParamStr] { startFirefoxNow(name, runParamStr); });
        return true;
    }
    return startFirefoxNow(name, runParamStr);
}

bool BrowserToolsControl::startFirefoxNow(const QString &name, const QString &runParamStr)
{
    if (m_settings.autoChangeUseragent) {
        const QString useragent = randomUserAgent(QStringLiteral("firefox"));
        if (!useragent.isEmpty()) {
            // The line is built once and appended to the prefs.js of every preference folder found
            // under home().
            const QByteArray statement =
                QStringLiteral("user_pref(\"general.useragent.override\", \"%1\");")
                    .arg(javaScriptEscaped(useragent))
                    .toUtf8();
            for (const QString &folder : BrowserTable::firefoxPrefsFolders(home())) {
                const QString prefs = folder + QStringLiteral("/prefs.js");
                bool read = false;
                // A prefs.js that cannot be read within the size limit is not rewritten, so its
                // old contents are never replaced by the statement alone.
                const QByteArray old = SaveFile::read(prefs, SaveFile::kListReadLimit, &read);
                QString error;
                if (!read || !SaveFile::write(prefs, old + statement, &error)) {
                    qCWarning(lcRuntime).noquote() << "prefs.js not written:" << prefs << error;
                    continue;
                }
                // Emitted once per file written, so several profiles give several signals.
                emit changeUseragentStatus(QStringLiteral("firefox"), useragent);
            }
        }
    }
    // The browser starts whatever happened to the preference files.
    return m_programList.startProgramByName(name, runParamStr);
}

// ---- caches ----------------------------------------------------------------------------------

bool BrowserToolsControl::delDir(const QString &path)
{
    return CacheDeletion::delDir(path);
}

bool BrowserToolsControl::addTarget(BrowserKind kind, QList<CacheDeletion::Target> &targets) const
{
    const QString label = BrowserTable::logName(kind);
    const QString folder = BrowserTable::cacheFolder(kind, home());
    // A kind without a cache folder here adds no target; the callers go on with the other kinds.
    if (folder.isEmpty()) {
        qCInfo(lcRuntime).noquote() << "no cache folder of" << label << "on this system";
        return false;
    }
    targets << CacheDeletion::Target{label, folder, BrowserTable::cacheRoot(kind, home())};
    return true;
}

bool BrowserToolsControl::clearBrowserCache()
{
    bool result = false;
    QList<CacheDeletion::Target> targets;
    QStringList running;
    QList<BrowserKind> restarts;
    const bool autoRun = m_settings.autoRunApp;
    for (BrowserKind kind : kBrowsers) {
        if (!settingOn(kind))
            continue;
        // result turns true for any kind whose setting is on, listed or not, so the function
        // returns false only when every setting is off.
        result = true;
        const QString name = listedName(kind);
        if (name.isEmpty())
            continue;
        // With autoRunApp every listed kind is restarted after the deletion, running or not, while
        // only the running ones are ended first.
        if (autoRun) {
            if (m_programList.judgeProcessExist(name))
                running << name;
            restarts << kind;
        }
        addTarget(kind, targets);
    }
    if (!result)
        return false;
    // The steps nest so that they run in order: wait for a deletion already running, end the
    // running browsers, delete the folders, then restart.
    auto deletion = [this, targets, restarts] {
        runDeletion(targets, [this, restarts] { restartBrowsers(restarts); });
    };
    auto afterEnding = [this, running, deletion] {
        if (running.isEmpty())
            deletion();
        else
            m_programList.endProgramsThen(running, deletion);
    };
    if (m_deletionRunning)
        afterDeletion(afterEnding);
    else
        afterEnding();
    return true;
}

bool BrowserToolsControl::onlyClearBrowserCache()
{
    QList<CacheDeletion::Target> targets;
    for (BrowserKind kind : kBrowsers) {
        if (!settingOn(kind) || listedName(kind).isEmpty())
            continue;
        addTarget(kind, targets);
        qCInfo(lcRuntime).noquote() << "clear" << BrowserTable::logName(kind);
    }
    // An empty target list still starts a task, and its ending emits the cleared signals; the
    // function returns true in every case.
    if (m_deletionRunning)
        afterDeletion([this, targets] { runDeletion(targets, {}); });
    else
        runDeletion(targets, {});
    return true;
}

void BrowserToolsControl::runDeletion(const QList<CacheDeletion::Target> &targets,
                                      std::function<void()> then)
{
    // The flag is set before the task starts, so every afterDeletion call from now on queues.
    m_deletionRunning = true;
    auto *watcher = new QFutureWatcher<QList<CacheDeletion::Outcome>>(this);
    // The handler runs in this object's thread because this is its context; the watcher is
    // parented to this as well and is deleted once its result is taken.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, then] {
        const QList<CacheDeletion::Outcome> outcomes = watcher->result();
        watcher->deleteLater();
        // The flag is cleared before the callbacks, so an afterDeletion call made from them runs
        // at once instead of queueing behind a finished task.
        m_deletionRunning = false;
        deletionEnded(outcomes);
        if (then)
            then();
        // What waited for this task; one that starts another deletion leaves the rest
        // waiting for that one.
        while (!m_deletionRunning && !m_afterDeletion.isEmpty())
            m_afterDeletion.takeFirst()();
    });
    watcher->setFuture(QtConcurrent::run(&CacheDeletion::deleteAll, targets));
}

void BrowserToolsControl::deletionEnded(const QList<CacheDeletion::Outcome> &outcomes)
{
    bool ok = true;
    // An empty outcome list counts as success; one failed folder makes the whole result false, but
    // every failure is still logged.
    for (const CacheDeletion::Outcome &outcome : outcomes) {
        if (!outcome.ok) {
            ok = false;
            qCWarning(lcRuntime).noquote()
                << "clear" << outcome.label << "failed:" << outcome.folder << "is not empty";
        }
    }
    if (ok)
        emit proxyClientMessage(QString::fromUtf8(kClearedText));
    emit browserCacheCleared(ok);
}

void BrowserToolsControl::restartBrowsers(const QList<BrowserKind> &kinds)
{
    for (BrowserKind kind : kinds) {
        // A kind with no entry in the process list is skipped.
        ProcessInfo *entry = firstEntry(kind);
        if (!entry)
            continue;
        switch (kind) {
        case BrowserKind::Chrome:
            if (m_settings.autoChangeUseragent) {
                const QString useragent = randomUserAgent(QStringLiteral("chrome"));
                if (!useragent.isEmpty())
                    applyChromeUserAgent(useragent);
            }
            // Chrome restarts with the entry's stored options as they are, which hold the new
            // agent block when one was applied.
            m_programList.startProgramByName(entry->getPath(), entry->getParm());
            break;
        case BrowserKind::Firefox:
            qCInfo(lcRuntime).noquote() << "path == " << entry->getPath();
            // Firefox goes through startFirefoxNow so its preference files get a new agent too.
            startFirefoxNow(entry->getPath(), entry->getParm());
            break;
        default:
            m_programList.startProgramByName(entry->getPath(), entry->getParm());
            break;
        }
    }
}

void BrowserToolsControl::afterDeletion(std::function<void()> then)
{
    // An empty function is dropped; with no deletion running the function runs at once, on the
    // caller's stack.
    if (!then)
        return;
    if (m_deletionRunning)
        m_afterDeletion << std::move(then);
    else
        then();
}

// ---- time zone -------------------------------------------------------------------------------

bool BrowserToolsControl::readTimeZoneInfo()
{
    const QString path = m_environment.programDir + QStringLiteral("/timezone.txt");
    QByteArray bytes;
    if (SaveFile::readFile(path, SaveFile::kFileReadLimit, &bytes) != SaveFile::ReadStatus::Read) {
        qCWarning(lcRuntime).noquote() << "timezone.txt not read:" << path;
        return false;
    }
    // A file that is not a JSON object still returns true and leaves the zone map empty, so every
    // later lookup finds no zone.
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject())
        qCWarning(lcRuntime) << "timezone.txt is not a JSON object";
    m_timeZones = doc.object();
    return true;
}

QString BrowserToolsControl::chooseTimeZoneByCountryCode(const QString &countryCode)
{
    // Only the part before the first hyphen is looked up, upper-cased: "us-ca" looks up "US". A
    // value that is not a string gives an empty zone.
    const QStringList parts = countryCode.split(QLatin1Char('-'));
    const QString code = (parts.isEmpty() ? countryCode : parts.first()).toUpper();
    qCInfo(lcRuntime).noquote() << "code:" << code;
    const QJsonValue value = m_timeZones.value(code);
    const QString zone = value.isString() ? value.toString() : QString();
    qCInfo(lcRuntime).noquote() << "chooseTimeZoneByCountryCode:" << zone;
    return zone;
}

QString BrowserToolsControl::changeTimeZone(const QString &countryCode)
{
    if (countryCode.isEmpty())
        return QStringLiteral("default");
    const QString zone = chooseTimeZoneByCountryCode(countryCode);
    const QString own = m_settings.timeZoneName;
    // Without a mapped zone, or when setting it fails, the system zone is left alone and the
    // user's own zone name is returned; timeZoneChanged is emitted only after a change.
    if (zone.isEmpty()) {
        qCInfo(lcRuntime).noquote() << "no time zone for" << countryCode << "; keeping" << own;
        return own;
    }
    QString error;
    if (!SystemTimeZone::instance()->setWindowsId(zone, &error)) {
        qCWarning(lcRuntime).noquote() << "time zone not changed:" << error;
        return own;
    }
    emit timeZoneChanged();
    return zone;
}

bool BrowserToolsControl::resetLocalTimeZone()
{
    QString error;
    if (!SystemTimeZone::instance()->setWindowsId(m_settings.timeZoneName, &error)) {
        qCWarning(lcRuntime).noquote() << "time zone not reset:" << error;
        return false;
    }
    emit timeZoneChanged();
    return true;
}

// ---- system tools ----------------------------------------------------------------------------

QString BrowserToolsControl::doCmd(const QString &command, bool *ok)
{
    // The command is split with shell-like quoting; the first word is the program, the rest its
    // arguments, and the run is bounded by m_toolTimeLimitMs.
    QStringList arguments = QProcess::splitCommand(command);
    if (arguments.isEmpty()) {
        if (ok)
            *ok = false;
        return QStringLiteral("no command");
    }
    const QString program = arguments.takeFirst();
    const ToolRunner::Result run = ToolRunner::run(program, arguments, m_toolTimeLimitMs);

    QString output = QString::fromLocal8Bit(run.output);
    // The command's last blank-separated word is removed from the output case-insensitively, then
    // carriage returns, then runs of whitespace collapse: with "ipconfig /flushdns" every
    // "/flushdns" in the output goes.
    const QStringList words = command.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!words.isEmpty())
        output.remove(words.last(), Qt::CaseInsensitive);
    output.remove(QLatin1Char('\r'));
    output = output.simplified();

    // Success needs both a completed run and exit code 0; a failure with no output returns
    // "program: reason", so the caller still gets text.
    const bool succeeded = run.ok() && run.exitCode == 0;
    if (ok)
        *ok = succeeded;
    if (!succeeded) {
        const QString reason =
            run.ok() ? QStringLiteral("failed with code %1").arg(run.exitCode) : run.error;
        qCWarning(lcRuntime).noquote() << "doCmd:" << program << reason;
        if (output.isEmpty())
            output = program + QStringLiteral(": ") + reason;
    }
    return output;
}

bool BrowserToolsControl::getIsAutoStart()
{
    // The stored setting may be an older run's (or the default "on" of a fresh home):
    // the entry on disk is what starts the program.
    m_settings.isAutoStart = QFileInfo(AutostartFile::path(m_environment.startupDir)).isFile();
    return m_settings.isAutoStart;
}

bool BrowserToolsControl::createAutoStartLink()
{
    // m_autostartExecutable, when set, replaces the running executable's path in the entry.
    const QString executable = m_autostartExecutable.isEmpty()
                                   ? QCoreApplication::applicationFilePath()
                                   : m_autostartExecutable;
    QString error;
    const bool ok = AutostartFile::create(m_environment.startupDir, executable, &error);
    if (!ok)
        qCWarning(lcRuntime).noquote() << "autostart entry not written:" << error;
    // A failed write still counts as on when an entry file already exists.
    m_settings.isAutoStart =
        ok || QFileInfo(AutostartFile::path(m_environment.startupDir)).isFile();
    return ok;
}

bool BrowserToolsControl::deleteAutoStartLink()
{
    qCInfo(lcRuntime) << "deleteStratUpLink-->";
    const bool ok = AutostartFile::remove(m_environment.startupDir);
    // A failed removal leaves the setting on.
    m_settings.isAutoStart = !ok;
    return ok;
}

bool BrowserToolsControl::runProgrameByUpdateExe()
{
    const QString path = m_environment.programDir + QLatin1Char('/') + QLatin1String(kUpdaterName);
    qCInfo(lcRuntime).noquote() << "cmd:" << path;
    qCInfo(lcRuntime).noquote() << "pathBytes:" << path;
    const int code = ElevatedLauncher::start(path, {}, true);
    // Codes above 32 count as started; 32 and below are logged as the failure code.
    if (code > 32) {
        qCInfo(lcRuntime) << "Program launched successfully!";
        return true;
    }
    qCWarning(lcRuntime).noquote() << "Failed to launch program. Error code:" << code;
    return false;
}
