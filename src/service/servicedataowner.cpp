/*
 * Holds the service data that is not account or area state. It sends the configuration, update,
 * user-agent, notice, advert and partner requests through the shared transport, and the reply
 * router later calls the matching deal method with the parsed JSON. Each handler reads the reply
 * through ServiceReplies and writes the values into the shared hosts and session flags, or into
 * lists of newly allocated model objects, then reports through a status signal. Lists are swapped
 * in by replaceList, which keeps the previous list alive for one more swap, and the notice read
 * state is an id string joined by ";" that is saved through ListFiles.
 */
#include "service/servicedataowner.h"

#include <QDir>
#include <QJsonDocument>

#include "core/base/appstate.h"
#include "core/base/logging.h"
#include "model/noticeinfo.h"
#include "model/partnerinfo.h"
#include "model/updateinfo.h"
#include "model/useragentinfo.h"
#include "service/endpoints.h"
#include "service/imagecache.h"
#include "service/imagedownloads.h"
#include "service/noticehtml.h"
#include "service/replyroutes.h"
#include "service/servicereplies.h"
#include "service/transport.h"
#include "storage/listfiles.h"

// m_images gets this as its QObject parent, so Qt deletes it with the owner; the other references
// are borrowed and must outlive it.
ServiceDataOwner::ServiceDataOwner(const Environment &environment, Hosts &hosts,
                                   SessionFlags &session, Transport &transport,
                                   ListFiles &listFiles, StartDownload startDownload, TlsSource tls,
                                   QObject *parent)
    : QObject(parent), m_environment(environment), m_hosts(hosts), m_session(session),
      m_transport(transport), m_listFiles(listFiles), m_startDownload(std::move(startDownload)),
      m_images(new ImageDownloads(std::move(tls), this))
{
}

ServiceDataOwner::~ServiceDataOwner()
{
    // The current lists live in the shared session, but their objects were allocated here, so they
    // are deleted now along with the retired ones. Clearing each list stops the session from
    // holding pointers to deleted objects.
    for (QList<QObject *> *list :
         {&m_session.userAgentList, &m_session.noticeInfoList, &m_session.partnerInfoList,
          &m_retiredUserAgents, &m_retiredNotices, &m_retiredPartners}) {
        qDeleteAll(*list);
        list->clear();
    }
}

void ServiceDataOwner::postAccount(const char *path, const QList<QPair<QString, QString>> &fields,
                                   const QString &requestTag)
{
    // Every account-host call goes to webDomain plus the path; the tag, empty by default, is what
    // the reply key carries after "|".
    m_transport.postForm(m_hosts.webDomain + QLatin1String(path), fields, requestTag);
}

// ---- configuration and update -------------------------------------------------------------

void ServiceDataOwner::getConfig()
{
    const QString url = m_hosts.webDomain + QLatin1String(Api::config);
    qCInfo(lcService) << "getConfig----->";
    qCInfo(lcService).noquote() << "getConfig->interfaceStr:" << url;
    // Empty form and empty tag, so the reply key is the URL followed by an empty tag.
    m_transport.postForm(url, {}, QString());
}

void ServiceDataOwner::checkUpdate()
{
    qCInfo(lcService).noquote() << "checkUpdate!" << m_environment.version;
    postAccount(Api::checkUpdate, {{QStringLiteral("version"), m_environment.version},
                                   {QStringLiteral("type"), QStringLiteral("install")}});
}

void ServiceDataOwner::downloadUpdateFile(const QString &interfaceStr)
{
    // Without a download callback the call does nothing.
    if (m_startDownload)
        m_startDownload(interfaceStr);
}

void ServiceDataOwner::dealRequestGaveUp(TimeoutAction action)
{
    // Each status in the form of its failed reply (the main window goes on with its
    // start-up on the first two); the lists shown stay as they are.
    switch (action) {
    case TimeoutAction::ConfigTimeout:
        emit getConfigStatus(false, QString());
        break;
    case TimeoutAction::UpdateTimeout:
        emit updateStatus(false, QString());
        break;
    case TimeoutAction::ActivitiesTimeout:
        emit checkActivitiesStatus(false, QString(), QString(), QString(), QString());
        break;
    case TimeoutAction::PartnerInfoTimeout:
        emit getPartnerInfoStatus(false);
        break;
    case TimeoutAction::NoticeTimeout:
        emit getNoticeStatus(false, 0, 0, QString(), 0);
        break;
    // Every other action sends no signal from this owner.
    default:
        break;
    }
}

void ServiceDataOwner::dealConfigInfo(const QJsonObject &obj)
{
    qCInfo(lcService) << "dealConfigInfo!";
    const auto config = ServiceReplies::config(obj);
    // An unreadable reply changes no host or session value and only reports failure.
    if (!config) {
        emit getConfigStatus(false, QString());
        return;
    }
    // A missing or unreadable refund window or lifetime keeps the value in force: 0 would
    // make every return impossible, or expire every binding at once.
    if (config->checkReturnIpTime)
        m_session.checkReturnIpTime = *config->checkReturnIpTime;
    // These three addresses are replaced by every accepted reply, unlike the optional values
    // below, which keep their old value when absent.
    m_hosts.userCenterUrl = config->userCenterUrl;
    m_hosts.helpUrl = config->helpUrl;
    m_hosts.countryCodeUrl = config->countryCodeUrl;
    if (config->effectiveTime)
        m_session.effectiveTime = *config->effectiveTime;
    if (config->appUrl)
        m_hosts.appUrl = *config->appUrl;
    if (config->checkIpUrl)
        m_hosts.checkIpUrl = *config->checkIpUrl;
    if (config->ipPriceImageUrl)
        m_hosts.ipPriceImageUrl = *config->ipPriceImageUrl;
    if (config->flowPriceImageUrl)
        m_hosts.flowPriceImageUrl = *config->flowPriceImageUrl;
    emit getConfigStatus(true, QString());
}

void ServiceDataOwner::dealUpdateInfo(const QJsonObject &obj)
{
    qCInfo(lcService) << "code:" << obj.value(QLatin1String("code"));
    // The update info is a process-wide singleton, so the fields written here are what every
    // reader of it sees.
    UpdateInfo *info = UpdateInfo::getInstance();
    const auto update = ServiceReplies::update(obj);
    if (!update) {
        // No update offered; what an earlier offer said stays.
        info->setIsNeedUpdate(false);
        emit updateStatus(false, QString());
        return;
    }
    info->setForceUpate(update->forced);
    // The description passes through NoticeHtml::stripRemoteImages before it is stored, as notice
    // texts do.
    info->setDesc(NoticeHtml::stripRemoteImages(update->desc));
    info->setVersion(update->version);
    info->setShowVersion(update->showVersion);
    info->setDownloadPath(update->downloadPath);
    info->setDownUrl(update->downUrl);
    info->setIsNeedUpdate(true);
    qCInfo(lcService).noquote() << "version:" << info->getVersion();
    qCInfo(lcService).noquote() << "show_version:" << info->getShowVersion();
    qCInfo(lcService).noquote() << "download_path:" << info->getDownloadPath();
    qCInfo(lcService).noquote() << "down_url:" << info->getDownUrl();
    emit updateStatus(true, QString());
}

// ---- user agents ----------------------------------------------------------------------------

void ServiceDataOwner::createUserAgent(const QString &tag)
{
    qCInfo(lcService).noquote() << "createUserAgent:" << tag;
    // User agents come from the engine host, not the account host. The tag travels as a form
    // field, while the request tag stays empty.
    m_transport.postForm(m_hosts.engineApiBase + QLatin1String(Api::createUseragent),
                         {{QStringLiteral("tag"), tag}}, QString());
}

QList<QObject *> ServiceDataOwner::getUserAgentList() const
{
    // Returns a copy of the pointer list. The objects stay owned here and remain valid until the
    // second replacement after this call, when replaceList hands them to deleteLater.
    return m_session.userAgentList;
}

void ServiceDataOwner::dealUseragentList(const QJsonObject &obj)
{
    const auto agents = ServiceReplies::useragents(obj);
    if (!agents) {
        // Emptied on every reply: the browsers then start without a user agent of the list.
        replaceList(m_session.userAgentList, m_retiredUserAgents, {});
        emit useragentStatus(false);
        return;
    }
    QList<QObject *> next;
    for (const ServiceReplies::Useragent &a : *agents) {
        auto *info = new UseragentInfo;
        info->setId(a.id);
        info->setTag(a.tag);
        info->setUseragent(a.userAgent);
        next.append(info);
    }
    replaceList(m_session.userAgentList, m_retiredUserAgents, next);
    emit useragentStatus(true);
}

// ---- notices --------------------------------------------------------------------------------

void ServiceDataOwner::getNoticeInfo()
{
    postAccount(Api::bulletin, {});
}

QList<QObject *> ServiceDataOwner::getNoticeInfoList() const
{
    return m_session.noticeInfoList;
}

QStringList ServiceDataOwner::readIds() const
{
    // readNoticeId ends with ";", so the split yields a trailing empty element: "3;7;" gives "3",
    // "7" and "". Lookups compare whole elements, so id 3 does not match "13".
    return m_session.readNoticeId.split(QLatin1Char(';'));
}

void ServiceDataOwner::noteRead(int id)
{
    // Appends the id with its separator: "3;" and id 7 give "3;7;". An id already present leaves
    // the string unchanged.
    if (!readIds().contains(QString::number(id)))
        m_session.readNoticeId += QString::number(id) + QLatin1Char(';');
}

void ServiceDataOwner::dealNoticeApi(const QJsonObject &obj)
{
    qCInfo(lcService) << "dealNoticeApi!";
    // The read ids are taken before the new objects are built, so each notice's read flag reflects
    // the ids saved before this reply.
    const QStringList read = readIds();
    const auto notices = ServiceReplies::notices(obj);
    // Its size and count only: the texts are the sender's, as long as it likes, and come
    // again at every fetch.
    qCInfo(lcService).noquote() << QStringLiteral("dealNoticeApi---->json: %1 bytes, %2 notices")
                                       .arg(
                                           QJsonDocument(obj).toJson(QJsonDocument::Compact).size())
                                       .arg(notices ? notices->size() : 0);
    if (!notices) {
        replaceList(m_session.noticeInfoList, m_retiredNotices, {});
        emit getNoticeStatus(false, 0, 0, QString(), 0);
        return;
    }
    QList<QObject *> next;
    int unread = 0;
    const NoticeInfo *top = nullptr;
    for (const ServiceReplies::Notice &n : *notices) {
        auto *info = new NoticeInfo;
        info->setId(n.id);
        info->setDescribe(NoticeHtml::stripRemoteImages(n.describe));
        info->setTitle(n.title);
        info->setSubtitle(n.subtitle);
        info->setTop(n.top);
        info->setIsRead(read.contains(QString::number(n.id)));
        if (!info->getIsRead()) {
            ++unread;
            // Only the first unread notice with top equal to 1 is pushed; a top notice that has
            // already been read is not pushed again.
            if (!top && info->getTop() == 1)
                top = info;
        }
        next.append(info);
    }
    replaceList(m_session.noticeInfoList, m_retiredNotices, next);
    // Sent after the swap, so a receiver that reads the list sees the new notices.
    if (top)
        emit sendTopNotice(top->getId(), top->getTitle(), top->getSubtitle(), top->getDescribe());
    if (next.isEmpty()) {
        emit getNoticeStatus(true, 0, 0, QString(), 0);
        return;
    }
    const auto *first = static_cast<const NoticeInfo *>(next.first());
    // Reports the unread count together with the first notice's description and id; the index
    // argument is always 0 here.
    emit getNoticeStatus(true, unread, 0, first->getDescribe(), first->getId());
}

int ServiceDataOwner::setNoticeIdIsRead(int id)
{
    noteRead(id);
    int unread = 0;
    // The count is taken after marking, so it already leaves out the id just read. An id that is
    // not in the list is still recorded in readNoticeId.
    for (QObject *o : qAsConst(m_session.noticeInfoList)) {
        auto *notice = static_cast<NoticeInfo *>(o);
        if (notice->getId() == id)
            notice->setIsRead(true);
        if (!notice->getIsRead())
            ++unread;
    }
    qCInfo(lcService).noquote() << "readNoticeId = " << m_session.readNoticeId
                                << "   num:" << unread;
    // Saved on every call, so the stored ids follow each change of the read state.
    m_listFiles.saveReadNoticeToFile();
    return unread;
}

int ServiceDataOwner::readAllNotice()
{
    for (QObject *o : qAsConst(m_session.noticeInfoList)) {
        auto *notice = static_cast<NoticeInfo *>(o);
        // Only unread notices are recorded, which keeps the string free of duplicates. The return
        // is always 0 because nothing is left unread.
        if (!notice->getIsRead())
            noteRead(notice->getId());
        notice->setIsRead(true);
    }
    m_listFiles.saveReadNoticeToFile();
    return 0;
}

int ServiceDataOwner::viewNoticeDetail(int id)
{
    noteRead(id);
    int index = 0;
    // Stops at the first notice with the id. An absent id is still recorded as read, and the
    // result is 0, the same as for the first notice.
    for (int i = 0; i < m_session.noticeInfoList.size(); ++i) {
        auto *notice = static_cast<NoticeInfo *>(m_session.noticeInfoList.at(i));
        if (notice->getId() == id) {
            notice->setIsRead(true);
            index = i;
            break;
        }
    }
    m_listFiles.saveReadNoticeToFile();
    return index;
}

// ---- adverts and partners -------------------------------------------------------------------

QString ServiceDataOwner::imageFolder() const
{
    return m_environment.configDir + QStringLiteral("/adv_image");
}

void ServiceDataOwner::checkActivities(const QString &pos)
{
    const QString url = m_hosts.webDomain + QLatin1String(Api::advert);
    qCInfo(lcService) << "checkActivities----->";
    qCInfo(lcService).noquote() << "pos:" << pos;
    qCInfo(lcService).noquote() << "checkActivities->interfaceStr:" << url;
    // pos is both a form field and the request tag, so the reply and time-out keys carry the
    // position after "|".
    m_transport.postForm(
        url, {{QStringLiteral("pos"), pos}, {QStringLiteral("user_type"), QStringLiteral("3")}},
        pos);
}

void ServiceDataOwner::getPartnerInfo()
{
    const QString url = m_hosts.webDomain + QLatin1String(Api::getPartnerInfo);
    qCInfo(lcService) << "getPartnerInfo----->";
    qCInfo(lcService).noquote() << "getPartnerInfo->interfaceStr:" << url;
    m_transport.postForm(url, {}, QString());
}

QList<QObject *> ServiceDataOwner::getPartnerInfoList() const
{
    return m_session.partnerInfoList;
}

void ServiceDataOwner::pushAnchorLog(int, const QString &) {}

void ServiceDataOwner::saveImageFromUrl(const QString &url, const QString &path)
{
    m_images->fetch(url, path);
}

QString ServiceDataOwner::shownImage(const QString &img, const char *logLabel)
{
    // Only web addresses are shown; a local or resource address from a reply is not.
    if (!ImageCache::isRemoteImage(img))
        return QString();
    // An empty path means the address has no image suffix.
    const QString path = ImageCache::filePath(imageFolder(), img);
    qCInfo(lcService).noquote() << logLabel << ImageCache::fileName(img);
    if (path.isEmpty())
        return img; // no image suffix: shown from its address, never cached
    if (ImageCache::isCached(path))
        return ImageCache::localAddress(path);
    // The folder may not exist yet, so it is created before the download writes into it. Until the
    // file is cached the remote address is returned; a later call finds the cached file and
    // returns its local address.
    QDir().mkpath(imageFolder());
    saveImageFromUrl(img, path);
    return img;
}

void ServiceDataOwner::dealCheckActivities(const QJsonObject &obj)
{
    qCInfo(lcService) << "dealCheckActivities-->json:" << obj;
    const auto advert = ServiceReplies::advert(obj);
    if (!advert) {
        emit checkActivitiesStatus(false, QString(), QString(), QString(), QString());
        return;
    }
    // An image that is not a web address gives an empty shown address, but the advert is still
    // reported as a success.
    const QString shown = shownImage(advert->img, "fileName11:");
    emit checkActivitiesStatus(true, shown, advert->place, advert->jumpType, advert->jumpUrl);
}

void ServiceDataOwner::dealGetPartnerInfo(const QJsonObject &obj)
{
    const auto partners = ServiceReplies::partners(obj);
    // On failure the previous partner list stays in place, unlike the user-agent and notice lists,
    // which are emptied.
    if (!partners) {
        emit getPartnerInfoStatus(false);
        return;
    }
    QList<QObject *> next;
    for (const ServiceReplies::Partner &p : *partners) {
        auto *info = new PartnerInfo;
        info->setJumpUrl(p.jumpUrl);
        // Each uncached partner image starts its own download here.
        info->setImagePath(shownImage(p.img, "fileName = "));
        next.append(info);
    }
    replaceList(m_session.partnerInfoList, m_retiredPartners, next);
    emit getPartnerInfoStatus(true);
}

void ServiceDataOwner::replaceList(QList<QObject *> &list, QList<QObject *> &retired,
                                   const QList<QObject *> &next)
{
    // Deletion is deferred by one step. The first call retires list A and installs B; the next
    // call hands A's objects to deleteLater, retires B and installs C. deleteLater frees them once
    // control returns to the event loop.
    for (QObject *o : qAsConst(retired))
        o->deleteLater();
    retired = list;
    list = next;
}
