#pragma once

#include <QMap>
#include <QString>
#include <QVector>

// The two country name tables, keyed by two-letter code. The rows are kept in the
// order the catalogue has always shipped them (it is not alphabetical); several English
// values are the service's own spellings and are shown exactly as stored.
namespace CountryNames {

struct Row
{
    const char *code;
    const char *name; // UTF-8
};

// 229 rows: code and English name.
const QVector<Row> &englishRows();
// 181 rows, the first 181 codes of the English table: code and Traditional Chinese
// name, each followed by one blank.
const QVector<Row> &chineseRows();

// The lookup maps built from the rows.
QMap<QString, QString> englishMap();
QMap<QString, QString> chineseMap();

} // namespace CountryNames
