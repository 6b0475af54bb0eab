#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QVector>

#include <random>

class ProxyServerInfo;
class QObject;
class TextCipher;

// The JSON form of one line in the list files and the phone list. Every key is written on
// every save; on reading a missing key or a value of another JSON type gives 0, false or
// the empty text unless a rule below says otherwise.
namespace LineRecord {

enum class Kind
{
    Today,   // the record + "invalidTime", "bindType", "authType", "isFavorite", "isCheck"
    Static,  // the record + "expire_time"
    History, // the record alone
    Phone,   // the today record without "authType", "isFavorite" and "isCheck"
};

QJsonObject toJson(const ProxyServerInfo &line, Kind kind);

// The country-name tables of the reader; null maps skip the lookup (the static list).
struct CountryNames
{
    const QMap<QString, QString> *en = nullptr;
    const QMap<QString, QString> *cn = nullptr;
};

// Fills a fresh line from a record. A missing "id" gives `position`; the phone list never
// takes "id" back (the line keeps its own). "onLine" missing reads false; "server_region"
// is taken only when present.
void fromJson(ProxyServerInfo &line, const QJsonObject &record, Kind kind, int position,
              const CountryNames &names);

// The list-to-bytes step of a list file written whole: the compact JSON array of the lines'
// records, enciphered with `cipher` (objects that are not lines are left out).
QByteArray encodeList(const QList<QObject *> &lines, Kind kind, const TextCipher &cipher);

struct Values;
// The stored values of lines at one moment, taken on the GUI thread (the texts are shared,
// so this costs a few words per line), whose records are written on any thread.
class Snapshot
{
public:
    Snapshot();
    ~Snapshot();
    Snapshot(const Snapshot &);
    Snapshot &operator=(const Snapshot &);
    int size() const { return m_values.size(); }
    // Takes one more line's values.
    void append(const ProxyServerInfo &line);
    void reserve(int count);
    // The compact JSON text of value i's record, as encodeList writes it in the list.
    QByteArray recordText(int i, Kind kind) const;
    int bindPort(int i) const;
    int bindTime(int i) const;

private:
    QVector<Values> m_values;
};

// What the bytes of a list were.
enum class Decoded
{
    Unparsed, // not JSON
    NotList,  // JSON, but not an array
    List,
};

// The bytes-to-list step: deciphers (unless `plain`), parses and builds one fresh line per
// element, each with its displayed latency drawn from `generator`; `lines` gets lines only
// when the JSON is an array.
Decoded decodeList(const QByteArray &bytes, bool plain, const TextCipher &cipher, Kind kind,
                   const CountryNames &names, std::mt19937 &generator,
                   QList<ProxyServerInfo *> *lines);

// The two ways of the JSON of a list to its lines, each line with its latency drawn from
// `generator`. scanList reads the bytes themselves, and only JSON it reads exactly as the
// document would (an array of objects, texts of printable ASCII, no key given twice or
// written with escapes); for any other it returns false, makes no line and leaves the
// generator alone. parseList reads any JSON through a QJsonDocument.
bool scanList(const QByteArray &json, Kind kind, const CountryNames &names, std::mt19937 &generator,
              QList<ProxyServerInfo *> *lines);
Decoded parseList(const QByteArray &json, Kind kind, const CountryNames &names,
                  std::mt19937 &generator, QList<ProxyServerInfo *> *lines);

// Numbers and texts of a record by the rules above.
int intValue(const QJsonObject &record, QLatin1String key, int missing = 0);
QString textValue(const QJsonObject &record, QLatin1String key);
bool boolValue(const QJsonObject &record, QLatin1String key, bool missing = false);

} // namespace LineRecord
