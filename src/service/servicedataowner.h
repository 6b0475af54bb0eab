#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSslConfiguration>
#include <QString>

#include <functional>

#include "service/servicedata.h"

struct Environment;
struct Hosts;
class ImageDownloads;
class ListFiles;
class SessionFlags;
class Transport;
enum class TimeoutAction;

// The service's data beyond the account and the area tree: the configuration and the
// update check (account host), the browser user agents (engine), the notices with their
// read state, the adverts and the partner banners with their image cache in "adv_image".
// The values several parts read (pages, lifetimes, the check address, the lists) live in
// the shared hosts and session flags; the Controller forwards its operations here and relays the
// signals. GUI thread.
class ServiceDataOwner : public QObject, public ServiceData
{
    Q_OBJECT
    Q_DISABLE_COPY(ServiceDataOwner)

public:
    using StartDownload = std::function<void(const QString &url)>;
    using TlsSource = std::function<QSslConfiguration()>;

    // listFiles saves the read notice ids; startDownload runs the update download (the
    // transport's file download); tls gives the image GETs the trusted CAs.
    ServiceDataOwner(const Environment &environment, Hosts &hosts, SessionFlags &session,
                     Transport &transport, ListFiles &listFiles, StartDownload startDownload,
                     TlsSource tls, QObject *parent = nullptr);
    ~ServiceDataOwner() override;

    // Configuration and update.
    void getConfig();
    void checkUpdate();
    void downloadUpdateFile(const QString &interfaceStr);
    // After repeated failures the router stops re-sending: the status reports false.
    void dealRequestGaveUp(TimeoutAction action);

    // User agents.
    void createUserAgent(const QString &tag) override;
    QList<QObject *> getUserAgentList() const;

    // Notices. The read ids are saved after every change of the read state.
    void getNoticeInfo() override;
    QList<QObject *> getNoticeInfoList() const;
    // Returns the notices still unread.
    int setNoticeIdIsRead(int id);
    int readAllNotice();
    // The index of the first notice with the id (0 when none has it).
    int viewNoticeDetail(int id);

    // Adverts and partners.
    void checkActivities(const QString &pos);
    void getPartnerInfo();
    QList<QObject *> getPartnerInfoList() const;
    void pushAnchorLog(int type, const QString &desc);
    // Downloads one image into a cache file (see ImageDownloads).
    void saveImageFromUrl(const QString &url, const QString &path);
    // The image downloads (tests wait on them).
    ImageDownloads *imageDownloads() const { return m_images; }
    // The cache folder: configDir + "/adv_image".
    QString imageFolder() const;

    // ServiceData: the replies.
    void dealUpdateInfo(const QJsonObject &obj) override;
    void dealConfigInfo(const QJsonObject &obj) override;
    void dealUseragentList(const QJsonObject &obj) override;
    void dealCheckActivities(const QJsonObject &obj) override;
    void dealGetPartnerInfo(const QJsonObject &obj) override;
    void dealNoticeApi(const QJsonObject &obj) override;

signals:
    void getConfigStatus(bool status, QString message);
    void updateStatus(bool status, QString message);
    void useragentStatus(bool status);
    void getNoticeStatus(bool status, int noReadNum, int index, QString desc, int id);
    void sendTopNotice(int id, QString title, QString subtitle, QString desc);
    void checkActivitiesStatus(bool status, QString imgUrl, QString pos, QString jumpType,
                               QString jumpUrl);
    void getPartnerInfoStatus(bool status);

private:
    void postAccount(const char *path, const QList<QPair<QString, QString>> &fields,
                     const QString &requestTag = QString());
    // Appends the id to readNoticeId unless it is there already.
    void noteRead(int id);
    QStringList readIds() const;
    // What a view shows for an image address, starting its download when it is not cached.
    QString shownImage(const QString &img, const char *logLabel);
    // Replaces a list; the objects that left it go one replacement later, so a view that
    // has not taken the new list yet never holds a deleted object.
    void replaceList(QList<QObject *> &list, QList<QObject *> &retired,
                     const QList<QObject *> &next);

    const Environment &m_environment;
    Hosts &m_hosts;
    SessionFlags &m_session;
    Transport &m_transport;
    ListFiles &m_listFiles;
    StartDownload m_startDownload;
    ImageDownloads *m_images = nullptr; // child
    QList<QObject *> m_retiredUserAgents;
    QList<QObject *> m_retiredNotices;
    QList<QObject *> m_retiredPartners;
};
