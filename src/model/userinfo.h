#pragma once

#include <QObject>
#include <QString>

// The signed-in account, one per process. The QML reads it through the invokable getters
// again after the Controller's status signals; it has no signals of its own.
//
// Lifetime: getInstance() creates it without a parent; the QML singleton provider hands the
// same object to the QML engine, which destroys it at the very end of the process.
class UserInfo : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(UserInfo)

public:
    static UserInfo *getInstance();
    ~UserInfo() override;

    Q_INVOKABLE QString getUserName() const { return userName; }
    // The clear password for the automatic sign-in and the engine start. Deliberately not
    // invokable: the QML asks the Controller whether one is stored instead.
    QString getPassword() const { return password; }
    Q_INVOKABLE QString getSessionId() const { return sessionId; }
    Q_INVOKABLE int getIpNums() const { return ipNums; }
    Q_INVOKABLE QString getEmail() const { return email; }
    Q_INVOKABLE QString getPwd() const { return pwd; }
    Q_INVOKABLE int getType() const { return type; }
    Q_INVOKABLE int getExpiredTime() const { return expiredTime; }
    Q_INVOKABLE int getFlowLimit() const { return flowLimit; }
    Q_INVOKABLE int getStaticIpNums() const { return staticIpNums; }
    Q_INVOKABLE void setStaticIpNums(int value) { staticIpNums = value; }
    // Traffic is held in whole units and offered as decimals; a decimal is truncated
    // toward zero (and kept within int range) when it is stored.
    Q_INVOKABLE double getFlowBalance() const { return flowBalance; }
    Q_INVOKABLE void setFlowBalance(double value) { flowBalance = toWhole(value); }
    Q_INVOKABLE double getFlowAllBuy() const { return flowAllBuy; }
    Q_INVOKABLE void setFlowAllBuy(double value) { flowAllBuy = toWhole(value); }
    Q_INVOKABLE double getUserFlow() const { return userFlow; }
    Q_INVOKABLE void setUserFlow(double value) { userFlow = toWhole(value); }

    // Written by the sign-in and balance handlers and the configuration reader.
    void setUserName(const QString &value) { userName = value; }
    void setPassword(const QString &value) { password = value; }
    void setPwd(const QString &value) { pwd = value; }
    void setSessionId(const QString &value) { sessionId = value; }
    void setIpNums(int value) { ipNums = value; }
    void setEmail(const QString &value) { email = value; }
    void setType(int value) { type = value; }
    void setExpiredTime(int value) { expiredTime = value; }
    void setFlowLimit(int value) { flowLimit = value; }

    // A decimal truncated toward zero, NaN as 0, clamped to the int range.
    static int toWhole(double value);

private:
    explicit UserInfo(QObject *parent = nullptr);

    QString userName;
    QString password;  // never logged
    QString pwd;       // the server's scrambled password
    QString sessionId; // never logged
    int ipNums = 0;
    int staticIpNums = 0;
    QString email;
    int type = 0;
    int expiredTime = 0;
    int flowLimit = 0;
    int flowBalance = 0;
    int flowAllBuy = 0;
    int userFlow = 0;

    static UserInfo *s_instance;
};
