#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "service/cataloguelines.h"
#include "service/countryitem.h"
#include "service/endpoints.h"
#include "service/linekeeper.h"
#include "service/linelistfilter.h"
#include "service/linelistreply.h"
#include "service/linerow.h"

class AccountRequests;
class EngineFlags;
struct Environment;
struct Hosts;
struct Identity;
class IspZipLists;
class ListFiles;
class PortBindings;
class ProxyServerInfo;
class ReplyRouter;
class SessionFlags;
struct Settings;
class StaticLines;
class TextCipher;
class Transport;
class UserInfo;

// The catalogue: the country name tables, the area tree of the catalogue host and the
// line lists of the Proxy List page and of the automatic rotation. It sends the area and
// line-list requests, reads their replies and hands a batch over to the line lists. The
// Controller forwards its catalogue operations here and relays the signals. GUI thread.
class Catalogue : public QObject, public CatalogueLines
{
    Q_OBJECT
    Q_DISABLE_COPY(Catalogue)

public:
    // listFiles keeps the area cache; serviceData and accountRequests are asked by the
    // hourly refresh; lineLists takes the batch bind; portBindings gives the drop rule's
    // busy IPs and the billing mode.
    // The shared state the catalogue reads and writes, and the files' cipher.
    struct Shared
    {
        const Environment &environment;
        const Settings &settings;
        const Identity &identity;
        Hosts &hosts;
        SessionFlags &session;
        EngineFlags &engineFlags;
        const TextCipher &cipher;
    };

    Catalogue(const Shared &shared, UserInfo &user, Transport &transport, ListFiles &listFiles,
              IspZipLists &ispZipLists, StaticLines &staticLines, PortBindings &portBindings,
              AccountRequests &accountRequests, QObject *parent = nullptr);
    ~Catalogue() override;

    // Routes the area and line-list replies here.
    void registerReplies(ReplyRouter &router);

    // Country name tables by two-letter code; built once at start-up, before the QML loads.
    void initCountryNameMapEn();
    void initCountryNameMapCn();
    const QMap<QString, QString> &getCountryNameMapEn() const override { return countryNameMapEn; }
    const QMap<QString, QString> &getCountryNameMapCn() const override { return countryNameMapCn; }
    // The area tree of the last good area reply (or of the cache).
    const QList<CountryItem> &getCountryItemList() const { return countryItemList; }
    // The codes of the area tree's countries, in tree order.
    QStringList countryCodes() const;

    // Asks the catalogue host for the area tree; answered by getAreaListStatus.
    void getAreaList();
    // The area reply: from the network (router), or the cached copy (fromLocal true).
    void dealAreaList(const QJsonObject &obj, bool fromLocal);
    // The area request failed too often in a row and is not sent again: the tree stays as
    // it is and the status reports false with the no-connection text.
    void dealAreaListGaveUp();

    // Texts of the country, state and city boxes (sorted; states and cities bounded).
    QStringList getCountryNameList() const;
    QStringList getCountryNameListNoLimit() const;
    QStringList searchCountryNameList(const QString &cName) const;
    QStringList searchCountryNameListNoLimit(const QString &cName) const;
    QStringList getStateNameList(const QString &cName) const;
    QStringList searchStateNameList(const QString &cName, const QString &sName) const;
    QStringList getCityNameList(const QString &cName, const QString &sName) const;
    QStringList searchCityNameList(const QString &coName, const QString &sName,
                                   const QString &cName) const;
    // The flag file of a country label or code, beside the executable.
    QUrl getCountryImageUrl(const QString &name) const;

    // The hourly refresh: the area list, the ISP list, the ZIP list; then, only when
    // billing is by traffic, the traffic balance.
    void refreshCatalogueHourly();

    // Catalogue host variant: SOCKS5 lines (true) or HTTP lines (false).
    void changeResDomain(bool isS5);
    QString getLineListApi() const { return lineListApi; }
    // The line list of the Proxy List page (tag "all"); answered by getLineListStatus.
    // batch asks for num + 10 lines for the next batch bind.
    void getLineList(const QString &countryName, const QString &stateName, const QString &cityName,
                     const QString &zipNum, const QString &isp, const QString &startIp,
                     const QString &endIp, int num, bool append, bool batch);
    // One line for the automatic rotation (tag "auto:" and the request's number); answered
    // by getLineListForAutoStatus. An answer without a line is a failed tick; one that comes
    // while the rotation is stopped, or that answers a request of a rotation stopped since,
    // is logged and dropped.
    void getLineListForAuto(const QString &countryName, const QString &stateName,
                            const QString &cityName, const QString &zipNum, const QString &isp,
                            const QString &startIp, const QString &endIp);
    // The rotation stopped: the answers of its requests still on their way are dropped
    // (their time-outs and give-ups too).
    void dropRotationAnswersInFlight();
    // The line-list reply for the request tagged requestTag.
    void dealProxyServerInfoV2(const QJsonObject &obj, const QString &requestTag);
    // The reply's rows, however they were read; dataSize: the elements of "data".
    void dealLineListReply(LineListReply &&reply, const QString &requestTag, int dataSize);
    LineListReply::Context lineListContext();
    // A line-list request (tagged requestTag) got no answer in time or failed.
    void dealLineListTimeout(const QString &requestTag);
    // A line-list request (tagged requestTag) failed too often in a row and is not sent
    // again: its status reports false with the no-connection text.
    void dealLineListGaveUp(const QString &requestTag);

    QList<QObject *> getProxyServerInfo() const { return proxyServerInfoList; }
    QList<QObject *> getProxyAllServerInfoListForBatch() const
    {
        return proxyAllServerInfoListForBatch;
    }
    // The batch bind has taken its lines (they stay valid for views that hold them).
    void clearBatchLines() { proxyAllServerInfoListForBatch.clear(); }
    bool getIsAppend() const { return isAppend; }
    // The line list sorted in place by a header key (LineSort's line-list keys); a key
    // outside them leaves the order. Returns the whole list.
    QList<QObject *> sortAllProxyList(bool isDesc, const QString &type);

    // Adds the lines the catalogue holds: the line list, the batch list and the rotation's
    // line (autoProxyLine).
    void collectOwnLines(HeldLines &held) const;
    // The lines this catalogue made that are not given back yet.
    const LineKeeper &keptLines() const { return m_catalogueLines; }

    // CatalogueLines
    const QList<QObject *> &lineList() const override { return proxyServerInfoList; }
    void clearLineList() override { proxyServerInfoList.clear(); }

signals:
    // After every area reply; the message is empty.
    void getAreaListStatus(bool status, QString message);
    // After every "all" line-list reply, with the request's append flag.
    void getLineListStatus(bool status, bool isAppend, QString message);
    // After every line-list reply of another tag (the rotation's).
    void getLineListForAutoStatus(bool status, QString message);
    // A line-list request got no answer in time, with the current append flag.
    void getLineListTimeout(bool isAppend);

private:
    void postLineList(const LineListFilter &filter, int num, const QString &userToken,
                      const QString &requestTag);
    ProxyServerInfo *newLine(LineRow &&row);
    // Ends a generation of the catalogue's lines (after a successful line-list reply).
    void releaseUnheldLines();
    // The end (answer, time-out or give-up) of a rotation request: true when it belongs to
    // a stopped rotation and must change nothing.
    bool isLateRotationEnd(const QString &requestTag, const char *what) const;

    const Shared m_shared;
    UserInfo &m_user;
    Transport &m_transport;
    ListFiles &m_listFiles;
    IspZipLists &m_ispZipLists;
    StaticLines &m_staticLines;
    PortBindings &m_portBindings;
    AccountRequests &m_accountRequests;

    QString getAreaListApi = QLatin1String(Api::getAreaList);
    QMap<QString, QString> countryNameMapEn;
    QMap<QString, QString> countryNameMapCn;
    QList<CountryItem> countryItemList;
    QList<QObject *> proxyServerInfoList;
    QList<QObject *> proxyAllServerInfoListForBatch;
    // The last getLineList asked to append (reported with its status and time-out).
    bool isAppend = false;
    QString lineListApi = QLatin1String(Api::lineListSocks);
    // Whether the last getLineList was a batch (isBatchSet may change after it was sent).
    bool m_lastLineListWasBatch = false;
    // The number of the next rotation request, and the first number of the rotation that
    // runs now (those below belong to a rotation stopped since).
    quint64 m_nextRotationSerial = 0;
    quint64 m_firstLiveRotationSerial = 0;
    // The repeated texts of the line-list replies, shared by their lines.
    LineListReply::TextPool m_lineTexts;
    // Owns the lines this catalogue made; each successful line-list reply ends one of its
    // generations, so a line is deleted one reply after it left every holder.
    LineKeeper m_catalogueLines;
    // Gathered anew at each reply, kept for its storage.
    HeldLines m_heldLines;
};
