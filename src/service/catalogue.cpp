/*
 * Holds the country name tables and the area tree, and keeps the Proxy List and batch line lists
 * along with the rotation's line. It sends the area and line-list requests through Transport and
 * reads the replies that ReplyRouter routes back to it. Line-list requests are tagged "all" for
 * the Proxy List, or with a numbered rotation tag. Those numbers let the answers, time-outs and
 * give-ups of a stopped rotation be dropped. Each line is owned by a LineKeeper, which after every
 * successful reply deletes the lines that neither these lists nor PortBindings still hold.
 * AreaCatalogue provides all the box texts over the tree kept here.
 */
#include "service/catalogue.h"

#include <QDateTime>
#include <QJsonArray>
#include <QSet>

#include <utility>

#include "binding/linelists.h"
#include "binding/linesort.h"
#include "binding/portbindings.h"
#include "core/base/appstate.h"
#include "core/base/logging.h"
#include "model/proxyserverinfo.h"
#include "model/userinfo.h"
#include "service/accountrequests.h"
#include "service/areacatalogue.h"
#include "service/countrynames.h"
#include "service/ispziplists.h"
#include "service/linelistreply.h"
#include "service/linelistrequest.h"
#include "service/linelistscan.h"
#include "service/replyrouter.h"
#include "service/sessiontexts.h"
#include "service/transport.h"
#include "storage/listfiles.h"
#include "storage/textcipher.h"

Catalogue::Catalogue(const Shared &shared, UserInfo &user, Transport &transport,
                     ListFiles &listFiles, IspZipLists &ispZipLists, StaticLines &staticLines,
                     PortBindings &portBindings, AccountRequests &accountRequests, QObject *parent)
    : QObject(parent), m_shared(shared), m_user(user), m_transport(transport),
      m_listFiles(listFiles), m_ispZipLists(ispZipLists), m_staticLines(staticLines),
      m_portBindings(portBindings), m_accountRequests(accountRequests)
{
}

Catalogue::~Catalogue() = default;

void Catalogue::registerReplies(ReplyRouter &router)
{
    // Router replies always come from the network, so fromLocal is false and a good reply is
    // written to the area cache.
    router.handle("dealAreaList",
                  [this](const QJsonObject &obj, const QString &) { dealAreaList(obj, false); });
    router.handle("dealProxyServerInfoV2", this, &Catalogue::dealProxyServerInfoV2);
    // A reply of thousands of lines is read from its bytes; the rest goes the general way.
    router.readBodies("dealProxyServerInfoV2", [this](const QByteArray &body, const QString &tag) {
        LineListScan::Result scanned;
        // Returning false leaves the body to the general path, which ends in
        // dealProxyServerInfoV2.
        if (!LineListScan::read(body, lineListContext(), &scanned))
            return false;
        dealLineListReply(std::move(scanned.reply), tag, scanned.dataSize);
        return true;
    });
}

// ---- name tables ---------------------------------------------------------------------------

void Catalogue::initCountryNameMapEn()
{
    // The area tree and line rows look names up in this table when they are built, so it must be
    // filled before the first reply arrives.
    countryNameMapEn = CountryNames::englishMap();
}

void Catalogue::initCountryNameMapCn()
{
    countryNameMapCn = CountryNames::chineseMap();
}

// ---- area tree -----------------------------------------------------------------------------

void Catalogue::getAreaList()
{
    qCDebug(lcService) << "getAreaList----->";
    // The host is the one chosen by changeResDomain, so the area request goes to the SOCKS5 or
    // HTTP catalogue host. The form is empty and the tag is empty.
    const QString url = m_shared.hosts.webDomain4Line + getAreaListApi;
    qCDebug(lcService) << "getAreaList->interfaceStr:" << url;
    m_transport.postForm(url, {}, QString());
}

void Catalogue::dealAreaList(const QJsonObject &obj, bool fromLocal)
{
    qCDebug(lcService) << "dealAreaList----->";
    // A failed or empty reply keeps the tree it would replace: emptying it would make every
    // later line request drop its country filter without a word (no item, no "country").
    if (obj.value(QLatin1String("code")).toInt(-1) != 0) {
        qCDebug(lcService) << "countryItemList size:" << countryItemList.size();
        emit getAreaListStatus(false, QString());
        return;
    }
    QList<CountryItem> tree = AreaCatalogue::parseAreaData(obj.value(QLatin1String("data")),
                                                           countryNameMapEn, countryNameMapCn);
    if (!tree.isEmpty()) {
        // Only a reply that carries a tree replaces the cached one.
        if (!fromLocal)
            m_listFiles.saveAreaList(obj);
        countryItemList = std::move(tree);
    } else {
        qCWarning(lcService) << "area reply without countries; keeping the previous tree";
    }
    qCDebug(lcService) << "countryItemList size:" << countryItemList.size();
    // Success is reported even when the previous tree was kept because the reply had no countries.
    emit getAreaListStatus(true, QString());
}

void Catalogue::dealAreaListGaveUp()
{
    emit getAreaListStatus(false, SessionTexts::text(SessionTexts::Text::AreaListNoConnection,
                                                     m_shared.environment.currentLanguage));
}

QStringList Catalogue::getCountryNameList() const
{
    return AreaCatalogue::countryNameList(countryItemList, m_shared.settings.limitCountryCode);
}

QStringList Catalogue::getCountryNameListNoLimit() const
{
    return AreaCatalogue::countryNameListNoLimit(countryItemList);
}

QStringList Catalogue::searchCountryNameList(const QString &cName) const
{
    return AreaCatalogue::searchCountryNameList(countryItemList, m_shared.settings.limitCountryCode,
                                                cName);
}

QStringList Catalogue::searchCountryNameListNoLimit(const QString &cName) const
{
    return AreaCatalogue::searchCountryNameListNoLimit(countryItemList, cName);
}

QStringList Catalogue::getStateNameList(const QString &cName) const
{
    return AreaCatalogue::stateNameList(countryItemList, cName);
}

QStringList Catalogue::searchStateNameList(const QString &cName, const QString &sName) const
{
    return AreaCatalogue::searchStateNameList(countryItemList, cName, sName);
}

QStringList Catalogue::getCityNameList(const QString &cName, const QString &sName) const
{
    return AreaCatalogue::cityNameList(countryItemList, cName, sName);
}

QStringList Catalogue::searchCityNameList(const QString &coName, const QString &sName,
                                          const QString &cName) const
{
    return AreaCatalogue::searchCityNameList(countryItemList, coName, sName, cName);
}

QUrl Catalogue::getCountryImageUrl(const QString &name) const
{
    return AreaCatalogue::countryImageUrl(m_shared.environment.programDir, name);
}

void Catalogue::refreshCatalogueHourly()
{
    // The area, ASN and ZIP requests go out together and are answered separately. The traffic
    // balance is asked for only when billing is not by IP.
    getAreaList();
    m_ispZipLists.getAsnList();
    m_ispZipLists.getZipList();
    if (!m_portBindings.getIsAuthByIp())
        m_accountRequests.getUesrFlow();
}

// ---- line list -----------------------------------------------------------------------------

void Catalogue::changeResDomain(bool isS5)
{
    qCDebug(lcService) << "isS5" << isS5;
    const Deployment &d = m_shared.environment.deployment;
    // Area requests share this host, so switching it also redirects later area requests.
    m_shared.hosts.webDomain4Line = isS5 ? d.catalogueHostSocks : d.catalogueHostHttp;
    // The path follows the same mode, so the host and the path always change together.
    lineListApi = QLatin1String(isS5 ? Api::lineListSocks : Api::lineListHttp);
}

void Catalogue::postLineList(const LineListFilter &filter, int num, const QString &userToken,
                             const QString &requestTag)
{
    const LineListFilter f = LineListRequest::prepared(filter);
    const QString url = m_shared.hosts.webDomain4Line + lineListApi;
    qCDebug(lcService) << "num:" << num;
    qCDebug(lcService) << "getLineList->interfaceStr:" << url;
    if (!f.startIp.isEmpty())
        qCDebug(lcService) << "startip:" << f.startIp;
    qCDebug(lcService) << "state---->:" << f.state;
    qCDebug(lcService) << "city:" << f.city;
    // "user" and "pwd" are credentials: never logged.
    m_transport.postForm(
        url, LineListRequest::formFields(f, num, countryItemList, userToken, m_user.getPwd()),
        requestTag);
}

void Catalogue::getLineList(const QString &countryName, const QString &stateName,
                            const QString &cityName, const QString &zipNum, const QString &isp,
                            const QString &startIp, const QString &endIp, int num, bool append,
                            bool batch)
{
    // Only the latest request's append flag is kept, and later statuses and time-outs report it.
    isAppend = append;
    m_shared.session.isBatchSet = batch;
    m_lastLineListWasBatch = batch;
    // For example, a batch of 20 asks for 30 lines.
    if (batch)
        num += 10;
    const QString userName = m_user.getUserName();
    // With no user name, no token is sent rather than an encrypted empty text.
    const QString userToken = userName.isEmpty()
                                  ? QString()
                                  : QString::fromLatin1(m_shared.cipher.encrypt(userName.toUtf8()));
    postLineList({countryName, stateName, cityName, zipNum, isp, startIp, endIp}, num, userToken,
                 QStringLiteral("all"));
}

void Catalogue::getLineListForAuto(const QString &countryName, const QString &stateName,
                                   const QString &cityName, const QString &zipNum,
                                   const QString &isp, const QString &startIp, const QString &endIp)
{
    const QString userToken =
        QString::fromLatin1(m_shared.cipher.encrypt(m_user.getUserName().toUtf8()));
    // The serial is post-incremented, so the first rotation request carries 0.
    postLineList({countryName, stateName, cityName, zipNum, isp, startIp, endIp}, 1, userToken,
                 LineListReply::rotationTag(m_nextRotationSerial++));
}

void Catalogue::dropRotationAnswersInFlight()
{
    // Every serial already issued is now below the live mark. For example, after requests 0, 1 and
    // 2 the mark becomes 3, and a late answer to 1 is dropped.
    m_firstLiveRotationSerial = m_nextRotationSerial;
}

bool Catalogue::isLateRotationEnd(const QString &requestTag, const char *what) const
{
    // Every request numbered before the last stop belongs to a stopped rotation, whether
    // its end comes before or after those of a rotation started since.
    const std::optional<quint64> serial = LineListReply::rotationSerial(requestTag);
    // A rotation tag without a readable serial is not caught by the number test; it is dropped
    // only when the automatic proxy is off.
    const bool ofStoppedRotation = serial && *serial < m_firstLiveRotationSerial;
    const bool late = ofStoppedRotation || !m_shared.engineFlags.isStartProgramAutoProxy;
    if (late)
        qCInfo(lcService).noquote() << "rotation line-list" << what << "of" << requestTag
                                    << "after its rotation stopped; dropped";
    return late;
}

ProxyServerInfo *Catalogue::newLine(LineRow &&row)
{
    ProxyServerInfo *line = LineListReply::newLine(std::move(row));
    // The keeper takes ownership. The line is deleted only once a later generation ends and the
    // line is no longer held.
    m_catalogueLines.keep(line);
    return line;
}

void Catalogue::collectOwnLines(HeldLines &held) const
{
    held.add(proxyServerInfoList);
    held.add(proxyAllServerInfoListForBatch);
    held.add(m_shared.engineFlags.autoProxyLine);
}

void Catalogue::releaseUnheldLines()
{
    // The member is reused so that its storage survives between replies. Clearing it before and
    // after means no pointer outlives the call.
    HeldLines &held = m_heldLines;
    held.clear();
    collectOwnLines(held);
    m_portBindings.collectHeldLines(held);
    // Lines not found in held are deleted, and the count says how many.
    const int released = m_catalogueLines.endGeneration(held);
    held.clear();
    if (released > 0)
        qCDebug(lcService) << "lines released:" << released << "kept:" << m_catalogueLines.size();
}

LineListReply::Context Catalogue::lineListContext()
{
    LineListReply::Context ctx;
    // A copy: the lines keep it for their session ids and may outlive this catalogue.
    ctx.decipher = [cipher = m_shared.cipher](const QByteArray &token) {
        return cipher.decrypt(token);
    };
    ctx.uuid = m_shared.identity.uuid.toUtf8();
    ctx.namesEn = &countryNameMapEn;
    ctx.namesCn = &countryNameMapCn;
    // The seed changes each second, so two replies parsed within the same second get the same
    // seed.
    ctx.seed = static_cast<quint32>(QDateTime::currentSecsSinceEpoch());
    ctx.pool = &m_lineTexts;
    return ctx;
}

void Catalogue::dealProxyServerInfoV2(const QJsonObject &obj, const QString &requestTag)
{
    // Not const: its rows hand their texts over to the lines.
    LineListReply reply = LineListReply::parse(obj, lineListContext());
    // dataSize counts every element of "data", including those that did not become rows; it is
    // used only for logging.
    dealLineListReply(std::move(reply), requestTag,
                      obj.value(QLatin1String("data")).toArray().size());
}

void Catalogue::dealLineListReply(LineListReply &&reply, const QString &requestTag, int dataSize)
{
    qCDebug(lcService) << "dealProxyServerInfoV2!";
    qCDebug(lcService) << "type:" << requestTag;
    const bool isAll = requestTag == QLatin1String("all");
    if (LineListReply::isRotationTag(requestTag) && isLateRotationEnd(requestTag, "answer"))
        return;

    if (!reply.isSuccess()) {
        if (isAll)
            emit getLineListStatus(false, isAppend, reply.msg);
        else
            emit getLineListForAutoStatus(false, reply.msg);
    } else if (!isAll && reply.rows.isEmpty()) {
        // Nothing to switch to: the line bound last would be bound, and the programs
        // restarted, again. The tick failed; nothing else changes.
        qCInfo(lcService) << "rotation answer without a line";
        emit getLineListForAutoStatus(false,
                                      SessionTexts::text(SessionTexts::Text::RotationNoLine,
                                                         m_shared.environment.currentLanguage));
    } else {
        // Every successful reply with rows empties the batch list, including a rotation reply.
        proxyAllServerInfoListForBatch.clear();
        if (LineListReply::clearsLineList(requestTag, isAppend, m_shared.session.isBatchSet))
            proxyServerInfoList.clear();
        qCDebug(lcService) << "configSize:" << dataSize;

        const LineListReply::Target target =
            LineListReply::target(requestTag, m_shared.session.isBatchSet);
        if (target == LineListReply::Target::AutoLine) {
            // Only the last line of a rotation reply is used.
            if (!reply.rows.isEmpty())
                m_shared.engineFlags.autoProxyLine = newLine(std::move(reply.rows.last()));
        } else if (target != LineListReply::Target::Nowhere) {
            // busyLineIps is taken once for the whole reply and passed to isDropped for each row.
            const QSet<QString> busy = m_portBindings.busyLineIps();
            QList<QObject *> &list = target == LineListReply::Target::BatchList
                                         ? proxyAllServerInfoListForBatch
                                         : proxyServerInfoList;
            list.reserve(list.size() + reply.rows.size());
            m_catalogueLines.reserve(reply.rows.size());
            for (LineRow &row : reply.rows) {
                if (LineListReply::isDropped(row, target, busy)) {
                    qCDebug(lcService) << "line is exist";
                    continue;
                }
                list.append(newLine(std::move(row)));
            }
        }
        // The release runs after the lists are filled, so that the new lines count as held and are
        // not deleted at once.
        releaseUnheldLines();
        if (isAll)
            emit getLineListStatus(true, isAppend, QString());
        else
            emit getLineListForAutoStatus(true, QString());
    }
    // Only the Proxy List's own reply ends a batch; a rotation reply meanwhile does not.
    if (m_shared.session.isBatchSet && isAll)
        m_staticLines.batchSetPortSessionV2(reply.isSuccess(), reply.msg);
}

void Catalogue::dealLineListTimeout(const QString &requestTag)
{
    if (LineListReply::isRotationTag(requestTag) && isLateRotationEnd(requestTag, "time-out"))
        return;
    // The main window sends the Proxy List request again with getIsBatchSet: that is a
    // batch only if the request that failed was one (a rotation request never is).
    m_shared.session.isBatchSet = requestTag == QLatin1String("all") && m_lastLineListWasBatch;
    emit getLineListTimeout(isAppend);
}

void Catalogue::dealLineListGaveUp(const QString &requestTag)
{
    if (LineListReply::isRotationTag(requestTag) && isLateRotationEnd(requestTag, "give-up"))
        return;
    const QString text = SessionTexts::text(SessionTexts::Text::LineListNoConnection,
                                            m_shared.environment.currentLanguage);
    if (requestTag != QLatin1String("all")) {
        emit getLineListForAutoStatus(false, text);
        return;
    }
    // The batch that was asked for is over: a later plain request must not bind a batch.
    m_shared.session.isBatchSet = false;
    // The status reports false with the no-connection text and the last append flag.
    emit getLineListStatus(false, isAppend, text);
}

QList<QObject *> Catalogue::sortAllProxyList(bool isDesc, const QString &type)
{
    // The sort works on the member list itself, and the return value is a copy of the sorted list.
    LineSort::sortByHeader(proxyServerInfoList, isDesc, type, LineSort::KeySet::LineList);
    return proxyServerInfoList;
}

QStringList Catalogue::countryCodes() const
{
    QStringList codes;
    codes.reserve(countryItemList.size());
    // The codes come out in tree order, which is the order of the reply, not sorted.
    for (const CountryItem &item : countryItemList)
        codes.append(item.code);
    return codes;
}
