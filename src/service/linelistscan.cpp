/*
 * Reads a line-list reply body with a byte scanner instead of a JSON document, making rows as the
 * "data" elements are met. read() walks the top-level members once. Each object element goes
 * through rowTexts, which records the spans of the known keys and turns them into texts, sharing
 * the repeated ones through a TextCache over the reply's pool. buildRow then makes the row with
 * the row before and a country cache. Anything the scanner cannot read as the general path would,
 * such as escaped or repeated keys or malformed bytes, returns false.
 */
#include "service/linelistscan.h"

#include "core/base/jsonscanner.h"

namespace {

using JsonScan::Scanner;
using JsonScan::Span;

// The order matches the names in rowKeyOf and indexes both the spans and the bits of `seen`;
// kRowKeys (12) fits in an unsigned.
enum RowKey
{
    Country,
    City,
    Postal,
    Isp,
    Iso,
    Server,
    Sn,
    Ip,
    Region,
    State,
    PoolTag,
    Operator,
    kRowKeys,
};

int rowKeyOf(const Span &key)
{
    static const char *const names[kRowKeys] = {"country",       "city",   "postal",   "isp",
                                                "iso",           "server", "sn",       "ip",
                                                "server_region", "state",  "pool_tag", "operator"};
    // An escaped key might spell a known key only once unescaped, so its row is left to the
    // general path (-2); unknown plain keys give -1 and are skipped.
    if (key.escaped)
        return -2;
    for (int i = 0; i < kRowKeys; ++i) {
        if (key.is(names[i]))
            return i;
    }
    return -1;
}

// One object element of "data": its texts, or false when the general path must read it.
// `repeated` shares the texts that repeat from row to row through the reply's pool.
bool rowTexts(Scanner &s, JsonScan::TextCache &repeated, LineListReply::RowTexts *t)
{
    Span spans[kRowKeys];
    unsigned seen = 0;
    if (!s.eat('{'))
        return false;
    if (!s.eat('}')) {
        do {
            Span key;
            if (!s.string(&key) || !s.eat(':'))
                return false;
            const int k = rowKeyOf(key);
            if (k == -2)
                return false;
            if (k < 0) {
                if (!s.value(1))
                    return false;
                continue;
            }
            if (seen & (1u << k))
                return false; // the general path keeps the last of them
            seen |= 1u << k;
            if (!s.value(1, &spans[k]))
                return false;
        } while (s.eat(','));
        if (!s.eat('}'))
            return false;
    }
    t->country = repeated.text(spans[Country]);
    t->city = repeated.text(spans[City]);
    // Postal, server, sn and ip are made on their own, not through the pool.
    t->postal = JsonScan::text(spans[Postal]);
    t->isp = repeated.text(spans[Isp]);
    t->iso = repeated.text(spans[Iso]);
    t->server = JsonScan::text(spans[Server]);
    t->sn = JsonScan::text(spans[Sn]);
    t->ip = JsonScan::text(spans[Ip]);
    // Set by the key's presence alone, whatever its value.
    t->hasRegion = seen & (1u << Region);
    t->region = repeated.text(spans[Region]);
    t->state = repeated.text(spans[State]);
    t->poolTag = repeated.text(spans[PoolTag]);
    t->op = repeated.text(spans[Operator]);
    return true;
}

} // namespace

namespace LineListScan {

bool read(const QByteArray &body, const LineListReply::Context &given, Result *result)
{
    // The maker is made once here, so every row of the reply shares it.
    const LineListReply::Context ctx = LineListReply::withSessionIdMaker(given);
    Scanner s(body);
    if (!s.eat('{') || s.eat('}'))
        return false; // not an object, or an empty one
    LineListReply &reply = result->reply;
    reply = LineListReply();
    result->dataSize = 0;
    bool seenCode = false;
    bool seenMsg = false;
    bool seenData = false;
    LineListReply::TextPool ownPool;
    // Without a pool in the context, texts are shared only within this reply.
    LineListReply::TextPool *pool = ctx.pool ? ctx.pool : &ownPool;
    // Seeded with the reply's seconds, so the same reply with the same seed draws the same numbers
    // row by row.
    std::mt19937 rng(ctx.seed);
    LineListReply::CountryCache countries;
    JsonScan::TextCache repeated([pool](const QString &text) { return pool->shared(text); });
    do {
        Span key;
        if (!s.string(&key) || key.escaped || !s.eat(':'))
            return false;
        if (key.is("code")) {
            if (seenCode)
                return false;
            seenCode = true;
            Span v;
            if (!s.value(1, &v))
                return false;
            // QJsonValue::toInt(-1): anything but a number gives -1.
            reply.code = JsonScan::intOf(v, -1);
        } else if (key.is("msg")) {
            if (seenMsg)
                return false;
            seenMsg = true;
            Span v;
            if (!s.value(1, &v))
                return false;
            reply.msg = JsonScan::text(v);
        } else if (key.is("data")) {
            if (seenData)
                return false;
            seenData = true;
            // A "data" that is not an array is skipped: no rows, and dataSize stays 0.
            if (!s.at('[')) {
                if (!s.value(1))
                    return false;
                continue;
            }
            // Rows only for a reply that has not failed by then; a "code" after the data
            // decides at the end.
            const bool rows = !seenCode || reply.code == 0;
            // Trimmed once per reply, before any row takes texts from the pool, so no text of this
            // reply is dropped midway.
            if (rows)
                pool->trim();
            // Steps over the "[" that s.at only looked at.
            ++s.p;
            if (s.eat(']'))
                continue;
            int index = 0;
            do {
                // Elements that are not objects, or every element once the code has failed, are
                // skipped but still counted, so a row's id is its element index: in [1, {...}] the
                // object gets id 1.
                if (rows && s.at('{')) {
                    LineListReply::RowTexts t;
                    if (!rowTexts(s, repeated, &t))
                        return false;
                    reply.rows.append(LineListReply::buildRow(
                        std::move(t), index, rng, ctx, pool,
                        reply.rows.isEmpty() ? nullptr : &reply.rows.last(), &countries, true));
                } else if (!s.value(1)) {
                    return false;
                }
                ++index;
            } while (s.eat(','));
            if (!s.eat(']'))
                return false;
            // Counts every element, objects or not.
            result->dataSize = index;
        } else if (!s.value(1)) {
            return false;
        }
    } while (s.eat(','));
    if (!s.eat('}') || !s.atEnd())
        return false;
    // A reply with no "code" (code stays -1) or a non-zero code read after "data" drops the rows
    // made: {"data":[{...}],"code":3} ends with none.
    if (!reply.isSuccess())
        reply.rows.clear();
    return true;
}

} // namespace LineListScan
