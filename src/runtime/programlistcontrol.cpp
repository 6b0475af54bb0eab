/*
 * Keeps the list of programs whose traffic the driver tool diverts, in
 * SessionFlags::processInfoList followed by one add tile with id -1. Every change is saved to a
 * per-user list file and sent to the driver tool through the host as "ADD " or "DELETE " plus the
 * image name. The file also starts the listed programs, with a branch for each browser kind, and
 * ends them. endProgramsThen keeps one Ending per request in m_endings. A 50 ms timer polls each
 * Ending, and finishEnding runs the callback, then any start that was deferred while the list was
 * non-empty, then emits programsEnded.
 */
#include "runtime/programlistcontrol.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include "core/base/appstate.h"
#include "core/base/logging.h"
#include "model/processinfo.h"
#include "model/userinfo.h"
#include "platform/browsertable.h"
#include "platform/processcontrol.h"
#include "platform/programlauncher.h"
#include "storage/listfiles.h"

namespace {

// Side length in pixels of every icon written. writeIcon scales a larger or smaller system icon to
// fit inside 28 by 28.
constexpr int kIconSize = 28;
// Poll step used both by the pool task and by each Ending's timer. With a 3000 ms kill delay this
// gives 60 checks before SIGKILL.
constexpr int kPollMs = 50;

// Only the file name part is used, so it can be compared with image names taken from a listed
// path.
QString ownImageName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

// The client's own and the engine's executables, never listed.
bool isClientOrEngine(const QString &name)
{
    return name.compare(QLatin1String("KivProxy.exe"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("KivLocalProxy.exe"), Qt::CaseInsensitive) == 0 ||
           name.compare(ownImageName(), Qt::CaseInsensitive) == 0;
}

// Rejects empty names, "." and "..", and any name containing a slash, a backslash, "*", "?" or a
// NUL character. Names that pass are used as image names for lookups and kills by name.
bool isPlainFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('*') ||
            c == QLatin1Char('?') || c.unicode() == 0)
            return false;
    }
    return true;
}

// A program file the list accepts: an existing regular file that may be run, or one
// whose name ends in ".exe".
bool isProgramFile(const QFileInfo &info)
{
    // The ".exe" test is case-sensitive, so "APP.EXE" passes only if the file is also executable.
    return info.exists() && info.isFile() &&
           (info.isExecutable() || info.fileName().endsWith(QLatin1String(".exe")));
}

// Our own generic program icon, for files the system has none for.
QImage genericIcon()
{
    // Draws on a transparent 28 by 28 canvas: an outlined rounded frame, a filled bar along its
    // top, and two short bars inside.
    QImage image(kIconSize, kIconSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x3d, 0x6f, 0xd8), 2));
    p.setBrush(QColor(0xe8, 0xef, 0xfc));
    p.drawRoundedRect(QRectF(3, 4, 22, 20), 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3d, 0x6f, 0xd8));
    p.drawRect(QRectF(3, 4, 22, 5));
    p.drawRect(QRectF(8, 13, 12, 2));
    p.drawRect(QRectF(8, 17, 8, 2));
    return image;
}

// Ends the processes of `names` from a pool task: SIGTERM, then SIGKILL after the delay
// to those same processes that still run.
void endOnThisThread(const QStringList &names)
{
    // Collects what terminateByImageName reports for every name, so that the later SIGKILL goes
    // only to these same processes and not to new ones with the same name.
    QList<ProcessControl::Signalled> asked;
    for (const QString &name : names)
        asked += ProcessControl::terminateByImageName(name);
    // Blocks this pool thread for at most kKillDelayMs, checking every kPollMs. It returns early
    // as soon as none of the signalled processes remains.
    for (int waited = 0; waited < ProgramListControl::kKillDelayMs; waited += kPollMs) {
        if (ProcessControl::stillRunning(asked).isEmpty())
            return;
        QThread::msleep(kPollMs);
    }
    // Reached only after the whole delay has passed with some processes still running.
    ProcessControl::killSame(asked);
}

} // namespace

// One end by endProgramsThen: the processes asked to end and what follows once they have.
struct ProgramListControl::Ending
{
    // The processes signalled at the start. Both stillRunning and killSame are checked against
    // this list.
    QList<ProcessControl::Signalled> asked;
    std::function<void()> then;
    QTimer *poll = nullptr; // a child of the owner, deleted later (it may be emitting)
    // Milliseconds counted by the poll timer. It is set back to kKillDelayMs at the kill, so the
    // later wait is measured from that point.
    int waitedMs = 0;
    bool killed = false;
};

// Keeps references only, so every object passed in must outlive this one.
ProgramListControl::ProgramListControl(const Environment &environment, SessionFlags &session,
                                       const UserInfo &user, ListFiles &listFiles,
                                       ProgramListHost &host, QObject *parent)
    : QObject(parent), m_environment(environment), m_session(session), m_user(user),
      m_listFiles(listFiles), m_host(host)
{
}

ProgramListControl::~ProgramListControl()
{
    // Frees the pending Ending records. Their poll timers are QObject children of this object and
    // are destroyed with it.
    qDeleteAll(m_endings); // their timers are children
}

bool ProgramListControl::mayEndByName(const QString &name)
{
    // Applies the plain-name rule first. Then the client's own executables and two more tool
    // names, compared case-insensitively, are refused.
    if (!isPlainFileName(name) || isClientOrEngine(name))
        return false;
    return name.compare(QLatin1String("KIVdrivert.exe"), Qt::CaseInsensitive) != 0 &&
           name.compare(QLatin1String("nsqclient.exe"), Qt::CaseInsensitive) != 0;
}

QString ProgramListControl::iconFileName(const QString &name, const QStringList &taken)
{
    // The base runs up to the first dot. For example, "my.app.exe" gives "my", and ".exe" gives an
    // empty base, which always takes the hashed form "-xxxxxxxx.png".
    const QString base = name.section(QLatin1Char('.'), 0, 0);
    const QString plain = base + QStringLiteral(".png");
    if (!base.isEmpty() && !taken.contains(plain))
        return plain;
    // The hash depends on the full name only. Two different names with the same base therefore
    // usually get different suffixes.
    const QByteArray hash = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256);
    return base + QLatin1Char('-') + QString::fromLatin1(hash.toHex().left(8)) +
           QStringLiteral(".png");
}

QList<ProcessInfo *> ProgramListControl::listedPrograms() const
{
    QList<ProcessInfo *> out;
    // Skips the add tile (id -1) and any entry that is not a ProcessInfo.
    for (QObject *object : m_session.processInfoList) {
        auto *program = qobject_cast<ProcessInfo *>(object);
        if (program && program->getId() >= 0)
            out.append(program);
    }
    return out;
}

void ProgramListControl::ensureAddTile()
{
    // Only the last entry is checked. A tile that is present but not last would not stop another
    // tile from being appended.
    auto *last = m_session.processInfoList.isEmpty()
                     ? nullptr
                     : qobject_cast<ProcessInfo *>(m_session.processInfoList.last());
    if (last && last->getId() == -1)
        return;
    auto *add = new ProcessInfo;
    add->setId(-1);
    m_session.processInfoList.append(add);
}

bool ProgramListControl::saveList()
{
    return m_listFiles.saveProgramList(m_user.getUserName() + QStringLiteral("_progameList.json"));
}

QString ProgramListControl::iconFolder() const
{
    return m_environment.configDir + QStringLiteral("/program_image");
}

bool ProgramListControl::writeIcon(const QString &programFile, const QString &iconPath) const
{
    // The null image becomes the generic icon when there is no QApplication or the system has no
    // icon for the file.
    QImage image;
    // The icon provider is a widgets class: it needs a QApplication, not only a
    // QGuiApplication (a program without widgets gets the generic icon).
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        const QIcon icon = QFileIconProvider().icon(QFileInfo(programFile));
        if (!icon.isNull())
            image = icon.pixmap(kIconSize, kIconSize).toImage();
    }
    if (image.isNull())
        image = genericIcon();
    else if (image.size() != QSize(kIconSize, kIconSize))
        image = image.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // The folder is created on demand, so the first icon written also creates program_image under
    // the config directory.
    QDir().mkpath(iconFolder());
    return image.save(iconPath, "PNG");
}

void ProgramListControl::addPrograme(const QString &name)
{
    qCInfo(lcRuntime).noquote() << "addPrograme:" << name;
    // Only file URLs are accepted here. A plain path without a scheme is not local and is
    // rejected.
    const QUrl url(name);
    if (!url.isLocalFile()) {
        qCInfo(lcRuntime) << "not a file URL; nothing added";
        return;
    }
    QString programFile = url.toLocalFile();
    const QFileInfo chosen(programFile);
    if (chosen.isSymLink()) {
        // A link stands for its target; a target missing under " (x86)" is looked for
        // without it.
        programFile = chosen.symLinkTarget();
        if (!QFileInfo::exists(programFile)) {
            // Applied only to the link's target path, and only when that target does not exist.
            programFile.remove(QStringLiteral(" (x86)"));
            qCInfo(lcRuntime).noquote() << "realName:" << programFile;
        }
    }
    if (!isProgramFile(QFileInfo(programFile))) {
        qCInfo(lcRuntime).noquote() << "not a program; nothing added:" << programFile;
        return;
    }
    const QString programName = programFile.section(QLatin1Char('/'), -1);
    // The program's own name is the last path segment. It must be a plain name that is none of the
    // client's executables.
    if (!isPlainFileName(programName) || isClientOrEngine(programName))
        return;
    const QList<ProcessInfo *> programs = listedPrograms();
    QStringList taken;
    // A program with the same name (compared case-sensitively) ends the add with nothing changed.
    // Otherwise each listed icon's file name is collected so iconFileName can avoid a collision.
    for (ProcessInfo *program : programs) {
        if (program->getName() == programName)
            return;
        taken.append(QFileInfo(program->getImage().toLocalFile()).fileName());
    }

    const QString iconPath = iconFolder() + QLatin1Char('/') + iconFileName(programName, taken);
    // A failed icon write is only logged. The program is still added, with an image URL that
    // points at the missing file.
    if (!writeIcon(programFile, iconPath))
        qCWarning(lcRuntime).noquote() << "icon not written:" << iconPath;

    // The tile must exist before the insertion below, which places the program just before the
    // last entry.
    ensureAddTile();
    auto *program = new ProcessInfo;
    // The id is the list size including the tile. For example, with [A, tile] the new entry gets
    // id 2 and the list becomes [A, new, tile].
    program->setId(m_session.processInfoList.size());
    program->setName(programName);
    program->setPath(programFile);
    program->setImage(QUrl::fromLocalFile(iconPath));
    m_session.processInfoList.insert(m_session.processInfoList.size() - 1, program);
    m_session.programNameList.append(programName);
    // Saved before the driver tool is told. The tool is reached only while it runs and has sent
    // its command port.
    saveList();
    m_host.sendMessageToDriver(QStringLiteral("ADD ") + programName);
}

void ProgramListControl::delPrograme(const QString &name)
{
    // Only the first matching real entry is removed. The add tile and non-ProcessInfo objects
    // never match.
    for (int i = 0; i < m_session.processInfoList.size(); ++i) {
        auto *program = qobject_cast<ProcessInfo *>(m_session.processInfoList.at(i));
        if (!program || program->getId() < 0 || program->getName() != name)
            continue;
        // The object stays alive: a view may still hold it.
        m_session.processInfoList.removeAt(i);
        m_session.programNameList.removeOne(name);
        saveList();
        m_host.sendMessageToDriver(QStringLiteral("DELETE ") + name);
        return;
    }
}

bool ProgramListControl::setLaunchOptions(const QString &name, const QString &runParamStr)
{
    qCInfo(lcRuntime).noquote() << "name=" << name << "runParamStr=" << runParamStr;
    // Every listed entry with this name is updated, and none for an unknown name. The list is
    // saved and true is returned in both cases.
    for (ProcessInfo *program : listedPrograms()) {
        if (program->getName() == name) {
            program->setParm(runParamStr);
            qCInfo(lcRuntime).noquote() << "runParamStr:" << runParamStr;
        }
    }
    saveList();
    return true;
}

QList<QObject *> ProgramListControl::getProcessInfoList()
{
    // Ensures callers always see the add tile as the last entry, even on an empty list.
    ensureAddTile();
    return m_session.processInfoList;
}

void ProgramListControl::addAllProxyProgramToDriver()
{
    // The DNS cache is flushed before the names go to the tool.
    m_host.refreshDNS();
    const QList<ProcessInfo *> programs = listedPrograms();
    qCInfo(lcRuntime) << "processInfoList size:" << m_session.processInfoList.size();
    for (ProcessInfo *program : programs)
        m_host.sendMessageToDriver(QStringLiteral("ADD ") + program->getName());
}

void ProgramListControl::delAllProxyProgramToDriver()
{
    const QList<ProcessInfo *> programs = listedPrograms();
    qCInfo(lcRuntime) << "processInfoList size:" << m_session.processInfoList.size();
    for (ProcessInfo *program : programs)
        m_host.sendMessageToDriver(QStringLiteral("DELETE ") + program->getName());
}

// Empty names are dropped here. endProgramsThen applies mayEndByName to the rest.
void ProgramListControl::autoCloseFilterProgram()
{
    QStringList names;
    for (ProcessInfo *program : listedPrograms()) {
        if (!program->getName().isEmpty())
            names.append(program->getName());
    }
    qCInfo(lcRuntime).noquote() << "autoCloseFilterProgram:" << names.join(QLatin1Char(','));
    // An empty callback: only the completion bookkeeping (a deferred start and programsEnded)
    // follows when the end finishes.
    endProgramsThen(names, {});
}

void ProgramListControl::autoCloseFilterProgramThread()
{
    QStringList names;
    // Names are filtered with mayEndByName here, since the pool task performs no check of its own.
    for (ProcessInfo *program : listedPrograms()) {
        if (mayEndByName(program->getName()))
            names.append(program->getName());
    }
    qCInfo(lcRuntime).noquote() << "autoCloseFilterProgramThread:" << names.join(QLatin1Char(','));
    if (names.isEmpty())
        return;
    // The lambda captures a copy of the names, so the task does not read the session list. It is
    // not tracked in m_endings, so a start requested meanwhile does not wait for it.
    QThreadPool::globalInstance()->start([names] { endOnThisThread(names); });
}

void ProgramListControl::autoRunAppWhenProxyChangeFunc()
{
    // While any end by endProgramsThen is pending, only the flag is set. finishEnding starts the
    // programs when the last end finishes.
    if (!m_endings.isEmpty()) {
        qCInfo(lcRuntime) << "the listed programs start once the ended ones have gone";
        m_runAfterEndings = true;
        return;
    }
    runListedPrograms();
}

void ProgramListControl::cancelDeferredRun()
{
    if (m_runAfterEndings)
        qCInfo(lcRuntime) << "the start of the listed programs is cancelled";
    m_runAfterEndings = false;
}

void ProgramListControl::runListedPrograms()
{
    for (ProcessInfo *program : listedPrograms()) {
        const QString name = program->getName();
        if (name.isEmpty())
            continue;
        qCInfo(lcRuntime).noquote() << "startProgramByName:" << name;
        // Chrome is started through the host without the listed path or options. Firefox gets
        // both, and every other kind goes to startProgramByName.
        switch (BrowserTable::kindOf(name)) {
        case BrowserKind::Chrome:
            m_host.startChromeProgram();
            break;
        case BrowserKind::Firefox:
            m_host.startFixefoxProgram(program->getPath(), program->getParm());
            break;
        default:
            startProgramByName(program->getPath(), program->getParm());
            break;
        }
    }
}

bool ProgramListControl::startProgramByName(const QString &name, const QString &runParamStr)
{
    qCInfo(lcRuntime).noquote() << QStringLiteral("startProgramByName name = ") + name +
                                       QLatin1Char(':') + runParamStr;
    // The options are split with QProcess::splitCommand, so quoted arguments stay whole. A result
    // of 32 or less counts as a failed start.
    const int result = ProgramLauncher::open(name, QProcess::splitCommand(runParamStr), true);
    if (result <= 32) {
        qCInfo(lcRuntime) << "startProgramByName failed:" << result;
        return false;
    }
    qCInfo(lcRuntime) << "startProgramByName success";
    return true;
}

void ProgramListControl::killProcess(const QString &name)
{
    qCInfo(lcRuntime).noquote() << "cmd:" << QStringLiteral("kill ") + name;
    // Names that are not plain are never passed to the kill. Success means killByImageName
    // reported more than zero processes.
    if (isPlainFileName(name) && ProcessControl::killByImageName(name) > 0)
        qCInfo(lcRuntime) << "kill process success";
    else
        qCInfo(lcRuntime) << "kill process failed";
}

int ProgramListControl::browserKind(const QString &name)
{
    return int(BrowserTable::kindOf(name));
}

bool ProgramListControl::judgeProcessExist(const QString &name)
{
    return isPlainFileName(name) && !ProcessControl::pidsByImageName(name).isEmpty();
}

void ProgramListControl::endProgramsThen(const QStringList &names, std::function<void()> then)
{
    // Names refused by mayEndByName are logged and left out, so an Ending may hold no processes at
    // all.
    auto *ending = new Ending;
    ending->then = std::move(then);
    for (const QString &name : names) {
        if (!mayEndByName(name)) {
            qCWarning(lcRuntime).noquote() << "not ended by name:" << name;
            continue;
        }
        ending->asked += ProcessControl::terminateByImageName(name);
    }
    // The Ending is registered before any check, so a start requested from this point on waits for
    // it.
    m_endings.append(ending);
    ending->poll = new QTimer(this);
    ending->poll->setInterval(kPollMs);
    connect(ending->poll, &QTimer::timeout, this, [this, ending] {
        ending->waitedMs += kPollMs;
        const bool gone = ProcessControl::stillRunning(ending->asked).isEmpty();
        // First expiry with processes left: SIGKILL goes to the same processes, and the tick
        // returns so they get kGoneWaitMs more to go.
        if (!gone && !ending->killed && ending->waitedMs >= kKillDelayMs) {
            ProcessControl::killSame(ending->asked);
            ending->killed = true;
            ending->waitedMs = kKillDelayMs;
            return;
        }
        // The end finishes when the processes have gone, or, after the kill, once 5000 ms in total
        // have passed, whether or not they have gone. With a 50 ms step that is at most 100 ticks.
        if (gone || ending->waitedMs >= kKillDelayMs + kGoneWaitMs)
            finishEnding(ending);
    });
    if (ProcessControl::stillRunning(ending->asked).isEmpty()) {
        // Nothing to wait for; the caller still hears of it after it returns.
        QTimer::singleShot(0, this, [this, ending] { finishEnding(ending); });
        return;
    }
    ending->poll->start();
}

void ProgramListControl::finishEnding(Ending *ending)
{
    // Guards against a second finish of the same Ending, which would otherwise free it twice.
    if (!m_endings.removeOne(ending))
        return;
    // The callback is moved out before the Ending is deleted, so it stays valid while it runs.
    std::function<void()> then = std::move(ending->then);
    ending->poll->stop();
    // deleteLater rather than delete, because this call can come from the timer's own timeout.
    ending->poll->deleteLater();
    delete ending;
    // `then` runs before the emptiness check. If it starts another end, the deferred start keeps
    // waiting for that one too.
    if (then)
        then();
    if (m_endings.isEmpty()) {
        if (m_runAfterEndings) {
            m_runAfterEndings = false;
            runListedPrograms();
        }
        emit programsEnded();
    }
}
