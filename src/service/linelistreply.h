#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>
#include <random>

#include "service/linerow.h"

class ProxyServerInfo;

// Reading a line-list reply and deciding where its lines go. No network, no Controller.
class LineListReply
{
public:
    using Decipher = std::function<QByteArray(const QByteArray &token)>;

    class TextPool;

    struct Context
    {
        // The shared TextCipher's decrypt; the lines of a reply keep it for their session
        // ids, so it must not refer to anything that a line may outlive.
        Decipher decipher;
        QByteArray uuid; // this device's id, as UTF-8
        const QMap<QString, QString> *namesEn = nullptr;
        const QMap<QString, QString> *namesCn = nullptr;
        quint32 seed = 0; // Unix seconds of the reply
        // Shares the repeated texts with earlier replies' lines; null: within the reply.
        TextPool *pool = nullptr;
        // Makes a row's session id when its line's id is first read (a row then holds no
        // id of its own). parse() and LineListScan::read() make one for each reply from
        // decipher and uuid (withSessionIdMaker); without one a row's id is made at once.
        std::shared_ptr<const ProxyServerInfo::SessionIdMaker> sessionIdMaker;
    };

    // `ctx` with a maker of the session ids from its decipher and uuid, unless it has one
    // or no decipher.
    static Context withSessionIdMaker(const Context &ctx);

    int code = -1;
    QString msg;
    QVector<LineRow> rows;

    bool isSuccess() const { return code == 0; }

    // A reply without a numeric "code" is a failure. Elements of "data" that are not
    // objects are skipped (their index is still used up); missing keys and values that
    // are not strings read as empty texts.
    static LineListReply parse(const QJsonObject &reply, const Context &ctx);

    // One copy of each repeated short text: a reply of thousands of lines has a handful of
    // countries, pools and operators, and dozens of states, cities and ISPs, and the next
    // reply mostly the same ones. Kept across replies, the lines of one reply then hold
    // few texts of their own, and the heap has fewer blocks to give back and reuse.
    class TextPool
    {
    public:
        // Past this many texts the pool starts over (at the start of a reply), so that
        // texts no line uses any more do not pile up.
        static constexpr int kMaxTexts = 20000;

        // The pool's copy of `text` (`text` itself the first time).
        QString shared(const QString &text);
        // Starts over when the pool has grown past kMaxTexts.
        void trim();
        int size() const { return m_texts.size(); }

    private:
        QSet<QString> m_texts;
    };

    // The English and Chinese names of the few countries one reply has, looked up in the
    // name tables once per country instead of once per line.
    class CountryCache
    {
    public:
        // The names of `code`; null when the cache is full and does not hold it.
        const QString *find(const QString &code) const;
        void add(const QString &code, const QString &en, const QString &cn);

    private:
        static constexpr int kMaxCountries = 16;
        struct Entry
        {
            QString code;
            QString names[2];
        };
        QVector<Entry> m_entries;
    };

    // The texts of one element of "data" that a row is made of ("" for a key that is
    // missing or not a string).
    struct RowTexts
    {
        QString country;
        QString city;
        QString postal;
        QString isp;
        QString iso;
        QString server;
        QString sn;
        QString ip;
        QString region;
        bool hasRegion = false; // "server_region" present, whatever its value
        QString state;
        QString poolTag;
        QString op;
    };
    static RowTexts rowTexts(const QJsonObject &row);
    // The row of those texts, as parseRow makes it. `pooled`: the repeated texts are
    // `pool`'s copies already.
    static LineRow buildRow(RowTexts &&texts, int index, std::mt19937 &rng, const Context &ctx,
                            TextPool *pool = nullptr, const LineRow *previous = nullptr,
                            CountryCache *countries = nullptr, bool pooled = false);

    // The texts that repeat across rows (place, provider, pool, operator) come from `pool`
    // when one is given. A text equal to the one of `previous` (the row before, if any) is
    // taken from it without asking the pool: neighbouring lines often share their place.
    // The country names come from `countries` when it is given.
    static LineRow parseRow(const QJsonObject &row, int index, std::mt19937 &rng,
                            const Context &ctx, TextPool *pool = nullptr,
                            const LineRow *previous = nullptr, CountryCache *countries = nullptr);

    // The line's own session id (hex MD5 of the deciphered sn followed by uuid), from the
    // sn's clear bytes; empty when the sn did not decipher, so such lines never look like
    // this device's bindings. A catalogue line makes it when its id is first read.
    static QString sessionId(const QByteArray &clearSn, const QByteArray &uuid);

    // A new line object (no parent) with the row's fields and the catalogue's defaults:
    // unbound, online, bound on another device as far as this client knows.
    static ProxyServerInfo *newLine(const LineRow &row);
    // The same, taking the row's texts over.
    static ProxyServerInfo *newLine(LineRow &&row);

    // Where the lines of a reply go.
    enum class Target
    {
        LineList,  // proxyServerInfoList
        BatchList, // proxyAllServerInfoListForBatch
        AutoLine,  // autoProxyLine (last line wins)
        Nowhere,
    };
    static Target target(const QString &tag, bool isBatchSet);
    // The tag of the rotation's line request number `serial`: "auto:" and the number, so
    // that its answer tells which request it answers.
    static QString rotationTag(quint64 serial);
    // Whether the tag is a rotation request's ("auto", or "auto:" and a number).
    static bool isRotationTag(const QString &tag);
    // The number of a rotation tag; nullopt for a tag without one.
    static std::optional<quint64> rotationSerial(const QString &tag);
    // Whether a successful reply empties the line list before its lines are placed.
    static bool clearsLineList(const QString &tag, bool isAppend, bool isBatchSet);
    // Lines for the line list or the batch list are left out when a today line or a
    // cooling entry holds the same IP.
    static bool isDropped(const LineRow &row, Target target, const QSet<QString> &busyIps);
};
