#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <random>

// One proxy line of the catalogue or of a user's list.
//
// Created without a parent and held by the Controller's lists; C++ owns it (the QML never
// collects it), and it stays valid after it leaves a list because a view may still hold it.
// Every setter assigns and then emits its change signal, changed or not.
class ProxyServerInfo : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(ProxyServerInfo)

    Q_PROPERTY(int qId READ getId WRITE setId NOTIFY idChanged)
    Q_PROPERTY(int qPing READ getPing WRITE setPing NOTIFY pingChanged)
    Q_PROPERTY(QString qProxyIp READ getProxyIp WRITE setProxyIp NOTIFY proxyIpChanged)
    Q_PROPERTY(QString qCountry READ getCountry WRITE setCountry NOTIFY countryChanged)
    Q_PROPERTY(QString qCity READ getCity WRITE setCity NOTIFY cityChanged)
    Q_PROPERTY(QString qZip READ getZip WRITE setZip NOTIFY zipChanged)
    Q_PROPERTY(QString qIsp READ getIsp WRITE setIsp NOTIFY ispChanged)
    Q_PROPERTY(QString qIso READ getIso WRITE setIso NOTIFY isoChanged)
    Q_PROPERTY(QString qSn READ getSn WRITE setSn NOTIFY snChanged)
    Q_PROPERTY(QString qIp READ getIp WRITE setIp NOTIFY ipChanged)
    Q_PROPERTY(QString qState READ getState WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(QString qHideIp READ getHideIp WRITE setHideIp NOTIFY hideIpChanged)
    Q_PROPERTY(int qBindTime READ getBindTime WRITE setBindTime NOTIFY bindTimeChanged)
    Q_PROPERTY(int qBindPort READ getBindPort WRITE setBindPort NOTIFY bindPortChanged)
    Q_PROPERTY(bool qOnLine READ getOnLine WRITE setOnLine NOTIFY onLineChanged)
    Q_PROPERTY(QString qSessionId READ getSessionId WRITE setSessionId NOTIFY sessionIdChanged)
    Q_PROPERTY(bool qIsExpired READ getIsExpired WRITE setIsExpired NOTIFY isExpiredChanged)
    Q_PROPERTY(bool qIsFromOtherDevice READ getIsFromOtherDevice WRITE setIsFromOtherDevice NOTIFY
                   isFromOtherDeviceChanged)
    Q_PROPERTY(QString qRegion READ getRegion WRITE setRegion NOTIFY proxyServerRegionChanged)
    Q_PROPERTY(int qIpType READ getIpType WRITE setIpType NOTIFY ipTypeChanged)
    Q_PROPERTY(int qExpireTime READ getExpireTime WRITE setExpireTime NOTIFY expireTimeChanged)
    Q_PROPERTY(
        int qDaysRemaining READ getDaysRemaining WRITE setDaysRemaining NOTIFY daysRemainingChanged)
    Q_PROPERTY(QString qRemainingTimes READ getRemainingTimes WRITE setRemainingTimes NOTIFY
                   remainingTimesChanged)
    Q_PROPERTY(int qInvalidTime READ getInvalidTime WRITE setInvalidTime NOTIFY invalidTimeChanged)
    Q_PROPERTY(int qBindType READ getBindType WRITE setBindType NOTIFY bindTypeChanged)
    Q_PROPERTY(QString qRemark READ getRemark WRITE setRemark NOTIFY remarkChanged)
    Q_PROPERTY(int qAuthType READ getAuthType WRITE setAuthType NOTIFY authTypeChanged)
    Q_PROPERTY(
        bool qIsHideForAll READ getIsHideForAll WRITE setIsHideForAll NOTIFY isHideForAllChanged)
    Q_PROPERTY(bool qIsFavorite READ getIsFavorite WRITE setIsFavorite NOTIFY isFavoriteChanged)
    Q_PROPERTY(bool qIsCheck READ getIsCheck WRITE setIsCheck NOTIFY isCheckChanged)
    Q_PROPERTY(QString qPoolType READ getPoolType WRITE setPoolType NOTIFY poolTypeChanged)
    Q_PROPERTY(
        QString qOperatorType READ getOperatorType WRITE setOperatorType NOTIFY operatorTypeChanged)

public:
    explicit ProxyServerInfo(QObject *parent = nullptr);
    ~ProxyServerInfo() override;

    // Line id; negative for lines migrated from the user-less today list.
    int getId() const { return m_id; }
    void setId(int value);
    // Displayed latency, a pseudo-random value (displayPing).
    int getPing() const { return m_ping; }
    void setPing(int value);
    // The line's "server" value as received.
    QString getProxyIp() const { return m_proxyIp; }
    void setProxyIp(const QString &value);
    // Country code.
    QString getCountry() const { return m_country; }
    void setCountry(const QString &value);
    QString getCity() const { return m_city; }
    void setCity(const QString &value);
    // ZIP code ("postal").
    QString getZip() const { return m_zip; }
    void setZip(const QString &value);
    QString getIsp() const { return m_isp; }
    void setIsp(const QString &value);
    // ISO code.
    QString getIso() const { return m_iso; }
    void setIso(const QString &value);
    // The line's "sn" as received: a TextCipher token.
    QString getSn() const { return m_sn; }
    void setSn(const QString &value);
    // Exit IPv4 address.
    QString getIp() const { return m_ip; }
    void setIp(const QString &value);
    QString getState() const { return m_state; }
    void setState(const QString &value);
    // Masked address shown to the user (maskedIp).
    QString getHideIp() const { return m_hideIp; }
    void setHideIp(const QString &value);
    // Unix time of the binding.
    int getBindTime() const { return m_bindTime; }
    void setBindTime(int value);
    // Bound local port, 0 when unbound.
    int getBindPort() const { return m_bindPort; }
    void setBindPort(int value);
    bool getOnLine() const { return m_onLine; }
    void setOnLine(bool value);
    // Session id of the binding. A line given a maker (setSessionIdMaker) makes it from its
    // sn the first time it is read.
    QString getSessionId() const;
    void setSessionId(const QString &value);
    // Makes the session id from the sn when it is first read instead of now: a catalogue
    // reply brings thousands of lines, deciphering each sn for its id costs more than the
    // rest of a line, and a user binds a few of them. The lines of one reply share one
    // maker. setSessionId() replaces it; a new sn (setSn) keeps the id of the old one, as
    // an id made at once would. The maker is called on the thread that reads the id.
    using SessionIdMaker = std::function<QString(const QString &sn)>;
    void setSessionIdMaker(std::shared_ptr<const SessionIdMaker> maker);
    bool getIsExpired() const { return m_isExpired; }
    void setIsExpired(bool value);
    // Bound on another device of the account.
    bool getIsFromOtherDevice() const { return m_isFromOtherDevice; }
    void setIsFromOtherDevice(bool value);
    // Gateway region ("server_region").
    QString getRegion() const { return m_region; }
    void setRegion(const QString &value);
    // Kind of line: 0 rotating, 1 static.
    int getIpType() const { return m_ipType; }
    void setIpType(int value);
    // Unix expiry time (static lines).
    int getExpireTime() const { return m_expireTime; }
    void setExpireTime(int value);
    // Days left (static lines).
    int getDaysRemaining() const { return m_daysRemaining; }
    void setDaysRemaining(int value);
    // Remaining time text (static lines).
    QString getRemainingTimes() const { return m_remainingTimes; }
    void setRemainingTimes(const QString &value);
    // Unix time the bound line went offline, 0 while valid.
    int getInvalidTime() const { return m_invalidTime; }
    void setInvalidTime(int value);
    // How the line was bound.
    int getBindType() const { return m_bindType; }
    void setBindType(int value);
    // The user's remark.
    QString getRemark() const { return m_remark; }
    void setRemark(const QString &value);
    // Billing of the binding: 0 by IP count, 1 by traffic.
    int getAuthType() const { return m_authType; }
    void setAuthType(int value);
    // Hidden in every list view.
    bool getIsHideForAll() const { return m_isHideForAll; }
    void setIsHideForAll(bool value);
    bool getIsFavorite() const { return m_isFavorite; }
    void setIsFavorite(bool value);
    // Selected in a list.
    bool getIsCheck() const { return m_isCheck; }
    void setIsCheck(bool value);
    // Pool ("pool_tag").
    QString getPoolType() const { return m_poolType; }
    void setPoolType(const QString &value);
    // Operator ("operator").
    QString getOperatorType() const { return m_operatorType; }
    void setOperatorType(const QString &value);

    // English and Chinese country names: plain fields, not properties. Writing the English
    // name emits countryEnChanged, as the list builders rely on.
    QString getCountryEn() const { return countryEn; }
    void setCountryEn(const QString &value);
    QString getCountryCn() const { return countryCn; }
    void setCountryCn(const QString &value);

    // Derived values, filled by the code that builds lines from replies and files.
    // The displayed latency: the generator's next value modulo 100, raised to 20.
    static int displayPing(std::mt19937 &generator);
    // "a.b.***.***" for an address of exactly four dot-separated parts, else empty.
    static QString maskedIp(const QString &ip);
    // A time in seconds read from JSON (a reply or a list file) as a line keeps it (an int,
    // the fraction cut off); a value no int holds, or not a number at all, reads as 0, as
    // a missing one does.
    static int secondsFromJson(double seconds);

signals:
    void idChanged();
    void proxyIpChanged();
    void countryChanged();
    void pingChanged();
    void cityChanged();
    void zipChanged();
    void ispChanged();
    void isoChanged();
    void snChanged();
    void ipChanged();
    void stateChanged();
    void hideIpChanged();
    void bindTimeChanged();
    void bindPortChanged();
    void onLineChanged();
    void sessionIdChanged();
    void isExpiredChanged();
    void isFromOtherDeviceChanged();
    void proxyServerRegionChanged();
    void ipTypeChanged();
    void expireTimeChanged();
    void daysRemainingChanged();
    void remainingTimesChanged();
    void invalidTimeChanged();
    void bindTypeChanged();
    void remarkChanged();
    void countryEnChanged();
    void countryCnChanged();
    void authTypeChanged();
    void isHideForAllChanged();
    void isFavoriteChanged();
    void isCheckChanged();
    void poolTypeChanged();
    void operatorTypeChanged();

public:
    // The watch of the binding index that follows this line's bind port, online, expired
    // and invalid time: called after each change of one of them with the mark the index
    // gave the line, which it tells its own generation of lines by. Cheaper than a
    // connection for the tens of thousands of lines an index takes at once. GUI thread.
    using BindingWatch = void (*)(quint64 mark, ProxyServerInfo *line);
    static void setBindingWatch(BindingWatch watch);
    quint64 bindingMark() const { return m_bindingMark; }
    void setBindingMark(quint64 mark) { m_bindingMark = mark; }

    // The watch of the list files that keep this line's record: called with the mark their
    // owner gave the line after the first change of a field that the record stores since
    // the owner last took the line's changes (clearRecordNoted), and when the line is
    // destroyed (`destroyed` true). A file's save then re-makes only the records of the
    // lines that changed. GUI thread.
    using RecordWatch = void (*)(quint64 mark, ProxyServerInfo *line, bool destroyed);
    static void setRecordWatch(RecordWatch watch);
    quint64 recordMark() const { return m_recordMark; }
    void setRecordMark(quint64 mark) { m_recordMark = mark; }
    void clearRecordNoted() { m_recordNoted = false; }

private:
    // Fills a line that nothing is connected to yet, field by field without the setters'
    // signals, taking the row's texts over where it can.
    friend class LineFieldMapper;
    // Fills a line read from a list file the same way, and writes its record.
    friend class LineRecordFields;
    // Reads the texts that searches and sorts compare, without a copy of each.
    friend class LineSortFields;

    void bindingChanged();
    void recordChanged();
    quint64 m_bindingMark = 0;
    quint64 m_recordMark = 0;
    bool m_recordNoted = false;

    int m_id = 0;
    int m_ping = 20;
    QString m_proxyIp;
    QString m_country;
    QString m_city;
    QString m_zip;
    QString m_isp;
    QString m_iso;
    QString m_sn;
    QString m_ip;
    QString m_state;
    QString m_hideIp;
    int m_bindTime = 0;
    int m_bindPort = 0;
    bool m_onLine = true;
    // Made by m_sessionIdMaker, when there is one, on the first read.
    mutable QString m_sessionId;
    mutable std::shared_ptr<const SessionIdMaker> m_sessionIdMaker;
    bool m_isExpired = false;
    bool m_isFromOtherDevice = false;
    QString m_region;
    int m_ipType = 0;
    int m_expireTime = 0;
    int m_daysRemaining = 0;
    QString m_remainingTimes;
    int m_invalidTime = 0;
    int m_bindType = 0;
    QString m_remark;
    int m_authType = 0;
    bool m_isHideForAll = false;
    bool m_isFavorite = false;
    bool m_isCheck = false;
    QString m_poolType;
    QString m_operatorType;
    QString countryEn;
    QString countryCn;
};
